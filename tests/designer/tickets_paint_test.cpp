// The canvas against the print: the delivered sample raffle ticket's
// "Preview as printed" and its other modes, pixel for pixel beside the
// ticket picture the printers play.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/fontdesc.h"
#include "drawing/picturecontrols.h"
#include "layout/ticketpicture.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"
#include "printing/printcommand.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>

namespace tickets_paint_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

// The sample's objects: the "ANNUAL RAFFLE" block fills 330..770 x 110..260
// (its headline in the top 30 pixels), the picture 330..420 x 15..105, the
// reading-down text field 790..835 x 75..260.
struct Sample : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    TICKETS *t = nullptr;

    void SetUp() override
    {
        data.enter();
        // The sample's picture made pure red with a white right third, so
        // that a colour changed on its way to the screen shows.
        QImage picture(90, 90, QImage::Format_ARGB32);
        picture.fill(QColor(255, 0, 0));
        for (int y = 0; y < 90; ++y)
            for (int x = 60; x < 90; ++x)
                picture.setPixel(x, y, qRgb(255, 255, 255));
        ASSERT_TRUE(image::save(picture, data.file("assets/sample.bmp")));
        host.show();
        t = host.openSampleRaffle();
        ASSERT_NE(t, nullptr);
    }

    void TearDown() override
    {
        if (t) {
            t->LCHANGE = false;
            t->close();
        }
    }

    // The ticket as the printers play it, into an image of the canvas's size.
    QImage printed(const QString &typedStart = {})
    {
        const printing::DesignerPrintData d = printing::printDataOf(*t);
        layout::TicketJobValues job;
        job.dataFolder = d.dataFolder;
        job.NSTART = typedStart;
        const layout::TicketPicture picture(d.objects, d.canvas, job);
        QImage out(d.canvas, QImage::Format_ARGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        picture.play(p, QRect(QPoint(0, 0), d.canvas), 1);
        return out;
    }

    // The canvas as the screen shows it, cut to the canvas (y down).
    QImage shown()
    {
        QApplication::processEvents();
        const QImage grab = t->canvasWidget()->grab().toImage();
        return grab.copy(t->view().widgetRectFromCanvas(layout::Box{0, 0, t->NENDX, t->NTOPY}))
            .convertToFormat(QImage::Format_ARGB32);
    }

    QPoint yDown(QPoint canvas) const { return {canvas.x(), t->NTOPY - 1 - canvas.y()}; }
};

// Pixels dark in the print inside the rectangle (y down) that are not dark on screen.
QList<QPoint> inkMissing(const QImage &print, const QImage &screen, const QRect &area)
{
    QList<QPoint> missing;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(print.pixel(x, y)) < 60 && qGray(screen.pixel(x, y)) >= 100)
                missing << QPoint(x, y);
    return missing;
}

int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 60;
    return n;
}

TEST_F(Sample, PreviewShowsTheHeadlineAndThePictureAsPrinted)
{
    t->FORMVIEW();
    const QImage screen = shown();
    const QImage print = printed();
    ASSERT_EQ(screen.size(), print.size());
    const QRect headline(330, t->NTOPY - 260, 440, 30);
    ASSERT_GT(darkPixels(print, headline), 200) << "the print shows the headline";
    EXPECT_EQ(inkMissing(print, screen, headline).size(), 0) << "the block's own black, not the band's grey";

    // Inside the picture: its red and its white, exactly.
    for (QPoint canvas : {QPoint(350, 60), QPoint(380, 30), QPoint(405, 60), QPoint(412, 95)}) {
        SCOPED_TRACE(testing::Message() << canvas.x() << "," << canvas.y());
        const QPoint at = yDown(canvas);
        EXPECT_EQ(screen.pixel(at), print.pixel(at));
        EXPECT_TRUE(print.pixel(at) == qRgb(255, 0, 0) || print.pixel(at) == qRgb(255, 255, 255));
    }
    // Outside every picture the canvas keeps its own colour.
    EXPECT_NE(screen.pixel(yDown(QPoint(200, 150))), qRgb(255, 255, 255));
}

TEST_F(Sample, TheEditingModesShowTheHeadlineInBlack)
{
    const QRect headline(330, t->NTOPY - 260, 440, 30);
    const QImage print = printed();
    for (void (TICKETS::*mode)() : {&TICKETS::EDITLAYOUT, &TICKETS::EDITFORM}) {
        (t->*mode)();
        const QImage screen = shown();
        EXPECT_EQ(inkMissing(print, screen, headline).size(), 0) << "not greyed as a disabled control";
    }
}

