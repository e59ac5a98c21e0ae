// The printed list of drawn numbers: its pages worked out, then printed to a
// PDF file and read back; and the print question of the winner drawing.
#include "tests/printing/print_fixture.h"
#include "tests/printing/replace_fixture.h"
#include "tests/support/tempdata.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/listprintdlg.h"
#include "printing/raffleprintdlg.h"
#include "tools/drawnlist.h"
#include "tools/randselect.h"

#include <QDir>
#include <QMainWindow>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace drawnlist_test {

using namespace pv::tools;

namespace {

// Builds n entries numbered 1..n with drawn values 1001..1000+n. In the printed PDF they appear as
// the six-digit words 001001 and onward.
QStringList entries(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << drawnEntry(i, 1000 + i);
    return out;
}

// Event and official both carry extra spaces. The expected lines show the event's leading spaces
// dropped and the official's two leading spaces kept.
const DrawnListHeader kHeader{QStringLiteral("  Spring raffle "), QStringLiteral("  J. Smith"), QStringLiteral("05/04/26"),
                              QStringLiteral("19:30:00")};

} // namespace

TEST(DrawnListPages, HeaderLinesAndEntryPositions)
{
    const auto pages = drawnListPages(entries(1), kHeader);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 4u);
    EXPECT_EQ(pages[0][0].text, QStringLiteral("Pellandrovick List of Selected Numbers              Page: 1"));
    EXPECT_TRUE(pages[0][0].centred);
    EXPECT_EQ(pages[0][0].x, 4000);
    // Positions are in thousandths of an inch, with y falling down the page. The title sits at
    // 10000 and the header lines are 333 apart. The first entry is 500 below the third line, at
    // 8834, and entries sit at x 0.
    EXPECT_EQ(pages[0][0].y, 10000);
    EXPECT_EQ(pages[0][1].text, QStringLiteral("Event: Spring raffle         Official:   J. Smith"));
    EXPECT_EQ(pages[0][1].y, 9667);
    EXPECT_EQ(pages[0][2].text, QStringLiteral("Date: 05/04/26     Time: 19:30:00"));
    EXPECT_EQ(pages[0][2].y, 9334);
    EXPECT_EQ(pages[0][3].text, drawnEntry(1, 1001));
    EXPECT_EQ(pages[0][3].y, 8834);
    EXPECT_EQ(pages[0][3].x, 0);

    // An empty header and no entries still give one page carrying the header lines.
    const auto empty = drawnListPages({}, DrawnListHeader{});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0][1].text, QStringLiteral("Event:          Official: "));
}

TEST(DrawnListPages, FortyTwoEntriesFillAPage)
{
    struct Case
    {
        int entries;
        size_t pages;
        size_t onLast; // entries on the last page
    };
    // A page holds 42 entries: the 42nd sits at 8834 - 200 * 41 = 634. The 43rd starts a second
    // page, back at 8834.
    for (const Case c : {Case{42, 1, 42}, Case{43, 2, 1}, Case{84, 2, 42}, Case{85, 3, 1}}) {
        const auto pages = drawnListPages(entries(c.entries), kHeader);
        ASSERT_EQ(pages.size(), c.pages) << c.entries;
        // Every page has three header lines before its entries.
        EXPECT_EQ(pages.back().size() - 3, c.onLast) << c.entries;
        EXPECT_EQ(pages[0].back().y, c.entries >= 42 ? 634 : 8834 - 200 * (c.entries - 1));
        EXPECT_TRUE(pages.back()[0].text.endsWith(QStringLiteral("Page: ") + QString::number(c.pages)));
        EXPECT_EQ(pages.back()[3].y, 8834);
    }
}

