// Raffle tickets printed end to end: the delivered 4-up layout, through the
// printer passes and the progress box, into PDF files read back with pdfinfo
// and pdftotext.
#include "print_fixture.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "platform/print/printjob.h"
#include "printing/printchecks.h"
#include "printing/printprogressdlg.h"
#include "printing/raffleprintdlg.h"
#include "tests/support/filelimit.h"
#include "tests/support/tempdata.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace print_endtoend_test {

using namespace pv::printing;

namespace {

// Collects the caption of every message box asked for while a fixture lives and answers each with
// Ok, so a test can check which boxes appeared; an empty list means none did. The list is declared
// before the answerer, so it is constructed before the lambda that appends to it is installed.
struct Boxes
{
    QStringList captions;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        captions << r.caption;
        return pv::gui::Reply::Ok;
    }};
};

// Each test starts from the T401 designer data in a temporary data folder, plans a job with
// planRaffleJob, prints it with printRaffleJob or PRINTIT onto a PrintingDevice, and then reads
// what came out: the PrintReport, the DesignerJobValues, and the PDF or queued job files.
class PrintEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData("T401", designer));
        // These assertions are preconditions of the checks below. Four tickets a sheet makes 10
        // tickets fill 3 sheets (4, 4, 2). Two Number objects are why expectNumbersInPlace wants
        // every number twice.
        ASSERT_EQ(designer.APRINTS.number(pv::layout::kTicketsPerSheet), 4);
        int numbers = 0;
        // The bool comparison adds 1 for each Number object and 0 for the rest.
        for (const auto &o : designer.objects)
            numbers += o.descriptor.kind() == pv::layout::ObjectKind::Number;
        ASSERT_EQ(numbers, 2);
        // Points the designer's data folder at the temporary one, so files it reads or writes stay
        // inside the test's folder.
        designer.dataFolder = data.path();
    }

    // Builds job parameters for a quantity, a start number string and the consecutive flag, with
    // NPMODE 1. Tests that need another mode or a number map change the copy this returns.
    PrintJobParams params(qint64 quantity, const QString &start, bool consecutive) const
    {
        PrintJobParams p;
        p.RESULT = 1;
        p.NCARDS = quantity;
        p.NSTART = start;
        p.LROW = consecutive;
        p.NPMODE = 1;
        return p;
    }

    RaffleJob plan(const PrintJobParams &p, const PrinterSettings &settings) const
    {
        // Plans against the T401 stock format that SetUp loaded, so the sheet layout matches the
        // designer data being printed.
        return planRaffleJob(p, stockInfoOf("T401", designer.APRINTS, false), settings);
    }

    // The ticket rectangles the job placed on the device it printed on.
    SheetComposition composition(const RaffleJob &job, const PrintReport &report) const
    {
        // The capabilities come from the device that was actually printed on. A zero resolution
        // would make every rectangle in the composition meaningless, which the check reports
        // before any position is compared.
        const auto caps = report.caps;
        EXPECT_GT(caps.LOGPIXELSX, 0);
        return SheetComposition(job, stockSheetOf("T401", designer.APRINTS),
                                DeviceMetrics{caps.LOGPIXELSX, caps.LOGPIXELSY, caps.VERTRES});
    }

    // Every ticket of the composition shows its number twice (stub and
    // ticket), "No. " before it, both inside its rectangle on its sheet.
    void expectNumbersInPlace(const std::vector<pvtest::PdfWord> &words, const SheetComposition &comp,
                              const PrintReport &report, int firstSheet, int lastSheet)
    {
        const auto caps = report.caps;
        // Each ticket shows three-digit zero-padded text, for example ticket 7 as "007". Its
        // rectangle is converted to points and widened by one point on each side to absorb the
        // rounding in the extracted word boxes. Sheet k is page k - firstSheet + 1, so a job
        // holding only sheet 2 (firstSheet 2) has that sheet as page 1.
        int expectedWords = 0;
        for (int k = firstSheet; k <= lastSheet; ++k) {
            for (const PlacedTicket &t : comp.sheet(k)) {
                const QString number = QStringLiteral("%1").arg(t.ticket.number, 3, 10, QLatin1Char('0'));
                const QRectF rect = pvtest::rectInPoints(t.rect, caps.LOGPIXELSX, caps.LOGPIXELSY).adjusted(-1, -1, 1, 1);
                int seen = 0;
                for (const auto &w : words) {
                    if (w.text != number)
                        continue;
                    EXPECT_EQ(w.page, k - firstSheet + 1) << number.toStdString();
                    EXPECT_TRUE(rect.contains(w.box)) << number.toStdString() << " at " << w.box.x() << "," << w.box.y();
                    ++seen;
                }
                EXPECT_EQ(seen, 2) << number.toStdString();
                expectedWords += 2;
            }
        }
        // There is one "No." for each number shown. For 10 tickets that is 20 prefixes, and a
        // stray or missing prefix anywhere in the file changes the count.
        int prefixes = 0;
        for (const auto &w : words)
            prefixes += w.text == QLatin1String("No.");
        EXPECT_EQ(prefixes, expectedWords);
    }

    pvtest::TempDataFolder data{true};
    DesignerPrintData designer;
    Boxes boxes;
};

