// Pictures on the designer's canvas against the printed page: transparent
// parts show what lies beneath, bitmaps of every kind keep their pixels, and
// every picture lies in its box, in each mode of the designer and in a PDF
// file read back with pdftoppm.
#include "tests/designer/tickets_host.h"
#include "tests/printing/print_fixture.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/pngwriter.h"
#include "tests/support/tempdata.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"
#include "platform/print/printingdevice.h"
#include "printing/raffleprintdlg.h"
#include "printing/sheetcomposition.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>

namespace tickets_pictures_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

constexpr int kPageDpi = 300; // three page pixels to a canvas pixel of the 100-pixel inch

struct Placed
{
    QString file;
    layout::Box box; // canvas, y up
    QChar layer = u' ';
    bool frame = false;
};

// A colour as near another as a smoothed PDF page gives it.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string hex(QRgb c)
{
    return QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QChar(u'0')).toStdString();
}

struct Pictures : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    TICKETS *t = nullptr;
    int prints = 0;

    void SetUp() override
    {
        data.enter();
        host.show();
        t = host.openSampleRaffle();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(QSize(t->NENDX, t->NTOPY), QSize(850, 275));
    }

    void TearDown() override
    {
        if (t) {
            t->LCHANGE = false;
            t->close();
        }
    }

    // The sample's objects give way to these pictures, slot 1 first.
    void layOut(const std::vector<Placed> &pictures)
    {
        for (int n = 1; n <= layout::kSlotCount; ++n) {
            t->ALAYOUT.slot(n).descriptor = layout::ObjectDescriptor();
            t->ALAYOUT.slot(n).text.clear();
        }
        t->__RELOAD();
        int n = 1;
        for (const Placed &p : pictures) {
            auto &s = t->ALAYOUT.slot(n++);
            s.descriptor = layout::ObjectDescriptor::newPicture(QPoint(p.box.x, p.box.y));
            s.descriptor.setGeometry(p.box, layout::Padding::Blanks);
            s.descriptor.setColumn(72, p.layer);
            s.descriptor.setColumn(73, u'S'); // stretched over the box
            if (p.frame)
                s.descriptor.setColumn(74, u'T');
            s.text = p.file;
        }
        t->__RELOAD();
    }

    // The canvas as the screen shows it, y down from the canvas's top.
    QImage shown()
    {
        QApplication::processEvents();
        const QImage grab = t->canvasWidget()->grab().toImage();
        return grab.copy(t->view().widgetRectFromCanvas(layout::Box{0, 0, t->NENDX, t->NTOPY}))
            .convertToFormat(QImage::Format_RGB32);
    }

    // One ticket printed with the Print command into a PDF file, the page
    // rendered by pdftoppm and read back at the centre of every canvas pixel.
    QImage printed()
    {
        const QString pdf = data.file(QStringLiteral("print%1.pdf").arg(++prints));
        printing::DesignerPrintData d = printing::printDataOf(*t);
        print::PrintingDevice device(pdf);
        printing::DesignerJobValues values;
        printing::PrintReport report;
        {
            gui::ScopedDialogRunner runner([](gui::Dialog &dlg) {
                auto &p = dynamic_cast<printing::TKPRINTDLG &>(dlg);
                p.SINGLELINEEDIT1->setText(QStringLiteral("1"));
                p.PUSHBUTTON1->click();
            });
            report = printing::PRINTIT(d, printing::PrinterSettings{}, device, values);
        }
        EXPECT_EQ(report.tickets, 1);
        // Where the job placed its first ticket.
        printing::PrintJobParams params;
        params.RESULT = 1;
        params.NCARDS = 1;
        params.NSTART = QStringLiteral("1");
        const printing::RaffleJob job =
            printing::planRaffleJob(params, printing::stockInfoOf(d.CFORMAT, d.APRINTS, false),
                                    printing::settingsForDevice(printing::PrinterSettings{}, device));
        const auto caps = report.caps;
        const printing::SheetComposition sheet(job, printing::stockSheetOf(d.CFORMAT, d.APRINTS),
                                               printing::DeviceMetrics{caps.LOGPIXELSX, caps.LOGPIXELSY, caps.VERTRES});
        const QRectF ticket = pvtest::rectInPoints(sheet.sheet(1).front().rect, caps.LOGPIXELSX, caps.LOGPIXELSY);
        const QImage page = pvtest::pdfPageImage(pdf, kPageDpi);
        EXPECT_FALSE(page.isNull());
        QImage out(d.canvas, QImage::Format_RGB32);
        out.fill(Qt::magenta);
        const double scale = kPageDpi / 72.0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const QPoint at(int((ticket.x() + (x + 0.5) * ticket.width() / out.width()) * scale),
                                int((ticket.y() + (y + 0.5) * ticket.height() / out.height()) * scale));
                if (page.rect().contains(at))
                    out.setPixel(x, y, page.pixel(at));
            }
        }
        return out;
    }

    // The canvas in SELECT, TEXT and PREVIEW mode, in that order.
    std::array<QImage, 3> inEachMode()
    {
        t->EDITLAYOUT();
        const QImage select = shown();
        t->EDITFORM();
        const QImage text = shown();
        t->FORMVIEW();
        return {select, text, shown()};
    }

    // Row of the canvas (y down) of a canvas y (y up).
    int rowOf(int y) const { return t->NTOPY - 1 - y; }
};

