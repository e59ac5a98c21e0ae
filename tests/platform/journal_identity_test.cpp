// What a journal records of the folder it was written in, and what it is
// read as: a replacement cut short by a copy that held the folder is
// finished wherever the folder is found next (copied, its lock file gone,
// on another device), one that landed over another copy's saves is undone,
// a damaged record is refused, a second name a snapshot gives the journal
// is read as the program's own, and a journal goes in without replacing
// where the file system lacks renameat2's flags.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/child.h"
#include "tests/support/nolinkfs.h"
#include "tests/support/testname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace journal_identity_test {

using namespace pv::dbf;
using dbftest::readAll;
using dbftest::writeAll;

namespace {

const QString kFinished = QStringLiteral("A restore of the data files was cut short. It has now been completed.");

// The steps of a restore of layout.dbf as GETDATAFILES writes them.
std::vector<JournalOp> restoreOps()
{
    return {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"},
            journal::eraseRewriteLog("layout.dbf"),
            {JournalOp::Undo, "layout.dbf.prv", "layout.dbf"},
            {JournalOp::Erase, "layout.dbf.prv"}};
}

void putFiles(const QString &folder)
{
    for (const auto &[name, content] : {std::pair{"layout.dbf", "old"}, std::pair{"layout.dbf.new", "restored"},
                                        std::pair{"layout.dbf.prv", "old"}})
        ASSERT_TRUE(writeAll(QDir(folder).filePath(name), content));
}

// A restore cut short by a crash while this copy had folder alone: its
// journal in place, nothing renamed yet.
void restoreCutShort(const QString &folder)
{
    guardFolder(folder);
    const auto unguard = qScopeGuard([] { guardFolder(QString()); });
    putFiles(folder);
    FolderHold hold;
    ASSERT_TRUE(hold.take(folder, 0)) << hold.error().toStdString();
    ASSERT_TRUE(writeJournal(FileFolder(folder), restoreOps(), JournalKind::Restore));
}

// Takes folder as the next copy does, and what it was told.
QStringList takeAsNextCopy(const QString &folder)
{
    QStringList told;
    setNoticeHook([&](const QString &t) { told << t; });
    const auto clear = qScopeGuard([] {
        setNoticeHook({});
        guardFolder(QString());
    });
    guardFolder(folder);
    FolderHold next;
    EXPECT_TRUE(next.take(folder, 0)) << next.error().toStdString();
    return told;
}

bool copyFolder(const QString &from, const QString &to, const char *how)
{
    return QProcess::execute("cp", {how, from, to}) == 0;
}

dev_t deviceOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(-1);
}

} // namespace

// The folder as its copy left it is known by its files, not by its lock
// file: a copy of the whole folder, a lock file deleted while nothing ran
// (its inode number taken by the next new file), or the folder on another
// device, as a second NFS client numbers a share, finishes the restore.
TEST(JournalIdentity, ARestoreCutShortIsFinishedWhereverTheFolderIsFoundNext)
{
    enum class Where { AsLeft, FolderCopied, LockFileDeleted, OtherDevice };
    const std::pair<Where, const char *> cases[] = {{Where::AsLeft, "as left"},
                                                    {Where::FolderCopied, "the folder copied with cp -a"},
                                                    {Where::LockFileDeleted, "its lock file deleted"},
                                                    {Where::OtherDevice, "copied to another device"}};
    for (const auto &[where, what] : cases) {
        SCOPED_TRACE(what);
        QTemporaryDir dir;
        restoreCutShort(dir.path());
        QString folder = dir.path();
        QTemporaryDir elsewhere(where == Where::OtherDevice ? QStringLiteral("/dev/shm/pvjournal-XXXXXX")
                                                            : QDir::tempPath() + "/pvjournal-XXXXXX");
        switch (where) {
        case Where::AsLeft: break;
        case Where::FolderCopied:
        case Where::OtherDevice:
            folder = QDir(elsewhere.path()).filePath("data");
            ASSERT_TRUE(copyFolder(dir.path(), folder, "-a"));
            if (where == Where::OtherDevice && deviceOf(folder) == deviceOf(dir.path()))
                GTEST_SKIP() << "/dev/shm is on the same device here";
            // The original stays, its lock file held by nobody.
            break;
        case Where::LockFileDeleted:
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(kFolderLockFile)));
            // The disk hands the freed inode number to the next new file.
            ASSERT_TRUE(writeAll(QDir(folder).filePath("notes.txt"), "meanwhile"));
            break;
        }
        const QStringList told = takeAsNextCopy(folder);
        EXPECT_EQ(told, QStringList{kFinished});
        EXPECT_EQ(readAll(QDir(folder).filePath("layout.dbf")), "restored");
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(kJournal)));
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath("layout.dbf.prv")));
    }
}

