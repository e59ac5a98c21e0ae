/*
 * Checks SEATING and SEATLIST, the table classes for seating blocks and for the per-ticket seat
 * list. The tests cover their field layouts and how they open: empty, missing, already held, or
 * shared. They cover how open arguments resolve to a folder, file name, mode and driver, and how
 * stored fields read back padded to their width. They also cover how fillSeatList expands blocks
 * into one seat-list record per ticket. Most tests enter a temporary folder and open tables by
 * bare file name.
 */
#include "seating/tables.h"

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/tempdata.h"

namespace tables_test {

using namespace pv::seating;
using pv::dbf::FILESPEC;

namespace {

QString at(const pvtest::TempDataFolder &dir, const char *name) { return dir.file(QString::fromLatin1(name)); }

} // namespace

TEST(SeatingTables, SchemasHaveTheDocumentedRecordLengths)
{
    // A record is one deletion-flag byte followed by the fields, so the record length is 1 plus
    // the sum of the field widths.
    int seating = 1; // deletion flag
    for (const auto &f : SEATING::structure())
        seating += f.width;
    int seatList = 1;
    for (const auto &f : SEATLIST::structure())
        seatList += f.width;
    EXPECT_EQ(seating, 67);
    EXPECT_EQ(seatList, 33);
}

TEST(SeatingTables, EmptyTableOpensAtEndOfFile)
{
    pvtest::TempDataFolder dir;
    // The tables below are created and opened by bare name, so they resolve inside the folder
    // entered here.
    dir.enter();
    ASSERT_TRUE(SEATING::CREATETABLE(FILESPEC("SEATING.DBF")));
    SEATING t;
    ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
    EXPECT_TRUE(t.EOF_());
    EXPECT_EQ(t.RECCOUNT(), 0);
    // An open that succeeds binds all 8 SEATING fields.
    EXPECT_EQ(t.boundFieldCount(), 8);
    EXPECT_FALSE(t.isShared());
    EXPECT_FALSE(t.isReadOnly());
}

TEST(SeatingTables, SecondOpenOfAHeldTableFailsWithoutFields)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    ASSERT_TRUE(SEATING::CREATETABLE(FILESPEC("seating.dbf")));
    SEATING first; // the lower-case file is "SEATING.DBF" too
    ASSERT_TRUE(first.STATUS().isEmpty());
    SEATING second;
    // The second open fails with a status and binds no field. Reads then give an empty string and
    // writes are refused.
    EXPECT_FALSE(second.STATUS().isEmpty());
    EXPECT_EQ(second.boundFieldCount(), 0);
    EXPECT_EQ(second.THEATER(), QString());
    EXPECT_FALSE(second.setTHEATER("Main"));
}

TEST(SeatingTables, MissingFileGivesAFailedObject)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    SEATLIST list;
    EXPECT_FALSE(list.STATUS().isEmpty());
    // fillSeatList returns -1 when the list it is given did not open.
    EXPECT_EQ(fillSeatList(list, {{"Stalls", "A", "B", 1, 3, "B", false}}), -1);
}

TEST(SeatingTables, SharedFlagOpensShared)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    ASSERT_TRUE(SEATING::CREATETABLE(FILESPEC("SEATING.DBF")));
    OpenArgs shared;
    shared.shared = true;
    // Opened shared, both handles succeed, unlike the two plain opens of the held-table test
    // above.
    SEATING a(shared);
    SEATING b(shared);
    EXPECT_TRUE(a.STATUS().isEmpty());
    EXPECT_TRUE(b.STATUS().isEmpty());
    EXPECT_TRUE(a.isShared());
}

TEST(SeatingTables, OpenArgumentsChooseFolderNameAndMode)
{
    struct Case
    {
        std::optional<QString> file;
        std::optional<bool> shared;
        const char *path;
        const char *name;
        bool expectShared;
    };
    // No file gives the default name in the current folder. A bare name keeps the folder empty. A
    // path ending in a separator is a folder only, so the default name is kept. A backslash path
    // splits at its last backslash. The driver is "DBFNTX" for each case.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "", "SEATING.DBF", false},
        {QString("other.dbf"), false, "", "other.dbf", false},
        {QString("/data/x/"), true, "/data/x/", "SEATING.DBF", true},
        {QString("C:\\pv\\seat2.dbf"), std::nullopt, "C:\\pv\\", "seat2.dbf", false},
    };
    for (const Case &c : cases) {
        OpenArgs args;
        args.file = c.file;
        args.shared = c.shared;
        const ResolvedOpen r = resolveOpen("SEATING.DBF", args);
        EXPECT_EQ(r.dbfPath, c.path) << c.name;
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.shared, c.expectShared) << c.name;
        EXPECT_EQ(r.driver, "DBFNTX");
    }
}

