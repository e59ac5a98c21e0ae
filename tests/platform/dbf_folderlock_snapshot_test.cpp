// The data folder's lock and snapshots made with hard links (`cp -al`): the
// snapshot names the folder's lock file too, yet copies working in the
// folder and in the snapshot never wait for each other, while copies in
// one folder, whatever path or view they reach it by, still keep each other
// out. A lock file with other names is used as it is and never changed, and
// a hold lost with its lock file stays lost while it lives.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"
#include "tests/support/planted.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dbf_folderlock_snapshot_test {

using namespace pv::dbf;

namespace {

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A second copy of the program in a forked child: it runs take in folder
// and holds what it took until the test lets it go or ends. It never
// outlives a failed test by more than a minute.
class OtherCopy
{
public:
    OtherCopy(const QString &folder, const std::function<QByteArray()> &take)
    {
        if (::pipe(m_said) != 0 || ::pipe(m_go) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::alarm(60);
            ::close(m_said[0]);
            ::close(m_go[1]);
            guardFolder(folder);
            const QByteArray said = take();
            (void)!::write(m_said[1], said.constData(), size_t(said.size()));
            ::close(m_said[1]);
            char c;
            (void)!::read(m_go[0], &c, 1); // until let go
            ::_exit(0);
        }
        ::close(m_said[1]);
        ::close(m_go[0]);
    }
    ~OtherCopy() { letGo(); }
    // What take said: "held", or why not.
    QByteArray said()
    {
        QByteArray out;
        char buf[1024];
        for (ssize_t n; (n = ::read(m_said[0], buf, sizeof buf)) > 0;)
            out.append(buf, n);
        return out;
    }
    void letGo()
    {
        if (m_pid <= 0)
            return;
        ::close(m_go[1]);
        ::close(m_said[0]);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_said[2]{-1, -1};
    int m_go[2]{-1, -1};
};

// Only children run these: what they take is held until the child ends.
QByteArray holdAlone(const QString &folder)
{
    static FolderHold hold;
    return hold.take(folder, 0) ? QByteArray("held") : hold.error().toUtf8();
}

// As a restore holds the folder: alone, and its tables held besides.
QByteArray holdAsARestore(const QString &folder)
{
    const QByteArray said = holdAlone(folder);
    static TableHold tables;
    if (said != "held" || !tables.take(QDir(folder).filePath("t.dbf")))
        return said == "held" ? QByteArray("t.dbf is open elsewhere") : said;
    return said;
}

QByteArray holdShared(const QString &folder)
{
    static std::optional<FolderShare> share;
    share.emplace(QDir(folder).filePath("t.dbf"));
    return share->ok() ? QByteArray("held") : share->error().toUtf8();
}

// Saves over the table's first record, as the program saves a layout.
QByteArray saveOver(const QString &table, const QString &name)
{
    DBSERVER t{FILESPEC(table)};
    if (!t.STATUS().isEmpty())
        return "open: " + t.STATUS().toUtf8();
    if (!t.GOTOP())
        return "move: " + t.STATUS().toUtf8();
    t.FIELDPUT("NAME", name);
    if (!t.COMMIT())
        return "commit: " + t.STATUS().toUtf8();
    return t.CLOSE() ? "done" : "close: " + t.STATUS().toUtf8();
}

QString firstName(const QString &table)
{
    DBSERVER t{FILESPEC(table), true, true};
    t.GOTOP();
    return t.FIELDGET("NAME").toString().trimmed();
}

struct SnapshotLock : ::testing::Test
{
    QTemporaryDir root;
    QString data, snap;

    QString in(const QString &folder, const QString &name) const { return QDir(folder).filePath(name); }

    void SetUp() override
    {
        data = in(root.path(), "data");
        snap = in(root.path(), "data-monday");
        ASSERT_TRUE(QDir().mkpath(data));
        guardFolder(data);
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(in(data, "t.dbf")), {{"NAME", 'C', 10, 0}}, true));
        DBSERVER t(FILESPEC(in(data, "t.dbf")));
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("NAME", "first");
        ASSERT_TRUE(t.COMMIT());
        ASSERT_TRUE(t.CLOSE());
        ASSERT_TRUE(QFile::exists(in(data, kFolderLockFile))) << "the open made the lock file";
        // A wait that should not be there fails the test in moments.
        io::setActionWaitMs(1500);
    }
    void TearDown() override
    {
        io::setActionWaitMs(0);
        setWaitHook({});
        guardFolder(QString());
    }
    void snapshot()
    {
        ASSERT_EQ(QProcess::execute("cp", {"-al", data, snap}), 0);
        ASSERT_EQ(statOf(in(data, kFolderLockFile)).st_nlink, 2u);
    }
};

} // namespace

