// The card designer on the delivered card samples: opening and its menu,
// the canvas by pixels, the card's number commands, and closing.
#include "cards/auction.h"
#include "cards/cardgeometry.h"
#include "cards/cardpicture.h"
#include "cards/cardprint.h"
#include "platform/print/printingdevice.h"
#include "printing/auprintdlg.h"
#include "drawing/fieldcontrols.h"
#include "drawing/fonts.h"
#include "drawing/richblock.h"
#include "fields/editdesc.h"
#include "layout/numbering.h"
#include "layout/saveform.h"
#include "layout/savelayoutdlg.h"
#include "platform/rtf/rtf.h"
#include "tables/layouts.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/commands.h"
#include "platform/gui/dialog.h"
#include "platform/gui/drawcontext.h"
#include "platform/gui/msgbox.h"
#include "tests/designer/tickets_host.h"
#include "tests/printing/print_fixture.h"
#include "tests/support/tempdata.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QPrinter>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace auction_test {

using namespace pv;
using pv::cards::AUCTION;
using pv::designer::MenuKind;

using pvtest::findAction;

namespace {

struct CardDesigner : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    std::vector<gui::BoxRequest> boxes;
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return gui::Reply::No;
    }};

    void SetUp() override
    {
        data.enter();
        cards::CLASTAULAYOUT.clear();
        host.client = QSize(1400, 1400); // room for the tall card canvases
        host.show();
    }

    AUCTION *open(const QString &openId)
    {
        auto *a = new AUCTION(&host, &host, openId);
        if (a->endedAtCreation())
            return nullptr;
        ++host.open;
        a->setParent(&host, Qt::Window);
        a->fitIntoHost();
        a->show();
        return a;
    }

    AUCTION *openRecent(const QString &format, const QString &name)
    {
        host.recent = {{format, name}};
        return open(format + QStringLiteral("1"));
    }

    // The canvas painted alone, without the field controls over it.
    static QImage paint(AUCTION *a)
    {
        QImage image(a->NENDX, a->NTOPY, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            gui::DrawContext dc(&image);
            a->paintCanvas(dc);
        }
        return image;
    }

    static bool dark(QRgb p) { return qGray(p) < 128; }

    // Dark pixels along a column or a row of the image (y down).
    static int darkInColumn(const QImage &img, int x, int fromRow, int toRow)
    {
        int n = 0;
        for (int y = fromRow; y <= toRow; ++y)
            n += dark(img.pixel(x, y));
        return n;
    }
    static int darkInRow(const QImage &img, int y, int fromX, int toX)
    {
        int n = 0;
        for (int x = fromX; x <= toX; ++x)
            n += dark(img.pixel(x, y));
        return n;
    }
    static int darkIn(const QImage &img, const QRect &r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            n += darkInRow(img, y, r.left(), r.right());
        return n;
    }
};

const QString kAuction = QStringLiteral("Sample auction card");
const QString kBucket = QStringLiteral("Sample bucket raffle card");

} // namespace

TEST_F(CardDesigner, NewLayoutOffersTheStubTextOnlyOnBucketCards)
{
    struct Case
    {
        const char *openId;
        const char *selection;
        bool stubItem;
        const char *captionStart;
    };
    for (const Case c : {Case{"AU440", "Select a bucket raffle card", true, "Bucket Raffle sheet "},
                         Case{"AU010", "Select an auction card", false, "Auction sheet "}}) {
        SCOPED_TRACE(c.openId);
        std::vector<MenuKind> shown;
        bool stubEnabled = !c.stubItem;
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind kind) -> QAction * {
            shown.push_back(kind);
            if (QAction *stub = findAction(menu, "ADDSTUBTEXTFIELD"))
                stubEnabled = stub->isEnabled();
            EXPECT_EQ(findAction(menu, "ADDSECTION"), nullptr) << "cards add no seats";
            return nullptr;
        });
        QString caption;
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            caption = d.windowTitle();
            qobject_cast<layout::SELECTLAYOUT *>(&d)->PUSHBUTTON5->click(); // New
        });
        AUCTION *a = open(QString::fromLatin1(c.openId));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(caption, QString::fromLatin1(c.selection));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }));
        EXPECT_EQ(shown, std::vector<MenuKind>{MenuKind::CardBackground});
        EXPECT_EQ(stubEnabled, c.stubItem);
        EXPECT_EQ(a->NMODE, 1);
        EXPECT_EQ(a->CSTUB, "L");
        EXPECT_TRUE(a->windowTitle().startsWith(QString::fromLatin1(c.captionStart))) << a->windowTitle().toStdString();
        a->CLOSE();
        QCoreApplication::processEvents();
    }
}

