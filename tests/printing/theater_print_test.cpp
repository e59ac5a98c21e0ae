// Theater tickets: the "Print theater tickets" dialog run by the test, and
// the delivered sample theater ticket printed end to end into one PDF read
// back with pdftotext.
#include "print_fixture.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/theaterprint.h"
#include "printing/theaterprintdlg.h"
#include "seating/expansion.h"
#include "seating/seatlist.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QPushButton>

#include <map>

#include <gtest/gtest.h>

namespace theater_print_test {

using namespace pv::printing;
using pv::seating::SEATING;

namespace {

// Collects the caption of every message box asked while the answerer is installed, and answers
// each with Ok.
struct Boxes
{
    QStringList captions;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        captions << r.caption;
        return pv::gui::Reply::Ok;
    }};
};

// Appends and commits one seating block, with oddEven defaulting to B. A failed ASSERT here only
// leaves this helper, and the calling test runs on.
void addBlock(SEATING &t, const char *theater, const char *section, const char *first, const char *last, int s1,
              int s2, const char *oddEven = "B")
{
    ASSERT_TRUE(t.APPEND());
    t.setTHEATER(theater);
    t.setSECTION(section);
    t.setFIRSTROW(first);
    t.setLASTROW(last);
    t.setFIRSTSEAT(s1);
    t.setLASTSEAT(s2);
    t.setODDEVENALL(oddEven);
    ASSERT_TRUE(t.COMMIT());
}

class TheaterPrint : public ::testing::Test
{
protected:
    // Enters a temporary data folder and loads the T301 design as a theater job reading from that
    // folder, so the dialog and PRINTIT find the seating there.
    void SetUp() override
    {
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData("T301", designer));
        designer.dataFolder = data.path();
        designer.isTheater = true;
    }
    // The seating table with the blocks the test writes (the sample theater removed).
    void replaceSeating(const std::function<void(SEATING &)> &fill)
    {
        // The table is created before any SEATING is opened, so t sees only what fill appends.
        ASSERT_TRUE(SEATING::CREATETABLE(pv::dbf::FILESPEC(data.file("seating.dbf")), true));
        SEATING t;
        // An empty STATUS means the table opened.
        ASSERT_TRUE(t.STATUS().isEmpty());
        fill(t);
    }
    // Selects the list rows of those indexes and presses Print.
    static void selectAndPrint(TTPRINTDLG &dlg, std::initializer_list<int> rows)
    {
        for (int r : rows)
            dlg.LISTVIEW1->topLevelItem(r)->setSelected(true);
        dlg.PUSHBUTTON1->click();
    }

    pvtest::TempDataFolder data{true};
    DesignerPrintData designer;
    // Every case writes to out.pdf in the data folder unless it builds its own device.
    pv::print::PrintingDevice device{data.file("out.pdf")};
    Boxes boxes;
};

} // namespace

TEST_F(TheaterPrint, DialogListsEachTheaterOnceAndTheFirstTheatersBlocks)
{
    replaceSeating([](SEATING &t) {
        addBlock(t, "Royal", "Stalls", "A", "C", 1, 10);
        addBlock(t, "Alhambra", "Pit", "1", "2", 1, 4);
        addBlock(t, "Royal", "Circle", "AA", "BB", 1, 6, "O");
        addBlock(t, "Alhambra", "Boxes", "A", "A", 1, 2);
    });
    TTPRINTDLG dlg(nullptr, designer, device, 3, data.path());
    EXPECT_EQ(dlg.windowTitle(), "Print theater tickets");
    // Each theater appears once, Alhambra first although Royal was added first.
    ASSERT_EQ(dlg.COMBOBOX1->count(), 2);
    EXPECT_EQ(dlg.COMBOBOX1->itemText(0), "Alhambra");
    EXPECT_EQ(dlg.COMBOBOX1->itemText(1), "Royal");
    // The list shows the first theater's blocks in table order, none selected.
    ASSERT_EQ(dlg.LISTVIEW1->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.LISTVIEW1->topLevelItem(0)->text(0), "Pit");
    EXPECT_EQ(dlg.LISTVIEW1->topLevelItem(1)->text(0), "Boxes");
    EXPECT_TRUE(dlg.LISTVIEW1->selectedItems().isEmpty());
    // Index 1 of the mode box is mode 3, as the NPMODE check in a later case confirms.
    ASSERT_EQ(dlg.COMBOBOX2->count(), 3);
    EXPECT_EQ(dlg.COMBOBOX2->itemText(1), "Print sections, rows and seat numbers only");

    // Another theater replaces the list and its selection.
    dlg.LISTVIEW1->topLevelItem(0)->setSelected(true);
    dlg.COMBOBOX1->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it as a user's choice would.
    dlg.COMBOBOX1->activated(1);
    ASSERT_EQ(dlg.LISTVIEW1->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.LISTVIEW1->topLevelItem(1)->text(0), "Circle");
    // Column 5 shows the block's odd/even code as typed.
    EXPECT_EQ(dlg.LISTVIEW1->topLevelItem(1)->text(5), "O");
    EXPECT_TRUE(dlg.LISTVIEW1->selectedItems().isEmpty());
}