// A restore in the snapshot holds it alone while the live folder's copy
// opens, saves, and takes its own folder alone; and the other way round.
// Nobody waits, nothing fails, and the snapshot keeps its bytes.
TEST_F(SnapshotLock, ACopyInASnapshotAndACopyInItsFolderNeverWaitForEachOther)
{
    snapshot();
    const QByteArray snapTable = pvtest::sumOf(in(snap, "t.dbf"));
    struct Case
    {
        const char *what;
        QString holder, saver;
    };
    const Case cases[] = {{"a restore in the snapshot, a save in the folder", snap, data},
                          {"a restore in the folder, a save in the snapshot", data, snap}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OtherCopy restoring(c.holder, [&] { return holdAsARestore(c.holder); });
        ASSERT_EQ(restoring.said(), "held");
        guardFolder(c.saver);
        QStringList waited;
        setWaitHook([&](const QString &what) {
            if (!what.isEmpty())
                waited << what;
        });
        const QString name = QStringLiteral("saved %1").arg(++n);
        EXPECT_EQ(saveOver(in(c.saver, "t.dbf"), name), "done");
        FolderHold mine;
        EXPECT_TRUE(mine.take(c.saver, 0)) << mine.error().toStdString();
        mine.release();
        setWaitHook({});
        EXPECT_TRUE(waited.isEmpty()) << waited.join('\n').toStdString();
        EXPECT_EQ(firstName(in(c.saver, "t.dbf")), name);
        if (c.saver == data)
            EXPECT_EQ(pvtest::sumOf(in(snap, "t.dbf")), snapTable) << "the save in the folder changed the snapshot";
    }
}

// Copies in one folder keep each other out as ever, also when they reach it
// by another path, and whether or not a snapshot names its lock file.
TEST_F(SnapshotLock, CopiesInOneFolderStillExcludeEachOtherByAnyPath)
{
    const auto link = [&](const QString &to, const QString &name) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(in(root.path(), name)).constData());
    };
    ASSERT_EQ(link(data, "link"), 0);
    ASSERT_EQ(link(root.path(), "up"), 0);
    const QString paths[] = {data, in(root.path(), "link"), in(root.path(), "up/data")};
    // The other copy holds on whatever is waited: a wait only slows this.
    io::setActionWaitMs(50);
    const std::string kReplaced = "The data files are being restored, updated or backed up by another copy of "
                                  "Pellandrovick; try again when it has finished.";
    for (const bool snapshotToo : {false, true}) {
        if (snapshotToo)
            snapshot();
        for (const QString &theirs : paths) {
            for (const bool alone : {true, false}) {
                const std::string at = (snapshotToo ? "with a snapshot, " : "") + theirs.toStdString()
                                       + (alone ? " held alone" : " held shared");
                OtherCopy other(theirs, [&] { return alone ? holdAlone(theirs) : holdShared(theirs); });
                ASSERT_EQ(other.said(), "held") << at;
                for (const QString &mine : paths) {
                    guardFolder(mine);
                    FolderHold hold;
                    EXPECT_FALSE(hold.take(mine, 0)) << at << ", taken by " << mine.toStdString();
                    FolderShare open(in(mine, "t.dbf"));
                    EXPECT_EQ(open.ok(), !alone) << at << ", opened by " << mine.toStdString();
                    if (alone)
                        EXPECT_EQ(open.error().toStdString(), kReplaced) << at;
                }
            }
        }
    }
}

// A copy that sees the folder numbered otherwise (the server's own disk
// beside its clients) locks another byte for the folder; while the lock
// file has one name, the byte every copy takes keeps the two apart.
TEST_F(SnapshotLock, ACopySeeingTheFolderNumberedOtherwiseIsStillKeptOut)
{
    const ino_t folder = statOf(data).st_ino;
    const off_t theirs = folderLockByte(quint64(folder) + 1);
    ASSERT_NE(theirs, folderLockByte(folder));
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "held alone" : "held shared");
        const QString lockFile = in(data, kFolderLockFile);
        OtherCopy other(data, [&] {
            const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
            const short type = alone ? F_WRLCK : F_RDLCK;
            return fd >= 0 && io::setLock(fd, type, kFolderCommonByte, 1) && io::setLock(fd, type, theirs, 1)
                       ? QByteArray("held")
                       : QByteArray("not held");
        });
        ASSERT_EQ(other.said(), "held");
        FolderHold hold;
        EXPECT_FALSE(hold.take(data, 0));
        // Held alone on the common byte only, as far as this copy can tell:
        // that is a restore or an update, not a writer that keeps on.
        EXPECT_EQ(hold.error().toStdString(),
                  alone ? "The data files are being restored, updated or backed up by another copy of "
                          "Pellandrovick; try again when it has finished."
                        : "Another copy of Pellandrovick keeps writing the data files.");
        FolderShare open(in(data, "t.dbf"));
        EXPECT_EQ(open.ok(), !alone);
    }
}

