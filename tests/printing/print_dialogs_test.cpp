// The raffle print dialog, the print adjustments and the progress box, run
// by the test instead of a user; and the Print command through its dialog.
#include "print_fakeprinter.h"
#include "print_fixture.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/auprintdlg.h"
#include "printing/numberlistdlg.h"
#include "printing/pageselectdlg.h"
#include "printing/printadjustdlg.h"
#include "printing/printprogressdlg.h"
#include "printing/raffleprintdlg.h"
#include "tests/support/restore.h"
#include "tests/support/tempdata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

namespace print_dialogs_test {

using namespace pv::printing;

namespace {

// Records the caption of every message box raised while it lives and answers each one with reply.
// The callback captures this, so the captions land in the object that built it.
struct Boxes
{
    QStringList captions;
    // Ok unless a test changes it, for example between passes of a loop.
    pv::gui::Reply reply = pv::gui::Reply::Ok;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        captions << r.caption;
        return reply;
    }};
};

// Each test gets a temporary data folder, designer data loaded for format T401 with its data
// folder pointed there, and a device that prints to out.pdf in that folder. A failed load stops
// the test in SetUp.
class PrintDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData("T401", designer));
        designer.dataFolder = data.path();
    }
    // Declared before device because device's initializer calls data.file, and members are built
    // in declaration order.
    pvtest::TempDataFolder data{true};
    DesignerPrintData designer;
    pv::print::PrintingDevice device{data.file("out.pdf")};
    Boxes boxes;
};

} // namespace

TEST_F(PrintDialogs, OpensWithTheProposedJob)
{
    // The last argument is the proposed quantity, shown padded as "   4".
    TKPRINTDLG dlg(nullptr, designer, device, 4);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Print Raffle Tickets"));
    ASSERT_EQ(dlg.COMBOBOX1->count(), 5);
    EXPECT_EQ(dlg.COMBOBOX1->itemText(1), QStringLiteral("Print numbers only"));
    EXPECT_EQ(dlg.COMBOBOX1->itemData(1).toInt(), 3);
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), QStringLiteral("   4"));
    EXPECT_EQ(dlg.SINGLELINEEDIT2->text(), QStringLiteral("1"));
    EXPECT_TRUE(dlg.RADIOBUTTON1->isChecked());
    EXPECT_TRUE(dlg.CHECKBOX1->isChecked());
    EXPECT_FALSE(dlg.SINGLELINEEDIT3->isEnabled()); // no random field in this layout
    EXPECT_EQ(dlg.NPMODE(), 1);

    // Without a number field, only one print mode is offered, and the numbering and start-number
    // controls are disabled.
    DesignerPrintData plain = designer;
    plain.hasNumberField = false;
    TKPRINTDLG noNumbers(nullptr, plain, device, 4);
    EXPECT_EQ(noNumbers.COMBOBOX1->count(), 1);
    EXPECT_FALSE(noNumbers.RADIOBUTTON1->isEnabled());
    EXPECT_FALSE(noNumbers.SINGLELINEEDIT2->isEnabled());

    DesignerPrintData random = designer;
    random.hasRandomField = true;
    TKPRINTDLG withPool(nullptr, random, device, 4);
    // With a random field, the pool range is proposed as 1 through the proposed quantity, 4.
    EXPECT_EQ(withPool.SINGLELINEEDIT3->text(), QStringLiteral("1"));
    EXPECT_EQ(withPool.SINGLELINEEDIT4->text(), QStringLiteral("4"));
}

// The runner stands in for the user while SHOW runs. Quantities "0" and "" each raise "Invalid
// quantity" and leave RESULT at 0, with the dialog still open. The valid quantity 10 then closes
// it with 1.
TEST_F(PrintDialogs, AQuantityBelowOneIsRefusedAndTheDialogStaysOpen)
{
    int presses = 0;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        for (const char *quantity : {"0", ""}) {
            dlg.SINGLELINEEDIT1->setText(QString::fromLatin1(quantity));
            dlg.PUSHBUTTON1->click();
            ++presses;
            EXPECT_EQ(dlg.RESULT(), 0) << quantity;
        }
        dlg.SINGLELINEEDIT1->setText("10");
        dlg.SINGLELINEEDIT2->setText("001");
        dlg.PUSHBUTTON1->click();
    });
    TKPRINTDLG dlg(nullptr, designer, device, 4);
    EXPECT_EQ(dlg.SHOW(), 1);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(boxes.captions, (QStringList{"Invalid quantity", "Invalid quantity"}));
    const PrintJobParams p = dlg.params();
    EXPECT_EQ(p.RESULT, 1);
    EXPECT_EQ(p.NCARDS, 10);
    EXPECT_EQ(p.NSTART, QStringLiteral("001"));
    // CHECKBOX1 is checked on opening, and with it checked LNONO is expected false.
    EXPECT_FALSE(p.LNONO);
    EXPECT_GE(device.printer().copyCount(), 1);
}