TEST(DrawnListPrint, FortyThreeEntriesPrintOnTwoPortraitPages)
{
    pvtest::TempDataFolder data;
    pv::print::PrintingDevice device(data.file("list.pdf"));
    {
        // The printer is scoped so it is destroyed before the PDF is read back.
        RANDPRINTER printer(kDrawnListJobName, device, drawnListPages(entries(43), kHeader));
        ASSERT_TRUE(printer.ISVALID());
        ASSERT_EQ(printer.START(), RANDPRINTER::Outcome::Printed);
    }
    EXPECT_EQ(pvtest::pdfPages(data.file("list.pdf")), 2);
    const QSizeF size = pvtest::pdfPageSize(data.file("list.pdf"));
    EXPECT_LT(size.width(), size.height());

    const auto words = pvtest::pdfWords(data.file("list.pdf"));
    std::map<QString, pvtest::PdfWord> byText;
    for (const auto &w : words)
        byText.emplace(w.text, w);
    // Each entry's value is printed as one word, found here by its text.
    ASSERT_TRUE(byText.count("001042") && byText.count("001043") && byText.count("001001"));
    EXPECT_EQ(byText["001042"].page, 1);
    EXPECT_EQ(byText["001043"].page, 2);
    // The 43rd entry stands where the first stood on page 1.
    EXPECT_NEAR(byText["001043"].box.bottom(), byText["001001"].box.bottom(), 1.0);
    // Entries 0.2 inch apart.
    EXPECT_NEAR(byText["001002"].box.bottom() - byText["001001"].box.bottom(), 14.4, 0.5);
    // The title word appears once on page 2, showing that each page repeats the header.
    int titlesOnPage2 = 0;
    for (const auto &w : words)
        titlesOnPage2 += w.page == 2 && w.text == QStringLiteral("Pellandrovick");
    EXPECT_EQ(titlesOnPage2, 1);
    // pdftotext with -layout keeps each header line whole for the substring checks.
    const QString text = pvtest::runTool("pdftotext", {"-layout", data.file("list.pdf"), "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Page: 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Event: Spring raffle")));
    EXPECT_TRUE(text.contains(QStringLiteral("Official:   J. Smith")));
}

namespace {
struct PrintFromDialog : ::testing::Test
{
    pvtest::TempDataFolder data;
    // Silences the dialog's beeper for the test, keeping the earlier one so the destructor can put
    // it back.
    RANDSELECT::Beeper previousBeeper = RANDSELECT::setBeeper([] {});
    ~PrintFromDialog() override { RANDSELECT::setBeeper(previousBeeper); }

    // Draws n numbers of 1..100 through the dialog's buttons.
    static void drawNumbers(RANDSELECT &dlg, int n)
    {
        // Each round adds one drawn number from 1..100, as the listbox count of five after five
        // rounds shows.
        dlg.SINGLELINEEDIT1->setText("1");
        dlg.SINGLELINEEDIT2->setText("100");
        for (int i = 0; i < n; ++i) {
            dlg.PUSHBUTTON1->click();
            dlg.NEWVALUE();
            dlg.PUSHBUTTON2->click();
        }
    }
};
} // namespace

TEST_F(PrintFromDialog, PrintPrintsTheDrawnListInPortraitWhateverSetupChose)
{
    pv::print::PrintingDevice device(data.file("drawn.pdf"));
    RANDSELECT dlg(nullptr);
    dlg.show();
    dlg.POSTINIT();
    drawNumbers(dlg, 5);
    ASSERT_EQ(dlg.LISTBOX1->count(), 5);
    dlg.SINGLELINEEDIT3->setText("Club night");

    // A setup that forces landscape. The list still prints in portrait, so its orientation does
    // not come from setup. The previous runner is kept and restored after printing.
    auto previousSetup = pv::printing::TKPRINTDLG::setSetupRunner([](pv::print::PrintingDevice &d, QWidget *) {
        d.printer().setPageOrientation(QPageLayout::Landscape);
        pv::print::refreshDevMode(d);
        return true;
    });
    QStringList captions;
    // Stands in for the modal print question: it records the caption, checks that the dialog is
    // the print dialog, runs setup, then prints.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        captions << d.windowTitle();
        auto *question = qobject_cast<pv::printing::RPRINTDLG *>(&d);
        ASSERT_NE(question, nullptr);
        question->PUSHBUTTON2->click(); // Setup: landscape
        question->PUSHBUTTON1->click();
    });
    dlg.PRINTIT(device);
    pv::printing::TKPRINTDLG::setSetupRunner(previousSetup);

    // Only the print question was shown, and no other dialog.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Print list")});
    ASSERT_EQ(pvtest::pdfPages(data.file("drawn.pdf")), 1);
    const QSizeF size = pvtest::pdfPageSize(data.file("drawn.pdf"));
    EXPECT_LT(size.width(), size.height());
    const QString text = pvtest::runTool("pdftotext", {"-layout", data.file("drawn.pdf"), "-"});
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(text.contains(dlg.LISTBOX1->item(i)->text().right(6))) << i;
    EXPECT_TRUE(text.contains(QStringLiteral("Event: Club night")));
    EXPECT_TRUE(text.contains(QStringLiteral("Time: ") + dlg.SINGLELINEEDIT6->text()));
}