// A picture of 8 x 6 pixels, each shown as a 10-pixel square in an 80 x 60
// box: left half opaque in its colour, right half transparent (its colour
// bytes black, as writers leave them).
QImage halfClear(QRgb colour)
{
    QImage p(8, 6, QImage::Format_ARGB32);
    p.fill(Qt::transparent);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            p.setPixel(x, y, colour);
    return p;
}

} // namespace

// A picture with transparent parts: beneath them the background picture,
// or the white paper, shows through, alike on the canvas, in "Preview as
// printed" and in print, whatever kind of file carries the transparency.
TEST_F(Pictures, TransparentPartsShowWhatLiesBeneathOnTheCanvasAndInPrint)
{
    const QRgb yellow = qRgb(255, 220, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 160, 0);
    QImage solid(4, 4, QImage::Format_RGB32);
    solid.fill(yellow);
    ASSERT_TRUE(image::save(solid, data.file("assets/yellow.bmp")));
    // A frame image whose own transparency lies beside its key colour.
    QImage frame = halfClear(green);
    for (int y = 0; y < 6; ++y)
        for (int x = 4; x < 6; ++x)
            frame.setPixel(x, y, 0xFF000000u | image::KeyColour);

    struct Format
    {
        const char *name;
        const char *ext;
        std::function<bool(const QImage &, const QString &)> write;
    };
    // Many tools mark one colour of an RGB or palette PNG transparent instead of writing alpha.
    const auto oneColour = [](pvtest::png::OneColour kind) {
        return [kind](const QImage &i, const QString &p) {
            return pvtest::png::writeOneColourTransparent(i, qRgb(255, 255, 255), kind, p);
        };
    };
    const Format formats[] = {
        {"png", "png", [](const QImage &i, const QString &p) { return i.save(p, "PNG"); }},
        {"png rgb8 one colour", "png", oneColour(pvtest::png::OneColour::Rgb8)},
        {"png rgb16 one colour", "png", oneColour(pvtest::png::OneColour::Rgb16)},
        {"png palette one colour", "png", oneColour(pvtest::png::OneColour::Palette8)},
        {"bmp", "bmp", [](const QImage &i, const QString &p) { return pvtest::bmp::writeTransparent(i, p); }},
        {"tif", "tif", [](const QImage &i, const QString &p) { return image::save(i, p); }},
    };
    const layout::Box background{40, 30, 240, 210}, overIt{60, 150, 80, 60}, frameOverIt{160, 150, 80, 60},
        overPaper{340, 150, 80, 60};
    for (const Format &f : formats) {
        SCOPED_TRACE(f.name);
        const QString stem = QString::fromLatin1(f.name).replace(u' ', u'-');
        const QString over = data.file(QStringLiteral("over-%1.%2").arg(stem, f.ext));
        const QString framed = data.file(QStringLiteral("frame-%1.%2").arg(stem, f.ext));
        ASSERT_TRUE(f.write(halfClear(blue), over));
        ASSERT_TRUE(f.write(frame, framed));
        ASSERT_EQ(image::load(over).format(), QImage::Format_ARGB32);
        layOut({{over, overIt}, {framed, frameOverIt, u' ', true}, {over, overPaper},
                {QStringLiteral("yellow.bmp"), background, u'B'}});

        // Pixel (c, r) of the 8 x 6 picture in a box, on the canvas (y down).
        auto cell = [&](const layout::Box &b, int c, int r) {
            return QPoint(b.x + 10 * c + 5, t->NTOPY - b.top() + 10 * r + 5);
        };
        struct Look
        {
            const char *where;
            QImage image;
            bool background; // the mode shows the background picture beneath plain pictures
            int tolerance;
        };
        const auto [select, text, preview] = inEachMode();
        const std::vector<Look> looks = {
            {"SELECT", select, false, 0}, {"TEXT", text, true, 0}, {"PREVIEW", preview, true, 0},
            {"PDF", printed(), true, 12},
        };
        for (const Look &l : looks) {
            SCOPED_TRACE(l.where);
            const QRgb beneath = l.background ? yellow : qRgb(255, 255, 255);
            for (int r : {0, 5}) {
                EXPECT_PRED3(near, l.image.pixel(cell(overIt, 1, r)), blue, l.tolerance);
                EXPECT_PRED3(near, l.image.pixel(cell(overIt, 6, r)), beneath, l.tolerance)
                    << hex(l.image.pixel(cell(overIt, 6, r)));
                EXPECT_PRED3(near, l.image.pixel(cell(frameOverIt, 1, r)), green, l.tolerance);
                // A frame image looks like the ticket at its place in every mode.
                EXPECT_PRED3(near, l.image.pixel(cell(frameOverIt, 4, r)), yellow, l.tolerance) << "key colour";
                EXPECT_PRED3(near, l.image.pixel(cell(frameOverIt, 7, r)), yellow, l.tolerance)
                    << "transparent " << hex(l.image.pixel(cell(frameOverIt, 7, r)));
                EXPECT_PRED3(near, l.image.pixel(cell(overPaper, 1, r)), blue, l.tolerance);
                EXPECT_PRED3(near, l.image.pixel(cell(overPaper, 6, r)), qRgb(255, 255, 255), l.tolerance)
                    << hex(l.image.pixel(cell(overPaper, 6, r)));
            }
        }
    }
}