// Spooling keeps all three sheets in one job. A letter page measures 8.5 × 72 = 612 by 11 × 72 =
// 792 points.
TEST_F(PrintEndToEnd, TenConsecutiveTicketsSpooledMakeOneLetterPdfOfThreeSheets)
{
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    const auto p = params(10, "001", true);
    const RaffleJob job = plan(p, settings);
    const QString pdf = data.file("tickets.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;

    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);

    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(", ").toStdString();
    EXPECT_EQ(report.passes, 1);
    EXPECT_EQ(report.tickets, 10);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.files, QStringList{pdf});
    // After a finished job, no tickets are left to print and the printer handle has been released.
    EXPECT_EQ(values.state.NLEFT, 0);
    EXPECT_TRUE(values.state.OPRNTR.isNull());
    ASSERT_EQ(pvtest::pdfPages(pdf), 3);
    const QSizeF size = pvtest::pdfPageSize(pdf);
    EXPECT_NEAR(size.width(), 612, 0.5);
    EXPECT_NEAR(size.height(), 792, 0.5);
    const auto words = pvtest::pdfWords(pdf);
    const SheetComposition comp = composition(job, report);
    // Sheet 3 holds 009 and 010 only.
    ASSERT_EQ(comp.sheet(3).size(), 2u);
    expectNumbersInPlace(words, comp, report, 1, 3);
}

// With LROW off, consecutive numbers run down the stack of sheets at each position before moving
// to the next position. Position 1 of sheets 1, 2 and 3 holds 1, 2 and 3, and position 2 holds 4,
// 5 and 6. Ticket 10 wraps back to sheet 1, so only that sheet has four tickets.
TEST_F(PrintEndToEnd, BookletOrderPutsEachPositionsStackInSequence)
{
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    const auto p = params(10, "001", false);
    const RaffleJob job = plan(p, settings);
    const QString pdf = data.file("booklet.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;

    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);

    EXPECT_EQ(report.tickets, 10);
    ASSERT_EQ(pvtest::pdfPages(pdf), 3);
    const SheetComposition comp = composition(job, report);
    // Sheets 1, 4, 7, 10 / 2, 5, 8 / 3, 6, 9.
    std::vector<std::vector<qint64>> numbers;
    for (int k = 1; k <= 3; ++k) {
        numbers.emplace_back();
        for (const auto &t : comp.sheet(k))
            numbers.back().push_back(t.ticket.number);
    }
    EXPECT_EQ(numbers, (std::vector<std::vector<qint64>>{{1, 4, 7, 10}, {2, 5, 8}, {3, 6, 9}}));
    expectNumbersInPlace(pvtest::pdfWords(pdf), comp, report, 1, 3);
}

// Even with spooling off, output to a PDF file stays a single file. The missing "sheets-2.pdf"
// shows that no per-sheet file was split off beside it.
TEST_F(PrintEndToEnd, APdfJobIsOneFileWhateverTheSpoolingSetting)
{
    const PrinterSettings settings; // LPJSPOOL off: one spooler job per sheet on a printer
    const auto p = params(10, "001", true);
    const RaffleJob job = plan(p, settings);
    const QString pdf = data.file("sheets.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;

    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);

    EXPECT_EQ(report.passes, 1);
    EXPECT_EQ(report.files, QStringList{pdf});
    EXPECT_FALSE(QFile::exists(data.file("sheets-2.pdf")));
    ASSERT_EQ(pvtest::pdfPages(pdf), 3);
    // The document information that pdfinfo prints carries the job title.
    EXPECT_TRUE(pvtest::runTool("pdfinfo", {pdf}).contains(QLatin1String("Print Tickets")));
    expectNumbersInPlace(pvtest::pdfWords(pdf), composition(job, report), report, 1, 3);
    // The device goes on with the file name the user chose.
    EXPECT_EQ(device.printer().outputFileName(), pdf);
}