TEST_F(CardDesigner, CanvasShowsBorderGuideGridAndNumberBoxes)
{
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->NENDX, 500);
    ASSERT_EQ(a->NTOPY, 1092);
    ASSERT_EQ(a->quarterInch(), 29);
    const QImage img = paint(a);

    // The grey border, a quarter inch along every edge.
    EXPECT_EQ(img.pixel(10, 600), qRgb(242, 242, 242));
    EXPECT_EQ(img.pixel(489, 600), qRgb(242, 242, 242));
    EXPECT_EQ(img.pixel(250, 5), qRgb(242, 242, 242));
    EXPECT_EQ(img.pixel(250, 40), qRgb(255, 255, 255));

    // The stub guide: a fifth of the width, 327 pixels down from the top.
    EXPECT_GT(darkInColumn(img, 100, 30, 300), 50);
    EXPECT_LT(darkInColumn(img, 400, 30, 300), 5);
    // The grid's first line lies 11 quarter inches below the top (row 319),
    // its columns at every fifth of the width below it.
    EXPECT_GT(darkInRow(img, 319, 30, 470), 100);
    EXPECT_LT(darkInRow(img, 322, 30, 95), 5);
    EXPECT_GT(darkInColumn(img, 300, 330, 1080), 200);
    EXPECT_LT(darkInColumn(img, 303, 1020, 1080), 5);

    // Number boxes where the print puts them: five rows sharing the card
    // below the header, the number on each row's middle line.
    EXPECT_GT(darkIn(img, QRect(35, 340, 30, 130)), 30);
    EXPECT_GT(darkIn(img, QRect(435, 319 + 4 * 154, 30, 100)), 30);
    // Nothing above the first box row beside the guide.
    EXPECT_LT(darkIn(img, QRect(120, 270, 60, 40)), 5);

    // Reversing the stub moves the guide to four fifths; no grid line moves.
    a->REVERSESTUB();
    const QImage reversed = paint(a);
    EXPECT_LT(darkInColumn(reversed, 100, 30, 300), 5);
    EXPECT_GT(darkInColumn(reversed, 400, 30, 300), 50);
    EXPECT_GT(darkInRow(reversed, 319, 30, 470), 100);
    EXPECT_TRUE(a->LCHANGE);
}