// Each picture lies in its box, the box its control marks: not a row above
// it nor a column beside it, in every mode that shows it and in print.
TEST_F(Pictures, EveryPictureLiesInItsBoxOnTheCanvasAndInPrint)
{
    const QRgb red = qRgb(230, 0, 0), green = qRgb(0, 160, 0), blue = qRgb(0, 0, 230);
    auto solid = [&](const char *name, QRgb colour) {
        QImage p(10, 10, QImage::Format_RGB32);
        p.fill(colour);
        EXPECT_TRUE(image::save(p, data.file(name)));
        return data.file(name);
    };
    struct Kind
    {
        const char *what;
        Placed placed;
        QRgb colour;
    };
    const Kind kinds[] = {
        {"plain", {solid("red.bmp", red), {60, 60, 100, 50}}, red},
        {"frame", {solid("green.bmp", green), {190, 60, 80, 50}, u' ', true}, green},
        {"background", {solid("blue.bmp", blue), {400, 40, 200, 120}, u'B'}, blue},
    };
    std::vector<Placed> placed;
    for (const Kind &k : kinds)
        placed.push_back(k.placed);
    layOut(placed);

    struct Look
    {
        const char *where;
        QImage image;
        std::vector<QChar> layers; // the layers it shows
        int tolerance;
    };
    const auto [select, text, preview] = inEachMode();
    ASSERT_TRUE(t->EDITBACK());
    const QImage background = shown();
    const std::vector<Look> looks = {
        {"SELECT", select, {u' '}, 0},          {"BACKGROUND", background, {u'B'}, 0},
        {"TEXT", text, {u' ', u'B'}, 0},        {"PREVIEW", preview, {u' ', u'B'}, 0},
        {"PDF", printed(), {u' ', u'B'}, 12},
    };
    for (const Look &l : looks) {
        for (const Kind &k : kinds) {
            if (std::find(l.layers.begin(), l.layers.end(), k.placed.layer) == l.layers.end())
                continue;
            SCOPED_TRACE(testing::Message() << l.where << " " << k.what);
            const layout::Box b = k.placed.box;
            const int top = rowOf(b.top() - 1), bottom = rowOf(b.y);
            const int midRow = (top + bottom) / 2, midColumn = b.x + b.width / 2;
            // Just inside each edge (the control's outline takes the edge itself).
            for (const QPoint in : {QPoint(midColumn, top + 1), QPoint(midColumn, bottom - 1),
                                    QPoint(b.x + 1, midRow), QPoint(b.right() - 2, midRow)})
                EXPECT_PRED3(near, l.image.pixel(in), k.colour, l.tolerance)
                    << "inside at " << in.x() << "," << in.y() << ": " << hex(l.image.pixel(in));
            // Just outside each edge.
            for (const QPoint out : {QPoint(midColumn, top - 1), QPoint(midColumn, top - 2),
                                     QPoint(midColumn, bottom + 1), QPoint(b.x - 1, midRow),
                                     QPoint(b.right(), midRow)})
                EXPECT_FALSE(near(l.image.pixel(out), k.colour, 60))
                    << "outside at " << out.x() << "," << out.y() << ": " << hex(l.image.pixel(out));
        }
    }
}

