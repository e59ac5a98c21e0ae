// The steps of a replacement of the data files, each where a failure or a
// crash stops it: a copy is on the disk before it is told made, an erasure
// among the renames stops the run as a rename does, a journal past its
// renames is only ever finished, and a journal planted under the journal's
// name is told for what it is.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/child.h"
#include "tests/support/planted.h"
#include "tests/support/testname.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace journal_steps_test {

using namespace pv::dbf;
using dbftest::readAll;
using dbftest::writeAll;

namespace {

struct Crash
{
};

class JournalSteps : public ::testing::Test
{
protected:
    void TearDown() override { setFaultHook({}); }
    QTemporaryDir dir;
    QString at(const QString &name) const { return QDir(dir.path()).filePath(name); }
};

} // namespace

TEST_F(JournalSteps, ACopyWhoseSyncFailsIsNotToldMade)
{
    ASSERT_TRUE(writeAll(at("layout.dbf"), "the user's layouts"));
    const FileFolder f(dir.path());
    setFaultHook([](FileCall kind) { return kind == FileCall::Sync ? WriteFault::IoError : WriteFault::None; });
    EXPECT_FALSE(f.copy("layout.dbf", "layout.dbf.new"));
    setFaultHook({});
    EXPECT_TRUE(f.lastError().startsWith("layout.dbf: ")) << f.lastError().toStdString();
}

// The rewrite log of a replaced table cannot be erased: the new table does
// not go in, nor anything after it, and the run says why.
TEST_F(JournalSteps, AnErasureAmongTheRenamesThatFailsStopsTheRun)
{
    for (const char *name : {"layout.dbf", "layout.dbf.new", "layout.dbf.pvr", "layout.dbt", "layout.dbt.new"})
        ASSERT_TRUE(writeAll(at(name), name));
    const FileFolder f(dir.path(), [](const QString &step) { return step != "erase layout.dbf.pvr"; });
    const std::vector<JournalOp> ops = {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"},
                                        journal::eraseRewriteLog("layout.dbf"),
                                        {JournalOp::Rename, "layout.dbt.new", "layout.dbt"},
                                        journal::eraseOldCopy("layout.dbf")};
    ASSERT_TRUE(writeJournal(f, ops, JournalKind::Restore));
    EXPECT_EQ(runJournal(f, ops, JournalKind::Restore), JournalResult::Failed);
    EXPECT_EQ(readAll(at("layout.dbt")), "layout.dbt") << "renamed past a failed erasure";
    EXPECT_TRUE(QFile::exists(at("layout.dbt.new")));
    EXPECT_TRUE(QFile::exists(at(kJournal)));
}