TEST_F(TheaterPrint, PrintWithoutABlockWarnsAndStaysOpen)
{
    // Print with nothing selected warns and leaves RESULT at 0, then PUSHBUTTON3 ends the dialog
    // with RESULT still 0.
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        auto &dlg = static_cast<TTPRINTDLG &>(d);
        dlg.PUSHBUTTON1->click();
        EXPECT_EQ(dlg.RESULT(), 0);
        dlg.PUSHBUTTON3->click();
    });
    TTPRINTDLG dlg(nullptr, designer, device, 3, data.path());
    dlg.SHOW();
    EXPECT_EQ(boxes.captions, QStringList{"No blocks selected"});
    EXPECT_EQ(dlg.RESULT(), 0);
}

TEST_F(TheaterPrint, PrintHandsOnTheChosenBlocksInListOrderAndTheirSeatCount)
{
    replaceSeating([](SEATING &t) {
        addBlock(t, "Royal", "Stalls", "A", "C", 1, 10);
        addBlock(t, "Royal", "Circle", "AA", "BB", 1, 6, "O");
        addBlock(t, "Royal", "Gallery", "1", "2", 1, 4, "E");
    });
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        auto &dlg = static_cast<TTPRINTDLG &>(d);
        dlg.COMBOBOX2->setCurrentIndex(1);
        dlg.COMBOBOX2->activated(1);
        selectAndPrint(dlg, {2, 0}); // chosen last-first; list order counts
    });
    TTPRINTDLG dlg(nullptr, designer, device, 3, data.path());
    dlg.SHOW();
    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(",").toStdString();
    ASSERT_EQ(dlg.RESULT(), 1);
    ASSERT_EQ(dlg.ABLOCKS.size(), 2u);
    EXPECT_EQ(dlg.ABLOCKS[0].section.trimmed(), "Stalls");
    EXPECT_EQ(dlg.ABLOCKS[1].section.trimmed(), "Gallery");
    const PrintJobParams p = dlg.params();
    // Stalls gives 3 rows of 10 and Gallery counts 4 with its E; Circle was not selected.
    EXPECT_EQ(p.NCARDS, 30 + 4);
    EXPECT_EQ(p.NPMODE, 3);
    EXPECT_TRUE(p.LNONO);
    // The dialog wrote the chosen blocks' seats to the data folder, in list order, ending with
    // Gallery row 2 seat 4.
    const auto seats = pv::seating::readSeatList(data.path());
    ASSERT_EQ(seats.size(), 34u);
    EXPECT_EQ(seats.back().row + "-" + seats.back().seat, "2-4");
}

TEST_F(TheaterPrint, BlocksPastTheBoundAreRefusedBeforeTheListIsWritten)
{
    // Rows 1 to 999 with seats up to 9999 exceed the bound the dialog checks.
    replaceSeating([](SEATING &t) { addBlock(t, "Arena", "Floor", "1", "999", 1, 9999); });
    // A two-seat list already in the folder shows whether the refused print overwrote it.
    pv::seating::buildSeatList({{"Old", "A", "A", 1, 2, "B", false}}, data.path());
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        auto &dlg = static_cast<TTPRINTDLG &>(d);
        selectAndPrint(dlg, {0});
        EXPECT_EQ(dlg.RESULT(), 0);
        dlg.PUSHBUTTON3->click();
    });
    TTPRINTDLG dlg(nullptr, designer, device, 3, data.path());
    dlg.SHOW();
    EXPECT_EQ(boxes.captions, QStringList{"Too many seats"});
    EXPECT_EQ(pv::seating::readSeatList(data.path()).size(), 2u);
}

