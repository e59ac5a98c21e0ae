/*
 * Tests SeatingSetupFiles, which opens the seating table in a folder, writes named copies of it
 * with writeCopy, and brings a copy back into the table with rollBackTo. A step hook given to the
 * constructor is called with the name of each step and may refuse it. The interruption tests first
 * record the step names of one undisturbed copy or roll-back. They then redo that operation once
 * for each step, either failing it or throwing from it. Afterwards they check what a fresh open of
 * the table finds.
 */
#include "seating/setupfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/seating/blocks.h"
#include "tests/support/tempdata.h"

namespace setupfiles_test {

using namespace pv::seating;
using seatingtest::addBlock;

namespace {

// Thrown from the step hook to stop a copy or roll-back in the middle of a step, as a crash would.
// The test catches it and then reads the folder as the next start would.
struct Crash : std::runtime_error
{
    Crash() : std::runtime_error("crash") {}
};


// The sections of the seating table as a fresh start of the program reads them.
QStringList sectionsAtStart(const QString &folder)
{
    OpenArgs at;
    at.file = QDir(folder).filePath("seating.dbf");
    SEATING t(at);
    QStringList out;
    // A table that cannot be opened gives a single entry, which never equals kOld or kNew.
    if (!t.STATUS().isEmpty())
        return {"cannot open: " + t.STATUS()};
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        out << t.SECTION().trimmed();
    out.sort();
    return out;
}

void makeSeating(const QString &folder, const QStringList &sections)
{
    const QString path = QDir(folder).filePath("seating.dbf");
    ASSERT_TRUE(SEATING::CREATETABLE(pv::dbf::FILESPEC(path), true));
    OpenArgs at;
    at.file = path;
    SEATING t(at);
    for (const QString &s : sections)
        addBlock(t, "Grand", s);
}

// A step hook that, once armed, fails that step or crashes there.
SetupStepHook failAt(const QString &failing, bool crash, const bool &armed)
{
    // armed is taken by reference, so the hook lets every step pass until the test sets it. The
    // steps of the setup writes before that are never refused.
    return [&armed, failing, crash](const QString &s) {
        if (armed && s == failing) {
            if (crash)
                throw Crash();
            // false reports the step as failed to SeatingSetupFiles; true lets it go on.
            return false;
        }
        return true;
    };
}

// kNew is kOld plus "Mezzanine", the block each interrupted test adds after the copy is written.
const QStringList kOld{"Balcony", "Stalls"};
const QStringList kNew{"Balcony", "Mezzanine", "Stalls"};

} // namespace

TEST(TheaterSetupFiles, CopiesAndRollsBack)
{
    pvtest::TempDataFolder dir;
    makeSeating(dir.path(), kOld);
    SeatingSetupFiles files(dir.path());
    ASSERT_TRUE(files.isOpen()) << files.status().toStdString();
    ASSERT_TRUE(files.writeCopy(kOpeningCopy));
    addBlock(files.table(), "Grand", "Mezzanine");
    ASSERT_TRUE(files.writeCopy(kSavedCopy));
    addBlock(files.table(), "Grand", "Pit");
    // The saved copy holds Balcony, Stalls and Mezzanine, so the roll-back drops "Pit" and leaves
    // 3 records; back to the opening copy leaves 2.
    EXPECT_EQ(files.rollBackTo(kSavedCopy), SeatingSetupFiles::Rollback::Done);
    EXPECT_EQ(files.table().RECCOUNT(), 3);
    EXPECT_EQ(files.rollBackTo(kOpeningCopy), SeatingSetupFiles::Rollback::Done);
    EXPECT_EQ(files.table().RECCOUNT(), 2);
    EXPECT_TRUE(files.isOpen());
    // With the copy deleted outside the object, rollBackTo reports CopyMissing and the table keeps
    // its 2 records.
    QFile::remove(dir.file(kSavedCopy));
    EXPECT_EQ(files.rollBackTo(kSavedCopy), SeatingSetupFiles::Rollback::CopyMissing);
    EXPECT_EQ(files.table().RECCOUNT(), 2);
    // No scratch file matching "*.pvscratch.dbf" is left behind after the copies and roll-backs.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pvscratch.dbf"}).isEmpty());
}

TEST(TheaterSetupFiles, MissingSeatingTableStartsEmpty)
{
    pvtest::TempDataFolder dir;
    SeatingSetupFiles files(dir.path());
    ASSERT_TRUE(files.isOpen());
    EXPECT_EQ(files.table().RECCOUNT(), 0);
    // With no seating table in the folder, an empty one is opened and the "tseat.ntx" index is
    // made beside it.
    EXPECT_TRUE(QFileInfo::exists(dir.file("tseat.ntx")));
}

// A failure at any step of a roll-back leaves the table whole: the records
// it had, or those of the copy. A crash at any step does the same for the
// next start of the program.
TEST(TheaterSetupFiles, RollbackInterruptedAtEveryStepLosesNoRecord)
{
    // Only the roll-back's steps are kept: the list is cleared after writeCopy, so its steps are
    // dropped.
    QStringList steps;
    {
        pvtest::TempDataFolder dir;
        makeSeating(dir.path(), kOld);
        SeatingSetupFiles files(dir.path(), [&](const QString &s) { steps << s; return true; });
        files.writeCopy(kSavedCopy);
        steps.clear();
        addBlock(files.table(), "Grand", "Mezzanine");
        files.rollBackTo(kSavedCopy);
    }
    ASSERT_GE(steps.size(), 2) << steps.join(", ").toStdString();
    for (const QString &failing : steps) {
        for (const bool crash : {false, true}) {
            pvtest::TempDataFolder dir;
            makeSeating(dir.path(), kOld);
            bool armed = false;
            const std::string what = (crash ? "crash at " : "failure at ") + failing.toStdString();
            try {
                SeatingSetupFiles files(dir.path(), failAt(failing, crash, armed));
                ASSERT_TRUE(files.writeCopy(kSavedCopy));
                addBlock(files.table(), "Grand", "Mezzanine");
                // Armed only now, so the copy and the added block go through, and only the
                // roll-back meets the failing step.
                armed = true;
                EXPECT_EQ(files.rollBackTo(kSavedCopy), SeatingSetupFiles::Rollback::Failed) << what;
                EXPECT_FALSE(files.failure().isEmpty()) << what;
                EXPECT_TRUE(files.isOpen()) << what;
                // After a refused step the object stays open on the table with its 3 records:
                // Balcony, Stalls and the unrolled Mezzanine.
                EXPECT_EQ(files.table().RECCOUNT(), 3) << what;
            } catch (const Crash &) {
            }
            const QStringList after = sectionsAtStart(dir.path());
            // After a failure or a crash at any step, a fresh start reads either the pre-Mezzanine
            // state or the full kNew state, never a mix or a short table.
            EXPECT_TRUE(after == kOld || after == kNew) << what << ": " << after.join(",").toStdString();
        }
    }
}

// A copy that cannot be written is erased, never left holding an older
// state, and the seating table is untouched.
TEST(TheaterSetupFiles, SaveCopyInterruptedAtEveryStepKeepsTheTable)
{
    QStringList steps;
    {
        pvtest::TempDataFolder dir;
        makeSeating(dir.path(), kOld);
        SeatingSetupFiles files(dir.path(), [&](const QString &s) { steps << s; return true; });
        files.writeCopy(kSavedCopy);
    }
    // Here the steps recorded are those of writeCopy.
    ASSERT_GE(steps.size(), 2);
    for (const QString &failing : steps) {
        for (const bool crash : {false, true}) {
            pvtest::TempDataFolder dir;
            makeSeating(dir.path(), kOld);
            const std::string what = (crash ? "crash at " : "failure at ") + failing.toStdString();
            bool armed = false;
            try {
                SeatingSetupFiles files(dir.path(), failAt(failing, crash, armed));
                ASSERT_TRUE(files.writeCopy(kSavedCopy));
                addBlock(files.table(), "Grand", "Mezzanine");
                armed = true;
                EXPECT_FALSE(files.writeCopy(kSavedCopy)) << what;
                EXPECT_FALSE(files.failure().isEmpty()) << what;
                // The failed copy is gone rather than left holding the earlier copy without
                // Mezzanine, so the roll-back below finds nothing to restore.
                EXPECT_FALSE(QFileInfo::exists(dir.file(kSavedCopy))) << what;
                EXPECT_EQ(files.rollBackTo(kSavedCopy), SeatingSetupFiles::Rollback::CopyMissing) << what;
            } catch (const Crash &) {
            }
            // Only the copy was interrupted, so in every case the table keeps Mezzanine.
            EXPECT_EQ(sectionsAtStart(dir.path()), kNew) << what;
        }
    }
}

} // namespace setupfiles_test