// A copy refused the folder keeps none of it: the byte every copy takes,
// had before the folder's own was refused, is let go. Once the lock file
// has one name again and the copy in the way ends, the next copy takes the
// folder alone, though the refused one lives on.
TEST_F(SnapshotLock, ACopyRefusedTheFolderKeepsNoOtherCopyOut)
{
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "refused alone" : "refused shared");
        snapshot();
        std::optional<OtherCopy> inTheWay;
        // With two names it takes the folder's own byte only.
        inTheWay.emplace(data, [&] { return holdAlone(data); });
        ASSERT_EQ(inTheWay->said(), "held");
        ASSERT_TRUE(QDir(snap).removeRecursively());
        ASSERT_EQ(statOf(in(data, kFolderLockFile)).st_nlink, 1u);
        guardFolder(data);
        FolderHold hold;
        std::optional<FolderShare> open;
        if (alone) {
            EXPECT_FALSE(hold.take(data, 0));
        } else {
            open.emplace(in(data, "t.dbf"));
            EXPECT_FALSE(open->ok());
        }
        inTheWay.reset();
        OtherCopy next(data, [&] { return holdAlone(data); });
        EXPECT_EQ(next.said(), "held");
    }
}

// A snapshot taken while a copy holds the folder alone changes nothing for
// it; the folder's name taken by another folder (the snapshot moved back in
// its place) is a hold lost, though the lock file is the same file.
TEST_F(SnapshotLock, AFolderReplacedUnderItsNameIsAHoldLostAndASnapshotIsNot)
{
    FolderHold hold;
    ASSERT_TRUE(hold.take(data, 0)) << hold.error().toStdString();
    snapshot();
    EXPECT_EQ(folderHoldLost(), "");
    EXPECT_TRUE(FileFolder(data).holdKept());

    ASSERT_EQ(::rename(QFile::encodeName(data).constData(), QFile::encodeName(in(root.path(), "data-old")).constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(snap).constData(), QFile::encodeName(data).constData()), 0);
    EXPECT_EQ(folderHoldLost(), data + ": another folder was put under the data folder's name while this copy of "
                                       "Pellandrovick had the data files to itself; it stopped there, and changed "
                                       "nothing in the folder now under that name.");
    EXPECT_FALSE(FileFolder(data).holdKept());
    EXPECT_TRUE(heldFolderMove().moved);
    EXPECT_TRUE(heldFolderMove().replaced);
    EXPECT_EQ(heldFolderMove().nowAt, in(root.path(), "data-old")) << "where the held folder went";
    // A copy started since has the folder now under that name alone.
    OtherCopy since(data, [&] { return holdAlone(data); });
    EXPECT_EQ(since.said(), "held");
}