// 1000 tickets from 001 end at 1000, which has more digits than 001, so the overflow question is
// asked. Cancel is expected to keep RESULT at 0 and Ok to set 1.
TEST_F(PrintDialogs, OverflowQuestionDecidesWhetherToPrint)
{
    for (const auto reply : {pv::gui::Reply::Cancel, pv::gui::Reply::Ok}) {
        boxes.captions.clear();
        boxes.reply = reply;
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
            dlg.SINGLELINEEDIT1->setText("1000");
            dlg.SINGLELINEEDIT2->setText("001");
            // The overflow question is asked only with CHECKBOX1 cleared in this test, and LNONO
            // is then true whatever the answer.
            dlg.CHECKBOX1->setChecked(false);
            dlg.PUSHBUTTON1->click();
        });
        TKPRINTDLG dlg(nullptr, designer, device, 4);
        dlg.SHOW();
        EXPECT_EQ(boxes.captions, QStringList{"Warning! Overflow will occur"});
        EXPECT_EQ(dlg.RESULT(), reply == pv::gui::Reply::Ok ? 1 : 0);
        EXPECT_TRUE(dlg.params().LNONO); // read by the press either way
    }
}

TEST_F(PrintDialogs, WithoutAPrinterTheUserIsToldAndTheDialogStaysOpen)
{
    // A PDF target without a file name is no printer, whatever this machine has installed.
    pv::print::PrintingDevice systemPrinter{QString()};
    bool setupOffered = false;
    // setSetupRunner returns the runner it replaces, so it can be put back after the test.
    const auto previous = TKPRINTDLG::setSetupRunner([&](pv::print::PrintingDevice &d, QWidget *) {
        // The user picks "Print to PDF file" in the setup.
        d.printer().setOutputFormat(QPrinter::PdfFormat);
        d.printer().setOutputFileName(data.file("chosen.pdf"));
        d.printer().setPageOrientation(QPageLayout::Landscape);
        setupOffered = true;
        return true;
    });
    // The first OK finds no printer and is refused. Setup (PUSHBUTTON2) runs the runner installed
    // above, which picks a PDF file in landscape, and the second OK then succeeds.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        dlg.PUSHBUTTON1->click();
        EXPECT_EQ(dlg.RESULT(), 0);
        dlg.PUSHBUTTON2->click();
        dlg.PUSHBUTTON1->click();
    });
    TKPRINTDLG dlg(nullptr, designer, systemPrinter, 4);
    EXPECT_EQ(dlg.SHOW(), 1);
    // Put back the runner the test replaced.
    TKPRINTDLG::setSetupRunner(previous);
    EXPECT_TRUE(setupOffered);
    EXPECT_EQ(boxes.captions, QStringList{"No printer available"});
    // Applying the device mode keeps what the setup chose.
    systemPrinter.UPDATEDEVMODE();
    EXPECT_EQ(systemPrinter.orientation(), QPageLayout::Landscape);
}

TEST_F(PrintDialogs, ModesAndNumberingButtonsSetTheirControls)
{
    TKPRINTDLG dlg(nullptr, designer, device, 4);
    dlg.show();
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to trigger
    // what a user's choice would.
    const auto choose = [&](int value) {
        const int index = dlg.COMBOBOX1->findData(value);
        dlg.COMBOBOX1->setCurrentIndex(index);
        emit dlg.COMBOBOX1->activated(index);
    };
    // Text-only mode disables the numbering choice and the start number; mode 3 enables them
    // again.
    choose(2);
    EXPECT_EQ(dlg.NPMODE(), 2);
    EXPECT_FALSE(dlg.RADIOBUTTON1->isEnabled());
    EXPECT_FALSE(dlg.SINGLELINEEDIT2->isEnabled());
    choose(3);
    EXPECT_TRUE(dlg.RADIOBUTTON1->isEnabled());
    {
        // The number list closed without a list: back to standard.
        pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) { d.close(); });
        // Mode 5 opens the number list; closing it without a list is expected to fall back to mode
        // 1 at combo index 0.
        choose(5);
    }
    EXPECT_EQ(dlg.NPMODE(), 1);
    EXPECT_EQ(dlg.COMBOBOX1->currentIndex(), 0);

    // The numbering radio buttons change the proposed quantity ("  20" against "   4") and the
    // LROW flag.
    dlg.RADIOBUTTON2->click();
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), QStringLiteral("  20"));
    EXPECT_FALSE(dlg.params().LROW);
    dlg.RADIOBUTTON1->click();
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), QStringLiteral("   4"));
    EXPECT_TRUE(dlg.params().LROW);
}

