// Booklet recalculation and printing from a number list, through the raffle
// print dialog, the page selection and the number list, run by the test
// instead of a user, into PDF files read back with pdftotext.
#include "print_fixture.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/numberlistdlg.h"
#include "printing/pageselectdlg.h"
#include "printing/raffleprintdlg.h"
#include "tests/support/tempdata.h"

#include <QApplication>
#include <QPrinter>
#include <QTest>

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace print_modes_test {

using namespace pv::printing;

namespace {

// Catches every message box the code under test raises, without showing it. Each box's caption and
// full request are recorded, and the box is answered with reply, which tests can change between
// runs.
struct Boxes
{
    QStringList captions;
    std::vector<pv::gui::BoxRequest> requests;
    pv::gui::Reply reply = pv::gui::Reply::Ok;
    // Declared last so that captions, requests and reply, which the lambda uses, are built before
    // it and destroyed after it.
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        captions << r.caption;
        requests.push_back(r);
        return reply;
    }};
};

using pvtest::chooseMode;

// The number list as a user fills it: one text per box, then Continue.
void typeList(NUMBERLIST &list, const QStringList &entries)
{
    // Texts go into the boxes in order, and an empty text leaves its box blank. Continue is
    // PUSHBUTTON1, and clicking it ends the list, so SHOW returns 1.
    for (int i = 0; i < entries.size(); ++i)
        list.SINGLELINEEDIT[size_t(i)]->setText(entries[i]);
    list.PUSHBUTTON1->click();
}

// Words of a PDF that are numbers as printed (with their leading zeros), per page.
std::multimap<int, QString> numbersByPage(const QString &pdf)
{
    // A multimap keyed by page, because stub and ticket carry the same number twice. toInt with ok
    // drops any word holding letters, and the original text is stored rather than the int, so
    // "007" stays "007".
    std::multimap<int, QString> numbers;
    for (const auto &w : pvtest::pdfWords(pdf)) {
        bool ok = false;
        w.text.toInt(&ok);
        if (ok)
            numbers.emplace(w.page, w.text);
    }
    return numbers;
}

class PrintModes : public ::testing::Test
{
protected:
    // T401 is the 4-up stock the tests print on; if its format or layout is missing, every test
    // stops here. The designer data is given the temporary folder's path so the print code works
    // in the same place.
    void SetUp() override
    {
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData("T401", designer));
        designer.dataFolder = data.path();
    }
    pvtest::TempDataFolder data{true};
    // Filled in SetUp. Some tests then change its stored tickets a sheet, format code or random
    // flag before printing.
    DesignerPrintData designer;
    Boxes boxes;
};

} // namespace