// Whatever a copy that lost the folder left, a file saved to since it was
// written is never overwritten: the journal is undone, and says so truly.
TEST(JournalIdentity, ARestoreOverAFileSavedSinceIsUndoneAndSaysWhy)
{
    for (const char *saved : {"saved since, longer than before", "new"}) {
        SCOPED_TRACE(saved);
        QTemporaryDir dir;
        restoreCutShort(dir.path());
        // Same size as before in the second case: only the bytes differ.
        ASSERT_TRUE(writeAll(QDir(dir.path()).filePath("layout.dbf"), saved));
        const QStringList told = takeAsNextCopy(dir.path());
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].toStdString(),
                  "A restore of the data files was cut short and could not be completed, so it has been undone: the "
                  "data files are as they were before it.\n\nOther copies of Pellandrovick saved to the data files "
                  "after it was begun (layout.dbf has changed since), so it was not carried out over what they "
                  "saved.");
        EXPECT_EQ(readAll(QDir(dir.path()).filePath("layout.dbf")), saved);
        EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(kJournal)));
        EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("layout.dbf.new")));
    }
}

// A record of what the files were is read only in the form the program
// writes it; anything else is a damaged journal, and nothing of it is done.
TEST(JournalIdentity, ARecordNotInTheFormTheProgramWritesIsDamage)
{
    const QByteArray steps = "RENAME\tlayout.dbf.new\tlayout.dbf\nUNDO\tlayout.dbf.prv\tlayout.dbf\nEND\n";
    const QByteArray sum = "0123456789abcdef";
    struct Case
    {
        const char *what;
        QByteArray text;
        bool damaged;
    };
    const Case cases[] = {
        {"as written", "KIND\trestore\nWAS\tlayout.dbf\t3\t" + sum + "\n" + steps, false},
        {"absent, as written", "KIND\trestore\nWAS\tlayout.dbf\t-\n" + steps, false},
        {"no size", "KIND\trestore\nWAS\tlayout.dbf\t\t" + sum + "\n" + steps, true},
        {"a size that is no number", "KIND\trestore\nWAS\tlayout.dbf\t-3\t" + sum + "\n" + steps, true},
        {"a size too long", "KIND\trestore\nWAS\tlayout.dbf\t1234567890123456789\t" + sum + "\n" + steps, true},
        {"a short checksum", "KIND\trestore\nWAS\tlayout.dbf\t3\t0123\n" + steps, true},
        {"a checksum that is no number", "KIND\trestore\nWAS\tlayout.dbf\t3\t0123456789abcdeg\n" + steps, true},
        {"neither absent nor a size", "KIND\trestore\nWAS\tlayout.dbf\tgone\n" + steps, true},
        {"a word too many", "KIND\trestore\nWAS\tlayout.dbf\t3\t" + sum + "\tx\n" + steps, true},
        {"another folder's file", "KIND\trestore\nWAS\t../layout.dbf\t-\n" + steps, true},
        {"a file no rename replaces", "KIND\trestore\nWAS\tlayout.dbf\t-\nWAS\tseating.dbf\t-\n" + steps, true},
        {"one file twice", "KIND\trestore\nWAS\tlayout.dbf\t-\nWAS\tLAYOUT.DBF\t-\n" + steps, true},
        {"a file its renames replace left out",
         "KIND\trestore\nWAS\tlayout.dbf\t-\nRENAME\tlayout.dbt.new\tlayout.dbt\n" + steps, true},
        {"after the steps", "KIND\trestore\n" + steps.left(steps.size() - 4) + "WAS\tlayout.dbf\t-\nEND\n", true},
        {"with the lock file of the version before",
         "KIND\trestore\nHOLD\t1:2\nWAS\tlayout.dbf\t-\n" + steps, true},
        {"the lock file of the version before, not in its form", "KIND\trestore\nHOLD\t1-2\n" + steps, true},
        // One fault alone, each record otherwise as written and as many as
        // the files the renames replace.
        {"only a file no rename replaces", "KIND\trestore\nWAS\tseating.dbf\t-\n" + steps, true},
        {"one file twice in place of another",
         "KIND\trestore\nWAS\tlayout.dbf\t-\nWAS\tLAYOUT.DBF\t-\nRENAME\tlayout.dbt.new\tlayout.dbt\n" + steps, true},
        {"the lock file of the version before after a record",
         "KIND\trestore\nWAS\tlayout.dbf\t-\nHOLD\t1:2\n" + steps, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        putFiles(dir.path());
        ASSERT_TRUE(writeAll(QDir(dir.path()).filePath(kJournal), c.text));
        const FileFolder f(dir.path());
        EXPECT_EQ(readJournal(f).has_value(), !c.damaged);
        const Recovered r = recoverJournal(f);
        if (c.damaged) {
            EXPECT_EQ(r.how, Recovery::Damaged);
            EXPECT_EQ(readAll(f.path("layout.dbf")), "old");
            EXPECT_TRUE(f.exists(kJournal));
        } else {
            EXPECT_NE(r.how, Recovery::Damaged);
            EXPECT_FALSE(f.exists(kJournal));
        }
    }
}

// A journal that could be undone records every file its renames replace,
// as it is when the journal is written; one that could not records none.
TEST(JournalIdentity, AJournalRecordsWhatItsRenamesReplace)
{
    QTemporaryDir dir;
    putFiles(dir.path());
    const FileFolder f(dir.path());
    ASSERT_TRUE(writeJournal(f, restoreOps(), JournalKind::Restore));
    const auto journal = readJournal(f);
    ASSERT_TRUE(journal.has_value());
    ASSERT_EQ(journal->was.size(), 1u);
    EXPECT_EQ(journal->was[0].name, "layout.dbf");
    EXPECT_TRUE(journal->was[0].present);
    EXPECT_EQ(journal->was[0].size, 3);
    ASSERT_TRUE(QFile::remove(f.path(kJournal)));
    // A backup's journal has no copies to go back to.
    ASSERT_TRUE(writeJournal(f, {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"}}, JournalKind::Backup));
    EXPECT_TRUE(readJournal(f)->was.empty());
}

// A snapshot (cp -al) taken while a journal is in place gives it a second
// name: the next copy reads it as its own, carries it out, and removes it
// by name; the snapshot's name keeps its bytes. A second name of another
// user's file is refused, naming what it is.
TEST(JournalIdentity, AJournalASnapshotAlsoNamesIsCarriedOutAndTheSnapshotKeepsIt)
{
    QTemporaryDir dir, snaps;
    restoreCutShort(dir.path());
    const QString snap = QDir(snaps.path()).filePath("monday");
    ASSERT_TRUE(copyFolder(dir.path(), snap, "-al"));
    const QByteArray journal = readAll(QDir(snap).filePath(kJournal));
    const QStringList told = takeAsNextCopy(dir.path());
    EXPECT_EQ(told, QStringList{kFinished});
    EXPECT_EQ(readAll(QDir(dir.path()).filePath("layout.dbf")), "restored");
    EXPECT_EQ(readAll(QDir(snap).filePath(kJournal)), journal);
    EXPECT_EQ(readAll(QDir(snap).filePath("layout.dbf")), "old");
    EXPECT_EQ(readAll(QDir(snap).filePath("layout.dbf.new")), "restored");
}

TEST(JournalIdentity, ASecondNameOfAnotherUsersFileIsRefused)
{
    const auto nobody = pvtest::systemUser("nobody");
    if (!nobody)
        GTEST_SKIP() << "needs root to give a file to another user";
    QTemporaryDir dir, outside;
    putFiles(dir.path());
    const QString theirs = QDir(outside.path()).filePath("journal");
    ASSERT_TRUE(writeAll(theirs, "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n"));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), nobody->uid, nobody->gid), 0);
    ASSERT_EQ(::link(QFile::encodeName(theirs).constData(),
                     QFile::encodeName(QDir(dir.path()).filePath(kJournal)).constData()),
              0);
    const Recovered r = recoverJournal(FileFolder(dir.path()));
    EXPECT_EQ(r.how, Recovery::Damaged);
    EXPECT_EQ(r.why.toStdString(), "merge.jnl is one of several names of a file that another user owns (a hard link): "
                                   "Pellandrovick neither reads nor changes it.");
    EXPECT_EQ(readAll(QDir(dir.path()).filePath("layout.dbf")), "old");
    // The folder's owner may have made it: that is the user's own.
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), nobody->uid, nobody->gid), 0);
    EXPECT_EQ(recoverJournal(FileFolder(dir.path())).how, Recovery::Finished);
    EXPECT_EQ(readAll(QDir(dir.path()).filePath("layout.dbf")), "restored");
}

