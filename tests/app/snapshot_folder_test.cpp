// A data folder, or a backup folder, kept by a snapshot (`cp -al`): every
// file has a second name in the snapshot. Each thing a user does works on
// it as on any folder, and the snapshot keeps exactly the bytes it had.
#include "tests/app/shared_folder_fixture.h"
#include "tests/app/shell_helpers.h"
#include "tests/seating/blocks.h"
#include "tests/support/planted.h"
#include "tests/support/testname.h"

#include "app/conventions.h"
#include "app/startup_merge.h"
#include "layout/saveform.h"
#include "seating/setupfiles.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace snapshot_folder_test {

using namespace sharedfx;

namespace {

using pvtest::sumsOf;

// Runs cp -al, which makes the snapshot as a tree of hard links, so every file in it is a second
// name for a file of the original; returns an empty string on success so callers can assert
// equality with "".
QString cpal(const QString &from, const QString &to)
{
    // QProcess::execute gives cp's exit code, and 0 comes only from a cp that ran and succeeded; a
    // cp that could not start or crashed gives a negative code and so a failure.
    return QProcess::execute("cp", {"-al", from, to}) == 0 ? QString() : QStringLiteral("cp -al failed");
}

struct SnapshotFolder : TwoCopies
{
    // The snapshots live here, outside both the data folder and the other folder, so nothing done
    // to either folder lists or touches them.
    QTemporaryDir snaps;
    QString dataSnap, backupSnap;
    // Per-file sums taken right after each snapshot; comparing them again later shows whether
    // writing through a shared name changed a snapshot's bytes.
    std::map<QString, QByteArray> dataSnapBefore, backupSnapBefore;

    // Every test starts with two layouts, one kept and one for the delete use, and with the grand
    // seating table the block uses work on.
    void SetUp() override
    {
        TwoCopies::SetUp();
        ASSERT_TRUE(save("Existing", "e", 50));
        ASSERT_TRUE(save("Doomed", "d", 40));
        seatingtest::makeGrandSeating(data.path());
    }

    // Must run after any extra setup a use needs, since the snapshot only holds what the data
    // folder had at that moment.
    void snapshotData()
    {
        dataSnap = QDir(snaps.path()).filePath("data-monday");
        ASSERT_EQ(cpal(data.path(), dataSnap), "");
        dataSnapBefore = sumsOf(dataSnap);
    }
    // A backup in the other folder with one layout more, and a snapshot of
    // it: the restore reads the snapshot, whose files have two names.
    void snapshotBackup()
    {
        // The backup gets one layout, "Restored", that the data folder lacks, so a restore can be
        // seen to have read it.
        backupWith(data.path(), other.path(), "Restored");
        backupSnap = QDir(snaps.path()).filePath("backup-monday");
        ASSERT_EQ(cpal(other.path(), backupSnap), "");
        backupSnapBefore = sumsOf(backupSnap);
    }