// Four hundred tickets keep the job running long enough for the watcher to find the progress box
// and click Cancel.
TEST_F(PrintEndToEnd, CancelDuringAPdfJobLeavesNoHalfWrittenFile)
{
    const PrinterSettings settings;
    const auto p = params(400, "001", true);
    const RaffleJob job = plan(p, settings);
    const QString pdf = data.file("cancel.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;
    QWidget designerWindow;
    designer.owner = &designerWindow;

    // The user clicks Cancel on the progress box once the job has started.
    bool clicked = false;
    bool designerDisabled = false;
    // An interval of zero fires each time the event loop runs, and the loop runs while
    // printRaffleJob shows its progress box. The watcher looks at top-level widgets for a visible
    // PRINTABORT that is not yet cancelled. The clicked flag keeps it to a single click.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<PRINTABORT *>(w);
            if (!box || !box->isVisible() || box->cancelled() || clicked)
                continue;
            // Records whether the owner window was disabled while the progress box was up. After
            // the job returns, the window must be enabled again.
            designerDisabled = !designerWindow.isEnabled();
            ASSERT_TRUE(box->PUSHBUTTON1->isEnabled());
            box->PUSHBUTTON1->click();
            clicked = true;
        }
    });
    watcher.start(0);

    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);
    watcher.stop();

    ASSERT_TRUE(clicked);
    EXPECT_TRUE(designerDisabled);
    EXPECT_TRUE(designerWindow.isEnabled());
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.passes, 1);
    // A cancelled job reports fewer than the 400 tickets, returns no file, and deletes the partly
    // written PDF.
    EXPECT_LT(report.tickets, 400);
    EXPECT_TRUE(report.files.isEmpty());
    EXPECT_LE(values.state.NLEFT, 0);
    EXPECT_TRUE(values.state.OPRNTR.isNull());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintEndToEnd, NoUsablePrinterIsToldAndPrintsNothing)
{
    const PrinterSettings settings;
    const auto p = params(10, "001", true);
    const RaffleJob job = plan(p, settings);
    // An empty file name gives a device with no printer behind it, so the outcome does not depend
    // on the printers installed on the machine.
    pv::print::PrintingDevice device{QString()}; // no printer, whatever this machine has installed
    DesignerJobValues values;

    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);

    EXPECT_TRUE(report.noPrinter);
    // No pass is begun, and the single message box is the no-printer notice.
    EXPECT_EQ(report.passes, 0);
    EXPECT_EQ(values.state.NLEFT, 0);
    EXPECT_EQ(boxes.captions, QStringList{"No printer available"});
}

} // namespace

