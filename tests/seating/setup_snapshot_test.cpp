// A snapshot (cp -al) taken while the theater setup is open also names its
// copies: Cancel still rolls back to the opening copy, a save still writes
// the last-saved one, and the snapshot keeps the bytes it had.
#include "seating/setupfiles.h"

#include "tests/seating/blocks.h"
#include "tests/support/planted.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace setup_snapshot_test {

using namespace pv::seating;

namespace {

std::map<QString, QByteArray> sumsOf(const QString &folder)
{
    std::map<QString, QByteArray> sums;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        sums[name] = pvtest::sumOf(QDir(folder).filePath(name));
    return sums;
}

} // namespace

TEST(SetupSnapshot, CancelAfterASnapshotUndoesTheSessionAndTheSnapshotKeepsItsBytes)
{
    pvtest::TempDataFolder data;
    QTemporaryDir snaps;
    seatingtest::makeGrandSeating(data.path());
    SeatingSetupFiles files(data.path());
    ASSERT_TRUE(files.isOpen()) << files.status().toStdString();
    ASSERT_TRUE(files.writeCopy(kOpeningCopy)) << files.failure().toStdString();
    seatingtest::addBlock(files.table(), "Grand", "Box");
    ASSERT_TRUE(files.writeCopy(kSavedCopy)) << files.failure().toStdString();

    const QString snap = QDir(snaps.path()).filePath("monday");
    ASSERT_EQ(QProcess::execute("cp", {"-al", data.path(), snap}), 0);
    const auto snapBefore = sumsOf(snap);
    ASSERT_TRUE(snapBefore.count(kOpeningCopy) && snapBefore.count(kSavedCopy));

    seatingtest::addBlock(files.table(), "Grand", "Gallery");
    EXPECT_TRUE(files.writeCopy(kSavedCopy)) << files.failure().toStdString();
    EXPECT_EQ(files.rollBackTo(kOpeningCopy), SeatingSetupFiles::Rollback::Done) << files.failure().toStdString();
    files.table().CLOSE();
    EXPECT_EQ(seatingtest::blocksIn(data.path()), QStringList({"Grand/Balcony", "Grand/Stalls"}));
    EXPECT_EQ(sumsOf(snap), snapBefore) << "a name in the snapshot changed its bytes";
    EXPECT_EQ(seatingtest::blocksIn(snap), QStringList({"Grand/Balcony", "Grand/Box", "Grand/Stalls"}));
}

} // namespace setup_snapshot_test