// The canvas shows each number box as the print will draw it: the same
// cells, font, rotation, prefix and start number (the ones chosen at the
// last print), so a number too wide for its box is seen before anything is
// printed, and one that fits is seen fitting.
TEST_F(CardDesigner, NumberBoxesShowTheNumberWhereAndAsThePrintDrawsIt)
{
    struct Case
    {
        const char *format;
        QChar rotation; // column 73 of the number field
        printing::CardPrefix prefix;
        const char *start; // as typed at the last print
        QPoint field;   // in the header, clear of the boxes
    };
    const printing::CardPrefix no{false, QStringLiteral("No. ")}, hash{false, QStringLiteral("# ")}, none{true, {}};
    const Case cases[] = {
        {"AU01", u'C', no, "001", {300, 800}},   // upright in print, turned on the canvas before
        {"AU01", u'C', no, "000001", {300, 800}}, // as wide as its box, in print too
        {"AU01", u'L', hash, "7", {300, 800}},
        {"AU04", u'R', none, "0042", {200, 700}},
        {"AU02", u'C', no, "001", {20, 300}},
    };
    // The number's own ink in a box: its red, not the grid's or the border's
    // grey. Red over a grey or white ground leaves red less green by as much.
    const auto inkIn = [](const QImage &img, const QRect &box) {
        QRect ink;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                if (qRed(p) - qGreen(p) > 100 && qRed(p) - qBlue(p) > 100)
                    ink |= QRect(x, y, 1, 1);
            }
        return ink;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << char(c.rotation.unicode()) << " \""
                                        << c.prefix.CPFX.toStdString() << "\" from " << c.start);
        layout::ObjectDescriptor number = layout::ObjectDescriptor::newNumber(c.field, layout::Rotation::None);
        number.setColumn(73, c.rotation);
        number.setColumns(43, QStringLiteral("255000000")); // red
        layout::LayoutRecordValues v;
        for (int n = 0; n < layout::kSlotCount; ++n)
            v.descriptors[size_t(n)] = n == 0 ? number.text() : QString(80, u' ');
        v.stubSide = QStringLiteral("L");
        const QString name = QStringLiteral("Boxes %1%2").arg(QString::fromLatin1(c.format)).arg(c.rotation);
        ASSERT_TRUE(layout::writeLayoutRecord(QString::fromLatin1(c.format), name, v).written);
        AUCTION *a = openRecent(QString::fromLatin1(c.format), name);
        ASSERT_NE(a, nullptr);
        a->lastPrefix = c.prefix;
        a->lastStart = QString::fromLatin1(c.start);
        const QImage canvas = paint(a);

        // The first card the printers play for that start.
        const printing::DesignerPrintData data = printing::printDataOf(*a);
        cards::CardJobValues job;
        job.NSTART = QString::fromLatin1(c.start);
        job.LNONO = c.prefix.LNONO;
        job.CPFX = c.prefix.CPFX;
        const cards::CardPicture card(data.CFORMAT, data.objects, data.canvas, data.APRINTS.ticketWidth(), job);
        const QImage printed = card.toImage(layout::textValue(job.NSTART));
        ASSERT_EQ(printed.size(), canvas.size());

        const cards::PrintedBoxes boxes = cards::printedNumberBoxes(
            data.CFORMAT, a->NENDX, a->NTOPY, cards::cardQuarterInch(a->NENDX, data.APRINTS.ticketWidth()));
        ASSERT_EQ(boxes.origins.size(), 25u);
        for (const QPoint &o : boxes.origins) {
            SCOPED_TRACE(testing::Message() << "box at " << o.x() << "," << o.y());
            const QRect box = QRect(o, boxes.size).intersected(canvas.rect());
            const QRect want = inkIn(printed, box);
            ASSERT_FALSE(want.isEmpty());
            const QRect got = inkIn(canvas, box);
            EXPECT_EQ(got, want) << "canvas " << got.x() << "," << got.y() << " " << got.width() << "x"
                                 << got.height() << ", print " << want.x() << "," << want.y() << " "
                                 << want.width() << "x" << want.height();
        }
        a->CLOSE();
        QCoreApplication::processEvents();
    }
}

// Before any print the boxes show the first card the print dialog offers
// ("No. 001"): on the delivered sample each number stays inside its own box
// and reads apart from the next, at least a blank's width away, as in the
// printed card.
TEST_F(CardDesigner, NumberBoxesOfTheSampleKeepTheirNumbersApartBeforeAnyPrint)
{
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    const int n = a->__GETFIRSTNOLAYOUT();
    ASSERT_GT(n, 0);
    // Its number in red, told apart from the black grid.
    layout::ObjectDescriptor &number = a->ALAYOUT.slot(n).descriptor;
    number.setColumns(43, QStringLiteral("255000000"));
    const QImage canvas = paint(a);
    int blank = 0;
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        gui::DrawContext dc(&probe);
        dc.selectFont(drawing::ROTFONT(number.head(), 0, gui::SCREEN_DPI));
        blank = dc.textExtent(QStringLiteral(" ")).width();
    }
    ASSERT_GT(blank, 0);
    const cards::PrintedBoxes boxes = cards::printedNumberBoxes(
        a->CFORMAT, a->NENDX, a->NTOPY, cards::cardQuarterInch(a->NENDX, a->APRINTS.ticketWidth()));
    ASSERT_EQ(boxes.origins.size(), 25u);
    std::optional<QRect> before; // the ink of the box to the left in the same row
    for (const QPoint &o : boxes.origins) {
        SCOPED_TRACE(testing::Message() << "box at " << o.x() << "," << o.y());
        const QRect box = QRect(o, boxes.size).intersected(canvas.rect());
        QRect ink;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = canvas.pixel(x, y);
                if (qRed(p) - qGreen(p) > 100 && qRed(p) - qBlue(p) > 100)
                    ink |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.left(), box.left()) << "ink from " << ink.left() << " to " << ink.right();
        EXPECT_LT(ink.right(), box.right()) << "ink from " << ink.left() << " to " << ink.right();
        if (before && before->top() <= ink.bottom() && ink.top() <= before->bottom())
            EXPECT_GE(ink.left() - before->right() - 1, blank)
                << "runs into the number before it: " << before->right() << " to " << ink.left();
        before = ink;
    }
}