// PUSHBUTTON4 opens PRINTADJUST, so the runner handles both dialogs and tells them apart by
// dynamic_cast. The adjusted values go back into the job either way. Only with CHECKBOX1 checked
// is UPFORMAT called once and the scale stored in APRINTS.
TEST_F(PrintDialogs, AdjustmentsGoBackToTheJobAndOnRequestToTheFormat)
{
    int upformats = 0;
    // designer outlives both passes, so upformats counts across them; only the saving pass raises
    // it to 1.
    designer.UPFORMAT = [&] { ++upformats; };
    for (const bool save : {false, true}) {
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            if (auto *adj = dynamic_cast<PRINTADJUST *>(&d)) {
                adj->HORIZONTALSPINNER1->setValue(-5);
                adj->VERTICALSPINNER1->setValue(3);
                adj->VERTICALSPINNER2->setValue(12);
                adj->CHECKBOX1->setChecked(save);
                adj->PUSHBUTTON1->click();
                return;
            }
            auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
            dlg.PUSHBUTTON4->click();
            dlg.PUSHBUTTON1->click();
        });
        TKPRINTDLG dlg(nullptr, designer, device, 4);
        dlg.SHOW();
        const PrintJobParams p = dlg.params();
        EXPECT_EQ(p.NHADJ, -5);
        EXPECT_EQ(p.NVADJ, 3);
        EXPECT_EQ(p.NSADJ, 12);
        EXPECT_EQ(upformats, save ? 1 : 0);
        EXPECT_EQ(designer.APRINTS.number(pv::layout::kScaleAdjust), save ? 12 : 0);
    }
}

TEST(PrintAdjust, WordsItsValuesAndDrawsTheScaledOutline)
{
    // The arguments are the horizontal, vertical and scale adjustments and the stock description,
    // whose trailing spaces are expected to be trimmed.
    PRINTADJUST dlg(nullptr, -5, 0, 10, QStringLiteral("4-up ticket   "));
    EXPECT_EQ(dlg.HORIZONTALSPINNER1->text(), QStringLiteral("Left 5/32 Inch"));
    EXPECT_EQ(dlg.VERTICALSPINNER1->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.VERTICALSPINNER2->text(), QStringLiteral("10% larger than normal"));
    EXPECT_EQ(dlg.FIXEDTEXT5->text(), QStringLiteral("4-up ticket"));
    EXPECT_FALSE(dlg.CHECKBOX1->isChecked());
    EXPECT_EQ(dlg.referenceOutline().size(), QSize(40, 60));
    // The scaled outline is the 40 x 60 reference at 110%, which gives 44 x 66.
    EXPECT_EQ(dlg.scaledOutlineRect().size(), QSize(44, 66));
    // Both outlines share the lower-left corner.
    EXPECT_EQ(dlg.referenceOutline().bottomLeft(), dlg.scaledOutlineRect().bottomLeft());

    dlg.VERTICALSPINNER2->setValue(-1);
    EXPECT_EQ(dlg.VERTICALSPINNER2->text(), QStringLiteral("1% smaller than normal"));
    // At −1%, 39.6 x 59.4 comes out as 39 x 59, so the fractions are dropped.
    EXPECT_EQ(dlg.scaledOutlineRect().size(), QSize(39, 59));
    dlg.HORIZONTALSPINNER1->setValue(-64);
    // −64 is the lower limit, so stepping down leaves it unchanged.
    dlg.HORIZONTALSPINNER1->stepDown();
    EXPECT_EQ(dlg.HORIZONTALSPINNER1->value(), -64);
    dlg.VERTICALSPINNER1->setValue(7);
    EXPECT_EQ(dlg.VERTICALSPINNER1->text(), QStringLiteral("Up 7/32 Inch"));
    // The arrow keys step the value; typing does nothing.
    dlg.VERTICALSPINNER1->setFocus();
    QTest::keyClick(dlg.VERTICALSPINNER1, Qt::Key_Down);
    EXPECT_EQ(dlg.VERTICALSPINNER1->text(), QStringLiteral("Up 6/32 Inch"));
    // Typed digits are expected to leave both value and text at 6.
    QTest::keyClicks(dlg.VERTICALSPINNER1, "12");
    EXPECT_EQ(dlg.VERTICALSPINNER1->value(), 6);
    EXPECT_EQ(dlg.VERTICALSPINNER1->text(), QStringLiteral("Up 6/32 Inch"));

    // Cancel leaves the members as they came.
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        dynamic_cast<PRINTADJUST &>(d).PUSHBUTTON2->click();
    });
    EXPECT_EQ(dlg.SHOW(), 0);
    EXPECT_EQ(dlg.NADJH, -5);
    EXPECT_FALSE(dlg.LUPDT);
}