// The delivered sample theater ticket with every block of the sample
// theater: one ticket per seat, section, row and seat on stub and ticket.
TEST_F(TheaterPrint, SampleTheaterPrintsEverySeatOnStubAndTicket)
{
    std::vector<pv::seating::SeatingBlock> blocks;
    {
        // This SEATING lives only inside the braces, so it is gone before PRINTIT runs.
        SEATING t;
        ASSERT_TRUE(t.STATUS().isEmpty());
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
            blocks.push_back(t.block());
    }
    ASSERT_EQ(blocks.size(), 4u);
    // One ticket per seat, so this count is what the job must print.
    const qint64 expected = pv::seating::seatCount(blocks);
    ASSERT_GT(expected, 100);

    PrinterSettings settings;
    // Spooling puts all sheets in one job, which the single report file confirms.
    settings.LPJSPOOL = true;
    // Only the theater dialog is answered: all blocks are selected and printed, and any other
    // dialog is left alone.
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        if (auto *dlg = qobject_cast<TTPRINTDLG *>(&d)) {
            for (int r = 0; r < dlg->LISTVIEW1->topLevelItemCount(); ++r)
                dlg->LISTVIEW1->topLevelItem(r)->setSelected(true);
            dlg->PUSHBUTTON1->click();
        }
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, settings, device, values);
    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(",").toStdString();
    EXPECT_EQ(report.tickets, expected);
    EXPECT_EQ(values.NCARDS, expected);
    ASSERT_EQ(report.files.size(), 1);
    // The expected page count is the tickets divided by three, rounded up.
    EXPECT_EQ(pvtest::pdfPages(report.files[0]), int((expected + 2) / 3));

    const auto seats = pv::seating::readSeatList(data.path());
    ASSERT_EQ(qint64(seats.size()), expected);
    EXPECT_EQ(seats.front().section, "Orchestra Left");
    EXPECT_EQ(seats.back().section, "Balcony");
    PrintJobParams p;
    p.NPMODE = 1;
    // The job and composition are rebuilt from the same stock, settings and reported device
    // capabilities, so each ticket's rectangle on its page can be looked up.
    const RaffleJob job = planTheaterJob(expected, p, stockInfoOf("T301", designer.APRINTS, false),
                                         settingsForDevice(settings, device));
    const auto caps = report.caps;
    const SheetComposition comp(job, stockSheetOf("T301", designer.APRINTS),
                                DeviceMetrics{caps.LOGPIXELSX, caps.LOGPIXELSY, caps.VERTRES}, SheetKind::Theater);
    const auto words = pvtest::pdfWords(report.files[0]);
    // Slot 0 is unused so sheets index like PDF pages from 1; words on pages past the composition
    // are dropped.
    std::vector<std::vector<pvtest::PdfWord>> byPage(size_t(comp.sheetCount()) + 1);
    for (const auto &w : words)
        if (w.page >= 1 && w.page <= comp.sheetCount())
            byPage[size_t(w.page)].push_back(w);
    // The seat fields of the stub lie 70..260 canvas pixels across, those of
    // the ticket 300..680, on a canvas 750 wide.
    const auto part = [](const QRectF &ticket, double from, double to) {
        // Maps a slice of the 750-wide canvas onto the ticket rectangle and widens it by one unit
        // on each side, so words touching the edge still count.
        return QRectF(ticket.left() + ticket.width() * from / 750, ticket.top(), ticket.width() * (to - from) / 750,
                      ticket.height()).adjusted(-1, -1, 1, 1);
    };
    qint64 checked = 0;
    for (int k = 1; k <= comp.sheetCount(); ++k) {
        for (const PlacedTicket &t : comp.sheet(k)) {
            // Ticket numbers are 1-based indexes into the seat list the dialog wrote.
            const auto &seat = seats[size_t(t.ticket.number - 1)];
            const QRectF rect = pvtest::rectInPoints(t.rect, caps.LOGPIXELSX, caps.LOGPIXELSY);
            for (const QRectF &area : {part(rect, 70, 260), part(rect, 300, 680)}) {
                QStringList inside;
                for (const auto &w : byPage[size_t(k)])
                    if (area.contains(w.box))
                        inside << w.text;
                const std::string where = seat.section.toStdString() + " " + seat.row.toStdString() + "-"
                                          + seat.seat.toStdString() + " on sheet " + std::to_string(k);
                // Every word of the section, plus the row and the seat, must lie in both the stub
                // slice and the ticket slice.
                for (const QString &w : seat.section.split(' ') + QStringList{seat.row, seat.seat})
                    EXPECT_TRUE(inside.contains(w)) << where << " lacks " << w.toStdString();
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, expected);
    // The headline block prints as text on every ticket.
    for (const QString word : {"Evening", "Music"}) {
        // Each headline word must occur exactly once per ticket across the whole PDF.
        const auto seen = std::count_if(words.begin(), words.end(), [&](const pvtest::PdfWord &w) { return w.text == word; });
        EXPECT_EQ(seen, expected) << word.toStdString();
    }
}

namespace {

// The texts of a PDF, all pages together.
QStringList pdfTexts(const QString &file)
{
    QStringList out;
    for (const auto &w : pvtest::pdfWords(file))
        out << w.text;
    return out;
}

} // namespace

// Mode 3 prints sections, rows and seats only; mode 2 everything else on
// one sheet, the device making the copies.
TEST_F(TheaterPrint, PrintModesTwoAndThreeDrawTheirLayers)
{
    // One block of seven seats, row K, seats 1 to 7.
    replaceSeating([](SEATING &t) { addBlock(t, "Royal", "Stalls", "K", "K", 1, 7); });
    struct Case
    {
        int mode;
        int pages;
        int tickets;
        short copies;
        bool seats;
        bool texts;
    };
    // Modes 1 and 3 print 7 tickets on 3 pages. Mode 2 prints one sheet of 3 tickets with the
    // device set to 3 copies, so it has no seat fields.
    const Case cases[] = {{1, 3, 7, 1, true, true}, {3, 3, 7, 1, true, false}, {2, 1, 3, 3, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Each mode gets its own PDF device, so GETDEVMODE reads the copies that mode set.
        pv::print::PrintingDevice pdf(data.file(QStringLiteral("mode%1.pdf").arg(c.mode)));
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            if (auto *dlg = qobject_cast<TTPRINTDLG *>(&d)) {
                // The mode is found by item data, not by its place in the box.
                const int index = dlg->COMBOBOX2->findData(c.mode);
                dlg->COMBOBOX2->setCurrentIndex(index);
                dlg->COMBOBOX2->activated(index);
                selectAndPrint(*dlg, {0});
            }
        });
        DesignerJobValues values;
        const PrintReport report = PRINTIT(designer, PrinterSettings{}, pdf, values);
        ASSERT_EQ(report.files.size(), 1);
        EXPECT_EQ(report.tickets, c.tickets);
        EXPECT_EQ(pvtest::pdfPages(report.files[0]), c.pages);
        EXPECT_EQ(pdf.GETDEVMODE().copies, c.copies);
        const QStringList texts = pdfTexts(report.files[0]);
        // Each ticket carries Stalls on both stub and ticket, and the text 7 appears twice, for
        // seat 7 on stub and ticket.
        EXPECT_EQ(texts.count("Stalls"), c.seats ? 2 * 7 : 0);
        EXPECT_EQ(texts.count("7"), c.seats ? 2 : 0);
        EXPECT_EQ(texts.contains("ADMIT"), c.texts);
    }
    EXPECT_TRUE(boxes.captions.isEmpty()) << boxes.captions.join(",").toStdString();
}