// The same eleven keystrokes go into each of the ten boxes, with Enter after each one. The first
// five boxes keep only digits and every box stops at six characters, so "12ab3456789" becomes
// "123456" there and "12ab34" from box 6 on.
TEST_F(PrintModes, NumberListKeepsWhatWasTypedAndEnterMovesOn)
{
    NUMBERLIST list(nullptr);
    list.show();
    QApplication::setActiveWindow(&list);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("List ticket numbers to print"));
    // Enter goes from box to box, and from the last one to Continue.
    list.SINGLELINEEDIT[0]->setFocus();
    for (int i = 0; i < 10; ++i) {
        // Focus moves through events, so the test waits up to a second for each box to receive it.
        // The index goes into the failure message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.SINGLELINEEDIT[size_t(i)]->hasFocus(); }, 1000)) << i;
        QTest::keyClicks(list.SINGLELINEEDIT[size_t(i)], QStringLiteral("12ab3456789"));
        QTest::keyClick(list.SINGLELINEEDIT[size_t(i)], Qt::Key_Return);
    }
    EXPECT_TRUE(list.PUSHBUTTON1->hasFocus());
    // Pressing Enter in the last box only moves focus to Continue. The list stays open with no
    // result.
    EXPECT_EQ(list.RESULT(), 0); // Enter did not end the list
    // Six characters at most; the first five boxes take digits only.
    EXPECT_EQ(list.SINGLELINEEDIT[0]->text(), QStringLiteral("123456"));
    EXPECT_EQ(list.SINGLELINEEDIT[4]->text(), QStringLiteral("123456"));
    EXPECT_EQ(list.SINGLELINEEDIT[5]->text(), QStringLiteral("12ab34"));

    // Blank boxes and entries whose value is zero ("0", "000") drop out. The others are kept
    // exactly as typed, leading zeros and a leading space included. An empty list still ends with
    // result 1.
    const struct { QStringList boxes; QStringList list; } cases[] = {
        {{"007", "", "12", "0"}, {"007", "12"}},
        {{"000", "0012", "", "", "", "", " 5"}, {"0012", " 5"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        // The runner is handed each modal dialog as it opens. Here only the number list opens, so
        // the cast holds.
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) { typeList(dynamic_cast<NUMBERLIST &>(d), c.boxes); });
        NUMBERLIST fresh(nullptr);
        EXPECT_EQ(fresh.SHOW(), 1);
        EXPECT_EQ(fresh.ATNUMS(), c.list) << c.boxes.join(u'|').toStdString();
    }
}

// Choosing mode 5 opens the number list from inside the print dialog. The blank box is dropped, so
// three numbers are printed from start "1", whatever quantity and start had been typed. The copies
// count set on the device beforehand must come back unchanged.
TEST_F(PrintModes, PrintingFromAListUsesTheListAndAsksNothing)
{
    pv::print::PrintingDevice device(data.file("out.pdf"));
    pv::print::DevMode &dm = device.GETDEVMODE();
    dm.copies = 2; // as the printer setup left it
    dm.fields |= pv::print::DM_COPIES;
    device.UPDATEDEVMODE();
    // The number list is handled first because it opens while mode 5 is being chosen. Any other
    // dialog is the print dialog.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (auto *list = dynamic_cast<NUMBERLIST *>(&d))
            return typeList(*list, {"007", "0012", "", "5"});
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        // A quantity and start that would overflow in any other mode.
        dlg.SINGLELINEEDIT1->setText("9999");
        dlg.SINGLELINEEDIT2->setText("01");
        chooseMode(dlg, 5);
        EXPECT_EQ(dlg.NPMODE(), 5);
        EXPECT_EQ(dlg.PUSHBUTTON1->text(), QStringLiteral("Print using list"));
        // In list mode the radio buttons, quantity, start and range boxes are all disabled.
        // CHECKBOX1 alone stays in use.
        for (QWidget *w : std::initializer_list<QWidget *>{dlg.RADIOBUTTON1, dlg.RADIOBUTTON2, dlg.SINGLELINEEDIT1,
                                                           dlg.SINGLELINEEDIT2, dlg.SINGLELINEEDIT3, dlg.SINGLELINEEDIT4})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(dlg.CHECKBOX1->isEnabled());
        dlg.PUSHBUTTON1->click();
    });
    TKPRINTDLG dlg(nullptr, designer, device, 4);
    EXPECT_EQ(dlg.SHOW(), 1);
    // No box at all: quantity 9999 with start 01 raises no overflow warning once the list decides
    // the job.
    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(", ").toStdString();
    const PrintJobParams p = dlg.params();
    EXPECT_EQ(p.NPMODE, 5);
    EXPECT_EQ(p.NCARDS, 3);
    EXPECT_EQ(p.NSTART, QStringLiteral("1"));
    EXPECT_EQ(std::get<QStringList>(p.ATNUMS), (QStringList{"007", "0012", "5"}));
    EXPECT_EQ(device.GETDEVMODE().copies, 2);
}

