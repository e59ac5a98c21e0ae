/*
 * Checks SheetPlan, which decides which number goes in which position of each sheet. numbered
 * builds consecutive or booklet plans from a position count, a quantity and a typed start. fromMap
 * reads a stored number map, fromList prints typed entries, and spoolJobs groups sheets into print
 * jobs. A broad sweep compares every numbered plan with replayedLoop, so asking for any sheet
 * directly must agree with running through all sheets in order.
 */
#include "layout/numbering.h"
#include "printing/sheetplan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace sheetplan_test {

using namespace pv::printing;

namespace {

using Sheets = std::vector<std::vector<qint64>>;

// Sheets count from 1, and each inner vector is one sheet's numbers in plan order, without their
// positions.
Sheets numbersOf(const SheetPlan &plan)
{
    Sheets sheets;
    for (int k = 1; k <= plan.sheetCount(); ++k) {
        std::vector<qint64> numbers;
        for (const PlannedTicket &t : plan.sheet(k))
            numbers.push_back(t.number);
        sheets.push_back(numbers);
    }
    return sheets;
}

// The printer's own sheet loop, run literally: NTIC and NLEFT carried from
// sheet to sheet, the booklet stride divided by the positions printed.
Sheets replayedLoop(int u, qint64 quantity, qint64 start, bool consecutive)
{
    Sheets sheets;
    qint64 ntic = start;
    qint64 nleft = quantity;
    // The booklet stride is quantity / u rounded up: 10 tickets four-up give 3, so sheet 1 holds
    // 1, 4, 7, 10.
    const qint64 stride = (quantity + u - 1) / u;
    // The cap of 100000 sheets keeps the loop finite whatever the counters do.
    while (nleft > 0 && sheets.size() < 100000) {
        std::vector<qint64> sheet;
        for (int i = 1; i <= u; ++i) {
            // Consecutive numbering takes the running counter; booklet numbering adds one stride
            // for each position after the first.
            const qint64 n = consecutive ? ntic : ntic + stride * (i - 1);
            // A number at or past quantity + start ends the sheet and still advances ntic. In
            // 3-up/7 booklets, sheet 2 reaches 8 and stops at {2, 5}, so sheet 3 starts at 3.
            if (n >= quantity + start) {
                ++ntic;
                break;
            }
            sheet.push_back(n);
            // Running out of tickets ends both the sheet and the loop, without advancing ntic.
            if (--nleft <= 0)
                break;
            // Booklet numbering advances the start only once a sheet is full, so each sheet starts
            // one higher than the last.
            if (consecutive || i == u)
                ++ntic;
        }
        sheets.push_back(sheet);
    }
    return sheets;
}

} // namespace

TEST(SheetPlan, WorkedExamplesOfConsecutiveAndBookletNumbering)
{
    const struct {
        const char *name;
        int u;
        qint64 quantity;
        const char *start;
        Numbering numbering;
        Sheets sheets;
    } cases[] = {
        {"4-up/10 consecutive", 4, 10, "1", Numbering::Consecutive, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10}}},
        {"4-up/10 booklets", 4, 10, "1", Numbering::Booklet, {{1, 4, 7, 10}, {2, 5, 8}, {3, 6, 9}}},
        {"3-up/7 consecutive", 3, 7, "001", Numbering::Consecutive, {{1, 2, 3}, {4, 5, 6}, {7}}},
        {"3-up/7 booklets", 3, 7, "001", Numbering::Booklet, {{1, 4, 7}, {2, 5}, {3, 6}}},
        {"start 101 booklets", 4, 10, "101", Numbering::Booklet, {{101, 104, 107, 110}, {102, 105, 108}, {103, 106, 109}}},
        {"3-up/10 last sheet alone", 3, 10, "1", Numbering::Consecutive, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10}}},
        {"one per sheet", 1, 3, "5", Numbering::Booklet, {{5}, {6}, {7}}},
        {"empty start counts from 0", 2, 3, "", Numbering::Consecutive, {{0, 1}, {2}}},
        {"nothing to print", 4, 0, "1", Numbering::Consecutive, {}},
    };
    for (const auto &c : cases) {
        // An empty start counts from 0, and a quantity of 0 gives no sheets at all, not one blank
        // sheet.
        const SheetPlan plan = SheetPlan::numbered(c.u, c.quantity, QString::fromLatin1(c.start), c.numbering);
        EXPECT_EQ(numbersOf(plan), c.sheets) << c.name;
    }
}

