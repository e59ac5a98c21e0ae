/*
 * Checks how readLast5 builds the recent-layouts list from layout.dbf in a temporary data folder,
 * and how recentCaption labels one entry. Each test writes layout rows with shellfx::writeLayouts
 * or renames data files, then reads the list once or twice. The list always has five RecentEntry
 * values, newest save first, padded with blank entries. Entry fields keep the blank padding the
 * table stores. A missing layout file with the merge's renamed copies beside it produces exactly
 * one message box.
 */
#include "app/recent.h"
#include "platform/gui/msgbox.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/tempdata.h"

#include <QFile>
#include <gtest/gtest.h>

namespace recent_test {

using namespace pv::app;

namespace {

// Trims the stored padding, so expectations can use bare layout names and a blank slot compares as
// "".
QStringList names(const QList<RecentEntry> &list)
{
    QStringList out;
    for (const RecentEntry &e : list)
        out << e.lode.trimmed();
    return out;
}

} // namespace

TEST(RecentList, NewestFirstAlwaysFiveEntries)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    shellfx::writeLayouts(dir.file("layout.dbf"), {
        {"T301", "Spring raffle", "20260301", "10:00:00"},
        {"AU01", "Auction night", "20260415", "08:30:00"},
        {"T401", "Car wash", "20260301", "09:59:59"},
        {"C901", "Gala", "20251231", "23:59:59"},
    });
    // Order by date, then time: AU01 on 20260415 comes first; the two 20260301 rows follow,
    // 10:00:00 before 09:59:59; the 2025 row is fourth and the fifth slot is blank.
    const QList<RecentEntry> list = readLast5();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(names(list), (QStringList{"Auction night", "Spring raffle", "Car wash", "Gala", ""}));
    // Stored values travel blank-padded, as the file holds them.
    EXPECT_EQ(list[0].foid, "AU01");
    EXPECT_EQ(list[0].lode.size(), 40);
    // A blank slot holds single spaces, not 40-character padding.
    EXPECT_EQ(list[4], (RecentEntry{" ", " "}));
    EXPECT_TRUE(QFile::exists(dir.file("last5.ntx")));
}

TEST(RecentList, OnlyTheFiveNewestOfMany)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    std::vector<shellfx::LayoutRow> rows;
    for (int i = 1; i <= 9; ++i)
        rows.push_back({"T301", QStringLiteral("L%1").arg(i), QStringLiteral("2026010%1").arg(i), "12:00:00"});
    shellfx::writeLayouts(dir.file("layout.dbf"), rows);
    EXPECT_EQ(names(readLast5()), (QStringList{"L9", "L8", "L7", "L6", "L5"}));
}

TEST(RecentList, StopsAtTheFirstRecordWithoutASaveTime)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    shellfx::writeLayouts(dir.file("layout.dbf"), {
        {"T301", "Newest", "20260105", "10:00:00"},
        {"T301", "Never saved", "20260104", ""},
        {"T301", "Older", "20260103", "09:00:00"},
    });
    // The empty time ends the list, so "Older" is dropped even though it has a time.
    EXPECT_EQ(names(readLast5()), (QStringList{"Newest", "", "", "", ""}));
}

TEST(RecentList, EmptyOrMissingLayoutFile)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    EXPECT_EQ(names(readLast5()), (QStringList{"", "", "", "", ""})) << "no layout file";
    shellfx::writeLayouts(dir.file("layout.dbf"), {});
    const QList<RecentEntry> list = readLast5();
    // An empty table gives the same five blank entries as a missing file.
    EXPECT_EQ(list, QList<RecentEntry>(5, RecentEntry{" ", " "}));
}

// The start reads the recent list: a layout file moved away or lost beside
// the copies a merge kept is told there once, rather than the first save
// being the first to say it; a folder without either stays silent.
TEST(RecentList, AMissingLayoutFileBesideAMergesCopiesIsToldAtTheStart)
{
    pvtest::TempDataFolder dir(true);
    dir.enter();
    QStringList told;
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        told << r.caption + " | " + r.text;
        return pv::gui::Reply::Ok;
    });
    ASSERT_TRUE(QFile::rename(dir.file("layout.dbf"), dir.file("layout.olf")));
    ASSERT_TRUE(QFile::rename(dir.file("layout.dbt"), dir.file("layout.olt")));
    EXPECT_EQ(names(readLast5()), (QStringList{"", "", "", "", ""}));
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith("Data files | layout.dbf, the file that holds your layouts, is missing from the "
                                   "data folder"))
        << told[0].toStdString();
    // Reporting the loss does not move layout.olf back to layout.dbf.
    EXPECT_TRUE(QFile::exists(dir.file("layout.olf")) && !QFile::exists(dir.file("layout.dbf")));

    told.clear();
    // With layout.olt removed, only layout.olf is left, and that alone produces no message.
    ASSERT_TRUE(QFile::remove(dir.file("layout.olt")));
    readLast5();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

TEST(RecentList, Captions)
{
    const QString name = QStringLiteral("Raffle night").leftJustified(40);
    struct Case { const char *foid; QString lode; const char *expected; };
    // Only a code beginning "AU" gets the auction caption, so "A   " gets "Ticket". A blank or
    // all-space name gives an empty caption, whatever the code.
    const Case cases[] = {
        {"AU01", name, "Auction card - Raffle night"},
        {"AU44", name, "Auction card - Raffle night"},
        {"T301", name, "Ticket - Raffle night"},
        {"C901", name, "Ticket - Raffle night"},
        {"A   ", name, "Ticket - Raffle night"},
        {" ", " ", ""},
        {"T301", QString(40, QLatin1Char(' ')), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recentCaption({QString::fromLatin1(c.foid), c.lode}), QString::fromLatin1(c.expected)) << c.foid;
}

} // namespace recent_test