// The progress box gets the job state and the printer. Cancel is expected to zero NLEFT, abort the
// printer once, clear OPRNTR and report cancelled(). printer is declared before the box, so it
// outlives it.
TEST(PrintProgress, CancelStopsTheJobAndLetsGoOfThePrinter)
{
    QWidget owner;
    owner.show();
    PrintJobState state;
    state.NLEFT = 7;
    auto printer = std::make_unique<pvtest::FakePrinter>();
    state.OPRNTR = printer.get();
    {
        PRINTABORT box(&owner, &state, printer.get());
        box.SHOW();
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Printing . . ."));
        EXPECT_EQ(box.FIXEDTEXT1->text(), QStringLiteral("Print job in progress . ."));
        EXPECT_FALSE(box.windowFlags() & Qt::WindowSystemMenuHint);
        // An application-modal box that is shown disables its owner; the owner is enabled again
        // once the box is destroyed at the end of this scope.
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(box.PUSHBUTTON1->isEnabled());
        box.PUSHBUTTON1->click();
        EXPECT_EQ(state.NLEFT, 0);
        EXPECT_EQ(printer->aborts, 1);
        EXPECT_TRUE(state.OPRNTR.isNull());
        EXPECT_TRUE(box.cancelled());
    }
    EXPECT_TRUE(owner.isEnabled());

    // An owner without job values (the winner drawing) is left alone.
    PRINTABORT listBox(&owner, nullptr, printer.get());
    listBox.SHOW();
    listBox.PUSHBUTTON1->click();
    EXPECT_EQ(printer->aborts, 2);
}

// Six tickets from 0100 run to 0105. On the 4-up T401 format they take ceil(6 / 4) = 2 PDF pages,
// which pdftotext shows contain "No. 0105" but not 0106. The dialog's quantity and start come back
// in values.
TEST_F(PrintDialogs, PrintCommandPrintsWhatTheDialogAsked)
{
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        dlg.SINGLELINEEDIT1->setText("6");
        dlg.SINGLELINEEDIT2->setText("0100");
        dlg.PUSHBUTTON1->click();
    });
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, settings, device, values);
    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(",").toStdString();
    EXPECT_TRUE(report.printed);
    EXPECT_EQ(report.tickets, 6);
    EXPECT_EQ(values.NCARDS, 6);
    EXPECT_EQ(values.NSTART, QStringLiteral("0100"));
    ASSERT_EQ(report.files, QStringList{data.file("out.pdf")});
    EXPECT_EQ(pvtest::pdfPages(data.file("out.pdf")), 2);
    const QString text = pvtest::runTool("pdftotext", {data.file("out.pdf"), "-"});
    EXPECT_TRUE(text.contains(QLatin1String("No. 0105")));
    EXPECT_FALSE(text.contains(QLatin1String("0106")));
}

TEST_F(PrintDialogs, CancelledDialogPrintsNothing)
{
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        dynamic_cast<TKPRINTDLG &>(d).PUSHBUTTON3->click();
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
    EXPECT_FALSE(report.printed);
    EXPECT_EQ(report.passes, 0);
    // A cancelled dialog leaves NCARDS at the proposal, and no output file is created.
    EXPECT_EQ(values.NCARDS, 4); // the proposal stays
    EXPECT_FALSE(QFile::exists(data.file("out.pdf")));
}

namespace {
// The members and methods the Print command reads from a designer window.
struct FakeDesigner : QWidget
{
    QString CFORMAT;
    pv::layout::LayoutTable<int> ALAYOUT;
    pv::layout::StockFormatValues APRINTS;
    int NENDX = 0, NTOPY = 0;
    int NCARDS = 0, NLEFT = 0, NTIC = 0;
    QString NSTART;
    QPointer<QObject> OPRNTR;
    int formviews = 0, upformats = 0;
    int savedScale = 0;
    void FORMVIEW() { ++formviews; }
    // Records the scale stored at the moment UPFORMAT runs, so a test can tell whether APRINTS was
    // updated before the call.
    void UPFORMAT() { ++upformats; savedScale = int(APRINTS.number(pv::layout::kScaleAdjust)); }
    bool __ISRAFFLE() const { return true; }
    bool __ISTHEATER() const { return false; }
    void storeLiveTexts() {} // no live controls
    // The layout of a format, every object with its control.
    void take(const DesignerPrintData &from)
    {
        CFORMAT = from.CFORMAT;
        APRINTS = from.APRINTS;
        NENDX = from.canvas.width();
        NTOPY = from.canvas.height();
        int n = 1;
        for (const auto &o : from.objects) {
            ALAYOUT.slot(n).descriptor = o.descriptor;
            ALAYOUT.slot(n).text = o.text;
            ALAYOUT.slot(n).control = n;
            ++n;
        }
    }
};
} // namespace