// Closing the list window, or ending it with nothing above zero, puts the dialog back to Standard
// print mode (NPMODE 1). The &Print caption returns and the quantity box is enabled again.
// PUSHBUTTON3 then leaves without printing.
TEST_F(PrintModes, AListWithNothingToPrintFallsBackToStandardMode)
{
    pv::print::PrintingDevice device(data.file("out.pdf"));
    const struct { const char *name; bool close; QStringList boxes; } cases[] = {
        {"closed", true, {"5"}},
        {"no entry above 0", false, {"0", "000", ""}},
    };
    for (const auto &c : cases) {
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            if (auto *list = dynamic_cast<NUMBERLIST *>(&d)) {
                if (c.close) {
                    // The closed case types 5 first, to show that a list closed without Continue
                    // is not used.
                    list->SINGLELINEEDIT[0]->setText(c.boxes.value(0));
                    list->close();
                } else {
                    typeList(*list, c.boxes);
                }
                return;
            }
            auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
            chooseMode(dlg, 5);
            EXPECT_EQ(dlg.NPMODE(), 1) << c.name;
            EXPECT_EQ(dlg.COMBOBOX1->currentText(), QStringLiteral("Standard print mode")) << c.name;
            EXPECT_EQ(dlg.PUSHBUTTON1->text(), QStringLiteral("&Print")) << c.name;
            EXPECT_TRUE(dlg.SINGLELINEEDIT1->isEnabled()) << c.name;
            dlg.PUSHBUTTON3->click();
        });
        TKPRINTDLG dlg(nullptr, designer, device, 4);
        dlg.SHOW();
    }
}

// For a job of 7 tickets from "001", the selection shows that start and end. The boxes of both
// lines start out disabled.
TEST_F(PrintModes, PageSelectionOffersTheJobsRangeAndRefusesNumbersOutsideIt)
{
    const NumberMap map = NUMMAP(7, QStringLiteral("001"), false, 3);
    PAGESELECT dlg(nullptr, QStringLiteral("001"), 7, map, PageRange{});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Pages"));
    EXPECT_EQ(dlg.SINGLELINEEDIT5->text(), QStringLiteral("001"));
    EXPECT_EQ(dlg.SINGLELINEEDIT6->text(), QStringLiteral("7"));
    EXPECT_FALSE(dlg.CHECKBOX2->isChecked());
    EXPECT_FALSE(dlg.CHECKBOX3->isChecked());
    for (QLineEdit *e : {dlg.SINGLELINEEDIT2, dlg.SINGLELINEEDIT3, dlg.SINGLELINEEDIT4})
        EXPECT_FALSE(e->isEnabled());

    // The two lines are one choice.
    dlg.CHECKBOX2->click();
    // Ticking the first line enables its box and fills in 1. Ticking the second line clears the
    // first, since only one of the two can be chosen.
    EXPECT_EQ(dlg.SINGLELINEEDIT2->text(), QStringLiteral("1"));
    EXPECT_TRUE(dlg.SINGLELINEEDIT3->isEnabled());
    dlg.CHECKBOX3->click();
    EXPECT_FALSE(dlg.CHECKBOX2->isChecked());
    EXPECT_FALSE(dlg.SINGLELINEEDIT3->isEnabled());
    EXPECT_TRUE(dlg.SINGLELINEEDIT4->isEnabled());

    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        auto &pages = dynamic_cast<PAGESELECT &>(d);
        // 8 lies past the end, 0 before the start, and abc is no number. Each one raises "Numbers
        // out of range" and keeps the selection open.
        for (const char *t : {"8", "0", "abc"}) {
            pages.SINGLELINEEDIT4->setText(QString::fromLatin1(t));
            pages.PUSHBUTTON1->click();
            EXPECT_EQ(pages.RESULT(), 0) << t;
        }
        pages.SINGLELINEEDIT4->setText("5");
        pages.PUSHBUTTON1->click();
    });
    EXPECT_EQ(dlg.SHOW(), 1);
    EXPECT_EQ(boxes.captions, QStringList(3, QStringLiteral("Numbers out of range")));
    EXPECT_EQ(boxes.requests.front().text, QStringLiteral("Ticket numbers must be between specified start and end."));
    // Three to a sheet, 7 tickets fill three sheets, and ticket 5 stands on the second, whose
    // first item is 4. The second line runs from there to the last sheet, which makes two sheets.
    EXPECT_EQ(dlg.range(), (PageRange{4, 2}));
}