// The data folder moved away, or a folder above it renamed, with nothing
// put under its name: a hold lost, told as a move and never as a folder
// put in its place, and where the folder went is known while it is there.
TEST_F(SnapshotLock, AFolderMovedAwayWithNothingUnderItsNameIsToldAsMoved)
{
    enum How { Moved, ParentRenamed, Deleted };
    const struct
    {
        const char *name;
        How how;
    } cases[] = {{"moved away", Moved}, {"a folder above renamed", ParentRenamed}, {"deleted", Deleted}};
    const auto move = [](const QString &from, const QString &to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    const auto unguard = qScopeGuard([] { guardFolder(QString()); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QString above = in(top.path(), "above"), folder = in(above, "data");
        ASSERT_TRUE(QDir().mkpath(folder));
        guardFolder(folder);
        FolderHold hold;
        ASSERT_TRUE(hold.take(folder, 0)) << hold.error().toStdString();
        QString nowAt;
        switch (c.how) {
        case Moved:
            nowAt = in(above, "data-old");
            ASSERT_TRUE(move(folder, nowAt));
            break;
        case ParentRenamed:
            nowAt = in(in(top.path(), "renamed"), "data");
            ASSERT_TRUE(move(above, in(top.path(), "renamed")));
            break;
        case Deleted: ASSERT_TRUE(QDir(folder).removeRecursively()); break;
        }
        EXPECT_EQ(folderHoldLost().toStdString(),
                  (folder + ": the data folder was moved away, or a folder above it renamed, while this copy of "
                            "Pellandrovick had the data files to itself; it stopped there. Nothing is under that "
                            "name now.")
                      .toStdString());
        EXPECT_FALSE(FileFolder(folder).holdKept());
        const HeldFolderMove moved = heldFolderMove();
        EXPECT_TRUE(moved.moved);
        EXPECT_FALSE(moved.replaced);
        EXPECT_EQ(moved.nowAt, nowAt);

        // Another folder made under the name since is told as put back.
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(folderHoldLost().startsWith(folder + ": another folder was put under the data folder's name"))
            << folderHoldLost().toStdString();
        EXPECT_TRUE(heldFolderMove().replaced);
        EXPECT_EQ(heldFolderMove().nowAt, nowAt);
    }
}

// A copy whose lock file was removed while it held the folder alone stays
// stopped for as long as its hold lives, however many lock files are made
// and removed meanwhile and whatever inode numbers the disk hands them: the
// descriptor the hold was taken through stays open, and no file made while
// it is open is the file it is open on. Once it lets go, it follows the
// lock file the folder names now.
TEST_F(SnapshotLock, AHoldLostStaysLostWhileItLivesAndThenFollowsTheNewLockFile)
{
    const QString lockFile = in(data, kFolderLockFile);
    std::optional<OtherCopy> since;
    {
        FolderHold hold;
        ASSERT_TRUE(hold.take(data, 0)) << hold.error().toStdString();
        ASSERT_TRUE(QFile::remove(lockFile));
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(QFile(lockFile).open(QIODevice::WriteOnly));
            for (int k = 0; k < 5; ++k)
                QFile(in(data, QStringLiteral("scratch%1").arg(k))).open(QIODevice::WriteOnly);
            EXPECT_TRUE(folderHoldLost().contains("removed or replaced")) << folderHoldLost().toStdString();
            EXPECT_FALSE(FileFolder(data).holdKept());
            EXPECT_FALSE(heldFolderMove().moved) << "the folder kept its name";
            for (int k = 0; k < 5; ++k)
                QFile::remove(in(data, QStringLiteral("scratch%1").arg(k)));
            if (round < 19)
                ASSERT_TRUE(QFile::remove(lockFile));
        }
        // A copy started since has the folder alone on the new lock file.
        since.emplace(data, [&] { return holdAlone(data); });
        ASSERT_EQ(since->said(), "held");
        EXPECT_TRUE(folderHoldLost().contains("removed or replaced"));
    }
    EXPECT_EQ(folderHoldLost(), "");
    {
        FolderShare open(in(data, "t.dbf"));
        EXPECT_FALSE(open.ok()) << "the new lock file's holder was not waited for";
    }
    since.reset();
    FolderShare open(in(data, "t.dbf"));
    EXPECT_TRUE(open.ok()) << open.error().toStdString();
}

// A lock file a snapshot also names is the program's own: it is locked as
// it is, and its mode, bytes and times stay as they were, here and in the
// snapshot, though its mode lets only its owner write it.
TEST_F(SnapshotLock, ALockFileWithOtherNamesIsUsedAsItIsAndNeverChanged)
{
    const QString lockFile = in(data, kFolderLockFile);
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0644), 0);
    snapshot();
    const struct stat before = statOf(lockFile);
    for (const QString &folder : {data, snap}) {
        SCOPED_TRACE(folder.toStdString());
        guardFolder(folder);
        {
            FolderShare open(in(folder, "t.dbf"));
            EXPECT_TRUE(open.ok()) << open.error().toStdString();
        }
        FolderHold hold;
        EXPECT_TRUE(hold.take(folder, 0)) << hold.error().toStdString();
    }
    const struct stat after = statOf(lockFile);
    EXPECT_EQ(after.st_mode & 07777, 0644u) << "its mode changed";
    EXPECT_EQ(after.st_size, 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ino, statOf(in(snap, kFolderLockFile)).st_ino) << "it was replaced";
}

// Every inode number gives a byte inside the file offsets the system takes,
// never the common byte, and folders numbered apart lock bytes apart.
TEST(FolderLockByte, EveryInodeNumberGivesALockableByteOfItsOwn)
{
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath("lock"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const quint64 numbers[] = {0, 1, 2, 12345, (quint64(1) << 61) - 1, quint64(1) << 61, quint64(LLONG_MAX),
                               quint64(1) << 63, ~quint64(0)};
    for (const quint64 n : numbers) {
        SCOPED_TRACE(n);
        const off_t byte = folderLockByte(n);
        EXPECT_GT(byte, kFolderCommonByte);
        EXPECT_TRUE(io::setLock(file.handle(), F_WRLCK, byte, 1)) << io::systemError().toStdString();
        EXPECT_TRUE(io::setLock(file.handle(), F_UNLCK, byte, 1));
    }
    EXPECT_NE(folderLockByte(12345), folderLockByte(12346));
}

} // namespace dbf_folderlock_snapshot_test