// Bitmaps of every header kind, depth, row order and packing show their
// pixels on the canvas in each mode and in print: one reader for all.
TEST_F(Pictures, BitmapsOfEveryKindShowTheirPixelsOnTheCanvasAndInPrint)
{
    // Seven by five pixels, each a 5-pixel square in a 35 x 25 box; boxes
    // in a grid clear of the band, the stub guide and one another.
    const std::vector<pvtest::bmp::Variant> variants = pvtest::bmp::everyVariant();
    std::vector<QPoint> places;
    for (int y = 200; y >= 35; y -= 33)
        for (int x = 35; x + 35 < 820; x += 45)
            if (x + 35 < 295 || x > 305)
                places.push_back({x, y});
    const size_t perLayout = std::min(places.size(), size_t(layout::kSlotCount));
    for (size_t first = 0; first < variants.size(); first += perLayout) {
        std::vector<Placed> placed;
        std::vector<QImage> wanted;
        for (size_t i = first; i < std::min(variants.size(), first + perLayout); ++i) {
            const QString file = data.file(variants[i].name());
            ASSERT_TRUE(pvtest::bmp::writeFile(variants[i], file));
            const QPoint at = places[i - first];
            placed.push_back({file, {at.x(), at.y(), 35, 25}});
            wanted.push_back(pvtest::bmp::expected(variants[i]));
        }
        layOut(placed);
        const auto [select, text, preview] = inEachMode();
        const std::pair<const char *, QImage> looks[] = {
            {"SELECT", select}, {"TEXT", text}, {"PREVIEW", preview}, {"PDF", printed()}};
        for (const auto &[where, look] : looks) {
            const int tolerance = std::string(where) == "PDF" ? 12 : 0;
            for (size_t i = 0; i < placed.size(); ++i) {
                SCOPED_TRACE(testing::Message() << where << " " << QFileInfo(placed[i].file).fileName().toStdString());
                const layout::Box b = placed[i].box;
                int wrong = 0;
                std::string first;
                for (int r = 0; r < 5; ++r) {
                    for (int c = 0; c < 7; ++c) {
                        const QPoint at(b.x + 5 * c + 2, t->NTOPY - b.top() + 5 * r + 2);
                        if (!near(look.pixel(at), wanted[i].pixel(c, r), tolerance) && wrong++ == 0)
                            first = std::to_string(c) + "," + std::to_string(r) + ": " + hex(look.pixel(at))
                                    + " for " + hex(wanted[i].pixel(c, r));
                    }
                }
                EXPECT_EQ(wrong, 0) << first;
            }
        }
    }
}

} // namespace tickets_pictures_test
