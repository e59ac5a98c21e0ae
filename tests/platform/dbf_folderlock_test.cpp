// The data folder's lock file: usable by every user who shares the folder,
// followed when it is removed or replaced, and a lock that cannot be had
// says why. A journal in the folder is carried out only when it names plain
// files of its own folder.
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"

#include "tests/support/child.h"
#include "tests/support/pipe.h"
#include "tests/support/readonlymount.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dbf_folderlock_test {

using namespace pv::dbf;
using pvtest::Pipe;

namespace {

struct FolderLock : ::testing::Test
{
    QTemporaryDir dir;
    QString lockFile() const { return QDir(dir.path()).filePath(kFolderLockFile); }
    void SetUp() override { guardFolder(dir.path()); }
    void TearDown() override
    {
        setNoticeHook({});
        guardFolder(QString());
    }
};

// Runs fn in a child process as the user nobody; its answer comes back.
QByteArray asNobody(const std::function<QByteArray()> &fn)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return "no user nobody";
    Pipe answer;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            answer.send("setuid failed");
        else
            answer.send(fn());
        ::_exit(0);
    }
    const QByteArray said = answer.receiveAll();
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

} // namespace

// The folder cannot be had alone while another copy reads or writes a
// table, or has the folder alone itself; the refusal says which.
TEST_F(FolderLock, ARefusedHoldSaysWhatTheOtherCopyDoes)
{
    struct Case
    {
        const char *what;
        bool alone;
        const char *said;
    };
    const Case cases[] = {
        {"another copy writing", false, "Another copy of Pellandrovick keeps writing the data files."},
        {"another copy restoring", true,
         "The data files are being restored, updated or backed up by another copy of Pellandrovick; try again when "
         "it has finished."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pipe holding, done;
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            FolderHold hold;
            std::optional<FolderShare> share;
            if (!c.alone)
                share.emplace(QDir(dir.path()).filePath("layout.dbf"));
            holding.send((c.alone ? hold.take(dir.path()) : share->ok()) ? "1" : "0");
            done.receiveOne();
            ::_exit(0);
        }
        ASSERT_EQ(holding.receiveOne(), '1');
        FolderHold mine;
        EXPECT_FALSE(mine.take(dir.path(), 0));
        EXPECT_EQ(mine.error().toStdString(), c.said);
        done.send("x");
        ::waitpid(other, nullptr, 0);
    }
}

TEST_F(FolderLock, ASecondUserOfTheFolderCanTakeTheLockAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const mode_t old = ::umask(022);
    {
        FolderShare first(QDir(dir.path()).filePath("layout.dbf")); // makes the lock file
        ASSERT_TRUE(first.ok());
    }
    ::umask(old);
    EXPECT_EQ(QFileInfo(lockFile()).permissions() & (QFile::WriteOther | QFile::WriteGroup),
              QFile::WriteOther | QFile::WriteGroup);
    Pipe held, done;
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const QByteArray said = asNobody([&] {
            FolderHold hold;
            if (!hold.take(dir.path(), 0))
                return hold.error().toUtf8();
            held.send("1");
            done.receiveOne();
            return QByteArray();
        });
        if (!said.isEmpty())
            held.send("0" + said);
        ::_exit(0);
    }
    const char first = held.receiveOne();
    if (first == '1') {
        // While the other user holds it, this copy cannot.
        FolderHold mine;
        EXPECT_FALSE(mine.take(dir.path(), 0));
        EXPECT_TRUE(mine.error().startsWith("The data files are being restored, updated or backed up by another copy"))
            << mine.error().toStdString();
    } else {
        char buf[512] = {};
        (void)!::read(held.fd[0], buf, sizeof buf - 1);
        ADD_FAILURE() << "the second user could not take the lock: " << buf;
    }
    done.send("x");
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
}