TEST_F(Sample, ObjectsStackOnTheCanvasAsThePrintStacksThem)
{
    t->EDITFORM();
    const int sample = 6;
    ASSERT_EQ(t->ALAYOUT.slot(sample).descriptor.kind(), layout::ObjectKind::Picture);
    QImage blue(50, 50, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(image::save(blue, data.file("blue.bmp")));

    // A new picture over the sample's: it takes the next slot, which the
    // print draws beneath slot 6, and the canvas shows it so at once.
    t->OADPOINT = QPoint(360, 40);
    const int added = t->__GETOPENLAYOUTNO();
    t->ADDIMAGE();
    ASSERT_EQ(added, 7);
    t->setLiveText(t->ALAYOUT.slot(added).control, data.file("blue.bmp"));
    const QPoint overlap(370, 65);
    for (const char *when : {"added", "reopened"}) {
        SCOPED_TRACE(when);
        const QImage print = printed();
        const QImage screen = shown();
        EXPECT_EQ(print.pixel(yDown(overlap)), qRgb(255, 0, 0)) << "slot 6 on top in the print";
        EXPECT_EQ(screen.pixel(yDown(overlap)), print.pixel(yDown(overlap)));
        EXPECT_EQ(t->__GETOBJECTBYPOINT(overlap), t->ALAYOUT.slot(sample).control.data());
        t->__RELOAD();
        t->EDITFORM();
    }

    // A text field lies over a picture in the print: the canvas hit test
    // finds the field, a dropped file the picture the user sees beneath it.
    t->OADPOINT = QPoint(795, 100);
    const int under = t->__GETOPENLAYOUTNO();
    t->ADDIMAGE();
    t->EDITLAYOUT();
    const QPoint inText(800, 120);
    EXPECT_EQ(t->__GETOBJECTBYPOINT(inText), t->ALAYOUT.slot(4).control.data());
    EXPECT_TRUE(t->DROP(inText, {data.file("blue.bmp")}));
    const auto *picture = qobject_cast<drawing::ACONTROL *>(t->ALAYOUT.slot(under).control.data());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->FILENAME(), data.file("blue.bmp"));
}

// Two solid pictures overlapping and a number over one of them: "Preview
// as printed" stacks the pictures as the print does and shows the number on
// the print's opaque white cell.
TEST_F(Sample, PreviewStacksPicturesAndNumberCellsAsThePrint)
{
    const QRgb green = qRgb(0, 160, 0);
    const QRgb blue = qRgb(0, 0, 255);
    auto add = [&](const char *name, QRgb colour, const layout::Box &box) {
        QImage solid(40, 40, QImage::Format_ARGB32);
        solid.fill(colour);
        EXPECT_TRUE(image::save(solid, data.file(name)));
        const int n = t->__GETOPENLAYOUTNO();
        t->ADDIMAGE();
        auto &s = t->ALAYOUT.slot(n);
        s.descriptor.setGeometry(box, layout::Padding::Blanks);
        s.descriptor.setColumn(73, u'S'); // stretched over its whole box
        t->setLiveText(s.control, data.file(name));
        return n;
    };
    t->EDITLAYOUT();
    const layout::Box greenBox{60, 30, 200, 150};
    const int upper = add("green.bmp", green, greenBox);
    const int lower = add("blue.bmp", blue, layout::Box{200, 120, 120, 120});
    ASSERT_LT(upper, lower) << "the lower slot number lies on top";
    const int number = t->__GETOPENLAYOUTNO();
    t->ADDNUMBERFIELD();
    ASSERT_EQ(t->ALAYOUT.slot(number).descriptor.kind(), layout::ObjectKind::Number);
    t->ALAYOUT.slot(number).descriptor.setGeometry(layout::Box{70, 50, 80, 60}, layout::Padding::Blanks);
    t->__RELOAD();
    t->FORMVIEW();

    // The preview's sample is "No. 000001": the print of that number.
    const QImage print = printed(QStringLiteral("000001"));
    const QImage screen = shown();
    ASSERT_EQ(screen.size(), print.size());
    const QPoint overlap = yDown(QPoint(230, 150));
    EXPECT_EQ(print.pixel(overlap), green);
    EXPECT_EQ(screen.pixel(overlap), print.pixel(overlap)) << "the picture on top in the print is on top";

    // Where only the green picture lies, the number's cell hides as much of
    // it on screen as on paper (the sample sits a few pixels lower).
    const QRect greenOnly(greenBox.x, t->NTOPY - greenBox.top(), 140, greenBox.height);
    auto greenPixels = [&](const QImage &image) {
        int n = 0;
        for (int y = greenOnly.top(); y <= greenOnly.bottom(); ++y)
            for (int x = greenOnly.left(); x <= greenOnly.right(); ++x)
                n += image.pixel(x, y) == green;
        return n;
    };
    const int printedGreen = greenPixels(print);
    ASSERT_LT(printedGreen, greenOnly.width() * greenOnly.height() - 600) << "the print's white cell";
    EXPECT_EQ(greenPixels(screen), printedGreen);
}