    // Answers "there" or "not there" for the layout of this code and name, so a check's result can
    // be compared with a use's expected string.
    QString layoutsNamed(const QString &name)
    {
        const Layouts layouts = wholeLayouts(data.path(), "the data folder");
        return layouts.count(kCode + u'/' + name) ? QStringLiteral("there") : QStringLiteral("not there");
    }
};

// One row of the parameterized test: a label, the action on the data folder, and the check with
// its expected answer.
struct Use
{
    const char *what;
    // Does it on the data folder; what went wrong, or nothing.
    QString (*run)(SnapshotFolder &);
    // What shows it was done; nothing when it is shown by run.
    QString (*check)(SnapshotFolder &);
    const char *expected;
};

// Used by googletest to name a parameter in its output; only the label is printed.
void PrintTo(const Use &u, std::ostream *os) { *os << u.what; }

// For a use whose check alone shows it worked, such as opening the folder.
QString nothing(SnapshotFolder &) { return {}; }

// Each step returns the server's status as soon as it fails, so the test output names the failing
// step.
QString deleteDoomed(SnapshotFolder &)
{
    DBSERVER t(FILESPEC("layout.dbf"));
    if (!t.STATUS().isEmpty())
        return t.STATUS();
    // LOCATE leaves the table at the first match, or at EOF when no layout is named Doomed, which
    // the next line reports as a failed delete.
    t.LOCATE([&] { return t.FIELDGET("LODE").toString().trimmed() == u"Doomed"; });
    // The record is locked before it is deleted and the deletion committed before the lock is
    // released and the table packed.
    if (t.EOF_() || !t.RLOCK() || !t.DELETE() || !t.COMMIT())
        return "delete: " + t.STATUS();
    t.UNLOCK();
    // PACK drops the deleted record by rewriting the table, the step whose writes the snapshot
    // must not see.
    if (!t.PACK())
        return "pack: " + t.STATUS();
    return t.CLOSE() ? QString() : t.STATUS();
}

// Opens the seating setup in the current folder and runs one step on it; a failure text, when the
// setup has one, is preferred over its status.
QString seatingRun(const std::function<bool(pv::seating::SeatingSetupFiles &)> &step)
{
    pv::seating::SeatingSetupFiles files(QDir::currentPath());
    if (!files.isOpen())
        return "open: " + files.status();
    if (!step(files))
        return files.failure().isEmpty() ? files.status() : files.failure();
    return {};
}

// The blocks as blocksIn lists them, joined by commas, for example "Grand/Balcony,Grand/Stalls"
// for the seating table SetUp makes.
QString blocks(SnapshotFolder &t) { return seatingtest::blocksIn(t.data.path()).join(u','); }

// Each row's run is called after the data snapshot is taken, and its check after run returns.
const Use kUses[] = {
    {"open", nothing, [](SnapshotFolder &t) { return t.layoutsNamed("Existing"); }, "there"},
    {"save over",
     [](SnapshotFolder &) {
         const auto saved = layout::writeLayoutRecord(kCode, "Existing", values("over", 70));
         return saved.written ? QString() : saved.error;
     },
     [](SnapshotFolder &t) {
         const Layouts layouts = wholeLayouts(t.data.path(), "saved over");
         // The saved-over layout is told apart from the old one by its first field, which the
         // "over" values begin with "over 1".
         return layouts.at(kCode + QStringLiteral("/Existing")).value(0).startsWith(QStringLiteral("over 1")) ? QStringLiteral("saved over")
                                                                                : QStringLiteral("old texts");
     },
     "saved over"},
    {"save new", [](SnapshotFolder &) { return save("Fresh", "f", 30) ? QString() : QStringLiteral("not saved"); },
     [](SnapshotFolder &t) { return t.layoutsNamed("Fresh"); }, "there"},
    {"rename",
     [](SnapshotFolder &) {
         const auto r = layout::renameLayoutRecord(kCode, "Existing", "Renamed");
         return r.result == layout::RenameResult::Renamed ? QString() : r.error;
     },
     [](SnapshotFolder &t) { return t.layoutsNamed("Renamed") + "/" + t.layoutsNamed("Existing"); },
     "there/not there"},
    {"delete", deleteDoomed, [](SnapshotFolder &t) { return t.layoutsNamed("Doomed"); }, "not there"},
    {"Add Block",
     [](SnapshotFolder &) {
         return seatingRun([](pv::seating::SeatingSetupFiles &f) {
             seatingtest::addBlock(f.table(), "Grand", "Box");
             // addBlock reports trouble through googletest assertions, so a fatal failure inside
             // it is turned into a false step here.
             return !::testing::Test::HasFatalFailure();
         });
     },
     blocks, "Grand/Balcony,Grand/Box,Grand/Stalls"},
    {"Delete Block",
     [](SnapshotFolder &) {
         return seatingRun([](pv::seating::SeatingSetupFiles &f) {
             pv::seating::SEATING &t = f.table();
             t.LOCATE([&] { return t.SECTION().trimmed() == u"Stalls"; });
             // Only the first Stalls block found is deleted, which leaves Balcony as the one
             // block.
             return !t.EOF_() && t.DELETE() && t.COMMIT();
         });
     },
     blocks, "Grand/Balcony"},
    {"Theater Setup cancelled",
     [](SnapshotFolder &) {
         return seatingRun([](pv::seating::SeatingSetupFiles &f) {
             // The opening copy is written before the block is added; rolling back to it must
             // leave exactly the blocks from before the block was added.
             if (!f.writeCopy(pv::seating::kOpeningCopy))
                 return false;
             seatingtest::addBlock(f.table(), "Grand", "Box");
             return f.rollBackTo(pv::seating::kOpeningCopy) == pv::seating::SeatingSetupFiles::Rollback::Done;
         });
     },
     blocks, "Grand/Balcony,Grand/Stalls"},
    {"backup",
     [](SnapshotFolder &t) {
         // The backup goes into the other folder; success is read from the last message box,
         // otherwise every box's text becomes the error.
         t.chosen = t.other.path();
         SAVEDATAFILES(t.context());
         return t.texts.value(t.texts.size() - 1) == u"Backup is complete | Data files have been copied."
                    ? QString()
                    : t.texts.join(u'\n');
     },
     [](SnapshotFolder &t) {
         // The backup must hold exactly one Existing layout.
         return QString::number(wholeLayouts(t.other.path(), "the backup").count(kCode + QStringLiteral("/Existing")));
     },
     "1"},
    {"restore from a snapshot of the backup",
     [](SnapshotFolder &t) {
         // The backup and its snapshot are made here, after the data snapshot, and the restore is
         // pointed at the snapshot instead of the backup folder.
         t.snapshotBackup();
         t.chosen = t.backupSnap;
         GETDATAFILES(t.context());
         return t.texts.value(t.texts.size() - 1) == u"Restore is complete | Data files have been restored."
                    ? QString()
                    : t.texts.join(u'\n');
     },
     [](SnapshotFolder &t) {
         // Checks that the restore brought in Restored and that reading the backup snapshot left
         // its bytes as they were.
         return t.layoutsNamed("Restored") + "/"
                + (sumsOf(t.backupSnap) == t.backupSnapBefore ? "backup kept" : "backup changed");
     },
     "there/backup kept"},
    {"the start-up merge",
     [](SnapshotFolder &) {
         // The merge's own result is not checked; the delivered layout showing up in the data
         // folder is.
         pv::app::runStartupMerge(QDir::currentPath());
         return QString();
     },
     [](SnapshotFolder &t) { return t.layoutsNamed("Delivered"); }, "there"},
};

struct SnapshotUse : SnapshotFolder, ::testing::WithParamInterface<Use>
{
};

} // namespace