namespace {

// In NPMODE 2 one sheet of four tickets is drawn, and the copy count asks for the rest. 10 tickets
// at 4 a sheet round up to 3 copies. No number prefixes appear, and the text "Need" appears once
// per ticket.
TEST_F(PrintEndToEnd, TextAndImagesModePrintsOneSheetWithCopies)
{
    PrinterSettings settings;
    auto p = params(10, "001", true);
    p.NPMODE = 2;
    const RaffleJob job = plan(p, settings);
    const QString pdf = data.file("blank.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;

    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);

    EXPECT_EQ(report.passes, 1);
    EXPECT_EQ(report.tickets, 4);
    EXPECT_EQ(device.printer().copyCount(), 3);
    ASSERT_EQ(pvtest::pdfPages(pdf), 1);
    int prefixes = 0, texts = 0;
    for (const auto &w : pvtest::pdfWords(pdf)) {
        prefixes += w.text == QLatin1String("No.");
        texts += w.text == QLatin1String("Need");
    }
    EXPECT_EQ(prefixes, 0);
    EXPECT_EQ(texts, 4);
}

TEST_F(PrintEndToEnd, APdfPageIsTheStocksSheetWithoutLetterOffsets)
{
    // Each case pairs a stock format with its sheet size in inches. The expected PDF page is that
    // size times 72 points, for example 7.5 × 72 = 540 by 9.75 × 72 = 702 for T301.
    struct Case
    {
        const char *format;
        double widthInches, heightInches;
    };
    for (const Case &c : {Case{"T808", 11, 17}, Case{"T301", 7.5, 9.75}, Case{"T401", 8.5, 11}}) {
        SCOPED_TRACE(c.format);
        DesignerPrintData stock;
        pvtest::loadDesignerData(c.format, stock); // the stock format is enough; a layout need not exist
        ASSERT_EQ(stock.APRINTS.number(pv::layout::kSheetHeight), c.heightInches);
        // Only the stock format changes. The objects and canvas come from the T401 designer data,
        // so the same ticket artwork is laid on each stock.
        stock.objects = designer.objects;
        stock.canvas = designer.canvas;
        stock.dataFolder = data.path();
        const PrinterSettings chosen; // LPSETSIZ off: a printer would get the letter placement
        const QString pdf = data.file(QStringLiteral("%1.pdf").arg(c.format));
        pv::print::PrintingDevice device(pdf);
        // The plan uses settings adjusted for the PDF device, and the assertions below require
        // zero horizontal and vertical offsets. printRaffleJob is given the chosen settings.
        const PrinterSettings settings = settingsForDevice(chosen, device);
        // The start is "1" rather than "001", so the numbers below are matched as plain integers,
        // without padding.
        const auto p = params(3, "1", true);
        const RaffleJob job = planRaffleJob(p, stockInfoOf(c.format, stock.APRINTS, false), settings);
        EXPECT_EQ(job.hoff, 0.0);
        EXPECT_EQ(job.voff, 0.0);
        DesignerJobValues values;

        const PrintReport report = printRaffleJob(job, p, stock, chosen, device, values);

        ASSERT_EQ(report.tickets, 3);
        const QSizeF size = pvtest::pdfPageSize(pdf);
        EXPECT_NEAR(size.width(), c.widthInches * 72, 1);
        EXPECT_NEAR(size.height(), c.heightInches * 72, 1);
        // Every ticket's stub number lies inside its rectangle on the page.
        const SheetComposition comp(job, stockSheetOf(c.format, stock.APRINTS),
                                    DeviceMetrics{report.caps.LOGPIXELSX, report.caps.LOGPIXELSY, report.caps.VERTRES});
        const auto words = pvtest::pdfWords(pdf);
        for (const PlacedTicket &t : comp.sheet(1)) {
            const QRectF rect = pvtest::rectInPoints(t.rect, report.caps.LOGPIXELSX, report.caps.LOGPIXELSY);
            // No ticket rectangle may run past the bottom of the page, allowing half a point for
            // rounding.
            EXPECT_LE(rect.bottom(), size.height() + 0.5);
            int inside = 0;
            for (const auto &w : words)
                inside += w.text == QString::number(t.ticket.number) && rect.adjusted(-1, -1, 1, 1).contains(w.box);
            // At least one match is enough here, because only the stub's number has to be shown in
            // place.
            EXPECT_GE(inside, 1) << t.ticket.number;
        }
    }
}

TEST_F(PrintEndToEnd, PaperSizeTakenFromTheStockFormatWhenAsked)
{
    // The 3-up stock lies 9.75 inches high and 7.5 wide.
    DesignerPrintData threeUp;
    pvtest::loadDesignerData("T301", threeUp);
    ASSERT_EQ(threeUp.APRINTS.number(pv::layout::kSheetHeight), 9.75);
    threeUp.objects = designer.objects;
    threeUp.canvas = designer.canvas;
    PrinterSettings settings;
    // LPSETSIZ asks for the paper size to come from the stock format, which the plan shows by
    // setting customPaper. The PDF page then measures 540 by 702 points.
    settings.LPSETSIZ = true;
    settings.LPJSPOOL = true;
    const auto p = params(3, "1", true);
    const RaffleJob job = planRaffleJob(p, stockInfoOf("T301", threeUp.APRINTS, false), settings);
    ASSERT_TRUE(job.customPaper.has_value());
    const QString pdf = data.file("custom.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;

    const PrintReport report = printRaffleJob(job, p, threeUp, settings, device, values);

    EXPECT_EQ(report.tickets, 3);
    const QSizeF size = pvtest::pdfPageSize(pdf);
    EXPECT_NEAR(size.width(), 7.5 * 72, 1);
    EXPECT_NEAR(size.height(), 9.75 * 72, 1);
}

} // namespace

namespace {

TEST_F(PrintEndToEnd, PagesFromABookletMapLeaveTheirBlankPositionsAndFinish)
{
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    auto p = params(7, "1", false);
    // NPMODE 4 prints from a number map. NSITEM and NPAGES pick the map's two pages starting at
    // the first. The positions that fall past the seventh ticket must stay blank, so "No. 8" never
    // appears.
    p.NPMODE = 4;
    p.ATNUMS = NUMMAP(7, "1", false, 4); // sheets 1, 3, 5, 7 / 2, 4, 6 and 8 past the job
    p.NSITEM = 1;
    p.NPAGES = 2;
    const RaffleJob job = plan(p, settings);
    const QString pdf = data.file("map.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;

    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);

    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.tickets, 7);
    ASSERT_EQ(report.files, QStringList{pdf});
    ASSERT_EQ(pvtest::pdfPages(pdf), 2);
    const QString text = pvtest::runTool("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains(QLatin1String("No. 7")));
    EXPECT_FALSE(text.contains(QLatin1String("No. 8")));
}

} // namespace

namespace {
// The jobs the private print scheduler's queue kept, in the order they came.
QStringList keptJobs(const QString &folder)
{
    // Lists the kept job files by the numeric part after "job-". "job-12.prn" has the complete
    // base name "job-12", and mid(4) gives "12". Sorting numerically keeps job-10 after job-9,
    // where a string sort would put it before.
    QDir dir(folder);
    QFileInfoList files = dir.entryInfoList({QStringLiteral("job-*.prn")}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.completeBaseName().mid(4).toInt() < b.completeBaseName().mid(4).toInt();
    });
    QStringList out;
    for (const QFileInfo &f : files)
        out << f.absoluteFilePath();
    return out;
}
} // namespace

