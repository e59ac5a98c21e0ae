// The program's own files when a snapshot (cp -al) also names them, and on
// a file system that can neither link nor rename without replacing: a
// restore cut short and then snapshotted is completed by the next start, a
// backup folder snapshotted mid-backup takes the next backup, and restore,
// backup and the start-up merge all go through; every snapshot keeps its
// bytes.
#include "tests/app/shared_folder_fixture.h"
#include "tests/seating/blocks.h"
#include "tests/support/nolinkfs.h"
#include "tests/support/planted.h"
#include "tests/support/restorecutshort.h"

#include "app/startup_merge.h"
#include "seating/setupfiles.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace own_files_snapshot_test {

using namespace sharedfx;

namespace {

using pvtest::sumsOf;

struct OwnFiles : TwoCopies
{
    QTemporaryDir snaps;

    void SetUp() override
    {
        TwoCopies::SetUp();
        ASSERT_TRUE(save("Existing", "e", 50));
    }

    // A snapshot of folder; its files' checksums.
    std::map<QString, QByteArray> snapshot(const QString &folder, const QString &name)
    {
        const QString snap = QDir(snaps.path()).filePath(name);
        EXPECT_EQ(QProcess::execute("cp", {"-al", folder, snap}), 0);
        return sumsOf(snap);
    }
    QString snapPath(const QString &name) const { return QDir(snaps.path()).filePath(name); }

    bool hasLayout(const QString &folder, const QString &name)
    {
        return wholeLayouts(folder, name.toStdString()).count(kCode + u'/' + name) == 1;
    }
};

} // namespace

// A restore cut short by a crash, then a snapshot of the folder, then a
// start: the restore is completed, and saves go through.
TEST_F(OwnFiles, ARestoreCutShortThenSnapshottedIsCompletedByTheNextStart)
{
    backupWith(data.path(), other.path(), "Restored");
    pvtest::restoreLayoutsCutShort(data.path(), other.path());
    ASSERT_TRUE(QFile::exists(dataFile(dbf::kJournal)));
    const auto snapBefore = snapshot(data.path(), "monday");
    QStringList told;
    dbf::setNoticeHook([&](const QString &t) { told << t; });
    const auto clear = qScopeGuard([] { dbf::setNoticeHook({}); });

    EXPECT_TRUE(app::runStartupMerge(data.path()));
    EXPECT_EQ(told, QStringList{"A restore of the data files was cut short. It has now been completed."});
    EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(dataFile(dbf::kJournal)));
    EXPECT_TRUE(hasLayout(data.path(), "Restored"));
    EXPECT_TRUE(save("After the start", "a", 40));
    EXPECT_TRUE(hasLayout(data.path(), "After the start"));
    EXPECT_EQ(sumsOf(snapPath("monday")), snapBefore) << "a name in the snapshot changed its bytes";
}

// A backup into a folder cut short between its renames, then a snapshot of
// that folder: the next backup into it finishes the one cut short and goes
// through, and a restore from it then works.
TEST_F(OwnFiles, ABackupFolderSnapshottedMidBackupTakesTheNextBackup)
{
    backupWith(data.path(), other.path(), "Backed up before");
    chosen = other.path();
    const pid_t crash = ::fork();
    ASSERT_GE(crash, 0);
    if (crash == 0) {
        BackupContext c = context();
        c.beforeStep = [](const QString &step) {
            if (step.startsWith("rename "))
                ::_exit(0);
            return true;
        };
        SAVEDATAFILES(c);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(crash, &status, 0), crash);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no rename was reached";
    ASSERT_TRUE(QFile::exists(otherFile(dbf::kJournal)));
    const auto snapBefore = snapshot(other.path(), "backup-monday");

    ASSERT_TRUE(save("Saved since", "s", 40));
    texts.clear();
    SAVEDATAFILES(context());
    EXPECT_EQ(texts, QStringList{"Backup is complete | Data files have been copied."});
    EXPECT_FALSE(QFile::exists(otherFile(dbf::kJournal)));
    EXPECT_TRUE(hasLayout(other.path(), "Saved since"));
    EXPECT_EQ(sumsOf(snapPath("backup-monday")), snapBefore) << "a name in the snapshot changed its bytes";

    texts.clear();
    GETDATAFILES(context());
    EXPECT_EQ(texts.value(texts.size() - 1), "Restore is complete | Data files have been restored.")
        << texts.join('\n').toStdString();
}