TEST_F(CardDesigner, LayoutWithoutANumberFieldShowsNoBoxes)
{
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    const int n = a->__GETFIRSTNOLAYOUT();
    ASSERT_GT(n, 0);
    a->OSELEDIT = a->ALAYOUT.slot(n).control;
    a->DELETEOBJECT();
    EXPECT_EQ(a->__GETFIRSTNOLAYOUT(), 0);
    const QImage img = paint(a);
    EXPECT_LT(darkIn(img, QRect(35, 340, 30, 130)), 3);
    EXPECT_GT(darkInRow(img, 319, 30, 470), 100) << "the grid stays";

    // A number field added again brings its boxes back on the screen at once,
    // not at the next repaint of the whole canvas.
    QCoreApplication::processEvents();
    struct PaintedRegion : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } painted;
    a->canvasWidget()->installEventFilter(&painted);
    a->OADPOINT = QPoint(300, 800);
    a->ADDNUMBERFIELD();
    QCoreApplication::processEvents();
    a->canvasWidget()->removeEventFilter(&painted);
    EXPECT_GT(a->__GETFIRSTNOLAYOUT(), 0);
    EXPECT_TRUE(painted.region.contains(QRect(35, 340, 30, 130))) << "the first box was not repainted";
}

TEST_F(CardDesigner, NumbersAreNeverRandomOnACard)
{
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    const int n = a->__GETFIRSTNOLAYOUT();
    ASSERT_GT(n, 0);
    auto &slot = a->ALAYOUT.slot(n);
    // A stored random flag shows as a plain number and survives the switch.
    slot.descriptor.setColumn(75, u'R');
    auto *loaded = qobject_cast<drawing::TNCONTROL *>(a->NUMBERLOAD(slot.descriptor, 40));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->LRAND);
    delete loaded;

    a->OSELEDIT = slot.control;
    a->NUMCHANGE();
    EXPECT_EQ(slot.descriptor.column(74), u'R');
    EXPECT_EQ(slot.descriptor.column(75), u'R');
    EXPECT_TRUE(qobject_cast<drawing::TNCONTROL *>(slot.control.data())->LROMAN);
    a->NUMCHANGE();
    EXPECT_EQ(slot.descriptor.column(74), u'A');
    EXPECT_EQ(slot.descriptor.column(75), u'R');
    EXPECT_TRUE(a->LCHANGE);
}

TEST_F(CardDesigner, TextModeNumberMenuHasNoRandomItem)
{
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->NMODE, 2);
    QWidget *number = a->ALAYOUT.slot(a->__GETFIRSTNOLAYOUT()).control;
    std::vector<MenuKind> shown;
    QStringList items;
    designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind kind) -> QAction * {
        shown.push_back(kind);
        for (QAction *act : menu.actions())
            if (!act->isSeparator())
                items << gui::commandMethod(act);
        return nullptr;
    });
    const layout::Box box = a->boxOf(number);
    QTest::mouseClick(a->canvasWidget(), Qt::RightButton, {},
                      a->view().widgetFromCanvas(QPoint(box.x + box.width / 2, box.y + box.height / 2)));
    EXPECT_EQ(shown, std::vector<MenuKind>{MenuKind::Number});
    EXPECT_EQ(items, (QStringList{"NUMFONT", "NUMCHANGE", "NUMBERLEFT", "NUMBERRIGHT", "NUMBERCENTER"}));
}

