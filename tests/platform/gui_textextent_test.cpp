// Text extents on a drawing context: whatever was measured before in the
// same font, a text measures what the font itself says, on screen-like
// surfaces and on a printer-resolution PDF page.
#include "platform/gui/drawcontext.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace pv::gui;

namespace {

// Each text follows others of the same length, digits in the same places.
const QStringList kTexts = {
    "No. 00001", "No. 11111", "No. 10000", "No. 98765", "1", "7", "0", "111", "888", "WWWW", "iiii",
    "Row 12",    "Row 11",    "Row 1.",    "", " ",
};

void expectFontsOwnExtents(QPaintDevice *device, const LogFont &font)
{
    DrawContext dc(device);
    dc.selectFont(font);
    const QFontMetricsF fm(toQFont(font), device);
    for (const QString &text : kTexts) {
        const QSize expected(int(std::ceil(fm.horizontalAdvance(text))), int(std::ceil(fm.height())));
        EXPECT_EQ(dc.textExtent(text), expected) << font.faceName.toStdString() << ": \"" << text.toStdString() << '"';
    }
}

} // namespace

TEST(GuiDrawContext, TextExtentIsTheFontsOwnWhateverWasMeasuredBefore)
{
    // The dingbat face's digits are of different widths, unlike the others'.
    ASSERT_TRUE(QFontInfo(QFont("D050000L")).family().startsWith("D050000L"));
    QTemporaryDir dir;
    QPdfWriter page(dir.filePath("page.pdf"));
    QImage image(50, 50, QImage::Format_ARGB32);
    struct Case { const char *face; int height; int weight; };
    for (const Case &c : {Case{"Arial", -20, 700}, Case{"Times New Roman", 24, 400}, Case{"D050000L", -20, 400},
                          Case{"Courier New", -13, 0}}) {
        LogFont font;
        font.faceName = c.face;
        font.height = c.height;
        font.weight = c.weight;
        expectFontsOwnExtents(&image, font);
        expectFontsOwnExtents(&page, font);
        font.escapement = font.orientation = 900; // turned, it measures the same
        expectFontsOwnExtents(&image, font);
    }
}