// Stopped dead at its first erasure, a run whose renames are all done leaves
// a journal of the erasures alone: the next open finishes it and never puts
// the old copies back, whatever the tables hold by then.
TEST_F(JournalSteps, AJournalPastItsRenamesHoldsOnlyItsErasures)
{
    dbftest::useMergeNames();
    for (const char *name : {"layout.dbf", "temp.dbf", "layout.olf.new", "xlayout.dbf", "_layout.dbf"})
        ASSERT_TRUE(writeAll(at(name), name));
    const std::vector<JournalOp> renames = {journal::keepOldFile("layout.dbf"), journal::putMerged("layout.dbf"),
                                            journal::oldFileKept("layout.dbf")};
    const std::vector<JournalOp> erasures = {journal::eraseTakenIn("xlayout.dbf"), journal::eraseTakenIn("_layout.dbf")};
    std::vector<JournalOp> ops = renames;
    ops.insert(ops.end(), erasures.begin(), erasures.end());
    const FileFolder f(dir.path(), [](const QString &step) {
        if (step.startsWith("erase "))
            throw Crash();
        return true;
    });
    ASSERT_TRUE(writeJournal(f, ops, JournalKind::Merge));
    EXPECT_THROW(runJournal(f, ops, JournalKind::Merge), Crash);
    EXPECT_EQ(readAll(at("layout.dbf")), "temp.dbf");
    const std::optional<Journal> left = readJournal(FileFolder(dir.path()));
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->kind, JournalKind::Merge);
    ASSERT_EQ(left->ops.size(), erasures.size());
    for (size_t i = 0; i < erasures.size(); ++i) {
        EXPECT_EQ(left->ops[i].kind, JournalOp::Erase);
        EXPECT_EQ(left->ops[i].a, erasures[i].a);
    }
    const Recovered r = recoverJournal(FileFolder(dir.path()));
    EXPECT_EQ(r.how, Recovery::Finished);
    EXPECT_EQ(readAll(at("layout.dbf")), "temp.dbf");
    EXPECT_EQ(readAll(at("layout.olf")), "layout.olf.new");
    EXPECT_FALSE(QFile::exists(at("xlayout.dbf")));
    EXPECT_FALSE(QFile::exists(at(kJournal)));
}

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// A file renamed into place is given the mode of what it replaces, so that
// whoever could write the old file can write the new one; but not one a
// snapshot also names: the mode is the file's, and the snapshot's name
// would change with it.
TEST_F(JournalSteps, AFileRenamedInTakesTheReplacedModeUnlessASnapshotAlsoNamesIt)
{
    QTemporaryDir snap;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a snapshot also names it" : "one name");
        ASSERT_TRUE(writeAll(at("layout.dbf"), "old"));
        ASSERT_TRUE(writeAll(at("layout.dbf.new"), "new"));
        ASSERT_EQ(::chmod(QFile::encodeName(at("layout.dbf")).constData(), 0660), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(at("layout.dbf.new")).constData(), 0604), 0);
        const QString other = QDir(snap.path()).filePath("layout.dbf.new");
        QFile::remove(other);
        if (linked)
            ASSERT_EQ(::link(QFile::encodeName(at("layout.dbf.new")).constData(), QFile::encodeName(other).constData()),
                      0);
        ASSERT_TRUE(FileFolder(dir.path()).rename("layout.dbf.new", "layout.dbf"));
        EXPECT_EQ(readAll(at("layout.dbf")), "new");
        EXPECT_EQ(modeOf(at("layout.dbf")), linked ? 0604u : 0660u);
        if (linked)
            EXPECT_EQ(modeOf(other), 0604u) << "the snapshot's file changed its mode";
    }
}

// A copy that has lost the folder (its lock file removed meanwhile) touches
// nothing of it: a journal's rename neither goes in nor gives the staged
// copy the mode of the file it would replace.
TEST_F(JournalSteps, ACopyThatLostTheFolderLeavesTheFileItWouldRenameAsItIs)
{
    ASSERT_TRUE(writeAll(at("layout.dbf"), "old"));
    ASSERT_TRUE(writeAll(at("layout.dbf.new"), "new"));
    ASSERT_EQ(::chmod(QFile::encodeName(at("layout.dbf")).constData(), 0660), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(at("layout.dbf.new")).constData(), 0604), 0);
    guardFolder(dir.path());
    const auto unguard = qScopeGuard([] { guardFolder(QString()); });
    FolderHold hold;
    ASSERT_TRUE(hold.take(dir.path(), 0)) << hold.error().toStdString();
    ASSERT_TRUE(QFile::remove(at(kFolderLockFile)));
    ASSERT_FALSE(folderHoldLost().isEmpty());
    const FileFolder f(dir.path());
    EXPECT_EQ(runJournal(f, {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"}}, JournalKind::Restore),
              JournalResult::Failed);
    EXPECT_TRUE(f.lastError().contains("removed or replaced")) << f.lastError().toStdString();
    EXPECT_EQ(modeOf(at("layout.dbf.new")), 0604u);
    EXPECT_EQ(readAll(at("layout.dbf")), "old");
}

// A table a snapshot also names is still seen held open by a server: a
// restore or a merge does not replace it under another copy.
TEST_F(JournalSteps, ATableASnapshotAlsoNamesIsSeenHeldOpen)
{
    QTemporaryDir snap;
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(at("t.dbf")), dbftest::layoutFields()));
    ASSERT_EQ(::link(QFile::encodeName(at("t.dbf")).constData(),
                     QFile::encodeName(QDir(snap.path()).filePath("t.dbf")).constData()),
              0);
    EXPECT_FALSE(io::heldOpen(at("t.dbf")));
    {
        DBSERVER open(FILESPEC(at("t.dbf")), true, true);
        ASSERT_TRUE(open.STATUS().isEmpty()) << open.STATUS().toStdString();
        EXPECT_TRUE(io::heldOpen(at("t.dbf")));
        TableHold hold;
        EXPECT_FALSE(hold.take(at("t.dbf")));
    }
    EXPECT_FALSE(io::heldOpen(at("t.dbf")));
    TableHold hold;
    EXPECT_TRUE(hold.take(at("t.dbf")));
}