// Ticket 41 lies past a 40-ticket job, so it is refused with one box. PUSHBUTTON2 then cancels the
// selection and returns to the print dialog, which PUSHBUTTON3 closes. PRINTIT reports nothing
// printed and never creates the file.
TEST_F(PrintModes, ATicketOutsideTheJobPrintsNothing)
{
    pv::print::PrintingDevice device(data.file("out.pdf"));
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (auto *pages = dynamic_cast<PAGESELECT *>(&d)) {
            pages->CHECKBOX2->click();
            pages->SINGLELINEEDIT3->setText("41");
            pages->PUSHBUTTON1->click();
            EXPECT_EQ(pages->RESULT(), 0);
            pages->PUSHBUTTON2->click();
            return;
        }
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        chooseMode(dlg, 4);
        dlg.SINGLELINEEDIT1->setText("40");
        dlg.PUSHBUTTON1->click();
        EXPECT_EQ(dlg.RESULT(), 0); // the cancelled selection leaves the dialog open
        dlg.PUSHBUTTON3->click();
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
    EXPECT_EQ(boxes.captions, QStringList{"Numbers out of range"});
    EXPECT_FALSE(report.printed);
    EXPECT_FALSE(QFile::exists(data.file("out.pdf")));
}

// With neither line ticked, OK raises "Nothing to print" whose text says no pages are chosen, and
// the selection stays open. Ticking the first line with ticket 1 then prints the one sheet of four
// tickets that holds it: one PDF page. The print dialog appears only once.
TEST_F(PrintModes, PrintPagesWithNoLineTickedSaysSoAndStaysInThePageSelection)
{
    designer.APRINTS.set(pv::layout::kTicketsPerSheet, 4);
    pv::print::PrintingDevice device(data.file("out.pdf"));
    int printDialogs = 0;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (auto *pages = dynamic_cast<PAGESELECT *>(&d)) {
            pages->PUSHBUTTON1->click();
            EXPECT_EQ(pages->RESULT(), 0) << "the page selection stays open";
            EXPECT_EQ(boxes.captions, QStringList{"Nothing to print"});
            // Now a line is ticked: the sheet holding ticket 1 prints.
            pages->CHECKBOX2->click();
            pages->SINGLELINEEDIT3->setText("1");
            pages->PUSHBUTTON1->click();
            return;
        }
        ++printDialogs;
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        chooseMode(dlg, 4);
        dlg.SINGLELINEEDIT1->setText("8");
        dlg.PUSHBUTTON1->click();
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
    EXPECT_EQ(printDialogs, 1);
    ASSERT_EQ(boxes.requests.size(), 1u) << boxes.captions.join(", ").toStdString();
    EXPECT_TRUE(boxes.requests[0].text.contains(QLatin1String("No pages are chosen")));
    EXPECT_EQ(report.tickets, 4);
    EXPECT_EQ(pvtest::pdfPages(data.file("out.pdf")), 1);
}