TEST(SheetPlan, BookletTicketsKeepTheirPositionsAndTypedStart)
{
    const SheetPlan plan = SheetPlan::numbered(4, 10, QStringLiteral("001"), Numbering::Booklet);
    // PlannedTicket holds position, number and typed start, so 001 keeps its zeros for printing.
    // Sheet 0 and sheets past the count are empty.
    const std::vector<PlannedTicket> expected{{1, 2, "001"}, {2, 5, "001"}, {3, 8, "001"}};
    EXPECT_EQ(plan.sheet(2), expected);
    EXPECT_TRUE(plan.sheet(0).empty());
    EXPECT_TRUE(plan.sheet(4).empty());
}

TEST(SheetPlan, SixteenPositionSheetNumbersEveryTicketOnce)
{
    // 40 tickets on sixteen positions give stride 3. Sheet 1 gets 1, 4, ... 40 and stops at 43,
    // and sheet 3 ends at 39.
    const SheetPlan plan = SheetPlan::numbered(16, 40, QStringLiteral("1"), Numbering::Booklet);
    ASSERT_EQ(plan.sheetCount(), 3);
    const Sheets sheets = numbersOf(plan);
    EXPECT_EQ(sheets[0].size(), 14u); // 1, 4, ... 40
    EXPECT_EQ(sheets[0].back(), 40);
    EXPECT_EQ(sheets[2].back(), 39);
}

TEST(SheetPlan, EveryNumberExactlyOnceAndNoBlankTrailingSheet)
{
    // Every combination must print each number from the start upward exactly once, with no blank
    // sheet and quantity / u rounded up sheets, and must match replayedLoop sheet by sheet.
    for (int u : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16}) {
        for (qint64 quantity = 1; quantity <= 130; ++quantity) {
            for (const char *start : {"0", "1", "101", "001"}) {
                for (Numbering numbering : {Numbering::Consecutive, Numbering::Booklet}) {
                    const SheetPlan plan = SheetPlan::numbered(u, quantity, QString::fromLatin1(start), numbering);
                    // textValue gives the first number, so 001 and 1 both start at 1.
                    const qint64 s = pv::layout::textValue(QString::fromLatin1(start));
                    const Sheets sheets = numbersOf(plan);
                    std::set<qint64> seen;
                    qint64 printed = 0;
                    for (const auto &sheet : sheets) {
                        ASSERT_FALSE(sheet.empty()) << "blank sheet, u " << u << " quantity " << quantity;
                        for (qint64 n : sheet) {
                            seen.insert(n);
                            ++printed;
                        }
                    }
                    ASSERT_EQ(printed, quantity) << "u " << u << " quantity " << quantity;
                    ASSERT_EQ(qint64(seen.size()), quantity) << "repeated number, u " << u;
                    ASSERT_EQ(*seen.begin(), s);
                    ASSERT_EQ(*seen.rbegin(), s + quantity - 1);
                    ASSERT_EQ(plan.sheetCount(), (quantity + u - 1) / u);
                    // Asking for a sheet directly gives what the printer's loop gives.
                    ASSERT_EQ(sheets, replayedLoop(u, quantity, s, numbering == Numbering::Consecutive))
                        << "u " << u << " quantity " << quantity << " start " << start;
                }
            }
        }
    }
}

TEST(SheetPlan, BookletsOnStockWithoutValidTicketCountStillPrintEachNumberOnce)
{
    // Such stock prints one ticket per sheet; the stride follows that, not NSUB.
    const SheetPlan plan = SheetPlan::numbered(1, 5, QStringLiteral("1"), Numbering::Booklet);
    EXPECT_EQ(numbersOf(plan), (Sheets{{1}, {2}, {3}, {4}, {5}}));
    // u of 0 behaves like 1: one ticket per sheet, each number once.
    const SheetPlan zero = SheetPlan::numbered(0, 3, QStringLiteral("1"), Numbering::Booklet);
    EXPECT_EQ(numbersOf(zero), (Sheets{{1}, {2}, {3}}));
}