TEST_F(PrintEndToEnd, ThroughARealPrintQueueEachJobHoldsItsSheetsNumbersInPlace)
{
    // scripts/with-private-cups.sh starts the scheduler and names the folder
    // its queue keeps the jobs in; the default printer is that queue.
    const QString jobs = qEnvironmentVariable("PVPRO_CUPS_JOBS");
    if (jobs.isEmpty())
        GTEST_SKIP() << "no private print scheduler: run under scripts/with-private-cups.sh";
    struct Case
    {
        bool spooled;
        int jobs; // of three sheets
    };
    // Without spooling, each of the three sheets is a job of its own; with spooling, all three go
    // in one job.
    for (const Case c : {Case{false, 3}, Case{true, 1}}) {
        SCOPED_TRACE(c.spooled ? "spooled" : "a job per sheet");
        // A snapshot of the jobs already kept, so jobs from earlier cases or tests are not counted
        // as this print's.
        const QStringList before = keptJobs(jobs);
        PrinterSettings settings;
        settings.LPJSPOOL = c.spooled;
        pv::print::PrintingDevice printer; // the system's default printer
        ASSERT_TRUE(pv::print::hasUsablePrinter(printer));
        // The print dialog is answered with quantity 10, start 001 and Print. The composition
        // below is planned with the same values, so its rectangles match what the dialog printed.
        pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
            auto &k = dynamic_cast<TKPRINTDLG &>(d);
            k.SINGLELINEEDIT1->setText(QStringLiteral("10"));
            k.SINGLELINEEDIT2->setText(QStringLiteral("001"));
            k.PUSHBUTTON1->click();
        });
        DesignerJobValues values;
        const PrintReport report = PRINTIT(designer, settings, printer, values);
        ASSERT_TRUE(report.printed);
        EXPECT_EQ(report.tickets, 10);
        EXPECT_TRUE(report.files.isEmpty()) << "no PDF file: the printer was the queue";
        QStringList kept;
        // The queue's backend writes the jobs asynchronously, so the test waits up to 60 seconds
        // for the expected number of new files.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                kept = keptJobs(jobs);
                return kept.size() >= before.size() + c.jobs;
            },
            60000))
            << "jobs kept: " << kept.size() - before.size();
        // New jobs sort after the ones seen before, because their numbers are higher, so the tail
        // of the list is this case's jobs.
        kept = kept.mid(before.size());
        ASSERT_EQ(kept.size(), c.jobs);
        const SheetComposition comp = composition(plan(params(10, "001", true), settings), report);
        for (int j = 0; j < c.jobs; ++j) {
            SCOPED_TRACE(kept[j].toStdString());
            // A spooled job spans sheets 1 to 3. Otherwise job j holds sheet j + 1 alone, which is
            // page 1 of its file.
            const int first = c.spooled ? 1 : j + 1;
            const int last = c.spooled ? 3 : j + 1;
            ASSERT_EQ(pvtest::pdfPages(kept[j]), last - first + 1);
            expectNumbersInPlace(pvtest::pdfWords(kept[j]), comp, report, first, last);
        }
    }
}