TEST_P(SnapshotUse, WorksAndTheSnapshotKeepsItsBytes)
{
    const Use &use = GetParam();
    // The delivered layout is placed before the snapshot, so the snapshot holds it as well and its
    // bytes are checked too.
    if (std::string(use.what) == "the start-up merge")
        deliverLayout(data.path(), "Delivered");
    snapshotData();
    EXPECT_EQ(use.run(*this).toStdString(), "");
    EXPECT_EQ(use.check(*this).toStdString(), use.expected);
    EXPECT_EQ(sumsOf(dataSnap), dataSnapBefore) << "a name in the snapshot changed its bytes";
    wholeLayouts(data.path(), use.what);
}

// Test names come from each use's label through testName.
INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotUse, ::testing::ValuesIn(kUses),
                         [](const auto &info) { return pvtest::testName(info.param.what); });

// A start on a folder whose tables cannot be opened says so once, naming
// each and what it is.
TEST_F(SnapshotFolder, AStartSaysWhichDataFilesCannotBeOpened)
{
    const QString elsewhere = QDir(snaps.path()).filePath("layout.dbf");
    // layout.dbf is moved out of the data folder and a symbolic link left in its place, while
    // seating.dbf becomes a named pipe.
    ASSERT_TRUE(QFile::rename(dataFile("layout.dbf"), elsewhere));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(dataFile("layout.dbf")).constData()),
              0);
    ASSERT_TRUE(QFile::remove(dataFile("seating.dbf")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dataFile("seating.dbf")).constData(), 0644), 0);
    EXPECT_EQ(pv::app::dataFilesNotOpened().toStdString(),
              "Some data files of this folder cannot be opened, so what they hold is not shown:\n\n"
              "layout.dbf is a symbolic link: Pellandrovick opens only the file itself. Replace the link with the "
              "file it points to.\n"
              "seating.dbf is a named pipe, not a plain file: Pellandrovick opens only plain files and leaves this "
              "one as it is.");
    // Removing the link leaves its target, which is then moved back so the folder opens cleanly
    // again.
    QFile::remove(dataFile("layout.dbf"));
    ASSERT_TRUE(QFile::rename(elsewhere, dataFile("layout.dbf")));
    QFile::remove(dataFile("seating.dbf"));
    EXPECT_EQ(pv::app::dataFilesNotOpened().toStdString(), "");
}

// A backup folder whose table is a link, dangling or not, is refused with
// what the file is, never as missing, and nothing is restored.
TEST_F(SnapshotFolder, ARestoreFromAFolderWhoseTableIsALinkSaysWhatItIs)
{
    // Both passes leave the backup's layout table as a link, one to the real table and one to a
    // file that does not exist.
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a table");
        backupWith(data.path(), other.path(), "Restored");
        const QString kept = QDir(snaps.path()).filePath("layout.dbf");
        // The table kept by the previous pass is removed first so the rename can take its place.
        QFile::remove(kept);
        ASSERT_TRUE(QFile::rename(otherFile("layout.dbf"), kept));
        const QString target = dangling ? kept + ".gone" : kept;
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(otherFile("layout.dbf")).constData()),
                  0);
        // The data folder's sums, to show the refused restore changed nothing.
        const auto before = sumsOf(data.path());
        chosen = other.path();
        texts.clear();
        GETDATAFILES(context());
        EXPECT_EQ(texts.value(texts.size() - 1).toStdString(),
                  "WARNING!!! | Restore FAILED! layout.dbf is a symbolic link: Pellandrovick opens only the file "
                  "itself. Replace the link with the file it points to. The data files have not been changed.");
        EXPECT_EQ(sumsOf(data.path()), before);
        // The link is removed before the next pass builds its backup again.
        QFile::remove(otherFile("layout.dbf"));
    }
}