TEST_F(CardDesigner, ClosingReopensTheSelectionOfTheFamily)
{
    struct Case
    {
        const char *openId;
        const char *method;
    };
    for (const Case c : {Case{"AU440", "OPENBUCKET"}, Case{"AU010", "OPENAUCTION"}, Case{"AU04", "OPENAUCTION"}}) {
        SCOPED_TRACE(c.openId);
        host.reopened.clear();
        designer::ScopedPopupRunner popups([](QMenu &, MenuKind) { return nullptr; });
        gui::ScopedDialogRunner runner([](gui::Dialog &d) { qobject_cast<layout::SELECTLAYOUT *>(&d)->PUSHBUTTON5->click(); });
        AUCTION *a = open(QString::fromLatin1(c.openId));
        ASSERT_NE(a, nullptr);
        a->CLOSE();
        QCoreApplication::processEvents();
        ASSERT_EQ(host.reopened.size(), 1u);
        EXPECT_EQ(host.reopened[0].method, QString::fromLatin1(c.method));
        EXPECT_FALSE(host.reopened[0].openId) << "the card commands take no open id";
    }
    // Opened from the recent list: nothing comes up again.
    host.reopened.clear();
    AUCTION *a = openRecent("AU44", kBucket);
    ASSERT_NE(a, nullptr);
    a->CLOSE();
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.reopened.empty());
}

TEST_F(CardDesigner, PrintCommandRunsTheCardDialogAndLeavesPreviewMode)
{
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    const QString pdf = data.file("designer.pdf");
    pv::print::PrintingDevice device(pdf);
    QString caption;
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        auto &dlg = dynamic_cast<printing::AUPRINTDLG &>(d);
        caption = dlg.windowTitle();
        EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), "  2") << "one sheet's worth";
        dlg.SINGLELINEEDIT1->setText("3");
        dlg.SINGLELINEEDIT2->setText("0005");
        dlg.COMBOBOX1->setCurrentText("# ");
        dlg.PUSHBUTTON1->click();
    });
    EXPECT_EQ(a->lastPrefix, (printing::CardPrefix{false, "No. "})) << "before any print";
    EXPECT_EQ(a->lastStart, "001") << "before any print";
    const printing::PrintReport report = cards::printCards(*a, device);
    EXPECT_EQ(caption, "Print auction cards");
    EXPECT_EQ(report.tickets, 3);
    EXPECT_EQ(report.files, QStringList{pdf});
    EXPECT_EQ(a->NMODE, 4);
    EXPECT_EQ(a->NLEFT, 0);
    EXPECT_EQ(a->NCARDS, 3);
    EXPECT_EQ(a->NSTART, "0005");
    EXPECT_TRUE(a->OPRNTR.isNull());
    EXPECT_TRUE(boxes.empty());
    // The number boxes show the prefix and start chosen at Print; a dialog
    // cancelled leaves them.
    EXPECT_EQ(a->lastPrefix, (printing::CardPrefix{false, "# "}));
    EXPECT_EQ(a->lastStart, "0005");
    gui::ScopedDialogRunner cancelling([&](gui::Dialog &d) {
        auto &dlg = dynamic_cast<printing::AUPRINTDLG &>(d);
        dlg.COMBOBOX1->setCurrentText("<none>");
        dlg.SINGLELINEEDIT2->setText("9");
        dlg.PUSHBUTTON3->click();
    });
    EXPECT_FALSE(cards::printCards(*a, device).printed);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(a->lastPrefix, (printing::CardPrefix{false, "# "}));
    EXPECT_EQ(a->lastStart, "0005");

    // A list's cards carry their own numbers: its prefix is taken, and the
    // boxes keep the start they showed.
    gui::ScopedDialogRunner listing([&](gui::Dialog &d) {
        auto &dlg = dynamic_cast<printing::AUPRINTDLG &>(d);
        dlg.COMBOBOX1->setCurrentText("No.");
        dlg.NPMODE = 2;
        dlg.ATNUMS = QStringList{QStringLiteral("123456")};
        dlg.PUSHBUTTON1->click();
    });
    pv::print::PrintingDevice listDevice(data.file("list.pdf"));
    EXPECT_EQ(cards::printCards(*a, listDevice).tickets, 1);
    EXPECT_EQ(a->lastPrefix, (printing::CardPrefix{false, "No. "}));
    EXPECT_EQ(a->lastStart, "0005");
}