TEST_F(PrintDialogs, PrintFromADesignerWindowKeepsItsJobValues)
{
    FakeDesigner d;
    d.take(designer);
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &dlg) {
        if (auto *adj = dynamic_cast<PRINTADJUST *>(&dlg)) {
            adj->VERTICALSPINNER2->setValue(4);
            adj->CHECKBOX1->setChecked(true);
            adj->PUSHBUTTON1->click();
            return;
        }
        auto &k = dynamic_cast<TKPRINTDLG &>(dlg);
        // The proposal is one sheet of the 4-up format.
        EXPECT_EQ(k.SINGLELINEEDIT1->text(), QStringLiteral("   4")); // one sheet proposed
        k.PUSHBUTTON4->click();
        k.SINGLELINEEDIT1->setText("5");
        k.PUSHBUTTON1->click();
    });
    // The adjust dialog saves scale 4 for the format, and 5 tickets print. The window's NCARDS,
    // NSTART and NLEFT are expected to hold the finished job, and its OPRNTR to be cleared.
    const PrintReport report = printFromDesigner(d, device);
    EXPECT_EQ(d.formviews, 1);
    EXPECT_EQ(report.tickets, 5);
    EXPECT_EQ(d.NCARDS, 5);
    EXPECT_EQ(d.NSTART, QStringLiteral("1"));
    EXPECT_EQ(d.NLEFT, 0);
    EXPECT_TRUE(d.OPRNTR.isNull());
    // The adjustment saved for the format reached the window before its UPFORMAT ran.
    EXPECT_EQ(d.upformats, 1);
    // savedScale 4 shows the new scale was in APRINTS before UPFORMAT ran.
    EXPECT_EQ(d.savedScale, 4);
    EXPECT_EQ(d.APRINTS.number(pv::layout::kScaleAdjust), 4);
}

TEST_F(PrintDialogs, APdfFileChosenInSetupStaysChosenForTheNextPrint)
{
    FakeDesigner d;
    d.take(designer);
    const QString chosen = data.file("chosen.pdf");
    // Setup of the first Print picks a PDF file; the second Print opens no Setup.
    const pvtest::Restore setup(TKPRINTDLG::setSetupRunner, [&](pv::print::PrintingDevice &dev, QWidget *) {
        dev.printer().setOutputFormat(QPrinter::PdfFormat);
        dev.printer().setOutputFileName(chosen);
        return true;
    });
    int prints = 0;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &dlg) {
        auto &k = dynamic_cast<TKPRINTDLG &>(dlg);
        // prints++ yields 0 only on the first dialog. That pass clicks Setup and, with prints now
        // 1, types "4"; the second pass sees prints 2 and types "8".
        if (prints++ == 0)
            k.PUSHBUTTON2->click(); // Setup
        k.SINGLELINEEDIT1->setText(prints == 1 ? "4" : "8");
        k.PUSHBUTTON1->click();
    });
    const PrintReport first = printFromDesigner(d);
    EXPECT_EQ(first.files, QStringList{chosen});
    // The file is removed so that the second report can only list it if the second print wrote it
    // again.
    ASSERT_TRUE(QFile::remove(chosen));
    const PrintReport second = printFromDesigner(d);
    EXPECT_EQ(second.files, QStringList{chosen});
    EXPECT_EQ(second.tickets, 8);
    // 8 tickets on the 4-up format make 2 pages.
    EXPECT_EQ(pvtest::pdfPages(chosen), 2);
}

TEST(PrinterSettingsSource, TheApplicationsSettingsReachTheCommand)
{
    // Without a source, LPMFEDGE is on and LPJSPOOL off; passing an empty function as the source
    // brings these defaults back.
    EXPECT_TRUE(currentPrinterSettings().LPMFEDGE);
    EXPECT_FALSE(currentPrinterSettings().LPJSPOOL);
    setPrinterSettingsSource([] {
        PrinterSettings s;
        s.LPJSPOOL = true;
        return s;
    });
    EXPECT_TRUE(currentPrinterSettings().LPJSPOOL);
    setPrinterSettingsSource({});
    EXPECT_FALSE(currentPrinterSettings().LPJSPOOL);
}

TEST_F(PrintDialogs, RandomFieldsPrintEveryNumberOfTheRangeOnce)
{
    // Sets column 75 of each number object's descriptor to 'R', and marks the layout as having a
    // random field.
    for (auto &o : designer.objects) {
        if (o.descriptor.kind() == pv::layout::ObjectKind::Number)
            o.descriptor.setColumn(75, u'R');
    }
    designer.hasRandomField = true;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        dlg.SINGLELINEEDIT1->setText("8");
        // The range is entered high to low, 57 then 51. The refusal for seven numbers shows the
        // bounds are accepted in either order, and widening the range to 50 gives eight.
        dlg.SINGLELINEEDIT3->setText("57");
        dlg.SINGLELINEEDIT4->setText("51");
        dlg.PUSHBUTTON1->click();
        EXPECT_EQ(dlg.RESULT(), 0); // 51..57 holds seven numbers for eight tickets
        dlg.SINGLELINEEDIT4->setText("50");
        dlg.PUSHBUTTON1->click();
    });
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, settings, device, values);
    EXPECT_EQ(boxes.captions, QStringList{"Insufficient random numbers available"});
    ASSERT_EQ(report.tickets, 8);
    // Each ticket shows its pool element on the stub and on the ticket.
    std::map<int, int> seen;
    for (const auto &w : pvtest::pdfWords(data.file("out.pdf"))) {
        bool ok = false;
        const int n = w.text.toInt(&ok);
        if (ok)
            ++seen[n];
    }
    std::map<int, int> expected;
    for (int n = 50; n <= 57; ++n)
        expected[n] = 2;
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(values.ARA.elements().size(), 8u);
}