TEST_F(PrintModes, PagesThatCannotPrintSayThatNothingPrinted)
{
    const struct { const char *name; int nsub; bool choose; const char *why; } cases[] = {
        {"no stored ticket count", 12, true, "cannot be recalculated"},
    };
    for (const auto &c : cases) {
        boxes.requests.clear();
        // Each case sets the stored tickets a sheet before printing. Here 12 on 4-up stock must
        // end with one "Nothing to print" box giving the reason, no pass and no file.
        designer.APRINTS.set(pv::layout::kTicketsPerSheet, c.nsub);
        pv::print::PrintingDevice device(data.file("out.pdf"));
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            if (auto *pages = dynamic_cast<PAGESELECT *>(&d)) {
                if (c.choose) {
                    pages->CHECKBOX3->click();
                    pages->SINGLELINEEDIT4->setText("1");
                }
                return pages->PUSHBUTTON1->click();
            }
            auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
            chooseMode(dlg, 4);
            dlg.PUSHBUTTON1->click();
        });
        DesignerJobValues values;
        const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
        ASSERT_EQ(boxes.requests.size(), 1u) << c.name;
        EXPECT_EQ(boxes.requests[0].caption, QStringLiteral("Nothing to print")) << c.name;
        EXPECT_TRUE(boxes.requests[0].text.contains(QLatin1String(c.why))) << c.name;
        EXPECT_EQ(report.passes, 0) << c.name;
        EXPECT_FALSE(QFile::exists(data.file("out.pdf"))) << c.name;
    }
}

// The first job prints the whole booklet (RADIOBUTTON2) of 40 tickets from 001 into full.pdf. The
// second reprints only the sheet holding ticket 3, with the same settings. That sheet must match
// page 3 of the first job word for word and place for place.
TEST_F(PrintModes, ReprintedSheetHoldsItsNumbersWhereTheFirstJobPutThem)
{
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    // The whole booklet job: 40 tickets on 4-up stock, ten sheets.
    pv::print::PrintingDevice fullDevice(data.file("full.pdf"));
    {
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
            dlg.RADIOBUTTON2->click();
            dlg.SINGLELINEEDIT1->setText("40");
            dlg.SINGLELINEEDIT2->setText("001");
            dlg.PUSHBUTTON1->click();
        });
        DesignerJobValues values;
        const PrintReport report = PRINTIT(designer, settings, fullDevice, values);
        ASSERT_EQ(report.tickets, 40);
    }
    ASSERT_EQ(pvtest::pdfPages(data.file("full.pdf")), 10);

    // The sheet holding ticket 3, once more.
    pv::print::PrintingDevice device(data.file("again.pdf"));
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (auto *pages = dynamic_cast<PAGESELECT *>(&d)) {
            // The page selection offers the job's own start and end as typed in the print dialog.
            EXPECT_EQ(pages->SINGLELINEEDIT5->text(), QStringLiteral("001"));
            EXPECT_EQ(pages->SINGLELINEEDIT6->text(), QStringLiteral("40"));
            pages->CHECKBOX2->click();
            pages->SINGLELINEEDIT3->setText("3");
            pages->PUSHBUTTON1->click();
            return;
        }
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        // Same mode, booklet order, quantity and start as the first job, so the recalculated
        // sheets come out as they were.
        chooseMode(dlg, 4);
        dlg.RADIOBUTTON2->click();
        dlg.SINGLELINEEDIT1->setText("40");
        dlg.SINGLELINEEDIT2->setText("001");
        dlg.PUSHBUTTON1->click();
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, settings, device, values);
    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(", ").toStdString();
    EXPECT_EQ(report.tickets, 4);
    ASSERT_EQ(pvtest::pdfPages(data.file("again.pdf")), 1);

    // Page 3 of the first job and the reprint's one page: the same words in the same places.
    std::vector<std::pair<QString, QRectF>> first, again;
    for (const auto &w : pvtest::pdfWords(data.file("full.pdf")))
        if (w.page == 3)
            first.emplace_back(w.text, w.box);
    for (const auto &w : pvtest::pdfWords(data.file("again.pdf")))
        again.emplace_back(w.text, w.box);
    // Words are paired in the order pdftotext lists them. Positions may differ by half a point to
    // allow for rounding of the coordinates.
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].first, first[i].first) << i;
        EXPECT_NEAR(again[i].second.x(), first[i].second.x(), 0.5) << again[i].first.toStdString();
        EXPECT_NEAR(again[i].second.y(), first[i].second.y(), 0.5) << again[i].first.toStdString();
    }
    std::multiset<std::string> numbers;
    for (const auto &[page, text] : numbersByPage(data.file("again.pdf")))
        numbers.insert(text.toStdString());
    // Ten sheets in booklet order put 3, 13, 23 and 33 on sheet 3. Each appears twice, as stub and
    // ticket, padded to the three digits of start 001.
    EXPECT_EQ(numbers, (std::multiset<std::string>{"003", "003", "013", "013", "023", "023", "033", "033"}));
}