// A restore killed at any of its steps, then a snapshot of the folder, then
// a start: killed before its journal was in place, the layouts are all as
// before; once it was, all as restored, though some of its renames were
// made. Nothing of the restore is left, saves go through, and the snapshot
// keeps its bytes.
TEST_F(OwnFiles, ARestoreKilledAtAnyStepThenSnapshottedIsFinishedOrUndoneByTheNextStart)
{
    const Layouts before = wholeLayouts(data.path(), "before");
    backupWith(data.path(), other.path(), "Restored");
    chosen = other.path();
    const auto dataFiles = folderBytes(data.path());
    QStringList steps;
    {
        BackupContext c = context();
        c.beforeStep = [&](const QString &step) {
            steps << step;
            return true;
        };
        GETDATAFILES(c);
    }
    const Layouts restored = wholeLayouts(data.path(), "restored");
    ASSERT_EQ(restored.count(kCode + "/Restored"), 1u);
    ASSERT_GE(steps.size(), 6);
    const qsizetype journalAt = steps.indexOf("write " + dbf::kJournal);
    ASSERT_GE(journalAt, 0) << steps.join('\n').toStdString();
    ASSERT_GE(steps.size() - journalAt, 3) << "too few steps follow the journal";
    for (int k = 0; k < steps.size(); ++k) {
        const std::string at = "killed at " + steps.at(k).toStdString();
        putBack(data.path(), dataFiles);
        const pid_t cut = ::fork();
        ASSERT_GE(cut, 0);
        if (cut == 0) {
            BackupContext c = context();
            int step = 0;
            c.beforeStep = [&](const QString &) {
                if (step++ == k)
                    ::_exit(0);
                return true;
            };
            GETDATAFILES(c);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(cut, &status, 0), cut);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << at << ": the step was not reached";
        const QString name = QString::number(k);
        const auto snapBefore = snapshot(data.path(), name);

        EXPECT_TRUE(app::runStartupMerge(data.path())) << at;
        EXPECT_FALSE(QFile::exists(dataFile(dbf::kJournal))) << at;
        const Layouts now = wholeLayouts(data.path(), at);
        if (k > journalAt)
            EXPECT_TRUE(now == restored) << at << ": the restore was not finished";
        else
            EXPECT_TRUE(now == before) << at << ": the restore was not undone";
        EXPECT_TRUE(save("After the start", "a", 30)) << at;
        EXPECT_EQ(sumsOf(snapPath(name)), snapBefore) << at << ": a name in the snapshot changed its bytes";
        QDir(snapPath(name)).removeRecursively();
    }
}

// Where neither renameat2's flags nor link() work, restore, backup, the
// start-up merge and Theater Setup's Cancel all go through.
TEST_F(OwnFiles, EverythingThatReplacesFilesWorksWhereTheFileSystemCanNeitherLinkNorRenameWithoutReplacing)
{
    for (const int error : {EPERM, EINVAL, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(error));
        pvtest::NoLinkFileSystem fuse(error);
        const QString tag = QString::fromLatin1(std::strerror(error));

        backupWith(data.path(), other.path(), "Restored " + tag);
        chosen = other.path();
        texts.clear();
        GETDATAFILES(context());
        EXPECT_EQ(texts.value(texts.size() - 1), "Restore is complete | Data files have been restored.")
            << texts.join('\n').toStdString();
        EXPECT_TRUE(hasLayout(data.path(), "Restored " + tag));

        ASSERT_TRUE(save("Backed up " + tag, "b", 40));
        texts.clear();
        SAVEDATAFILES(context());
        EXPECT_EQ(texts, QStringList{"Backup is complete | Data files have been copied."});
        EXPECT_TRUE(hasLayout(other.path(), "Backed up " + tag));

        deliverLayout(data.path(), "Delivered " + tag);
        texts.clear();
        EXPECT_TRUE(app::runStartupMerge(data.path()));
        EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
        EXPECT_TRUE(hasLayout(data.path(), "Delivered " + tag));
        EXPECT_FALSE(QFile::exists(dataFile("xlayout.dbf")));

        seatingtest::makeGrandSeating(data.path());
        {
            pv::seating::SeatingSetupFiles files(data.path());
            ASSERT_TRUE(files.writeCopy(pv::seating::kOpeningCopy)) << files.failure().toStdString();
            seatingtest::addBlock(files.table(), "Grand", "Box");
            EXPECT_EQ(files.rollBackTo(pv::seating::kOpeningCopy), pv::seating::SeatingSetupFiles::Rollback::Done)
                << files.failure().toStdString();
        }
        EXPECT_EQ(seatingtest::blocksIn(data.path()), QStringList({"Grand/Balcony", "Grand/Stalls"}));
    }
}

} // namespace own_files_snapshot_test