TEST(SheetPlan, SpoolingDecidesHowManyJobsTheSheetsMake)
{
    const SheetPlan plan = SheetPlan::numbered(4, 10, QStringLiteral("1"), Numbering::Consecutive);
    // Without spooling, each sheet is its own job; with spooling, sheets 1 to 3 form one job. An
    // empty plan gives no job either way.
    const auto single = plan.spoolJobs(false);
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single[2].firstSheet, 3);
    EXPECT_EQ(single[2].lastSheet, 3);
    const auto spooled = plan.spoolJobs(true);
    ASSERT_EQ(spooled.size(), 1u);
    EXPECT_EQ(spooled[0].firstSheet, 1);
    EXPECT_EQ(spooled[0].lastSheet, 3);
    EXPECT_TRUE(SheetPlan::numbered(4, 0, QStringLiteral("1"), Numbering::Consecutive).spoolJobs(true).empty());
}

TEST(SheetPlan, NumberMapPrintsChosenSheetsWithBlanksPastTheJob)
{
    // Three per sheet, quantity 7, start 001: booklet pages 1,4,7 / 2,5,8 / 3,6,9.
    NumberMap booklet;
    const qint64 bookletNumbers[] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    NumberMap consecutive;
    for (int i = 0; i < 9; ++i) {
        booklet.push_back({bookletNumbers[i], i / 3 + 1});
        consecutive.push_back({i + 1, i / 3 + 1});
    }
    const QString start = QStringLiteral("001");
    // first is a 1-based index into the map and positions counts the places to fill. Entries above
    // the job's last number (7 from 001) stay blank, and reading never goes past the map. From
    // index 4 the entries 2, 5, 8 give {2, 5}, and index 0 gives nothing.
    const struct { const char *name; const NumberMap *map; qint64 first; qint64 positions; Sheets sheets; } cases[] = {
        {"one sheet from index 4", &booklet, 4, 3, {{2, 5}}},
        {"two sheets from index 4", &booklet, 4, 6, {{2, 5}, {3, 6}}},
        {"consecutive from index 7", &consecutive, 7, 3, {{7}}},
        {"no pages", &booklet, 4, 0, {}},
        {"never past the map", &booklet, 7, 30, {{3, 6}}},
        {"index before the map", &booklet, 0, 3, {}},
    };
    for (const auto &c : cases) {
        const SheetPlan plan = SheetPlan::fromMap(3, *c.map, c.first, c.positions, 7, start);
        EXPECT_EQ(numbersOf(plan), c.sheets) << c.name;
    }
    // Blank positions keep their place: 5 stays in position 2.
    const auto sheet = SheetPlan::fromMap(3, booklet, 4, 3, 7, start).sheet(1);
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[1].position, 2);
    // Sixteen positions read a three-up map until it ends.
    EXPECT_EQ(SheetPlan::fromMap(16, booklet, 1, 48, 7, start).sheetCount(), 1);
}

TEST(SheetPlan, ListEntriesPrintWithTheirTypedWidth)
{
    // Each entry is its own number, and typedStart keeps only its width: 007 gives 7 with 001, and
    // 12 gives 01.
    const SheetPlan plan = SheetPlan::fromList(3, {QStringLiteral("007"), QStringLiteral("12")});
    const std::vector<PlannedTicket> expected{{1, 7, "001"}, {2, 12, "01"}};
    ASSERT_EQ(plan.sheetCount(), 1);
    EXPECT_EQ(plan.sheet(1), expected);

    const struct { const char *entry; const char *printed; } widths[] = {
        {"5", "5"}, {"0012", "0012"}, {"12", "12"}, {" 5", "05"}, {"12abc", "00012"}, {"007", "007"},
    };
    for (const auto &w : widths) {
        const auto tickets = SheetPlan::fromList(1, {QString::fromLatin1(w.entry)}).sheet(1);
        ASSERT_EQ(tickets.size(), 1u) << w.entry;
        EXPECT_EQ(pv::layout::arabicNumberText(tickets[0].number, tickets[0].typedStart), QString::fromLatin1(w.printed))
            << w.entry;
    }

    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QString::number(i);
    // A list fills sheets consecutively, making one job per sheet without spooling. On sixteen
    // positions, all ten entries fit one sheet.
    const SheetPlan four = SheetPlan::fromList(4, ten);
    EXPECT_EQ(numbersOf(four), (Sheets{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10}}));
    EXPECT_EQ(four.spoolJobs(false).size(), 3u);
    EXPECT_EQ(SheetPlan::fromList(16, ten).sheetCount(), 1);
}

} // namespace sheetplan_test