// Three list entries fit on one 4-up sheet. Each prints with exactly the digits typed, so "5" is
// not padded to match "0012". The job values handed back record three cards from "1".
TEST_F(PrintModes, ListPrintsEachEntryWithItsTypedDigits)
{
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    pv::print::PrintingDevice device(data.file("list.pdf"));
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (auto *list = dynamic_cast<NUMBERLIST *>(&d))
            return typeList(*list, {"007", "0012", "5"});
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        chooseMode(dlg, 5);
        dlg.PUSHBUTTON1->click();
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, settings, device, values);
    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(", ").toStdString();
    EXPECT_EQ(report.tickets, 3);
    EXPECT_EQ(values.NCARDS, 3);
    EXPECT_EQ(values.NSTART, QStringLiteral("1"));
    ASSERT_EQ(pvtest::pdfPages(data.file("list.pdf")), 1);
    std::multiset<std::string> numbers;
    for (const auto &[page, text] : numbersByPage(data.file("list.pdf")))
        numbers.insert(text.toStdString());
    // Stub and ticket of each.
    EXPECT_EQ(numbers, (std::multiset<std::string>{"007", "007", "0012", "0012", "5", "5"}));
}

TEST_F(PrintModes, WithoutAPrinterThePagesAreNotAskedFor)
{
    // A PDF target without a file name is no printer, whatever this machine has installed.
    pv::print::PrintingDevice systemPrinter{QString()};
    // Stands in for the printer setup: it turns the device into a PDF printer writing chosen.pdf
    // and reports success. The previous runner is put back after the dialog.
    const auto previous = TKPRINTDLG::setSetupRunner([&](pv::print::PrintingDevice &d, QWidget *) {
        d.printer().setOutputFormat(QPrinter::PdfFormat);
        d.printer().setOutputFileName(data.file("chosen.pdf"));
        return true;
    });
    int selections = 0;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (auto *pages = dynamic_cast<PAGESELECT *>(&d)) {
            ++selections;
            pages->CHECKBOX3->click();
            pages->SINGLELINEEDIT4->setText("3");
            return pages->PUSHBUTTON1->click();
        }
        // The first Print finds no printer: it raises "No printer available" and opens no page
        // selection. PUSHBUTTON2 runs the setup above, and after it the second Print opens the
        // selection exactly once.
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        chooseMode(dlg, 4);
        dlg.SINGLELINEEDIT1->setText("10");
        dlg.PUSHBUTTON1->click();
        EXPECT_EQ(dlg.RESULT(), 0);
        EXPECT_EQ(selections, 0);
        dlg.PUSHBUTTON2->click();
        dlg.PUSHBUTTON1->click();
    });
    TKPRINTDLG dlg(nullptr, designer, systemPrinter, 4);
    EXPECT_EQ(dlg.SHOW(), 1);
    TKPRINTDLG::setSetupRunner(previous);
    EXPECT_EQ(boxes.captions, QStringList{"No printer available"});
    EXPECT_EQ(selections, 1);
    // 4-up, ten tickets: ticket 3 stands on the first of three sheets.
    EXPECT_EQ(dlg.params().NSITEM, 1);
    EXPECT_EQ(dlg.params().NPAGES, 3);
}