TEST(SeatingTables, FieldsReadBackAtFullWidth)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    ASSERT_TRUE(SEATING::CREATETABLE(FILESPEC("SEATING.DBF")));
    {
        SEATING t;
        ASSERT_TRUE(t.APPEND());
        EXPECT_TRUE(t.setTHEATER("Main"));
        EXPECT_TRUE(t.setSECTION("Orchestra"));
        EXPECT_TRUE(t.setFIRSTROW("A"));
        EXPECT_TRUE(t.setLASTROW("K"));
        EXPECT_TRUE(t.setFIRSTSEAT(101));
        EXPECT_TRUE(t.setLASTSEAT(9999));
        EXPECT_TRUE(t.setODDEVENALL("O"));
        EXPECT_TRUE(t.setUSEROWI(true));
        t.CLOSE();
    }
    SEATING t;
    ASSERT_TRUE(t.STATUS().isEmpty());
    // Character fields come back padded with spaces to their full width: THEATER to 25, and
    // FIRSTROW to 3, as "A  ".
    EXPECT_EQ(t.THEATER(), QString("Main").leftJustified(25));
    EXPECT_EQ(t.FIRSTROW(), "A  ");
    EXPECT_EQ(t.FIRSTSEAT(), 101);
    EXPECT_EQ(t.LASTSEAT(), 9999);
    EXPECT_EQ(t.ODDEVENALL(), "O");
    EXPECT_TRUE(t.USEROWI());
    // block() gathers the current record into a SeatingBlock, with its text fields still padded.
    const SeatingBlock b = t.block();
    EXPECT_EQ(b.section.trimmed(), "Orchestra");
    EXPECT_EQ(b.lastRow.trimmed(), "K");
    EXPECT_EQ(b.firstSeat, 101);
    EXPECT_EQ(b.oddEvenAll, "O");
    EXPECT_TRUE(b.useRowI);
}

TEST(SeatingTables, SeatListHoldsOneRecordPerTicketInOrder)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    ASSERT_TRUE(SEATLIST::CREATETABLE(FILESPEC("SEATLIST.DBF")));
    {
        SEATLIST list;
        // A stale job is emptied first.
        ASSERT_EQ(fillSeatList(list, {{"Old", "1", "20", 1, 20, "B", false}}), 400);
        const std::vector<SeatingBlock> blocks = {
            {"Orchestra", "A", "B", 1, 3, "B", false},
            {"Orchestra", "Q", "ZZ", 1, 0, "B", false}, // seat end 0: no tickets
            {"Balcony", "C", "C", 11, 10, "E", false},
            {"Box", "H", "J", 7, 7, "O", false},
        };
        // Orchestra A–B, seats 1–3: 2 × 3 = 6. Orchestra Q–ZZ with seat end 0: none. Balcony C,
        // seats 11 to 10, even only: seat 10, 1 ticket. Box H–J without I, seat 7, odd: H and J, 2
        // tickets. 6 + 0 + 1 + 2 = 9.
        EXPECT_EQ(fillSeatList(list, blocks), 9);
        list.CLOSE();
    }
    SEATLIST list;
    ASSERT_TRUE(list.STATUS().isEmpty());
    ASSERT_EQ(list.RECCOUNT(), 9);
    struct Want
    {
        int recno;
        const char *section, *row, *seat;
    };
    const Want wants[] = {
        {1, "Orchestra", "A  ", "1   "}, {6, "Orchestra", "B  ", "3   "}, {7, "Balcony", "C  ", "10  "},
        {8, "Box", "H  ", "7   "},      {9, "Box", "J  ", "7   "},
    };
    for (const Want &w : wants) {
        ASSERT_TRUE(list.GOTO(w.recno));
        EXPECT_EQ(list.SECTION().trimmed(), w.section) << w.recno;
        EXPECT_EQ(list.ROW(), w.row) << w.recno;
        EXPECT_EQ(list.SEAT(), w.seat) << w.recno;
    }
}

TEST(SeatingTables, DeliveredTablesOpenWithEveryFieldBound)
{
    // The folder made with true is the one that should hold the delivered tables; without
    // "seating.dbf" there the test is skipped.
    pvtest::TempDataFolder dir(true);
    if (!QFile::exists(dir.file("seating.dbf")))
        GTEST_SKIP() << "delivered tables not built";
    dir.enter();
    SEATING seating;
    ASSERT_TRUE(seating.STATUS().isEmpty()) << seating.STATUS().toStdString();
    EXPECT_EQ(seating.boundFieldCount(), 8);
    // fieldDef counts fields from 1 and fieldDescs from 0, hence pos - 1.
    for (int pos = 1; pos <= seating.FCOUNT(); ++pos) {
        const auto def = seating.fieldDef(pos);
        const FieldDesc &want = SEATING::fieldDescs().at(pos - 1);
        EXPECT_EQ(def.name, want.name);
        EXPECT_EQ(def.type, want.type) << want.name;
        EXPECT_EQ(def.width, want.width) << want.name;
    }
    SEATLIST list;
    ASSERT_TRUE(list.STATUS().isEmpty()) << list.STATUS().toStdString();
    EXPECT_EQ(list.FCOUNT(), 3);
    EXPECT_EQ(list.boundFieldCount(), 3);
}

} // namespace tables_test
