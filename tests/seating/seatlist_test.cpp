/*
 * Tests buildSeatList, which expands seating blocks into SEATLIST.DBF in a folder, and
 * readSeatList, which reads that file back as SeatRecords. Blocks are expanded in the given order,
 * each row by row with its seats inside, under the same row and seat rules as the expanders. A job
 * over kMaxSeatsPerJob seats is refused before anything is written, an empty block list leaves the
 * old file in place, and a file that cannot be rewritten is reported. The reader can announce the
 * record count and then hand records over one by one; records of one row share their section and
 * row strings.
 */
#include "seating/seatlist.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/tempdata.h"

namespace seatlist_test {

using namespace pv::seating;

namespace {

// Flattens the read list into 'section/row-seat' strings so expected lists can be written inline.
// An unreadable list gives an empty result.
QStringList listed(const QString &folder)
{
    QStringList out;
    for (const SeatRecord &r : readSeatList(folder))
        out << r.section + "/" + r.row + "-" + r.seat;
    return out;
}

} // namespace

TEST(SeatListBuilder, ExpandsBlocksRowsOuterSeatsInner)
{
    struct Case
    {
        const char *what;
        std::vector<SeatingBlock> blocks;
        QStringList expected;
    };
    const Case cases[] = {
        {"letters without I skip it", {{"Stalls", "H", "J", 1, 1, "B", false}}, {"Stalls/H-1", "Stalls/J-1"}},
        {"letters with I keep it", {{"Stalls", "H", "J", 1, 1, "B", true}}, {"Stalls/H-1", "Stalls/I-1", "Stalls/J-1"}},
        {"number rows", {{"Box", "9", "11", 2, 2, "B", false}}, {"Box/9-2", "Box/10-2", "Box/11-2"}},
        {"odd seats, reversed ends", {{"Circle", "B", "A", 3, 1, "O", false}},
         {"Circle/A-1", "Circle/A-3", "Circle/B-1", "Circle/B-3"}},
        {"even seats", {{"Circle", "A", "A", 1, 6, "E", false}}, {"Circle/A-2", "Circle/A-4", "Circle/A-6"}},
        {"all seats from B", {{"Pit", "A", "A", 1, 3, "B", false}}, {"Pit/A-1", "Pit/A-2", "Pit/A-3"}},
        {"doubled letters", {{"Gallery", "Z", "BB", 7, 7, "B", false}},
         {"Gallery/Z-7", "Gallery/AA-7", "Gallery/BB-7"}},
        {"several blocks keep their order",
         {{"Upper", "C", "C", 10, 11, "B", false}, {"Lower", "A", "B", 1, 1, "B", false}},
         {"Upper/C-10", "Upper/C-11", "Lower/A-1", "Lower/B-1"}},
        {"a letter and a number end add nothing",
         {{"Odd", "A", "3", 1, 2, "B", false}, {"Even", "A", "A", 5, 5, "B", false}}, {"Even/A-5"}},
        {"seat 0 is no seat", {{"Zero", "A", "A", 0, 2, "B", false}}, {}},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        const SeatListResult r = buildSeatList(c.blocks, dir.path());
        EXPECT_EQ(r.outcome, SeatListOutcome::Built) << c.what;
        EXPECT_EQ(r.count, c.expected.size()) << c.what;
        EXPECT_EQ(listed(dir.path()), c.expected) << c.what;
        // seatCount must agree with what is actually written, including for blocks that add
        // nothing.
        EXPECT_EQ(seatCount(c.blocks), c.expected.size()) << c.what;
    }
}

TEST(SeatListBuilder, StoresRowAndSeatLeftAlignedBlankFilled)
{
    pvtest::TempDataFolder dir;
    // The row and seat fields are fixed width. Row '12' is padded to three characters and seat '7'
    // to four, with blanks on the right. readSeatList returns them trimmed.
    ASSERT_EQ(buildSeatList({{"Main", "12", "12", 7, 7, "B", false}}, dir.path()).count, 1);
    OpenArgs at;
    at.file = dir.file("SEATLIST.DBF");
    SEATLIST list(at);
    ASSERT_TRUE(list.STATUS().isEmpty());
    EXPECT_EQ(list.ROW(), "12 ");
    EXPECT_EQ(list.SEAT(), "7   ");
}

TEST(SeatListBuilder, NoBlocksLeaveThePreviousListAlone)
{
    pvtest::TempDataFolder dir;
    ASSERT_EQ(buildSeatList({{"Main", "A", "B", 1, 2, "B", false}}, dir.path()).count, 4);
    // An empty block list counts as Built with zero seats but does not rewrite the file, so the
    // four seats of the earlier build stay.
    const SeatListResult r = buildSeatList({}, dir.path());
    EXPECT_EQ(r.outcome, SeatListOutcome::Built);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(listed(dir.path()).size(), 4);
}

TEST(SeatListBuilder, BuildingTwiceGivesTheSameList)
{
    pvtest::TempDataFolder dir;
    const std::vector<SeatingBlock> blocks{{"Main", "A", "C", 1, 3, "B", false}};
    buildSeatList(blocks, dir.path());
    const QStringList once = listed(dir.path());
    // A second build replaces the list rather than appending to it, so it still holds 3 rows x 3
    // seats = 9.
    buildSeatList(blocks, dir.path());
    EXPECT_EQ(listed(dir.path()), once);
    EXPECT_EQ(once.size(), 9);
}

TEST(SeatListBuilder, RefusesJobsPastTheBoundBeforeWritingAnything)
{
    pvtest::TempDataFolder dir;
    ASSERT_EQ(buildSeatList({{"Main", "A", "A", 1, 5, "B", false}}, dir.path()).count, 5);
    // 10 rows of 9,999 seats and 10 rows of one ("A".."K" without I) make
    // exactly the bound; one row more is one seat too many.
    const SeatingBlock wide{"Big", "1", "10", 1, 9999, "B", false};
    struct Case
    {
        std::vector<SeatingBlock> blocks;
        qint64 seats;
    };
    // 10 x 9999 + 11 letter rows (A to L without I) = 100001, one over. 999 x 9999 = 9,989,001 is
    // far over.
    const Case refused[] = {
        {{wide, {"Big", "A", "L", 1, 1, "B", false}}, 100001},
        {{{"Huge", "1", "999", 1, 9999, "B", false}}, 999LL * 9999},
    };
    for (const Case &c : refused) {
        const SeatListResult r = buildSeatList(c.blocks, dir.path());
        EXPECT_EQ(r.outcome, SeatListOutcome::TooManySeats);
        // count reports the seats that would have been written, while the five-seat list from the
        // first build stays untouched.
        EXPECT_EQ(r.count, c.seats);
        EXPECT_EQ(listed(dir.path()).size(), 5) << "the earlier list stays";
    }
    const SeatListResult atBound = buildSeatList({wide, {"Big", "A", "K", 1, 1, "B", false}}, dir.path());
    EXPECT_EQ(atBound.outcome, SeatListOutcome::Built);
    // The bound itself is allowed: 99990 + 10 = 100000 seats is built, and the last record belongs
    // to row K.
    EXPECT_EQ(atBound.count, kMaxSeatsPerJob);
    EXPECT_EQ(readSeatList(dir.path()).back().row, "K");
    // The refusal text groups thousands with commas.
    EXPECT_TRUE(tooManySeatsText(100001).contains("100,001"));
}

TEST(SeatListBuilder, SeatsOfOneRowShareTheirSectionAndRowTexts)
{
    pvtest::TempDataFolder dir;
    ASSERT_EQ(buildSeatList({{"Stalls", "A", "B", 1, 3, "B", false}, {"Circle", "A", "A", 1, 2, "B", false}},
                            dir.path()).count, 8);
    const std::vector<SeatRecord> seats = readSeatList(dir.path());
    ASSERT_EQ(seats.size(), 8u);
    // Seats 0 to 5 are Stalls A1 to B3, and seats 6 and 7 are Circle A1 and A2. Records of the
    // same section or row share one string, which is why seat 5 still shares the first section
    // text and seat 3, the first of row B, does not share seat 2's row.
    EXPECT_TRUE(seats[1].section.isSharedWith(seats[0].section));
    EXPECT_TRUE(seats[5].section.isSharedWith(seats[0].section));
    EXPECT_TRUE(seats[2].row.isSharedWith(seats[0].row));
    EXPECT_FALSE(seats[3].row.isSharedWith(seats[2].row)); // the next row
    EXPECT_EQ(seats[3].row, "B");
    EXPECT_EQ(seats[6].section, "Circle");
    EXPECT_EQ(seats[6].row, "A");
    EXPECT_EQ(seats[7].seat, "2");
}

// The print job keeps the records in its own shape as they are read: told
// the count first (so it can make room once), then every record in order,
// still sharing the texts of one section and row.
TEST(SeatListBuilder, RecordsAreHandedOverInOrderAfterTheirCount)
{
    pvtest::TempDataFolder dir;
    ASSERT_EQ(buildSeatList({{"Stalls", "A", "B", 1, 3, "B", false}, {"Circle", "A", "A", 1, 2, "B", false}},
                            dir.path()).count, 8);
    std::vector<size_t> told;
    std::vector<SeatRecord> taken;
    // The first callback gets the record count before any record arrives. The second takes each
    // record by rvalue, so the caller can move it into its own storage.
    readSeatList(dir.path(), [&](size_t count) { told.push_back(count); },
                 [&](SeatRecord &&r) {
                     EXPECT_EQ(told.size(), 1u) << "a record came before its count";
                     taken.push_back(std::move(r));
                 });
    EXPECT_EQ(told, std::vector<size_t>{8});
    QStringList got;
    for (const SeatRecord &r : taken)
        got << r.section + "/" + r.row + "-" + r.seat;
    // The streamed order must match what the plain readSeatList overload returns.
    EXPECT_EQ(got, listed(dir.path()));
    EXPECT_EQ(got.front(), "Stalls/A-1");
    EXPECT_EQ(got.back(), "Circle/A-2");
    ASSERT_EQ(taken.size(), 8u);
    EXPECT_TRUE(taken[2].section.isSharedWith(taken[0].section));
    EXPECT_TRUE(taken[2].row.isSharedWith(taken[0].row));
    EXPECT_FALSE(taken[3].row.isSharedWith(taken[2].row));
}

// Both a missing file and a file of garbage bytes make the reader call neither callback, and the
// plain overload returns an empty list.
TEST(SeatListBuilder, UnreadableListHandsNothingOver)
{
    struct Case
    {
        const char *what;
        QByteArray file; // empty: no seat list at all
    };
    const Case cases[] = {
        {"no seat list", {}},
        {"not a table", "not a table"},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        if (!c.file.isEmpty()) {
            QFile f(dir.file("SEATLIST.DBF"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        bool told = false;
        bool taken = false;
        readSeatList(dir.path(), [&](size_t) { told = true; }, [&](SeatRecord &&) { taken = true; });
        EXPECT_FALSE(told) << c.what;
        EXPECT_FALSE(taken) << c.what;
        EXPECT_TRUE(readSeatList(dir.path()).empty()) << c.what;
    }
}

TEST(SeatListBuilder, UnwritableListIsReported)
{
    pvtest::TempDataFolder dir;
    {
        QFile f(dir.file("SEATLIST.DBF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a table");
    }
    // A SEATLIST.DBF that is not a table stops the rebuild, giving CannotWrite with a non-empty
    // reason.
    const SeatListResult r = buildSeatList({{"Main", "A", "A", 1, 1, "B", false}}, dir.path());
    EXPECT_EQ(r.outcome, SeatListOutcome::CannotWrite);
    EXPECT_FALSE(r.reason.isEmpty());
}

} // namespace seatlist_test