namespace {
// Runs one of the print system's administration commands on the private
// scheduler; the output when it failed.
QString cupsAdmin(const QString &program, const QStringList &args)
{
    // An empty return means success. Otherwise it returns a message: a timeout after 30 seconds,
    // or the program's standard error on a crash or a nonzero exit.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return program + QStringLiteral(" did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}
} // namespace

TEST_F(PrintEndToEnd, AJobThePrintSystemRefusesIsToldNamingThePrinterAndPrintsNothing)
{
    const QString jobs = qEnvironmentVariable("PVPRO_CUPS_JOBS");
    if (jobs.isEmpty())
        GTEST_SKIP() << "no private print scheduler: run under scripts/with-private-cups.sh";
    struct Case
    {
        const char *name;
        QStringList afterSetup; // what the print system's administrator does after Setup
        const char *why;
    };
    // The process id in the queue name keeps concurrent test runs from sharing a queue.
    const QString queue = QStringLiteral("pvpro-refusing-%1").arg(QCoreApplication::applicationPid());
    const Case cases[] = {
        {"queue set to reject jobs", {"cupsreject", "-r", "Stock being changed", queue}, "Stock being changed"},
        {"queue removed", {"lpadmin", "-x", queue}, "no longer installed"},
    };
    // A folder of this queue's own: other tests print to the shared one meanwhile.
    const QString kept = QDir(jobs).filePath(queue);
    // Every user gets read, write and execute permission on the folder below.
    ASSERT_TRUE(QDir().mkpath(kept));
    // The queue's backend may run as another user.
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes the queue afresh. It is accepting and enabled, and its jobs are kept in
        // this queue's own folder.
        ASSERT_EQ(cupsAdmin("lpadmin", {"-p", queue, "-E", "-v", "pvkeep:" + kept}), QString());
        pv::print::PrintingDevice printer;
        printer.printer().setPrinterName(queue); // chosen in Setup
        // The usable-printer check passes first; only afterwards does the administrator's action
        // make the queue refuse, so the refusal is met when the job is submitted.
        ASSERT_TRUE(pv::print::hasUsablePrinter(printer));
        // The first element is the program and the rest are its arguments.
        ASSERT_EQ(cupsAdmin(c.afterSetup.first(), c.afterSetup.mid(1)), QString());

        std::vector<pv::gui::BoxRequest> told;
        pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
            told.push_back(r);
            return pv::gui::Reply::Ok;
        });
        pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
            auto &k = dynamic_cast<TKPRINTDLG &>(d);
            k.SINGLELINEEDIT1->setText(QStringLiteral("4"));
            k.PUSHBUTTON1->click();
        });
        PrinterSettings settings;
        settings.LPJSPOOL = true;
        DesignerJobValues values;
        const PrintReport report = PRINTIT(designer, settings, printer, values);
        // The queue is removed after every case whatever the print did. In the removal case it is
        // already gone, so the result is ignored.
        cupsAdmin("lpadmin", {"-x", queue});

        EXPECT_TRUE(report.failed);
        EXPECT_EQ(report.tickets, 0);
        EXPECT_EQ(values.state.NLEFT, 0);
        // There is exactly one box, "Not printed". Its text names the queue in double quotes and
        // gives the reason from the print system.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].caption, QStringLiteral("Not printed"));
        EXPECT_TRUE(told[0].text.contains(QStringLiteral("\"%1\"").arg(queue))) << told[0].text.toStdString();
        EXPECT_TRUE(told[0].text.contains(QLatin1String(c.why))) << told[0].text.toStdString();
        // The refused job left nothing in the queue's folder.
        EXPECT_EQ(keptJobs(kept), QStringList());
    }
}

TEST_F(PrintEndToEnd, AQueueThatStartsRefusingWhileAJobIsDrawnFailsThatJob)
{
    const QString jobs = qEnvironmentVariable("PVPRO_CUPS_JOBS");
    if (jobs.isEmpty())
        GTEST_SKIP() << "no private print scheduler: run under scripts/with-private-cups.sh";
    const QString queue = QStringLiteral("pvpro-late-%1").arg(QCoreApplication::applicationPid());
    // The queue is enabled and accepting when the job begins. It is set to reject only after a
    // page has been drawn, so the failure comes when the job ends.
    ASSERT_EQ(cupsAdmin("lpadmin", {"-p", queue, "-E", "-v", "pvkeep:" + jobs}), QString());
    pv::print::PrintingDevice printer;
    printer.printer().setPrinterName(queue);
    pv::print::PrintJob job(printer, kTicketJobName);
    ASSERT_TRUE(job.begin());
    job.painter()->drawText(100, 100, QStringLiteral("No. 1"));
    ASSERT_EQ(cupsAdmin("cupsreject", {queue}), QString());
    EXPECT_FALSE(job.end());
    cupsAdmin("lpadmin", {"-x", queue});
    // The failure text names the queue in double quotes.
    EXPECT_TRUE(job.failure().contains(QStringLiteral("\"%1\"").arg(queue))) << job.failure().toStdString();
}