TEST_F(PrintDialogs, OneUpFormatsSpeakOfSheets)
{
    designer.APRINTS.set(pv::layout::kDescription, QStringLiteral("1 up sheet, 8.5 x 11"));
    TKPRINTDLG dlg(nullptr, designer, device, 1);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Print Sheets"));
    EXPECT_EQ(dlg.FIXEDTEXT1->text(), QStringLiteral("Enter number of sheets required"));
    EXPECT_EQ(dlg.FIXEDTEXT2->text(), QStringLiteral("Enter starting number"));
}

// For each dialog, every non-push button and every non-wrapping label with text must be at least
// as wide as its size hint, allowing 2 pixels. Empty texts are skipped.
TEST_F(PrintDialogs, EveryCaptionFitsItsPlace)
{
    // Texts laid out for the narrow dialog font must not be cut off here.
    TKPRINTDLG raffle(nullptr, designer, device, 4);
    PRINTADJUSTDLG adjust(nullptr);
    NUMBERLIST list(nullptr);
    const NumberMap map = NUMMAP(40, QStringLiteral("001"), false, 4);
    PAGESELECT pages(nullptr, QStringLiteral("001"), 40, map, PageRange{});
    for (QWidget *dlg : std::initializer_list<QWidget *>{&raffle, &adjust, &list, &pages}) {
        for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>()) {
            if (qobject_cast<QPushButton *>(b) || b->text().isEmpty())
                continue;
            EXPECT_LE(b->sizeHint().width(), b->width() + 2) << b->text().toStdString();
        }
        for (QLabel *l : dlg->findChildren<QLabel *>()) {
            if (l->wordWrap() || l->text().isEmpty())
                continue;
            EXPECT_LE(l->sizeHint().width(), l->width() + 2) << l->text().toStdString();
        }
    }
}

namespace {
// The darkest ink of a label as drawn: its text, whose edges only lighten
// towards the background. A group box is looked at where its title is.
QColor darkestInk(QWidget &w)
{
    QRect area = w.rect();
    // For a group box, only the rectangle the style gives its title label is grabbed, so the frame
    // and children do not count.
    if (auto *g = qobject_cast<QGroupBox *>(&w)) {
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        area = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    }
    const QImage img = w.grab(area).toImage();
    // Starts from white and keeps the pixel with the lowest qGray value.
    QColor darkest = Qt::white;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = img.pixelColor(x, y);
    return darkest;
}

// True when each colour channel differs by at most 24.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24
           && std::abs(a.blue() - b.blue()) <= 24;
}
} // namespace