// Where neither renameat2's flags nor link() work (FUSE exFAT), or only the
// flags fail (NFS), a journal still goes in where none is, and still never
// takes the place of one that is there.
TEST(JournalIdentity, AJournalGoesInWhereTheFileSystemCannotRenameWithoutReplacing)
{
    for (const bool links : {false, true}) {
        for (const int error : {EINVAL, ENOSYS, EPERM, EOPNOTSUPP}) {
            SCOPED_TRACE(std::string(links ? "links, " : "no link, ") + std::strerror(error));
            std::optional<pvtest::NoLinkFileSystem> fuse;
            std::optional<pvtest::NoRenameFlagsFileSystem> nfs;
            if (links)
                nfs.emplace(error);
            else
                fuse.emplace(error);
            QTemporaryDir dir;
            putFiles(dir.path());
            const FileFolder f(dir.path());
            ASSERT_TRUE(writeJournal(f, restoreOps(), JournalKind::Restore)) << f.lastError().toStdString();
            const QByteArray first = readAll(f.path(kJournal));
            EXPECT_FALSE(
                writeJournal(f, {{JournalOp::Rename, "seating.dbf.new", "seating.dbf"}}, JournalKind::Backup));
            EXPECT_EQ(f.lastError(), QStringLiteral("merge.jnl: another journal is in its place"));
            EXPECT_EQ(readAll(f.path(kJournal)), first);
            EXPECT_FALSE(f.exists(kJournal + kStaged));
            EXPECT_EQ(runJournal(f, restoreOps(), JournalKind::Restore), JournalResult::Done);
            EXPECT_EQ(readAll(f.path("layout.dbf")), "restored");
            EXPECT_FALSE(f.exists(kJournal));
        }
    }
    // Any other failure is no reason to rename plainly.
    for (const bool links : {false, true}) {
        SCOPED_TRACE(links ? "links" : "no link");
        std::optional<pvtest::NoLinkFileSystem> fuse;
        std::optional<pvtest::NoRenameFlagsFileSystem> nfs;
        if (links)
            nfs.emplace(EIO);
        else
            fuse.emplace(EIO);
        QTemporaryDir dir;
        putFiles(dir.path());
        const FileFolder f(dir.path());
        EXPECT_FALSE(writeJournal(f, restoreOps(), JournalKind::Restore));
        EXPECT_FALSE(f.exists(kJournal));
        EXPECT_FALSE(f.exists(kJournal + kStaged));
    }
}

