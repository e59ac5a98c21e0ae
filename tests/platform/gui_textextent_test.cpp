// Text extents on a drawing context: whatever was measured before in the
// same font, a text measures what the font itself says, on screen-like
// surfaces and on a printer-resolution PDF page.
#include "platform/gui/drawcontext.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace gui_textextent_test {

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

// A text drawn again in the same font (a caption on every ticket) is drawn
// from what was laid out before: the ink must be the same as the first time.
TEST(GuiDrawContext, TextDrawnAgainLeavesTheSameInk)
{
    struct Case { const char *face; int height; int escapement; TextAlign align; bool underline; const char *text; };
    const QList<Case> cases = {
        {"Arial", -20, 0, TextAlign::Left, false, "No. 00042"},
        {"Times New Roman", -17, 900, TextAlign::Center, false, "Need not be present to win"},
        {"Arial", -15, 2700, TextAlign::Right, true, "Row 12 Seat 7"},
        {"Courier New", -13, 0, TextAlign::Center, false, "Überraschung fi ffl"},
    };
    for (const Case &c : cases) {
        LogFont font;
        font.faceName = c.face;
        font.height = c.height;
        font.escapement = font.orientation = c.escapement;
        font.underline = c.underline;
        const auto draw = [&](QImage &image) {
            image.fill(Qt::white);
            DrawContext dc(&image);
            dc.selectFont(font);
            dc.setTextAlign(c.align);
            dc.setTextColor(Qt::darkBlue);
            dc.painter()->setRenderHint(QPainter::Antialiasing);
            // Off the pixel grid, as a scaled ticket is.
            dc.painter()->scale(1.37, 1.37);
            dc.textOut(101, 97, QString::fromUtf8(c.text));
        };
        QImage once(300, 300, QImage::Format_ARGB32);
        draw(once);
        QImage again(300, 300, QImage::Format_ARGB32);
        for (int i = 0; i < 3; ++i)
            draw(again);
        EXPECT_EQ(again, once) << c.text;
    }
}

TEST(GuiDrawContext, TextOutLeavesThePainterAsItFoundIt)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.translate(10, 20);
    painter.scale(1.5, 1.5);
    painter.setPen(QPen(Qt::red, 3));
    painter.setFont(QFont("Liberation Serif", 30));
    const QTransform transform = painter.transform();
    const QPen pen = painter.pen();
    const QFont font = painter.font();
    DrawContext dc(&painter);
    LogFont lf;
    lf.faceName = "Arial";
    lf.height = -20;
    lf.escapement = lf.orientation = 900;
    dc.selectFont(lf);
    dc.setTextColor(Qt::blue);
    // The first drawing of a text, and the ones drawn from its layout.
    for (const char *text : {"Seat 1", "Seat 1", "Seat 1", "Seat 2"}) {
        dc.textOut(50, 150, text);
        EXPECT_EQ(painter.transform(), transform) << text;
        EXPECT_EQ(painter.pen(), pen) << text;
        EXPECT_EQ(painter.font(), font) << text;
    }
}

} // namespace gui_textextent_test