// A box that takes no input must be disabled together with its caption. The caption must be drawn
// near the palette's Disabled WindowText colour and away from the Active one, and the reverse when
// it takes input. AUPRINTDLG is checked alongside the raffle dialog.
TEST_F(PrintDialogs, BoxesThatTakeNoInputLookSoTheirCaptionsIncluded)
{
    DesignerPrintData plain = designer;
    plain.hasNumberField = false;
    plain.hasRandomField = false;
    DesignerPrintData random = designer;
    random.hasRandomField = true;
    TKPRINTDLG noNumbers(nullptr, plain, device, 4);
    TKPRINTDLG withPool(nullptr, random, device, 4);
    AUPRINTDLG cards(nullptr, plain, device, 2);
    for (QWidget *dlg : std::initializer_list<QWidget *>{&noNumbers, &withPool, &cards})
        dlg->show();
    struct Case
    {
        const char *name;
        QWidget *box;
        QWidget *caption;
        bool takesInput;
    };
    const auto check = [](const Case &c) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box->isEnabled(), c.takesInput);
        EXPECT_EQ(c.caption->isEnabled(), c.takesInput);
        // Drawn as the style draws a caption of that state.
        const QPalette::ColorGroup group = c.takesInput ? QPalette::Active : QPalette::Disabled;
        const QColor ink = darkestInk(*c.caption);
        EXPECT_TRUE(near(ink, c.caption->palette().color(group, QPalette::WindowText))) << ink.name().toStdString();
        EXPECT_FALSE(near(ink, c.caption->palette().color(c.takesInput ? QPalette::Disabled : QPalette::Active,
                                                          QPalette::WindowText)))
            << ink.name().toStdString();
    };
    const Case cases[] = {
        {"random range of a layout without one, first", noNumbers.SINGLELINEEDIT3, noNumbers.FIXEDTEXT6, false},
        {"random range of a layout without one, second", noNumbers.SINGLELINEEDIT4, noNumbers.FIXEDTEXT7, false},
        {"start number of a layout without numbers", noNumbers.SINGLELINEEDIT2, noNumbers.FIXEDTEXT2, false},
        {"quantity", noNumbers.SINGLELINEEDIT1, noNumbers.FIXEDTEXT1, true},
        {"random range of a layout with one", withPool.SINGLELINEEDIT3, withPool.FIXEDTEXT6, true},
        {"card start number of a layout without numbers", cards.SINGLELINEEDIT2, cards.FIXEDTEXT2, false},
        {"card prefix of a layout without numbers", cards.COMBOBOX1, cards.FIXEDTEXT5, false},
        {"card quantity", cards.SINGLELINEEDIT1, cards.FIXEDTEXT1, true},
        {"card numbering of a layout without numbers", cards.RADIOBUTTON1, cards.GROUPBOX1, false},
        {"numbering of a layout with numbers", withPool.RADIOBUTTON2, withPool.GROUPBOX1, true},
    };
    for (const Case &c : cases)
        check(c);

    // The caption follows its box as the print mode changes.
    const int textOnly = withPool.COMBOBOX1->findData(2);
    ASSERT_GE(textOnly, 0);
    withPool.COMBOBOX1->setCurrentIndex(textOnly);
    emit withPool.COMBOBOX1->activated(textOnly);
    check({"start number in text-only mode", withPool.SINGLELINEEDIT2, withPool.FIXEDTEXT2, false});
    check({"numbering in text-only mode", withPool.RADIOBUTTON1, withPool.GROUPBOX1, false});
    withPool.COMBOBOX1->setCurrentIndex(0);
    emit withPool.COMBOBOX1->activated(0);
    check({"start number in standard mode", withPool.SINGLELINEEDIT2, withPool.FIXEDTEXT2, true});
    check({"numbering in standard mode", withPool.RADIOBUTTON1, withPool.GROUPBOX1, true});

    // The job's range in the page selection only shows: greyed, captions too.
    const NumberMap map = NUMMAP(40, QStringLiteral("001"), false, 4);
    PAGESELECT pages(nullptr, QStringLiteral("001"), 40, map, PageRange{});
    pages.show();
    check({"first number of the job", pages.SINGLELINEEDIT5, pages.FIXEDTEXT2, false});
    check({"last number of the job", pages.SINGLELINEEDIT6, pages.FIXEDTEXT3, false});
}

// The layout has no random field, so both random boxes are disabled. typeAtFocus sends keys to
// whatever widget has focus.
TEST_F(PrintDialogs, KeysTypedAfterAClickOnABoxThatTakesNoInputReachNoOtherBox)
{
    // A layout without a random field: "8" meant as the quantity, then "1"
    // and "50" typed after clicks on the two disabled random boxes.
    TKPRINTDLG dlg(nullptr, designer, device, 4);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    const auto typeAtFocus = [](const QString &keys) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, keys);
    };
    QTest::mouseClick(dlg.SINGLELINEEDIT1, Qt::LeftButton);
    ASSERT_TRUE(dlg.SINGLELINEEDIT1->hasFocus());
    dlg.SINGLELINEEDIT1->selectAll();
    typeAtFocus(QStringLiteral("8"));
    ASSERT_EQ(dlg.SINGLELINEEDIT1->text(), QStringLiteral("8"));
    // After clicks on the disabled random boxes, the quantity is expected to keep "8" and the
    // first random box to stay empty, so the typed keys reach neither.
    QTest::mouseClick(dlg.SINGLELINEEDIT3, Qt::LeftButton);
    typeAtFocus(QStringLiteral("1"));
    QTest::mouseClick(dlg.SINGLELINEEDIT4, Qt::LeftButton);
    typeAtFocus(QStringLiteral("50"));
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), QStringLiteral("8"));
    EXPECT_EQ(dlg.SINGLELINEEDIT3->text(), QString());
    // A click on a box that takes input still gives it the keys.
    QTest::mouseClick(dlg.SINGLELINEEDIT2, Qt::LeftButton);
    EXPECT_TRUE(dlg.SINGLELINEEDIT2->hasFocus());
}