// A backup of a data folder whose table is a pipe says what it is and
// copies nothing.
TEST_F(SnapshotFolder, ABackupOfAFolderWhoseTableIsAPipeSaysWhatItIs)
{
    ASSERT_TRUE(QFile::remove(dataFile("seating.dbf")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dataFile("seating.dbf")).constData(), 0644), 0);
    chosen = other.path();
    SAVEDATAFILES(context());
    EXPECT_EQ(texts.value(texts.size() - 1).toStdString(),
              "WARNING!!! | Backup FAILED! seating.dbf is a named pipe, not a plain file: Pellandrovick opens only "
              "plain files and leaves this one as it is. Nothing has been copied.");
    // Nothing, not even the tables before the pipe, may reach the backup folder.
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
}

// The start itself tells it, in one box, before anything shows the folder
// as empty.
TEST(SnapshotStart, AStartOnAFolderWhoseTablesCannotBeOpenedSaysSoOnce)
{
    pvtest::TempDataFolder dir(true);
    QTemporaryDir outside;
    const QString elsewhere = QDir(outside.path()).filePath("layout.dbf");
    ASSERT_TRUE(QFile::rename(dir.file("layout.dbf"), elsewhere));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(dir.file("layout.dbf")).constData()),
              0);
    QStringList told;
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        told << r.caption + " | " + r.text;
        return pv::gui::Reply::Ok;
    });
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    pv::app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    // Lets work the start has queued run before the boxes are compared.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The whole list of boxes is compared, so a second box or one showing the folder as empty
    // fails the test.
    EXPECT_EQ(told.join('\n').toStdString(),
              "WARNING!!! | Some data files of this folder cannot be opened, so what they hold is not shown:\n\n"
              "layout.dbf is a symbolic link: Pellandrovick opens only the file itself. Replace the link with the "
              "file it points to.");
    shellfx::shutDown();
}

// A start on a folder a snapshot also names, that writes nothing, changes
// no file: each keeps its inode and its times, so that a later restore does
// not find the data files newer than its backup.
TEST(SnapshotStart, AStartThatWritesNothingChangesNoFileOfASnapshotFolder)
{
    pvtest::TempDataFolder dir(true);
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &) { return pv::gui::Reply::Ok; });
    // The first start takes in what was delivered with the program.
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    // A first start and shutdown come before the snapshot, so the snapshot and the later start see
    // the same folder.
    ASSERT_NE(shellfx::startIn(dir), nullptr);
    shellfx::shutDown();
    QTemporaryDir snaps;
    ASSERT_EQ(cpal(dir.path(), QDir(snaps.path()).filePath("data-monday")), "");
    struct Stamp
    {
        ino_t ino;
        // mtime is in nanoseconds, e.g. 5 s and 7 ns give 5000000007; atime keeps whole seconds
        // only.
        qint64 mtime, atime;
        bool operator==(const Stamp &o) const { return ino == o.ino && mtime == o.mtime && atime == o.atime; }
    };
    // lstat does not follow links, so each entry's own inode and times are read.
    const auto stamps = [&] {
        std::map<QString, Stamp> out;
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            struct stat st {};
            if (::lstat(QFile::encodeName(dir.file(name)).constData(), &st) == 0)
                out[name] = {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                             qint64(st.st_atim.tv_sec)};
        }
        return out;
    };
    const auto before = stamps();
    pv::app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    shellfx::shutDown();
    const auto after = stamps();
    for (const auto &[name, stamp] : before) {
        // The recent list's index is built anew at each start, as a file
        // of its own: the snapshot keeps its old one.
        if (name == u"last5.ntx")
            continue;
        ASSERT_TRUE(after.count(name)) << name.toStdString() << " is gone";
        // A new inode would mean the file was replaced, leaving the snapshot's name on the old
        // file.
        EXPECT_EQ(after.at(name).ino, stamp.ino) << name.toStdString() << " was made anew";
        EXPECT_EQ(after.at(name).mtime, stamp.mtime) << name.toStdString() << " was written";
    }
}

} // namespace snapshot_folder_test