namespace {

ino_t inodeOf(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Where only renameat2's flags fail, the rename goes in by a link: a name
// that is there, a file or a link to nowhere, is refused with EEXIST and
// keeps what it was; a free one takes the file, which keeps one name.
TEST(RenameNew, WhereOnlyTheFlagsFailAFreeNameTakesTheFileAndATakenOneIsRefused)
{
    pvtest::NoRenameFlagsFileSystem nfs(EINVAL);
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return QDir(dir.path()).filePath(name); };
    struct Case
    {
        const char *what;
        const char *there; // nullptr: nothing; "->": a link to nowhere
        bool renamed;
    };
    const Case cases[] = {{"a free name", nullptr, true},
                          {"a file", "theirs", false},
                          {"a link to nowhere", "->", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(at("to"));
        QFile::remove(at("nowhere"));
        ASSERT_TRUE(writeAll(at("from"), "mine"));
        const QByteArray to = QFile::encodeName(at("to"));
        if (c.there && std::strcmp(c.there, "->") == 0)
            ASSERT_EQ(::symlink(QFile::encodeName(at("nowhere")).constData(), to.constData()), 0);
        else if (c.there)
            ASSERT_TRUE(writeAll(at("to"), c.there));
        const ino_t mine = inodeOf(QFile::encodeName(at("from")));
        errno = 0;
        EXPECT_EQ(io::renameNew(at("from"), at("to")), c.renamed);
        if (c.renamed) {
            EXPECT_FALSE(QFile::exists(at("from")));
            EXPECT_EQ(inodeOf(to), mine);
            EXPECT_FALSE(io::hasOtherNames(at("to")));
            EXPECT_EQ(readAll(at("to")), "mine");
            continue;
        }
        EXPECT_EQ(errno, EEXIST) << std::strerror(errno);
        EXPECT_EQ(readAll(at("from")), "mine");
        if (std::strcmp(c.there, "->") == 0)
            EXPECT_FALSE(QFileInfo::exists(at("nowhere"))) << "the link was followed";
        else
            EXPECT_EQ(readAll(at("to")), c.there);
    }
}

// There the rename is one step a name made meanwhile cannot slip into: a
// racer that keeps making the name exclusively never has its file replaced,
// though the name is free whenever it lets its file go.
TEST(RenameNew, WhereOnlyTheFlagsFailANameMadeMeanwhileIsNeverReplaced)
{
    pvtest::NoRenameFlagsFileSystem nfs(EINVAL);
    QTemporaryDir dir;
    const QString from = QDir(dir.path()).filePath("from"), to = QDir(dir.path()).filePath("to");
    const QByteArray toName = QFile::encodeName(to);
    std::atomic<bool> stop{false};
    std::atomic<int> theirs{0}, lost{0};
    std::thread racer([&] {
        while (!stop) {
            const int fd = ::open(toName.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0)
                continue;
            ++theirs;
            struct stat made {};
            ::fstat(fd, &made);
            for (int k = 0; k < 50; ++k)
                std::this_thread::yield();
            // Still ours: nobody else removes it, so it is let go by name.
            if (inodeOf(toName) == made.st_ino)
                ::unlink(toName.constData());
            else
                ++lost;
            ::close(fd);
        }
    });
    int mine = 0, refused = 0;
    // Until each side has won often enough to matter, within a bound far
    // beyond what that takes on a busy machine.
    for (int i = 0; i < 400000 && (mine < 2000 || theirs < 2000) && lost == 0; ++i) {
        ASSERT_TRUE(writeAll(from, "mine"));
        const ino_t file = inodeOf(QFile::encodeName(from));
        if (!io::renameNew(from, to)) {
            EXPECT_EQ(errno, EEXIST) << std::strerror(errno);
            ++refused;
            continue;
        }
        ++mine;
        // Ours until removed: the racer only makes the name exclusively.
        if (inodeOf(toName) != file)
            ++lost;
        else
            ::unlink(toName.constData());
    }
    stop = true;
    racer.join();
    EXPECT_EQ(lost.load(), 0) << "with " << mine << " renames made, " << refused << " refused and "
                              << theirs.load() << " names made by the racer";
    EXPECT_GT(mine, 0);
    EXPECT_GT(refused, 0);
}

} // namespace journal_identity_test