// Format T808 with 8 stored tickets a sheet is recalculated as whole sixteen-position sheets. 40
// tickets in booklet order need three sheets, so 48 map entries.
TEST_F(PrintModes, SixteenPositionSheetsAreRecalculatedWhole)
{
    designer.CFORMAT = QStringLiteral("T808");
    designer.APRINTS.set(pv::layout::kTicketsPerSheet, 8); // as stored
    pv::print::PrintingDevice device(data.file("out.pdf"));
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (auto *pages = dynamic_cast<PAGESELECT *>(&d)) {
            pages->CHECKBOX2->click();
            pages->SINGLELINEEDIT3->setText("2");
            return pages->PUSHBUTTON1->click();
        }
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        chooseMode(dlg, 4);
        dlg.RADIOBUTTON2->click();
        dlg.SINGLELINEEDIT1->setText("40");
        dlg.PUSHBUTTON1->click();
    });
    TKPRINTDLG dlg(nullptr, designer, device, 8);
    ASSERT_EQ(dlg.SHOW(), 1);
    const PrintJobParams p = dlg.params();
    // Three sheets of sixteen; ticket 2 opens the second.
    EXPECT_EQ(std::get<NumberMap>(p.ATNUMS).size(), 48u);
    EXPECT_EQ(p.NSITEM, 17);
    EXPECT_EQ(p.NPAGES, 1);
}

// With a random number field, start "01" allows two digits while the range reaches 100, which
// needs three. That raises an OK/Cancel warning with the stop icon. Cancel leaves RESULT at 0, and
// OK lets the print go ahead with 1.
TEST_F(PrintModes, ARandomRangeWiderThanTheStartsDigitsAsksBeforePrinting)
{
    designer.hasRandomField = true;
    pv::print::PrintingDevice device(data.file("out.pdf"));
    // The same entries are run twice, once for each reply, with the recorded requests cleared
    // before each run.
    for (const auto reply : {pv::gui::Reply::Cancel, pv::gui::Reply::Ok}) {
        boxes.requests.clear();
        boxes.reply = reply;
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
            dlg.SINGLELINEEDIT1->setText("5");
            dlg.SINGLELINEEDIT2->setText("01"); // two digits
            dlg.SINGLELINEEDIT3->setText("1");
            dlg.SINGLELINEEDIT4->setText("100");
            dlg.PUSHBUTTON1->click();
        });
        TKPRINTDLG dlg(nullptr, designer, device, 4);
        dlg.SHOW();
        ASSERT_EQ(boxes.requests.size(), 1u);
        EXPECT_EQ(boxes.requests[0].caption, QStringLiteral("Warning! Overflow will occur"));
        EXPECT_EQ(boxes.requests[0].buttons, pv::gui::Buttons::OkCancel);
        EXPECT_EQ(boxes.requests[0].icon, pv::gui::Icon::Stop);
        EXPECT_EQ(dlg.RESULT(), reply == pv::gui::Reply::Ok ? 1 : 0);
    }
    // Start 0 prints six digits: a range of 1 to 50 fits without a question.
    boxes.requests.clear();
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        auto &dlg = dynamic_cast<TKPRINTDLG &>(d);
        dlg.SINGLELINEEDIT1->setText("5");
        dlg.SINGLELINEEDIT2->setText("0");
        dlg.SINGLELINEEDIT3->setText("1");
        dlg.SINGLELINEEDIT4->setText("50");
        dlg.PUSHBUTTON1->click();
    });
    TKPRINTDLG dlg(nullptr, designer, device, 4);
    EXPECT_EQ(dlg.SHOW(), 1);
    EXPECT_TRUE(boxes.requests.empty());
    // The range end box takes six characters, the width that start 0 prints.
    EXPECT_EQ(dlg.SINGLELINEEDIT4->maxLength(), 6);
}

} // namespace print_modes_test