namespace {
// A PDF file that a job printed before, holding these bytes.
const QByteArray kPrintedBefore("the winners list printed before");
// Writes the marker bytes over the file and returns its path for chaining. The QFile closes when
// the function returns, so the bytes are on disk before any print starts.
QString printedBefore(const QString &pdf)
{
    QFile old(pdf);
    EXPECT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kPrintedBefore);
    return pdf;
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads as empty bytes, which never equals the marker.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The designer's window in a main window, whose status bar says where a job went.
struct InMainWindow
{
    QMainWindow main;
    // main is declared first, so it exists when designerWindow takes it as parent. In destruction
    // the child goes first and leaves its parent, so main does not delete it a second time.
    QWidget designerWindow{&main};
    explicit InMainWindow(DesignerPrintData &designer)
    {
        main.setCentralWidget(&designerWindow);
        // Printing is owned by the window placed in the main window, whose status bar the tests
        // read.
        designer.owner = &designerWindow;
    }
};

// The raffle print dialog answered with a quantity and Print.
auto printQuantity(const QString &quantity)
{
    // The lambda keeps its own copy of the quantity, so it can be called after the caller's string
    // is gone.
    return [quantity](pv::gui::Dialog &d) {
        auto &k = dynamic_cast<TKPRINTDLG &>(d);
        k.SINGLELINEEDIT1->setText(quantity);
        k.PUSHBUTTON1->click();
    };
}
} // namespace

TEST_F(PrintEndToEnd, PrintingToAnExistingPdfAsksFirstAndTheStatusBarSaysWhereItWent)
{
    const QString pdf = printedBefore(data.file("winners.pdf"));
    InMainWindow owner(designer);
    QMainWindow &main = owner.main;
    pv::print::PrintingDevice device(pdf);
    pv::gui::ScopedDialogRunner runner(printQuantity(QStringLiteral("4")));
    // The same device and dialog runner are reused. The No pass runs first, so the file still
    // holds the marker when Yes is given. The answerer captures the loop variable by reference and
    // is rebuilt on each pass.
    for (const pv::gui::Reply reply : {pv::gui::Reply::No, pv::gui::Reply::Yes}) {
        SCOPED_TRACE(reply == pv::gui::Reply::Yes ? "replace" : "keep");
        std::vector<pv::gui::BoxRequest> asked;
        pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
            asked.push_back(r);
            return reply;
        });
        // Cleared so that a message left by the previous pass cannot satisfy this pass's checks.
        main.statusBar()->clearMessage();
        DesignerJobValues values;
        const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
        // A No leaves the user in the print dialog, which this user then leaves.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Replace file?"));
        EXPECT_TRUE(asked[0].text.contains(QDir::toNativeSeparators(pdf))) << asked[0].text.toStdString();
        if (reply == pv::gui::Reply::No) {
            EXPECT_FALSE(report.printed);
            EXPECT_EQ(report.tickets, 0);
            EXPECT_EQ(bytesOf(pdf), kPrintedBefore);
            EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
        } else {
            // Four tickets fill one sheet, so the replaced file has one page.
            EXPECT_EQ(report.tickets, 4);
            EXPECT_EQ(pvtest::pdfPages(pdf), 1);
            EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("Printed to ") + QDir::toNativeSeparators(pdf));
        }
    }
}

TEST_F(PrintEndToEnd, AFileMadeAfterTheDialogClosedIsAskedAboutAndANoSaysNothingWasPrinted)
{
    const QString pdf = data.file("winners.pdf");
    InMainWindow owner(designer);
    pv::print::PrintingDevice device(pdf);
    // The dialog is accepted while no file exists, so it asks nothing. The file appears only after
    // that, and the print then asks before replacing it.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        printQuantity(QStringLiteral("4"))(d);
        ASSERT_EQ(d.RESULT(), 1) << "there was no file to ask about";
        // Someone else's file, made once the dialog had closed.
        printedBefore(pdf);
    });
    std::vector<pv::gui::BoxRequest> asked;
    pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
        asked.push_back(r);
        return pv::gui::Reply::No;
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
    // The first box asks to replace the file and is answered No. The second reports that nothing
    // was printed.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Replace file?"));
    EXPECT_EQ(asked[1].caption, QStringLiteral("Nothing printed"));
    EXPECT_EQ(asked[1].text, QStringLiteral("Nothing was printed, and the file was kept as it was."));
    EXPECT_TRUE(report.fileKept);
    // A No at that point stops before a job begins, so no progress box is shown and the printer
    // handle stays null.
    EXPECT_EQ(report.passes, 0) << "no job begun, no progress box shown";
    EXPECT_EQ(report.tickets, 0);
    EXPECT_EQ(values.state.NLEFT, 0);
    EXPECT_EQ(values.state.OPRNTR, nullptr);
    EXPECT_EQ(bytesOf(pdf), kPrintedBefore);
    EXPECT_TRUE(owner.main.statusBar()->currentMessage().isEmpty());
}

