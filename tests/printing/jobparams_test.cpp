/*
 * Checks the job-planning functions of the printing code. It covers the limits on scale and
 * registration, where a sheet lands on a letter page, and which custom paper size is requested. It
 * also checks how planRaffleJob and planTheaterJob turn dialog values (PrintJobParams) and a stock
 * format (StockFormatInfo) into a RaffleJob with a SheetPlan. The helpers stock and params build a
 * portrait letter format and a standard accepted job, so each test changes only what it checks.
 * Later tests sweep many formats and quantities to hold the plan's invariants, and rebuild mode-4
 * page reprints through NUMMAP and CLIPARRAY to compare them sheet by sheet with the full job.
 */
#include "printing/jobparams.h"
#include "printing/printchecks.h"
#include "printing/sheetgeometry.h"

#include <gtest/gtest.h>

#include <set>

namespace jobparams_test {

using namespace pv::printing;

// The expected values describe scaleFactor as one plus percent/100 within ±20, and
// registrationInches as 1/32 inch per step within ±64. Past either limit the value falls back to
// no change: 21 and -25 give 1.0, and ±65 give 0.0.
TEST(JobParams, ScaleAndRegistrationAreUsedOnlyWithinTheirLimits)
{
    const struct { int percent; double factor; } scales[] = {
        {0, 1.0}, {1, 1.01}, {20, 1.2}, {-20, 0.8}, {21, 1.0}, {25, 1.0}, {-25, 1.0},
    };
    for (const auto &c : scales)
        EXPECT_DOUBLE_EQ(scaleFactor(c.percent), c.factor) << c.percent;

    const struct { int steps; double inches; } offsets[] = {
        {0, 0.0}, {1, 0.03125}, {-1, -0.03125}, {32, 1.0}, {64, 2.0}, {-64, -2.0}, {65, 0.0}, {-65, 0.0},
    };
    for (const auto &c : offsets)
        EXPECT_DOUBLE_EQ(registrationInches(c.steps), c.inches) << c.steps;
}

TEST(JobParams, PaperPlacementAgainstALetterPage)
{
    const struct {
        const char *name;
        bool landscape;
        double height, width;
        PrinterSettings settings;
        double hoff, voff;
    } cases[] = {
        {"landscape, right edge, edge fed", true, 8.0, 10.0, {false, true, true, false}, 1.0, 0.5},
        {"landscape, right edge, centred", true, 8.0, 10.0, {false, false, true, false}, 1.0, 0.25},
        {"landscape, left edge, edge fed", true, 8.0, 10.0, {false, true, false, false}, 0.0, 0.0},
        {"landscape, full letter", true, 8.5, 11.0, {false, true, true, false}, 0.0, 0.0},
        {"portrait letter", false, 11.0, 8.5, {false, true, true, false}, 0.0, 0.0},
        {"portrait small, edge fed", false, 8.5, 5.5, {false, true, true, false}, 0.0, 2.5},
        {"portrait small, centred", false, 8.5, 5.5, {false, false, true, false}, 1.5, 2.5},
        {"portrait without sizes", false, 0.0, 0.0, {false, false, true, false}, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        const PaperPlacement p = placePaper(c.landscape, c.height, c.width, c.settings);
        EXPECT_DOUBLE_EQ(p.hoff, c.hoff) << c.name;
        EXPECT_DOUBLE_EQ(p.voff, c.voff) << c.name;
        // With the first flag off, no case asks for a custom paper size.
        EXPECT_FALSE(p.customPaper) << c.name;
    }
}

TEST(JobParams, PaperSizeFromTheStockFormatInTenthsOfAMillimetre)
{
    // Only the first flag differs from the placement cases, and it is the one that makes
    // placePaper ask for a custom paper size.
    const PrinterSettings setSize{true, true, true, false};
    const PaperPlacement portrait = placePaper(false, 14.0, 8.5, setSize);
    ASSERT_TRUE(portrait.customPaper);
    // Sizes are in tenths of a millimetre, 254 to the inch: 14 × 254 = 3556 and 8.5 × 254 = 2159.
    EXPECT_EQ(portrait.customPaper->height(), 3556); // length
    EXPECT_EQ(portrait.customPaper->width(), 2159);
    EXPECT_DOUBLE_EQ(portrait.hoff, 0.0);
    EXPECT_DOUBLE_EQ(portrait.voff, 0.0);

    // Landscape swaps: the length is the sheet's width.
    const PaperPlacement landscape = placePaper(true, 8.0, 10.0, setSize);
    ASSERT_TRUE(landscape.customPaper);
    // For the 8 x 10 landscape sheet, 10 × 254 = 2540 becomes the height and 8 × 254 = 2032 the
    // width.
    EXPECT_EQ(landscape.customPaper->height(), 2540);
    EXPECT_EQ(landscape.customPaper->width(), 2032);

    // No paper of no size, nor one the 16-bit fields cannot hold.
    EXPECT_FALSE(placePaper(false, 0.0, 8.5, setSize).customPaper);
    // 200 inches would be 50800 tenths, and the conversion is expected to give no size at all.
    EXPECT_FALSE(paperSizeTenthsMm(200.0, 8.5));
}

namespace {

// Builds a portrait letter stock, 11 by 8.5 inches, with the given ticket count nsub and format
// code, T301 by default.
StockFormatInfo stock(int nsub, const char *code = "T301")
{
    StockFormatInfo s;
    s.formatCode = QString::fromLatin1(code);
    s.nsub = nsub;
    s.sheetHeight = 11.0;
    s.sheetWidth = 8.5;
    return s;
}

// A job as an accepted dialog leaves it: RESULT 1, NCARDS tickets starting at "1", in print mode
// NPMODE, standard (1) by default.
PrintJobParams params(qint64 quantity, int mode = 1)
{
    PrintJobParams p;
    p.RESULT = 1;
    p.NCARDS = quantity;
    p.NSTART = QStringLiteral("1");
    p.NPMODE = mode;
    return p;
}

} // namespace

// 10 tickets at three to a sheet need ceil(10 / 3) = 4 sheets, and the last holds ticket 10 alone.
// Unspooled, the plan gives one spool job per sheet; spooled, one job covers all four.
TEST(JobParams, StandardJobOfTenOnThreeUpStockTakesFourSheets)
{
    const RaffleJob job = planRaffleJob(params(10), stock(3), {});
    EXPECT_EQ(job.printer, PrinterClass::Numbered);
    EXPECT_EQ(job.plan.sheetCount(), 4);
    EXPECT_EQ(job.plan.spoolJobs(false).size(), 4u);
    EXPECT_EQ(job.plan.spoolJobs(true).size(), 1u);
    ASSERT_EQ(job.plan.sheet(4).size(), 1u);
    EXPECT_EQ(job.plan.sheet(4)[0].number, 10);
    EXPECT_EQ(job.copies, 1);
}

TEST(JobParams, TextAndImagesPrintsOneSheetWithCopies)
{
    // Mode 2 plans one sheet of nsub tickets and repeats it, so NCARDS becomes 3 and copies
    // becomes ceil(10 / 3) = 4.
    const RaffleJob job = planRaffleJob(params(10, 2), stock(3), {});
    EXPECT_EQ(job.NCARDS, 3);
    EXPECT_EQ(job.copies, 4);
    EXPECT_EQ(job.plan.sheetCount(), 1);

    // Nothing to print never asks for zero copies.
    const RaffleJob none = planRaffleJob(params(0, 2), stock(3), {});
    EXPECT_EQ(none.copies, 1);
    EXPECT_EQ(none.plan.sheetCount(), 0);
}

TEST(JobParams, PrinterClassFollowsModeAndWhatTheDialogLeftInATNUMS)
{
    // Mode 4 closed by the overflow question before any page selection.
    const RaffleJob noMap = planRaffleJob(params(10, 4), stock(3), {});
    EXPECT_EQ(noMap.printer, PrinterClass::Numbered);
    EXPECT_EQ(noMap.plan.sheetCount(), 4);

    PrintJobParams pages = params(7, 4);
    pages.NSTART = QStringLiteral("001");
    pages.LROW = false;
    // A nine-entry map with the NSITEM and NPAGES a page selection would leave; the plan is
    // expected to hold exactly NPAGES = 2 sheets.
    pages.ATNUMS = NumberMap{{1, 1}, {4, 1}, {7, 1}, {2, 2}, {5, 2}, {8, 2}, {3, 3}, {6, 3}, {9, 3}};
    pages.NSITEM = 4;
    pages.NPAGES = 2;
    const RaffleJob map = planRaffleJob(pages, stock(3), {});
    EXPECT_EQ(map.printer, PrinterClass::Pages);
    EXPECT_EQ(map.plan.sheetCount(), 2);

    // A stock without a valid ticket count prints no recalculated pages.
    EXPECT_EQ(planRaffleJob(pages, stock(12), {}).plan.sheetCount(), 0);

    // A page selection that chose nothing prints nothing.
    pages.NSITEM = 0;
    pages.NPAGES = 0;
    EXPECT_EQ(planRaffleJob(pages, stock(3), {}).plan.sheetCount(), 0);

    // In mode 5, NCARDS follows the two list entries, and NSTART stays "1" rather than being taken
    // from "007"; two tickets fit on one 3-up sheet.
    PrintJobParams list = params(2, 5);
    list.ATNUMS = QStringList{QStringLiteral("007"), QStringLiteral("12")};
    const RaffleJob listed = planRaffleJob(list, stock(3), {});
    EXPECT_EQ(listed.printer, PrinterClass::List);
    EXPECT_EQ(listed.NCARDS, 2);
    EXPECT_EQ(listed.NSTART, QStringLiteral("1"));
    EXPECT_EQ(listed.plan.sheetCount(), 1);

    // A list left over when mode 4 is chosen is not read as a map.
    PrintJobParams stale = params(7, 4);
    stale.ATNUMS = QStringList{QStringLiteral("5")};
    const RaffleJob staleJob = planRaffleJob(stale, stock(3), {});
    // Mode 4 alone selects the Pages printer; a QStringList in ATNUMS gives it no map, so no sheet
    // is planned.
    EXPECT_EQ(staleJob.printer, PrinterClass::Pages);
    EXPECT_EQ(staleJob.plan.sheetCount(), 0);
}

// Registration adds to placement. 32 steps is 1 inch, which added to the 1.0 hoff of a right-edge
// 8 x 10 landscape sheet gives 2.0. −16 steps is −0.5 inch, which cancels the 0.5 voff. NSADJ 20
// gives scale 1.2.
TEST(JobParams, OffsetsAddRegistrationToPaperPlacement)
{
    PrintJobParams p = params(3);
    p.NHADJ = 32;
    p.NVADJ = -16;
    p.NSADJ = 20;
    StockFormatInfo s = stock(3);
    s.landscape = true;
    s.sheetHeight = 8.0;
    s.sheetWidth = 10.0;
    const RaffleJob job = planRaffleJob(p, s, PrinterSettings{false, true, true, false});
    EXPECT_DOUBLE_EQ(job.hoff, 2.0);
    EXPECT_DOUBLE_EQ(job.voff, 0.0);
    EXPECT_DOUBLE_EQ(job.scale, 1.2);
}

TEST(JobParams, SixteenPositionFormatPlansSixteenTicketsPerSheet)
{
    // T808 with nsub 8 is planned with 16 positions, so 40 tickets need ceil(40 / 16) = 3 sheets.
    const RaffleJob job = planRaffleJob(params(40), stock(8, "T808"), {});
    EXPECT_EQ(job.plan.positionsPerSheet(), 16);
    EXPECT_EQ(job.plan.sheetCount(), 3);
}

TEST(JobParams, TheaterJobPrintsSeatRecordsInOrder)
{
    PrintJobParams p = params(99); // the typed quantity is not what prints
    // The record count 7 replaces the typed 99. At three per sheet the sheets hold 1–3, 4–6 and 7,
    // so sheet 3 holds 7 alone and sheet 2 starts with 4.
    const RaffleJob job = planTheaterJob(7, p, stock(3), {});
    EXPECT_EQ(job.printer, PrinterClass::Theater);
    EXPECT_EQ(job.NCARDS, 7);
    ASSERT_EQ(job.plan.sheetCount(), 3);
    ASSERT_EQ(job.plan.sheet(3).size(), 1u);
    EXPECT_EQ(job.plan.sheet(3)[0].number, 7);
    EXPECT_EQ(job.plan.sheet(2)[0].number, 4);

    // The sixteen-position rule is the raffle printers' alone.
    EXPECT_EQ(planTheaterJob(40, p, stock(8, "T808"), {}).plan.positionsPerSheet(), 8);
    // An nsub of 0 still plans five sheets for five records.
    EXPECT_EQ(planTheaterJob(5, p, stock(0), {}).plan.sheetCount(), 5);

    // Mode 2 applies to theater jobs too, counting records rather than the typed 99: one sheet of
    // 3 tickets and ceil(7 / 3) = 3 copies.
    const RaffleJob textOnly = planTheaterJob(7, params(99, 2), stock(3), {});
    EXPECT_EQ(textOnly.NCARDS, 3);
    EXPECT_EQ(textOnly.copies, 3);
    EXPECT_EQ(textOnly.plan.sheetCount(), 1);
    EXPECT_EQ(planTheaterJob(0, p, stock(3), {}).plan.sheetCount(), 0);
}

TEST(JobParams, DefaultQuantityAndLayersOfEachPrintMode)
{
    // defaultQuantity keeps 4 and 10 and falls back to 1 for 0 and 12; layersFor gives every layer
    // in modes 1, 4 and 5.
    EXPECT_EQ(defaultQuantity(4), 4);
    EXPECT_EQ(defaultQuantity(10), 10);
    EXPECT_EQ(defaultQuantity(0), 1);
    EXPECT_EQ(defaultQuantity(12), 1);

    const struct { int mode; LayerFilter layers; } cases[] = {
        {1, {true, true, true}}, {2, {true, true, false}}, {3, {false, false, true}},
        {4, {true, true, true}}, {5, {true, true, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layersFor(c.mode), c.layers) << c.mode;
}

// Sweeps both formats, nsub values including negative, zero and oversized ones, quantities on both
// sides of sheet boundaries, and both numbering orders. For each combination it checks spool
// coverage, that no sheet is empty, that positions are in range, and that each number prints
// exactly once.
TEST(JobParams, EveryStoredTicketCountNumbersEachTicketOnceWithoutABlankSheet)
{
    for (const char *code : {"T401", "T808"}) {
        for (int nsub : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 99}) {
            for (qint64 quantity : {1, 2, 5, 9, 10, 11, 16, 17, 33, 100, 101, 257}) {
                for (bool consecutive : {true, false}) {
                    PrintJobParams p = params(quantity);
                    p.NSTART = QStringLiteral("0001");
                    p.LROW = consecutive;
                    const RaffleJob job = planRaffleJob(p, stock(nsub, code), {});
                    std::set<qint64> seen;
                    qint64 printed = 0;
                    // Spooled or not, the sheet ranges of the spool jobs must add up to exactly
                    // the plan's sheet count.
                    for (bool spooled : {false, true}) {
                        qint64 sheetsInJobs = 0;
                        for (const SpoolJob &j : job.plan.spoolJobs(spooled))
                            sheetsInJobs += j.lastSheet - j.firstSheet + 1;
                        ASSERT_EQ(sheetsInJobs, job.plan.sheetCount());
                    }
                    for (int k = 1; k <= job.plan.sheetCount(); ++k) {
                        const auto sheet = job.plan.sheet(k);
                        ASSERT_FALSE(sheet.empty()) << code << " nsub " << nsub << " quantity " << quantity;
                        for (const PlannedTicket &t : sheet) {
                            // Positions are 1-based and never exceed positionsPerSheet.
                            ASSERT_GE(t.position, 1);
                            ASSERT_LE(t.position, job.plan.positionsPerSheet());
                            seen.insert(t.number);
                            ++printed;
                        }
                    }
                    // The printed count and the count of distinct numbers must both equal
                    // quantity; with NSTART "0001" the smallest number must be 1 and the largest
                    // quantity.
                    ASSERT_EQ(printed, quantity) << code << " nsub " << nsub;
                    ASSERT_EQ(qint64(seen.size()), quantity) << code << " nsub " << nsub;
                    ASSERT_EQ(*seen.begin(), 1);
                    ASSERT_EQ(*seen.rbegin(), quantity);
                }
            }
        }
    }
}

namespace {

using Sheet = std::vector<std::pair<int, qint64>>; // position, number

// Lists a planned sheet as (position, number) pairs so that sheets of two plans compare with ==.
Sheet sheetOf(const SheetPlan &plan, int k)
{
    Sheet s;
    for (const PlannedTicket &t : plan.sheet(k))
        s.emplace_back(t.position, t.number);
    return s;
}

} // namespace

// Plans the full job, then a mode-4 reprint built the way the dialog builds it, and expects each
// reprinted sheet to equal both the listed pairs and sheet firstPage + k − 1 of the full job. For
// example, 40 consecutive T808 tickets fill sheets of 16 (1–16, 17–32, 33–40), so five sheets from
// ticket 20 start at sheet 2 and are clipped to the two that remain. 4-up booklets of 40 fill 10
// sheets, with positions stepping by 10, so sheet 3 holds 3, 13, 23 and 33.
TEST(JobParams, ReprintedSheetsHoldWhatTheFullJobPutThere)
{
    const struct {
        const char *name;
        int nsub;
        const char *code;
        qint64 quantity;
        const char *start;
        bool consecutive;
        PageSelection selection;
        int firstPage; // the full job's sheet the reprint begins with
        std::vector<Sheet> sheets;
    } cases[] = {
        {"3-up booklets, one sheet from 5", 3, "T301", 7, "001", false, {PageChoice::Count, "5", "1"}, 2,
         {{{1, 2}, {2, 5}}}},
        {"3-up booklets, the rest from 5", 3, "T301", 7, "001", false, {PageChoice::AllRemaining, "5", ""}, 2,
         {{{1, 2}, {2, 5}}, {{1, 3}, {2, 6}}}},
        {"4-up booklets of 40, the sheet of 3", 4, "T401", 40, "1", false, {PageChoice::Count, "3", "1"}, 3,
         {{{1, 3}, {2, 13}, {3, 23}, {4, 33}}}},
        {"4-up consecutive, the rest from 7", 4, "T401", 10, "1", true, {PageChoice::AllRemaining, "7", ""}, 2,
         {{{1, 5}, {2, 6}, {3, 7}, {4, 8}}, {{1, 9}, {2, 10}}}},
        {"T808 booklets, the sheet of 2", 8, "T808", 40, "1", false, {PageChoice::Count, "2", "1"}, 2,
         {{{1, 2}, {2, 5}, {3, 8}, {4, 11}, {5, 14}, {6, 17}, {7, 20}, {8, 23}, {9, 26}, {10, 29}, {11, 32},
           {12, 35}, {13, 38}}}},
        {"T808 consecutive, five sheets clipped to two", 8, "T808", 40, "1", true, {PageChoice::Count, "20", "5"}, 2,
         {{{1, 17}, {2, 18}, {3, 19}, {4, 20}, {5, 21}, {6, 22}, {7, 23}, {8, 24}, {9, 25}, {10, 26}, {11, 27},
           {12, 28}, {13, 29}, {14, 30}, {15, 31}, {16, 32}},
          {{1, 33}, {2, 34}, {3, 35}, {4, 36}, {5, 37}, {6, 38}, {7, 39}, {8, 40}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StockFormatInfo s = stock(c.nsub, c.code);
        PrintJobParams full = params(c.quantity);
        full.NSTART = QString::fromLatin1(c.start);
        full.LROW = c.consecutive;
        const RaffleJob fullJob = planRaffleJob(full, s, {});

        PrintJobParams again = full;
        again.NPMODE = 4;
        // The map uses the same positions per sheet as the full job, so T808 maps 16 positions.
        const NumberMap map = NUMMAP(c.quantity, again.NSTART, c.consecutive, positionsPerSheet(c.nsub, s.formatCode));
        // The selection is clipped against the map, and its NSITEM and NPAGES are copied into the
        // reprint's parameters below.
        const auto range = CLIPARRAY(map, again.NSTART, c.quantity, c.selection, {});
        ASSERT_TRUE(range);
        again.ATNUMS = map;
        again.NSITEM = range->NSITEM;
        again.NPAGES = range->NPAGES;
        const RaffleJob reprint = planRaffleJob(again, s, {});

        EXPECT_EQ(reprint.printer, PrinterClass::Pages);
        // Positions per sheet come from the format alone, so a reprint lays out like its full job.
        EXPECT_EQ(reprint.plan.positionsPerSheet(), fullJob.plan.positionsPerSheet());
        ASSERT_EQ(reprint.plan.sheetCount(), int(c.sheets.size()));
        for (int k = 1; k <= reprint.plan.sheetCount(); ++k) {
            EXPECT_EQ(sheetOf(reprint.plan, k), c.sheets[size_t(k - 1)]) << "sheet " << k;
            EXPECT_EQ(sheetOf(reprint.plan, k), sheetOf(fullJob.plan, c.firstPage + k - 1)) << "sheet " << k;
        }
    }
}

} // namespace jobparams_test