TEST_F(PrintFromDialog, TheListGoesToAFileOfItsOwnBesideTheFileATicketJobChose)
{
    // Setup of a theater job chose "theater.pdf"; the list does not take it over.
    const QString theater = data.file("theater.pdf");
    {
        QFile printed(theater);
        ASSERT_TRUE(printed.open(QIODevice::WriteOnly));
        printed.write("the theater tickets");
    }
    // The device is left as a ticket job's setup left it, with theater.pdf as the file that job
    // chose.
    pv::print::PrintingDevice device(theater);
    device.beginJob(QStringLiteral("Theater night.pdf"));
    device.noteChosenFile(false);
    RANDSELECT dlg(nullptr);
    dlg.show();
    dlg.POSTINIT();
    drawNumbers(dlg, 3);
    std::vector<pv::gui::BoxRequest> asked;
    pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
        asked.push_back(r);
        return pv::gui::Reply::No;
    });
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON1->click();
    });
    dlg.PRINTIT(device);
    // No replace question is asked: the list goes to drawn numbers.pdf beside it, and the theater
    // file keeps its bytes.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(pvtest::pdfPages(data.file("drawn numbers.pdf")), 1);
    QFile kept(theater);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the theater tickets"));
}

TEST_F(PrintFromDialog, CancelPrintsNothing)
{
    pv::print::PrintingDevice device(data.file("none.pdf"));
    RANDSELECT dlg(nullptr);
    dlg.show();
    dlg.POSTINIT();
    drawNumbers(dlg, 1);
    // PUSHBUTTON3 cancels the print question, so no PDF is made.
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON3->click();
    });
    dlg.PRINTIT(device);
    EXPECT_FALSE(QFile::exists(data.file("none.pdf")));
}

TEST_F(PrintFromDialog, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    struct Case
    {
        const char *name;
        bool exists;
        pv::gui::Reply reply;
        bool written;
    };
    // A new file is written without a question, whatever the reply. An existing one is asked about
    // once, with Yes and No, and only Yes writes it.
    const Case cases[] = {
        {"new file", false, pv::gui::Reply::No, true},
        {"existing file, replace", true, pv::gui::Reply::Yes, true},
        {"existing file, keep", true, pv::gui::Reply::No, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = data.file(QStringLiteral("winners %1.pdf").arg(c.name));
        if (c.exists) {
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the winners printed before");
        }
        QMainWindow main;
        main.show();
        // The main window supplies the status bar where a finished print is announced.
        RANDSELECT dlg(&main);
        dlg.POSTINIT();
        drawNumbers(dlg, 2);
        std::vector<pv::gui::BoxRequest> asked;
        pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
            asked.push_back(r);
            return c.reply;
        });
        pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
            static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON1->click();
        });
        pv::print::PrintingDevice device(pdf);
        dlg.PRINTIT(device);

        // A No leaves the print dialog open, where this user then leaves it.
        ASSERT_EQ(asked.size(), c.exists ? 1u : 0u);
        if (c.exists) {
            EXPECT_EQ(asked[0].buttons, pv::gui::Buttons::YesNo);
            EXPECT_TRUE(asked[0].text.contains(QDir::toNativeSeparators(pdf))) << asked[0].text.toStdString();
        }
        if (c.written) {
            EXPECT_EQ(pvtest::pdfPages(pdf), 1);
        } else {
            QFile kept(pdf);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("the winners printed before"));
        }
        // The status bar shows Printed to with the native path only when the file was written.
        EXPECT_EQ(main.statusBar()->currentMessage(),
                  c.written ? QStringLiteral("Printed to ") + QDir::toNativeSeparators(pdf) : QString());
    }
}