TEST_F(FolderLock, ALockFileRemovedOrReplacedMeanwhileIsFollowed)
{
    for (const bool replaced : {false, true}) {
        {
            FolderShare opened(QDir(dir.path()).filePath("layout.dbf"));
            ASSERT_TRUE(opened.ok());
        }
        ASSERT_TRUE(QFile::remove(lockFile()));
        if (replaced) {
            QFile f(lockFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A copy started since takes the lock on the file the folder names.
        Pipe held, done;
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            guardFolder(dir.path());
            FolderHold hold;
            held.send(hold.take(dir.path(), 0) ? "1" : "0");
            done.receiveOne();
            ::_exit(0);
        }
        ASSERT_EQ(held.receiveOne(), '1');
        FolderHold mine;
        EXPECT_FALSE(mine.take(dir.path(), 0)) << (replaced ? "replaced" : "removed");
        done.send("x");
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(mine.take(dir.path(), 0)) << (replaced ? "replaced" : "removed");
    }
}

TEST_F(FolderLock, ALockThatCannotBeHadSaysWhy)
{
    struct Case
    {
        const char *what;
        std::function<void()> make;
        bool asNobody;
        QString says;
        // Where this process cannot act as another user, what keeps it out
        // as the case keeps nobody out.
        std::function<void()> keepThisUserOut = [] {};
    };
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"a folder in its place", [&] { QDir().mkpath(lockFile()); }, false, "it is a folder"},
        {"a lock file only its owner may write", [&] {
             QFile f(lockFile());
             f.open(QIODevice::WriteOnly);
             f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
         }, true, "may not be written by this user",
         [&] { QFile(lockFile()).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); }},
        {"a data folder this user may not write in", [&] {}, true, "cannot be made in the data folder",
         [&] { ::chmod(QFile::encodeName(dir.path()).constData(), 0555); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(lockFile()).removeRecursively();
        QFile::remove(lockFile());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        c.make();
        const auto take = [&] {
            guardFolder(dir.path());
            FolderHold hold;
            return hold.take(dir.path(), 0) ? QByteArray("taken") : hold.error().toUtf8();
        };
        if (c.asNobody && !root)
            c.keepThisUserOut();
        const QString said = QString::fromUtf8(c.asNobody && root ? asNobody(take) : take());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        EXPECT_TRUE(said.contains(c.says)) << c.what << ": " << said.toStdString();
        EXPECT_FALSE(said.contains("Another copy")) << c.what;
    }
}