TEST_F(PrintEndToEnd, AJobTheDiskTakesOnlyPartOfIsToldAndTheFileItWasToReplaceStays)
{
    const QString pdf = printedBefore(data.file("winners.pdf"));
    InMainWindow owner(designer);
    pv::print::PrintingDevice device(pdf);
    // 40 tickets at 4 a sheet make the ten sheets that the second print must produce in full.
    pv::gui::ScopedDialogRunner runner(printQuantity(QStringLiteral("40")));
    std::vector<pv::gui::BoxRequest> told;
    pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
        told.push_back(r);
        return pv::gui::Reply::Yes; // replace it
    });
    PrintReport report;
    {
        // Far less room than ten sheets of tickets take.
        pvtest::FileSizeLimit full(20000);
        DesignerJobValues values;
        report = PRINTIT(designer, PrinterSettings{}, device, values);
    }
    EXPECT_TRUE(report.failed);
    EXPECT_TRUE(report.files.isEmpty());
    // The first box is the replace question, answered Yes. The second reports the failure and
    // names the file.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].caption, QStringLiteral("Not printed"));
    EXPECT_TRUE(told[1].text.contains(QDir::toNativeSeparators(pdf))) << told[1].text.toStdString();
    EXPECT_TRUE(owner.main.statusBar()->currentMessage().isEmpty()) << "nothing said to be printed";
    EXPECT_EQ(bytesOf(pdf), kPrintedBefore);
    // Only winners.pdf matches the pattern, so no partly written file remains beside it.
    EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("winners.pdf*")}, QDir::Files),
              QStringList{QStringLiteral("winners.pdf")})
        << "no part of the job is left beside it";
    EXPECT_EQ(device.printer().outputFileName(), pdf) << "the next job goes to the file chosen";

    // With room again, the same device prints the job whole, not empty.
    told.clear();
    // The device keeps the chosen file name after the failure, so the next job writes the whole
    // file again.
    DesignerJobValues values;
    const PrintReport again = PRINTIT(designer, PrinterSettings{}, device, values);
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(again.files, QStringList{pdf});
    EXPECT_EQ(pvtest::pdfPages(pdf), 10);
}

TEST_F(PrintEndToEnd, HeadlineBlockPrintsAsTextInsideItsBoxOnEveryTicket)
{
    PrinterSettings settings;
    const auto p = params(4, "001", true);
    const RaffleJob job = plan(p, settings);
    const QString pdf = data.file("headline.pdf");
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;
    const PrintReport report = printRaffleJob(job, p, designer, settings, device, values);
    ASSERT_EQ(pvtest::pdfPages(pdf), 1);

    // The block's box on the canvas, as a share of the ticket.
    pv::layout::Box block;
    // The box of the RichText object on the canvas; with several such objects, the last one wins.
    for (const auto &o : designer.objects)
        if (o.descriptor.kind() == pv::layout::ObjectKind::RichText)
            block = o.descriptor.geometry();
    ASSERT_GT(block.width, 0);
    const QSize canvas = designer.canvas;
    const auto words = pvtest::pdfWords(pdf);
    const SheetComposition comp = composition(job, report);
    const auto caps = report.caps;
    for (const PlacedTicket &t : comp.sheet(1)) {
        const QRectF ticket = pvtest::rectInPoints(t.rect, caps.LOGPIXELSX, caps.LOGPIXELSY);
        // Scales convert canvas units to points for this ticket's rectangle.
        const double sx = ticket.width() / canvas.width(), sy = ticket.height() / canvas.height();
        // The canvas's vertical axis is flipped to the page's, which runs down from the top. For
        // example, with a canvas height of 400 and a block top of 350, the box starts 50 canvas
        // units down the ticket, times sy.
        const QRectF box(ticket.x() + block.x * sx, ticket.y() + (canvas.height() - block.top()) * sy,
                         block.width * sx, block.height * sy);
        // Each word of the block must appear exactly once inside the box on every ticket, so it is
        // drawn as text and neither repeated nor left out.
        for (const QString word : {"ANNUAL", "RAFFLE", "Donation"}) {
            const int inside = int(std::count_if(words.begin(), words.end(), [&](const pvtest::PdfWord &w) {
                return w.text == word && box.adjusted(-1, -1, 1, 1).contains(w.box);
            }));
            EXPECT_EQ(inside, 1) << word.toStdString() << " in ticket " << t.ticket.number;
        }
    }
}

} // namespace print_endtoend_test