TEST_F(PrintFromDialog, AFileThatCannotBeWrittenIsToldNamingIt)
{
    // The folder does not exist, so writing the PDF fails.
    const QString pdf = data.file("no such folder/winners.pdf");
    QMainWindow main;
    RANDSELECT dlg(&main);
    dlg.POSTINIT();
    drawNumbers(dlg, 1);
    QStringList told;
    pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
        told << r.caption + ": " + r.text;
        return pv::gui::Reply::Ok;
    });
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON1->click();
    });
    pv::print::PrintingDevice device(pdf);
    dlg.PRINTIT(device);
    // One message is shown, captioned Not printed and naming the path, and the status bar stays
    // empty.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Not printed: ")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(pdf))) << told[0].toStdString();
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
}

TEST_F(PrintFromDialog, TheListDialogAsksBeforeReplacingWhileOpen)
{
    // The hands tell the shared replace cases how to drive this dialog: nothing to fill, its title
    // as what was shown, and its three buttons for print, setup and cancel.
    pvtest::DialogHands h;
    h.fill = [](pv::gui::Dialog &) {};
    h.shown = [](pv::gui::Dialog &d) { return QStringList{d.windowTitle()}; };
    h.print = [](pv::gui::Dialog &d) { static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON1->click(); };
    h.setup = [](pv::gui::Dialog &d) { static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON2->click(); };
    h.cancel = [](pv::gui::Dialog &d) { static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON3->click(); };
    for (const pvtest::ReplaceCase &c : pvtest::replaceCases()) {
        SCOPED_TRACE(c.name);
        RANDSELECT dlg(nullptr);
        dlg.POSTINIT();
        drawNumbers(dlg, 2);
        dlg.SINGLELINEEDIT3->setText("Club night");
        pvtest::ReplaceRun run(c, data.file("winners.pdf"), data.file("other.pdf"), h);
        pv::gui::ScopedAnswerer answerer(run.answerer());
        pv::gui::ScopedDialogRunner runner(run.runner());
        pv::print::PrintingDevice device(data.file("winners.pdf"));
        dlg.PRINTIT(device);
        // Each case recognises the printed list by its event line.
        run.expectOutcome(QStringLiteral("Event: Club night"));
    }
}

TEST_F(PrintFromDialog, AFileMadeAfterTheDialogClosedIsAskedAboutAndANoSaysNothingWasPrinted)
{
    const QString pdf = data.file("winners.pdf");
    RANDSELECT dlg(nullptr);
    dlg.POSTINIT();
    drawNumbers(dlg, 1);
    std::vector<pv::gui::BoxRequest> asked;
    pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
        asked.push_back(r);
        return pv::gui::Reply::No;
    });
    // The file is made only after Print has closed the dialog with result 1, so no question came
    // while the dialog was open.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        static_cast<pv::printing::RPRINTDLG &>(d).PUSHBUTTON1->click();
        ASSERT_EQ(d.RESULT(), 1) << "there was no file to ask about";
        // Someone else's file, made once the dialog had closed.
        pvtest::printedBefore(pdf);
    });
    pv::print::PrintingDevice device(pdf);
    dlg.PRINTIT(device);
    // Writing then finds the file, so the replace question is asked after all. The No brings a
    // Nothing printed notice, and the file keeps its earlier bytes.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Replace file?"));
    EXPECT_EQ(asked[1].caption, QStringLiteral("Nothing printed"));
    EXPECT_EQ(asked[1].text, QStringLiteral("Nothing was printed, and the file was kept as it was."));
    EXPECT_EQ(pvtest::bytesOf(pdf), pvtest::kPrintedBefore);
}

} // namespace drawnlist_test