// What runs cut short left stays while anything stands under the journal's
// name, even a link that leads nowhere: a journal may still need it.
TEST_F(JournalSteps, LeftoversStayWhileAnythingStandsUnderTheJournalsName)
{
    const QStringList leftovers{"layout.dbf.new", "layout.dbf.prv", "layout.dbf.pbk"};
    for (const QString &name : leftovers)
        ASSERT_TRUE(writeAll(at(name), name.toUtf8()));
    ASSERT_EQ(::symlink("gone", QFile::encodeName(at(kJournal)).constData()), 0);
    const FileFolder f(dir.path());
    discardLeftovers(f, {"layout.dbf"});
    for (const QString &name : leftovers)
        EXPECT_TRUE(QFile::exists(at(name))) << name.toStdString();
    ASSERT_TRUE(QFile::remove(at(kJournal)));
    discardLeftovers(f, {"layout.dbf"});
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(at(name))) << name.toStdString();
}

namespace {

struct PlantedJournal : JournalSteps, ::testing::WithParamInterface<pvtest::Plant>
{
};

} // namespace

// Whatever stands under the journal's name, a journal the program would
// carry out if it were a plain file of its own is told as planted, with
// what it is, and nothing of it is carried out. A second name is planted
// when it is of another user's file (a snapshot's is the user's own).
TEST_P(PlantedJournal, IsToldAsPlantedNotAsDamaged)
{
    QTemporaryDir outside;
    const QString real = QDir(outside.path()).filePath("journal");
    ASSERT_TRUE(writeAll(real, "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n"));
    if (GetParam() == pvtest::Plant::HardLink) {
        const auto nobody = pvtest::systemUser("nobody");
        if (!nobody)
            GTEST_SKIP() << "needs root to give a file to another user";
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), nobody->uid, nobody->gid), 0);
    }
    ASSERT_TRUE(writeAll(at("layout.dbf"), "old"));
    ASSERT_TRUE(writeAll(at("layout.dbf.new"), "new"));
    ASSERT_TRUE(pvtest::plant(at(kJournal), GetParam(), real));
    const Recovered r = recoverJournal(FileFolder(dir.path()));
    EXPECT_EQ(r.how, Recovery::Damaged);
    const QString notice = recoveryNotice(r);
    EXPECT_TRUE(notice.contains("but not as a plain file of its own")) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QLatin1String(pvtest::plantedWhat(GetParam())))) << notice.toStdString();
    EXPECT_EQ(readAll(at("layout.dbf")), "old");
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedJournal,
                         ::testing::Values(pvtest::Plant::Link, pvtest::Plant::HardLink, pvtest::Plant::Pipe),
                         [](const auto &info) { return pvtest::testName(pvtest::plantedWhat(info.param)); });

} // namespace journal_steps_test