TEST_F(CardDesigner, CardPrintKeepsTheSetupChoiceOfTheRunAsTicketPrintDoes)
{
    // Setup chose a PDF file for this run; the run's device keeps it.
    QPrinter &run = print::runDevice().printer();
    const QPrinter::OutputFormat format = run.outputFormat();
    const QString previousFile = run.outputFileName();
    const QString previousPrinter = run.printerName();
    const QString pdf = data.file("cards.pdf");
    run.setOutputFormat(QPrinter::PdfFormat);
    run.setOutputFileName(pdf);
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        auto &dlg = dynamic_cast<printing::AUPRINTDLG &>(d);
        dlg.SINGLELINEEDIT1->setText("2");
        dlg.PUSHBUTTON1->click();
    });
    a->PRINTIT();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(pvtest::pdfPages(pdf), 1);
    // The next card print goes to the same file, and asks before replacing
    // it while the print dialog is open: answered No, the dialog stays.
    const auto bytes = [&pdf] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray printed = bytes();
    a->PRINTIT();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Replace file?");
    EXPECT_EQ(bytes(), printed);
    run.setOutputFileName(previousFile);
    run.setOutputFormat(format);
    if (format == QPrinter::NativeFormat)
        run.setPrinterName(previousPrinter);
}

TEST_F(CardDesigner, BucketCanvasRepeatsTheStubTextOnEveryStub)
{
    AUCTION *a = openRecent("AU44", kBucket);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->__GETFIRSTSTUBTEXTOBJECT(), nullptr);
    ASSERT_GT(a->__GETFIRSTNOLAYOUT(), 0) << "the sample has a number field too";
    const QImage img = paint(a);
    const auto grid = cards::canvasGrid("AU44", a->NENDX, a->NTOPY, a->quarterInch());
    ASSERT_TRUE(grid);
    const std::vector<QPoint> copies = cards::canvasStubCopies(a->NENDX, a->NTOPY, *a->quarterInch(), *grid);
    ASSERT_EQ(copies.size(), 10u);
    const layout::Box stub = a->boxOf(a->__GETFIRSTSTUBTEXTOBJECT());
    for (const QPoint &c : copies) {
        const QRect box = a->view().widgetRectFromCanvas({c.x(), c.y(), stub.width, stub.height});
        EXPECT_GT(darkIn(img, box.intersected(img.rect())), 20) << c.y();
    }
}

TEST_F(CardDesigner, StubTextFieldIsFramedWithoutHandles)
{
    AUCTION *a = openRecent("AU44", kBucket);
    ASSERT_NE(a, nullptr);
    a->EDITLAYOUT();
    QWidget *stub = a->__GETFIRSTSTUBTEXTOBJECT();
    ASSERT_NE(stub, nullptr);
    EXPECT_TRUE(a->__ISSTUBTEXTFIELD(stub));
    a->SETRECT(stub);
    ASSERT_TRUE(a->ORECT);
    EXPECT_FALSE(a->ORECT->hasHandles());
    EXPECT_EQ(a->OSELEDIT.data(), stub);

    QWidget *number = a->ALAYOUT.slot(a->__GETFIRSTNOLAYOUT()).control;
    EXPECT_FALSE(a->__ISSTUBTEXTFIELD(number));
    a->SETRECT(number);
    ASSERT_TRUE(a->ORECT);
    EXPECT_TRUE(a->ORECT->hasHandles());
}

TEST_F(CardDesigner, AddedStubTextFieldTakesOneStubsSize)
{
    AUCTION *a = openRecent("AU44", kBucket);
    ASSERT_NE(a, nullptr);
    a->EDITLAYOUT();
    a->OADPOINT.reset();
    const int before = a->ALAYOUT.usedCount();
    a->ADDSTUBTEXTFIELD();
    ASSERT_EQ(a->ALAYOUT.usedCount(), before + 1);
    const auto &s = a->ALAYOUT.slot(before + 1);
    EXPECT_EQ(s.descriptor.text().mid(51), "00000009870016300087C000000SR");
    EXPECT_TRUE(a->__ISSTUBTEXTFIELD(s.control));
    EXPECT_TRUE(a->LCHANGE);
    // The first stub text in slot order is the one repeated.
    EXPECT_NE(a->__GETFIRSTSTUBTEXTOBJECT(), s.control.data());
}