// The local array named boxes hides the fixture's message-box recorder within this test. Each box
// must keep the text it opened with, including padding spaces that are not digits, while anything
// typed or inserted keeps digits only.
TEST_F(PrintDialogs, EveryDigitsOnlyBoxTakesDigitsOnlyWhateverItOpenedWith)
{
    DesignerPrintData random = designer;
    random.hasRandomField = true;
    // Quantity 5 is proposed as "   5" in the raffle dialog and as the top of the random range.
    // AUPRINTDLG pads its quantity 4 to three places, "  4".
    TKPRINTDLG raffle(nullptr, random, device, 5);
    AUPRINTDLG cards(nullptr, designer, device, 4);
    NUMBERLIST list(nullptr);
    struct Box
    {
        const char *what;
        QWidget *dialog;
        QLineEdit *edit;
        const char *opened;
    };
    const Box boxes[] = {
        {"raffle quantity, padded", &raffle, raffle.SINGLELINEEDIT1, "   5"},
        {"raffle start", &raffle, raffle.SINGLELINEEDIT2, "1"},
        {"random range from", &raffle, raffle.SINGLELINEEDIT3, "1"},
        {"random range to", &raffle, raffle.SINGLELINEEDIT4, "5"},
        {"card quantity, padded", &cards, cards.SINGLELINEEDIT1, "  4"},
        {"first list entry", &list, list.SINGLELINEEDIT[0], ""},
        {"fifth list entry", &list, list.SINGLELINEEDIT[4], ""},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.what);
        b.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(b.dialog));
        QLineEdit *e = b.edit;
        e->setFocus();
        EXPECT_EQ(e->text(), QString::fromLatin1(b.opened)) << "what it opens with stays";
        // Typed over as it opened: the digits alone.
        e->selectAll();
        // Typed over a selection, '-' and 'z' are dropped and "39" is left.
        QTest::keyClicks(e, QStringLiteral("-3z9"));
        EXPECT_EQ(e->text(), QStringLiteral("39"));
        // Proposed again, as the dialog does: keys that are no digits, typed
        // before and after what it holds.
        e->setText(QString::fromLatin1(b.opened));
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClicks(e, QStringLiteral(" a-"));
        QTest::keyClick(e, Qt::Key_End);
        // Non-digits typed before or after the proposed text leave it as it was.
        QTest::keyClicks(e, QStringLiteral("z ."));
        EXPECT_EQ(e->text(), QString::fromLatin1(b.opened));
        // Its last digit can be taken back and another typed.
        if (*b.opened) {
            // Backspace removes the last digit; 'x' is dropped and '7' takes its place.
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, QStringLiteral("x7"));
            EXPECT_EQ(e->text(), QString::fromLatin1(b.opened).chopped(1) + u'7');
        }
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("-3z9"));
        EXPECT_EQ(e->text(), QStringLiteral("39"));
        QTest::keyClick(e, Qt::Key_Home);
        // A space typed in front of digits the user entered is refused.
        QTest::keyClick(e, Qt::Key_Space);
        EXPECT_EQ(e->text(), QStringLiteral("39"));
        // Pasted text that is no number is refused whole.
        e->selectAll();
        // insert() replaces the selection, and a string holding any non-digit is refused whole, so
        // "39" stays.
        e->insert(QStringLiteral(" 12"));
        e->insert(QStringLiteral("4-5"));
        EXPECT_EQ(e->text(), QStringLiteral("39"));
        b.dialog->hide();
    }
}

TEST_F(PrintDialogs, WhatIsTypedIntoAProposedPageCountReplacesIt)
{
    const NumberMap map = NUMMAP(40, QStringLiteral("001"), false, 4);
    PAGESELECT pages(nullptr, QStringLiteral("001"), 40, map, PageRange{});
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pages));
    // Checking CHECKBOX2 proposes a page count of "1".
    QTest::mouseClick(pages.CHECKBOX2, Qt::LeftButton);
    ASSERT_EQ(pages.SINGLELINEEDIT2->text(), QStringLiteral("1"));
    // A click after the proposed "1", where a click puts the cursor, then a digit.
    QLineEdit *count = pages.SINGLELINEEDIT2;
    // The click near the right edge puts the cursor after the "1". Typing "3" would then give "13"
    // if nothing replaced the text, but the test expects "3".
    QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(count->width() - 3, count->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_TRUE(count->hasFocus());
    QTest::keyClicks(count, QStringLiteral("3"));
    EXPECT_EQ(count->text(), QStringLiteral("3"));
    // The ticket number's box does the same when it is clicked into.
    QLineEdit *ticket = pages.SINGLELINEEDIT3;
    // keyClicks sends keys to the widget directly, so "17" goes into the ticket box without a
    // click. After focus moves to the count box and back with a click, "21" is expected to replace
    // "17".
    QTest::keyClicks(ticket, QStringLiteral("17"));
    QTest::mouseClick(count, Qt::LeftButton);
    QTest::mouseClick(ticket, Qt::LeftButton, {}, QPoint(ticket->width() - 3, ticket->height() / 2));
    QCoreApplication::processEvents();
    QTest::keyClicks(ticket, QStringLiteral("21"));
    EXPECT_EQ(ticket->text(), QStringLiteral("21"));
}

} // namespace print_dialogs_test