// In TEXT mode the canvas paints each picture beneath its control, and a
// little beyond it: a picture replaced by a drop repaints all of that, so no
// strip of the old one stays.
TEST_F(Sample, APictureReplacedByADropLeavesNothingOfTheOldOne)
{
    t->EDITFORM();
    QImage blue(90, 90, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(image::save(blue, data.file("blue.bmp")));
    const QImage before = shown();
    // The sample's picture is red where it is not white (330..420 x 15..105).
    QRect oldPicture;
    for (int y = t->NTOPY - 120; y < t->NTOPY; ++y)
        for (int x = 315; x < 435; ++x)
            if (before.pixel(x, y) == qRgb(255, 0, 0))
                oldPicture |= QRect(x, y, 1, 1);
    ASSERT_FALSE(oldPicture.isEmpty());

    // What the canvas and the controls on it repaint, on the canvas surface.
    struct PaintWatch : QObject
    {
        QWidget *canvas = nullptr;
        QRegion painted;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Paint)
                return false;
            auto *w = qobject_cast<QWidget *>(o);
            if (w && (w == canvas || canvas->isAncestorOf(w)))
                painted += static_cast<QPaintEvent *>(e)->region().translated(w->mapTo(canvas, QPoint(0, 0)));
            return false;
        }
    } watch;
    watch.canvas = t->canvasWidget();
    qApp->installEventFilter(&watch);
    ASSERT_TRUE(t->DROP(QPoint(350, 60), {data.file("blue.bmp")}));
    QApplication::processEvents();
    qApp->removeEventFilter(&watch);
    const QPoint canvasOrigin = t->view().widgetRectFromCanvas(layout::Box{0, 0, t->NENDX, t->NTOPY}).topLeft();
    const QRegion stale = QRegion(oldPicture.translated(canvasOrigin)) - watch.painted;
    EXPECT_TRUE(stale.isEmpty()) << "rows of the old picture not repainted from " << stale.boundingRect().top() - canvasOrigin.y()
                                 << " to " << stale.boundingRect().bottom() - canvasOrigin.y();
}

// Which of three colours a pixel shows, by its strongest component, so that
// the soft edges of letters count with their colour.
enum class Hue { None, Red, Green, Blue };

Hue hueOf(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (r - std::max(g, b) > 80)
        return Hue::Red;
    if (g - std::max(r, b) > 80)
        return Hue::Green;
    if (b - std::max(r, g) > 80)
        return Hue::Blue;
    return Hue::None;
}

int pixelsOf(const QImage &image, const QRect &area, Hue hue)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += hueOf(image.pixel(x, y)) == hue;
    return n;
}