TEST_F(CardDesigner, SelectModePaintsBackgroundPicturesBackgroundModeDoesNot)
{
    AUCTION *a = openRecent("AU01", kAuction);
    ASSERT_NE(a, nullptr);
    const int before = a->ALAYOUT.usedCount();
    a->ADDBACKGROUND();
    ASSERT_EQ(a->ALAYOUT.usedCount(), before + 1);
    QWidget *picture = a->ALAYOUT.slot(before + 1).control;
    ASSERT_NE(picture, nullptr);
    a->setLiveText(picture, QStringLiteral("sample.bmp")); // found in the picture folder
    const layout::Box box = a->boxOf(picture);
    const QRect area = a->view().widgetRectFromCanvas(box).adjusted(30, 30, -30, -30);

    a->EDITLAYOUT();
    ASSERT_TRUE(host.isToolbarItemEnabled(designer::cmd::BackgroundMode));
    const QImage select = paint(a);
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); y += 7)
        for (int x = area.left(); x <= area.right(); x += 7)
            inked += select.pixel(x, y) != qRgb(255, 255, 255) && select.pixel(x, y) != qRgb(242, 242, 242);
    EXPECT_GT(inked, 50) << "the canvas paints the background picture";
    EXPECT_TRUE(picture->isHidden()) << "and hides its control";

    // With the background button off (BACKGROUND mode) the canvas paints none.
    host.enableToolbarItem(designer::cmd::BackgroundMode, false);
    const QImage background = paint(a);
    int plain = 0;
    for (int y = area.top(); y <= area.bottom(); y += 7)
        for (int x = area.left(); x <= area.right(); x += 7)
            plain += background.pixel(x, y) != qRgb(255, 255, 255) && background.pixel(x, y) != qRgb(242, 242, 242);
    EXPECT_LT(plain, inked / 4);
}

TEST_F(CardDesigner, CardTextsTheLayoutFileCannotHoldAreRefusedWhileTheStubTextKeepsThemAll)
{
    const QString foreign = QStringLiteral("Łódź → ★ 名前");
    AUCTION *a = openRecent("AU44", kBucket);
    ASSERT_NE(a, nullptr);
    a->EDITLAYOUT();
    boxes.clear();

    // The number field's font, chosen from faces named in another script.
    auto &number = a->ALAYOUT.slot(a->__GETFIRSTNOLAYOUT());
    const QString head = number.descriptor.head();
    int asked = 0;
    {
        drawing::ScopedFontAnswerer fonts(pvtest::faceThenCancel(foreign, asked));
        a->OSELEDIT = number.control;
        a->NUMFONT();
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(number.descriptor.head(), head);

    // A rotatable text typed on the card.
    a->OADPOINT = QPoint(100, 100);
    const int text = a->__GETOPENLAYOUTNO();
    a->ADDDESC90();
    a->OSELEDIT = a->ALAYOUT.slot(text).control;
    {
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto &dlg = dynamic_cast<fields::EDITDESC1 &>(d);
            dlg.MULTILINEEDIT1->setPlainText(foreign);
            dlg.PUSHBUTTON1->click();
            dlg.PUSHBUTTON2->click();
        });
        a->DESCEDIT();
    }
    EXPECT_EQ(a->ALAYOUT.slot(text).text, u"TEXT");
    QStringList captions;
    for (const gui::BoxRequest &b : boxes) {
        captions << b.caption;
        EXPECT_TRUE(b.text.contains(u"\"★\"")) << b.text.toStdString();
    }
    EXPECT_EQ(captions, (QStringList{"Font cannot be stored", "Text cannot be stored"}));

    // The stub text is rich text: its RTF keeps every character.
    a->EDITFORM();
    auto *stub = qobject_cast<drawing::MULTIRICH *>(a->__GETFIRSTSTUBTEXTOBJECT());
    ASSERT_NE(stub, nullptr);
    stub->setFocus();
    a->OSELEDIT = stub;
    stub->selectAll();
    pvtest::typeText(stub, foreign);
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            auto &s = static_cast<layout::SAVELAYOUT &>(d);
            s.SINGLELINEEDIT1->setText(QStringLiteral("Every script"));
            s.PUSHBUTTON1->click();
        });
        ASSERT_TRUE(a->SAVE());
    }
    const int n = a->__GETLAYOUTBYOBJECT(stub);
    ASSERT_GT(n, 0);
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    f.GOTOP();
    f.LOCATE([&] { return f.FOID().toString().trimmed() == u"AU44" && f.LODE().toString().trimmed() == u"Every script"; });
    ASSERT_FALSE(f.EOF_());
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(f.OT(n).toString(), doc).ok);
    f.CLOSE();
    EXPECT_EQ(doc.toPlainText(), foreign);
}

} // namespace auction_test