// "T808" carries 16 raffle tickets on a sheet; a theater job prints the
// format's stored count of 8.
TEST_F(TheaterPrint, T808PrintsItsStoredCountPerSheet)
{
    DesignerPrintData t808;
    pvtest::loadDesignerData("T808", t808);
    ASSERT_EQ(t808.APRINTS.number(pv::layout::kTicketsPerSheet), 8);
    // The design is cut down to one seat object, so each page's words are just seat numbers in
    // position order.
    t808.objects = {{1, pv::layout::ObjectDescriptor::newSeat(QPoint(100, 100), pv::layout::SeatCode::Seat,
                                                               pv::layout::Rotation::None), {}}};
    t808.isTheater = true;
    t808.dataFolder = data.path();
    t808.hasNumberField = false;
    replaceSeating([](SEATING &t) { addBlock(t, "Royal", "Stalls", "A", "A", 1, 10); });
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        if (auto *dlg = qobject_cast<TTPRINTDLG *>(&d))
            selectAndPrint(*dlg, {0});
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(t808, PrinterSettings{}, device, values);
    ASSERT_EQ(report.files.size(), 1);
    EXPECT_EQ(report.tickets, 10);
    // Ten seats at 8 per sheet make 2 pages: seats 1 to 8, then 9 and 10.
    EXPECT_EQ(pvtest::pdfPages(report.files[0]), 2);
    std::map<int, QStringList> byPage;
    for (const auto &w : pvtest::pdfWords(report.files[0]))
        byPage[w.page] << w.text;
    EXPECT_EQ(byPage[1], (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(byPage[2], (QStringList{"9", "10"}));
}

TEST_F(TheaterPrint, BlocksWithoutSeatsEndTheDialogAndPrintNothing)
{
    // This block yields no seats, so the dialog ends the job with a box instead of printing.
    replaceSeating([](SEATING &t) { addBlock(t, "Royal", "Mixed", "A", "3", 1, 10); });
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        if (auto *dlg = qobject_cast<TTPRINTDLG *>(&d))
            selectAndPrint(*dlg, {0});
    });
    DesignerJobValues values;
    const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
    // No pass ran and no file was written, and NCARDS is 0.
    EXPECT_EQ(report.passes, 0);
    EXPECT_TRUE(report.files.isEmpty());
    EXPECT_EQ(values.NCARDS, 0);
    EXPECT_EQ(boxes.captions, QStringList{"No seats to print"});
}

} // namespace theater_print_test
