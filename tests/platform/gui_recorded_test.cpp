/*
 * Checks that a RecordedPicture, drawn once through the context from record() on a canvas of fixed
 * size, plays back stretched into any target rectangle. The targets are images of three
 * resolutions, text measured at record time, and a high-resolution PDF page turned back into
 * pixels. inkOf measures each result as the bounding box of one colour.
 */
#include "platform/gui/recorded.h"
#include "tests/support/tempdata.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace gui_recorded_test {

using namespace pv::gui;

namespace {
// Compares only the RGB bits, so alpha is ignored. Returns an empty rect when the colour is
// absent.
QRect inkOf(const QImage &img, QRgb colour)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                r |= QRect(x, y, 1, 1);
    return r;
}

// A 100 x 50 canvas: a black box in its top-left quarter, a red one in its bottom-right.
RecordedPicture twoBoxes()
{
    RecordedPicture pic(QSize(100, 50));
    auto dc = pic.record();
    dc->fillRect(QRect(0, 0, 50, 25), Qt::black);
    dc->fillRect(QRect(50, 25, 50, 25), Qt::red);
    return pic;
}
} // namespace

TEST(RecordedPicture, FillsTheTargetOnImagesOfAnyResolution)
{
    const RecordedPicture pic = twoBoxes();
    for (const int dotsPerMeter : {3780, 11811, 47244}) {   // 96, 300 and 1200 dpi
        SCOPED_TRACE(dotsPerMeter);
        QImage img(400, 300, QImage::Format_RGB32);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            // The 200 x 100 target is twice the 100 x 50 canvas. The black quarter lands at (20,
            // 40, 100, 50) and the red one starts at (120, 90).
            pic.play(p, QRectF(20, 40, 200, 100));
            p.fillRect(QRect(390, 290, 5, 5), Qt::blue);   // the painter's state is untouched
        }
        EXPECT_EQ(inkOf(img, 0xFF000000), QRect(20, 40, 100, 50));
        EXPECT_EQ(inkOf(img, 0xFFFF0000), QRect(120, 90, 100, 50));
        EXPECT_EQ(inkOf(img, 0xFF0000FF), QRect(390, 290, 5, 5));
    }
}

TEST(RecordedPicture, TextScalesWithTheTarget)
{
    RecordedPicture pic(QSize(200, 40));
    int len = 0;
    {
        auto dc = pic.record();
        LogFont lf;
        lf.faceName = "Arial";
        lf.height = -20;
        dc->selectFont(lf);
        dc->setBkMode(BkMode::Transparent);
        // The text's width is taken in canvas units before it is drawn.
        len = dc->textExtent("WWWW").width();
        dc->textOut(0, 0, "WWWW");
    }
    QImage img(800, 200, QImage::Format_RGB32);
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        pic.play(p, QRectF(0, 0, 600, 120));   // three times the canvas
    }
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    // Three times the canvas width, give or take 3 pixels per canvas unit.
    EXPECT_NEAR(ink.width(), 3 * len, 3 * 3);
}

TEST(RecordedPicture, PlaysAtTheTargetSizeOnAPrinterPage)
{
    pvtest::TempDataFolder folder;
    const QString pdf = folder.file("page.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        const RecordedPicture pic = twoBoxes();
        QPainter p(&printer);
        // resolution() is in dots per inch, so the dpi multiples below are inches on the page.
        const double dpi = printer.resolution();
        pic.play(p, QRectF(dpi, dpi, 2 * dpi, dpi));   // 2 x 1 inches, one inch in
    }
    QProcess render;
    // Renders the PDF at 50 dpi into page.png and waits up to 30 seconds for it.
    render.start("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, folder.file("page")});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(folder.file("page.png"));
    ASSERT_FALSE(page.isNull());
    const QRect black = inkOf(page, 0xFF000000);
    // One inch is 50 pixels here: the black quarter spans 50-100 across and 50-75 down.
    EXPECT_NEAR(black.left(), 50, 1);
    // right() and bottom() are inclusive, hence 99 and 74.
    EXPECT_NEAR(black.right(), 99, 1);
    EXPECT_NEAR(black.top(), 50, 1);
    EXPECT_NEAR(black.bottom(), 74, 1);
}

} // namespace gui_recorded_test