QRect extentOf(const QImage &image, const QRect &area, Hue hue)
{
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (hueOf(image.pixel(x, y)) == hue)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Texts, numbers and rich-text blocks overlapping one another: "Preview as
// printed" stacks them as the print does. In the print a text or number of
// a lower slot lies over one of a higher slot, rich-text blocks the other way
// round, numbers over texts and rich-text blocks over both, whatever their
// slots. Texts and numbers hide what lies beneath their letters' cells, and
// a block with a background colour all of its box.
TEST_F(Sample, PreviewStacksTextsNumbersAndRichTextAsThePrint)
{
    t->EDITLAYOUT();
    for (int n = 1; n <= layout::kSlotCount; ++n)
        if (QWidget *old = t->ALAYOUT.clearSlot(n)) {
            old->hide();
            old->deleteLater();
        }
    t->__RELOAD();

    const auto colourOf = [](Hue hue) {
        return hue == Hue::Red ? QColor(255, 0, 0) : hue == Hue::Green ? QColor(0, 160, 0) : QColor(0, 0, 255);
    };
    // Each added object takes the next free slot.
    const auto add = [&](void (TICKETS::*command)(), const layout::Box &box, Hue hue, int height,
                         const QString &text = {}) {
        const int n = t->__GETOPENLAYOUTNO();
        (t->*command)();
        auto &s = t->ALAYOUT.slot(n);
        s.descriptor.setGeometry(box, layout::Padding::Blanks);
        const QColor c = colourOf(hue);
        if (s.descriptor.kind() == layout::ObjectKind::RichText) {
            s.descriptor.setBackgroundColour(c);
        } else {
            drawing::FontDesc f = drawing::FontDesc::parse(s.descriptor.head());
            f.height = -height;
            f.weight = 700;
            f.red = c.red(), f.green = c.green(), f.blue = c.blue();
            s.descriptor.setColumns(1, f.format());
        }
        if (!text.isEmpty())
            t->setLiveText(s.control, text);
        return n;
    };
    const QString rich = QStringLiteral("{\\rtf1\\ansi x}");
    const QString shortText = QStringLiteral("HHHH"), longText = QStringLiteral("HHHHHHHHHH");

    struct Pair
    {
        const char *what;
        QRect area;    // where to look, canvas y up
        Hue top, hidden;
        int upper, lower; // slots; upper is the lower number
    };
    std::vector<Pair> pairs;
    // The longer text on top hides the shorter one beneath it whole.
    {
        const layout::Box box{30, 20, 70, 240};
        const int upper = add(&TICKETS::ADDDESC90, box, Hue::Red, 30, longText);
        const int lower = add(&TICKETS::ADDDESC90, box, Hue::Blue, 30, shortText);
        pairs.push_back({"two texts", QRect(20, 10, 100, 260), Hue::Red, Hue::Blue, upper, lower});
    }
    {
        const layout::Box box{130, 200, 200, 60};
        const int upper = add(&TICKETS::ADDNUMBERFIELD, box, Hue::Blue, 30);
        const int lower = add(&TICKETS::ADDNUMBERFIELD, box, Hue::Red, 30);
        pairs.push_back({"two numbers", QRect(120, 190, 220, 80), Hue::Blue, Hue::Red, upper, lower});
    }
    {
        const int upper = add(&TICKETS::ADDRTEXTFIELD, layout::Box{360, 20, 150, 110}, Hue::Red, 0, rich);
        const int lower = add(&TICKETS::ADDRTEXTFIELD, layout::Box{430, 60, 150, 110}, Hue::Blue, 0, rich);
        // Where the two boxes overlap.
        pairs.push_back({"two rich-text blocks", QRect(433, 63, 74, 64), Hue::Blue, Hue::Red, upper, lower});
    }
    {
        const int upper = add(&TICKETS::ADDRTEXTFIELD, layout::Box{600, 20, 230, 240}, Hue::Green, 0, rich);
        const int number = add(&TICKETS::ADDNUMBERFIELD, layout::Box{620, 170, 180, 60}, Hue::Blue, 30);
        const int text = add(&TICKETS::ADDDESC90, layout::Box{640, 30, 60, 120}, Hue::Red, 30, shortText);
        const QRect inBlock(603, 23, 224, 234);
        pairs.push_back({"a rich-text block over a number", inBlock, Hue::Green, Hue::Blue, upper, number});
        pairs.push_back({"a rich-text block over a text", inBlock, Hue::Green, Hue::Red, upper, text});
    }
    // A number crossing a text that lies in a lower slot: where the
    // number's letters are, nothing of the text shows.
    const int crossedText = add(&TICKETS::ADDDESC90, layout::Box{200, 15, 60, 170}, Hue::Red, 30, shortText);
    const int crossing = add(&TICKETS::ADDNUMBERFIELD, layout::Box{130, 70, 200, 60}, Hue::Blue, 40);
    const QRect crossArea(120, 5, 220, 180);
    t->__RELOAD();
    t->FORMVIEW();

    // The preview's sample is "No. 000001": the print of that number.
    const QImage print = printed(QStringLiteral("000001"));
    const QImage screen = shown();
    ASSERT_EQ(screen.size(), print.size());
    const auto yDownRect = [&](const QRect &r) { return QRect(r.x(), t->NTOPY - 1 - r.bottom(), r.width(), r.height()); };
    for (const auto &[name, image] : {std::pair{"print", &print}, std::pair{"preview", &screen}}) {
        for (const Pair &p : pairs) {
            SCOPED_TRACE(std::string(name) + ", " + p.what + ", slots " + std::to_string(p.upper) + " and "
                         + std::to_string(p.lower));
            const QRect area = yDownRect(p.area);
            EXPECT_GT(pixelsOf(*image, area, p.top), 50) << "the one on top shows";
            EXPECT_EQ(pixelsOf(*image, area, p.hidden), 0) << "the one beneath is hidden where they overlap";
        }
        SCOPED_TRACE(std::string(name) + ", a number over a text of a lower slot (" + std::to_string(crossedText)
                     + " under " + std::to_string(crossing) + ")");
        const QRect area = yDownRect(crossArea);
        const QRect number = extentOf(*image, area, Hue::Blue);
        ASSERT_GT(number.width(), 100) << "the number shows whole";
        EXPECT_GT(pixelsOf(*image, area, Hue::Red), 100) << "the text shows outside the number";
        EXPECT_EQ(pixelsOf(*image, number, Hue::Red), 0) << "the text is hidden where the number is";
    }
}

} // namespace

} // namespace tickets_paint_test