// A data folder on a read-only file system (a share mounted read-only) that
// holds a restore cut short: no copy can finish it there, and whoever wants
// the folder, alone or to open a table, is told why, with or without a lock
// file left in it.
TEST_F(FolderLock, AReplacementCutShortOnAReadOnlyFileSystemIsToldUnfinishable)
{
    const FileFolder f(dir.path());
    for (const bool lockFileThere : {false, true}) {
        SCOPED_TRACE(lockFileThere ? "with a lock file" : "without a lock file");
        QFile::remove(lockFile());
        if (lockFileThere)
            QFile(lockFile()).open(QIODevice::WriteOnly);
        for (const char *name : {"layout.dbf", "layout.dbf.new"}) {
            QFile file(f.path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        ASSERT_TRUE(writeJournal(f, {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"}}, JournalKind::Restore));
        const auto report = pvtest::onReadOnlyMount(dir.path(), [&] {
            guardFolder(dir.path());
            QStringList said;
            {
                FolderHold hold;
                said << (hold.take(dir.path(), 0) ? QStringLiteral("taken") : hold.error());
            }
            FolderShare open(f.path("layout.dbf"));
            said << (open.ok() ? QStringLiteral("opened") : open.error());
            return said.join(u'\n').toUtf8();
        });
        if (!report)
            GTEST_SKIP() << "no read-only mount here: it needs root or a user namespace of this user's own";
        const QStringList said = QString::fromUtf8(*report).split(u'\n');
        ASSERT_EQ(said.size(), 2);
        const std::string told = "A restore or a merge of the data files was cut short, and this copy of "
                                 "Pellandrovick cannot finish it: The data folder is on a read-only file system. The "
                                 "data files are not read or saved until it is done.";
        EXPECT_EQ(said[0].toStdString(), told) << "to have the folder alone";
        EXPECT_EQ(said[1].toStdString(), told) << "to open a table";
        EXPECT_TRUE(f.exists(kJournal));
        EXPECT_TRUE(f.exists("layout.dbf.new"));
        QFile::remove(f.path(kJournal));
    }
}

TEST(FolderJournal, AJournalNamingAnythingButPlainFilesOfItsFolderIsNotCarriedOut)
{
    const QByteArray journals[] = {
        "ERASE\t../victim.txt\nEND\n",
        "ERASE\tVICTIM\nEND\n", // the victim's full path
        "RENAME\tlayout.dbf\t../victim.txt\nEND\n",
        "RENAME\t..\\victim.txt\tlayout.dbf\nEND\n",
        "KIND\tmerge\nRENAME\ttemp.dbf\t../victim.dbf\nEND\n", // the merge's own form, out of the folder
        "UNDO\tC:victim.txt\tlayout.dbf\nRENAME\tx\ty\nEND\n",
        "ERASE\t.\nEND\n",
        "CHECK\tlayout.dbf\tmany\nEND\n",
        "ERASE\tlayout.dbf\n", // never ended
        "KIND\tsomething\nERASE\tlayout.dbf\nEND\n",
        "ERASE\tlayout.dbf\nEND\nERASE\tlayout.dbt\n",
    };
    for (const QByteArray &text : journals) {
        QTemporaryDir outside, folder;
        const QString victim = QDir(outside.path()).filePath("victim.txt");
        for (const QString &path : {victim, QDir(folder.path()).filePath("layout.dbf"),
                                    QDir(folder.path()).filePath("../victim.txt")}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QFile j(QDir(folder.path()).filePath(kJournal));
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(QString::fromUtf8(text).replace("VICTIM", victim).toUtf8());
        j.close();
        const Recovered r = recoverJournal(FileFolder(folder.path()));
        EXPECT_EQ(r.how, Recovery::Damaged) << text.constData();
        EXPECT_TRUE(QFile::exists(victim)) << text.constData();
        EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("../victim.txt"))) << text.constData();
        EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("layout.dbf"))) << text.constData();
        QFile::remove(QDir(folder.path()).filePath("../victim.txt"));
    }
    // What the program writes is carried out.
    struct Written
    {
        const char *by;
        std::function<bool(const FileFolder &)> write;
        JournalKind kind;
        const char *told;
    };
    const Written written[] = {
        {"this version",
         [](const FileFolder &f) {
             return writeJournal(f, {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"}}, JournalKind::Restore);
         },
         JournalKind::Restore, "A restore of the data files was cut short. It has now been completed."},
    };
    for (const Written &w : written) {
        SCOPED_TRACE(w.by);
        QTemporaryDir folder;
        QFile(QDir(folder.path()).filePath("layout.dbf.new")).open(QIODevice::WriteOnly);
        const FileFolder f(folder.path());
        ASSERT_TRUE(w.write(f));
        const Recovered r = recoverJournal(f);
        EXPECT_EQ(r.how, Recovery::Finished);
        EXPECT_EQ(r.kind, w.kind);
        EXPECT_EQ(recoveryNotice(r).toStdString(), w.told);
        EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("layout.dbf")));
        EXPECT_FALSE(f.exists(kJournal));
    }
}

namespace {

// A restore's journal, padded with erasures of files that are not there to
// exactly size bytes.
QByteArray journalOfSize(qsizetype size)
{
    const QByteArray head = "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\n";
    const QByteArray tail = "END\n";
    // Old copies, as a restore erases them, over and over: a line of 21
    // bytes, or 22 for the rest of the length.
    const QByteArray shorter = "ERASE\tlayout.dbf.prv\n", longer = "ERASE\tformats.dbf.prv\n";
    const qsizetype fill = size - head.size() - tail.size();
    const qsizetype lines = fill / shorter.size();
    QByteArray out = head;
    for (qsizetype i = 0; i < lines; ++i)
        out += i < fill % shorter.size() ? longer : shorter;
    return out + tail;
}

} // namespace

TEST(FolderJournal, AJournalLongerThanAnyTheProgramWritesIsNotCarriedOut)
{
    constexpr qsizetype kLongest = 64 * 1024;
    for (const qsizetype size : {kLongest, kLongest + 1}) {
        SCOPED_TRACE(size);
        QTemporaryDir folder;
        const FileFolder f(folder.path());
        for (const auto &[name, content] : {std::pair{"layout.dbf", "old"}, std::pair{"layout.dbf.new", "new"}}) {
            QFile file(f.path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QByteArray text = journalOfSize(size);
        ASSERT_EQ(text.size(), size);
        QFile j(f.path(kJournal));
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(text);
        j.close();

        const Recovered r = recoverJournal(f);
        QFile table(f.path("layout.dbf"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        if (size <= kLongest) {
            EXPECT_EQ(r.how, Recovery::Finished);
            EXPECT_EQ(table.readAll(), "new");
        } else {
            EXPECT_EQ(r.how, Recovery::Damaged);
            EXPECT_EQ(table.readAll(), "old");
            EXPECT_TRUE(f.exists("layout.dbf.new"));
        }
    }
}

TEST_F(FolderLock, AJournalLeftInTheFolderIsFinishedByTheNextTakerOrStopsItsWork)
{
    const FileFolder f(dir.path());
    QStringList told;
    setNoticeHook([&](const QString &t) { told << t; });
    // A restore cut short: the staged table waits to be renamed in.
    QFile(f.path("seating.dbf.new")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeJournal(f, {{JournalOp::Rename, "seating.dbf.new", "seating.dbf"}}, JournalKind::Restore));
    {
        FolderShare open(f.path("layout.dbf"));
        EXPECT_TRUE(open.ok()) << open.error().toStdString();
        EXPECT_TRUE(f.exists("seating.dbf"));
        EXPECT_FALSE(f.exists(kJournal));
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], "A restore of the data files was cut short. It has now been completed.");
    // A journal that is not the program's: nothing opens or is written.
    QFile j(f.path(kJournal));
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("ERASE\t../elsewhere\nEND\n");
    j.close();
    FolderShare refused(f.path("layout.dbf"));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains("is damaged")) << refused.error().toStdString();
    EXPECT_EQ(told.size(), 1);
    setNoticeHook({});
}

// A new journal never takes the place of one already there, which may be
// another copy's: it is refused, and the one there keeps its bytes.
TEST(FolderJournal, ANewJournalNeverReplacesOneInPlace)
{
    QTemporaryDir dir;
    const FileFolder f(dir.path());
    QFile(f.path("seating.dbf.new")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeJournal(f, {{JournalOp::Rename, "seating.dbf.new", "seating.dbf"}}, JournalKind::Restore));
    QFile there(f.path(kJournal));
    ASSERT_TRUE(there.open(QIODevice::ReadOnly));
    const QByteArray before = there.readAll();
    EXPECT_FALSE(writeJournal(f, {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"}}, JournalKind::Backup));
    EXPECT_EQ(f.lastError(), QStringLiteral("merge.jnl: another journal is in its place"));
    QFile after(f.path(kJournal));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_FALSE(f.exists(kJournal + kStaged));
}

// A journal found past its renames whose erasure among them fails is only
// ever finished, never undone: the copies it would put back are older than
// what may have been saved since; it stays, to be tried again.
TEST(FolderJournal, AJournalPastItsRenamesIsNeverUndone)
{
    QTemporaryDir dir;
    const auto put = [&](const QString &name, const QByteArray &content) {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    put("layout.dbf.new", "restored");
    put("layout.dbf", "old");
    put("layout.dbf.prv", "old");
    const FileFolder f(dir.path());
    ASSERT_TRUE(writeJournal(f,
                             {{JournalOp::Rename, "layout.dbf.new", "layout.dbf"},
                              {JournalOp::Erase, "layout.dbf.pvr"},
                              {JournalOp::Undo, "layout.dbf.prv", "layout.dbf"},
                              {JournalOp::Erase, "layout.dbf.prv"}},
                             JournalKind::Restore));
    // Its rename was made before it was cut short; a log stands where it
    // must go, and cannot.
    ASSERT_TRUE(QFile::remove(f.path("layout.dbf.new")));
    put("layout.dbf", "restored, then saved");
    put("layout.dbf.pvr", "");
    const FileFolder stuck(dir.path(), [](const QString &step) { return step != "erase layout.dbf.pvr"; });
    const Recovered r = recoverJournal(stuck);
    EXPECT_EQ(r.how, Recovery::Failed);
    QFile table(f.path("layout.dbf"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(table.readAll(), "restored, then saved");
    EXPECT_TRUE(f.exists(kJournal));
    EXPECT_EQ(recoverJournal(f).how, Recovery::Finished);
    EXPECT_FALSE(f.exists(kJournal));
    EXPECT_FALSE(f.exists("layout.dbf.pvr"));
    EXPECT_FALSE(f.exists("layout.dbf.prv"));
}

// A copy writes a restore's journal while it has the folder alone, and is
// frozen before the journal lands in place. Its lock file is removed or
// replaced; another copy takes the folder and saves; only then does the
// frozen copy's journal land. The frozen copy changes nothing more, and the
// next holder undoes that journal instead of carrying it out over the save.
// A journal its copy left in a crash while it still had the folder is
// finished as ever.
TEST_F(FolderLock, AJournalThatLandsAfterItsCopyLostTheFolderIsUndoneNotFinished)
{
    enum class Lock { Kept, Removed, Replaced };
    for (const Lock lock : {Lock::Kept, Lock::Removed, Lock::Replaced}) {
        const std::string where = lock == Lock::Kept ? "kept" : lock == Lock::Removed ? "removed" : "replaced";
        const FileFolder f(dir.path());
        const auto put = [&](const QString &name, const QByteArray &content) {
            QFile file(f.path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        };
        const auto read = [&](const QString &name) {
            QFile file(f.path(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        };
        put("layout.dbf", "old");
        put("layout.dbf.new", "restored");
        put("layout.dbf.prv", "old");
        Pipe ready, go, result;
        const pid_t frozen = ::fork();
        ASSERT_GE(frozen, 0);
        if (frozen == 0) {
            guardFolder(dir.path());
            FolderHold hold;
            const std::vector<JournalOp> ops{{JournalOp::Rename, "layout.dbf.new", "layout.dbf"},
                                             {JournalOp::Undo, "layout.dbf.prv", "layout.dbf"},
                                             {JournalOp::Erase, "layout.dbf.prv"}};
            if (!hold.take(dir.path(), 0) || !writeJournal(f, ops, JournalKind::Restore))
                ::_exit(1);
            if (lock == Lock::Kept)
                ::_exit(0); // a crash, the journal in place
            // Not in place yet when the copy is frozen.
            QFile::rename(f.path(kJournal), f.path("late.jnl"));
            ready.send("1");
            go.receiveOne();
            QFile::rename(f.path("late.jnl"), f.path(kJournal));
            result.send(runJournal(f, ops, JournalKind::Restore) == JournalResult::Failed ? "F" : "D");
            ::_exit(0);
        }
        // Only the child writes these: a child that dies is heard as 0.
        for (Pipe *p : {&ready, &result}) {
            ::close(p->fd[1]);
            p->fd[1] = -1;
        }
        const auto release = qScopeGuard([&] {
            go.send("g");
            ::waitpid(frozen, nullptr, 0);
        });
        if (lock != Lock::Kept) {
            ASSERT_EQ(ready.receiveOne(), '1') << where;
            ASSERT_TRUE(QFile::remove(lockFile()));
            if (lock == Lock::Replaced) {
                QFile planted(lockFile());
                ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
            }
            {
                guardFolder(dir.path()); // a copy started since
                FolderHold other;
                ASSERT_TRUE(other.take(dir.path(), 0)) << other.error().toStdString();
                put("layout.dbf", "saved by another copy");
            }
            go.send("g");
            EXPECT_EQ(result.receiveOne(), 'F') << where << ": the frozen copy went on";
            EXPECT_EQ(read("layout.dbf"), "saved by another copy") << where;
        }
        int status = 0;
        ASSERT_EQ(::waitpid(frozen, &status, 0), frozen);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
        ASSERT_TRUE(f.exists(kJournal)) << where;
        guardFolder(dir.path());

        QStringList told;
        setNoticeHook([&](const QString &t) { told << t; });
        {
            FolderHold next;
            EXPECT_TRUE(next.take(dir.path(), 0)) << next.error().toStdString();
        }
        setNoticeHook({});
        EXPECT_FALSE(f.exists(kJournal)) << where;
        EXPECT_FALSE(f.exists("layout.dbf.prv")) << where;
        EXPECT_FALSE(f.exists("layout.dbf.new")) << where;
        ASSERT_EQ(told.size(), 1) << where;
        if (lock == Lock::Kept) {
            EXPECT_EQ(read("layout.dbf"), "restored");
            EXPECT_EQ(told[0], "A restore of the data files was cut short. It has now been completed.");
        } else {
            EXPECT_EQ(read("layout.dbf"), "saved by another copy") << where;
            EXPECT_TRUE(told[0].startsWith("A restore of the data files was cut short and could not be completed, so "
                                           "it has been undone: the data files are as they were before it.\n\nOther "
                                           "copies of Pellandrovick saved to the data files after it was begun"))
                << told[0].toStdString();
        }
    }
}

// Planted under the lock file's name by another user of the folder: a link
// is never followed (the file it leads to keeps its bytes and its mode), a
// named pipe never waited on, and either is refused with a message saying
// what it is; for this user and for one who may not write the planted file.
TEST_F(FolderLock, ALinkOrAPipePlantedAsTheLockFileIsRefusedWithoutFollowingOrWaiting)
{
    struct Case
    {
        const char *what;
        bool pipe;
        const char *user; // nullptr: this one
        QString says;
    };
    const Case cases[] = {
        {"a link", false, nullptr, "symbolic link"},
        {"a link, for another user", false, "nobody", "symbolic link"},
        {"a named pipe", true, nullptr, "it is not a plain file"},
        {"a named pipe, for another user", true, "nobody", "it is not a plain file"},
    };
    QTemporaryDir outside;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(outside.path()).constData(), 0755), 0);
    const QString victim = QDir(outside.path()).filePath("victim");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<pvtest::SystemUser> user = c.user ? pvtest::systemUser(c.user) : std::nullopt;
        if (c.user && !user)
            continue; // needs root to act as a second user
        QFile::remove(lockFile());
        QFile::remove(victim);
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("a file of the user's");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0644), 0);
        const QByteArray lock = QFile::encodeName(lockFile());
        ASSERT_EQ(c.pipe ? ::mkfifo(lock.constData(), 0644) : ::symlink(QFile::encodeName(victim).constData(), lock.constData()), 0);

        const QString folder = dir.path();
        const pvtest::ChildOutcome run = pvtest::runInChild(
            [&] {
                guardFolder(folder);
                FolderHold hold;
                return hold.take(folder, 0) ? QByteArray("taken") : hold.error().toUtf8();
            },
            user);
        ASSERT_TRUE(run.finished) << "hangs";
        const QString said = QString::fromUtf8(run.said);
        EXPECT_TRUE(said.contains("is not the program's lock file") && said.contains(c.says)) << said.toStdString();
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "a file of the user's");
        EXPECT_EQ(QFileInfo(victim).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0) << "its mode changed";
    }
}

} // namespace dbf_folderlock_test
