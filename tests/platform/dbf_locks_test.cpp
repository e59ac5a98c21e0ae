// Open modes, record locks and exclusive operations, within this process and
// against a second process.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace dbf_locks_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

// Runs fn in a forked child and returns its result (0..255), -1 on a crash.
int inChild(const std::function<int()> &fn)
{
    // fn runs only in the child, which leaves through _exit so the parent's exit handlers and
    // stdio buffers are not run a second time. The exit status keeps only the low eight bits of
    // fn's result.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn());
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class DbfLocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tmp.enter();
        // Three records a, b and c with a memo field. The server is local to SetUp, and the tests
        // expect no holder of the table to be left when they begin.
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"NOTE", 'M', 10, 0}}));
        DBSERVER db(FILESPEC("t.dbf"));
        appendNames(db, {"a", "b", "c"});
    }
    pvtest::TempDataFolder tmp;
};

TEST_F(DbfLocks, ExclusiveOpenNeedsTheFileToItself)
{
    struct Case
    {
        const char *name;
        // The constructor's second and third arguments are shared and read-only, in that order.
        bool firstShared, firstReadOnly, secondShared, secondReadOnly, secondOpens;
    };
    // Shared and read-only opens sit together. An exclusive open is refused beside any other open,
    // and nothing opens beside an exclusive one.
    const std::vector<Case> cases = {
        {"shared beside shared", true, false, true, false, true},
        {"read-only beside shared", true, false, true, true, true},
        {"exclusive beside shared", true, false, false, false, false},
        {"exclusive beside read-only", true, true, false, false, false},
        {"shared beside exclusive", false, false, true, false, false},
        {"read-only beside exclusive", false, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DBSERVER first(FILESPEC("t.dbf"), c.firstShared, c.firstReadOnly);
        ASSERT_TRUE(first.isOpen()) << first.STATUS().toStdString();
        {
            DBSERVER second(FILESPEC("t.dbf"), c.secondShared, c.secondReadOnly);
            EXPECT_EQ(second.isOpen(), c.secondOpens);
            // A refused open leaves a message in STATUS; a successful one leaves it empty.
            EXPECT_EQ(second.STATUS().isEmpty(), c.secondOpens);
        }
        // The same open is tried from a forked child and must get the same answer.
        const int other = inChild([&] {
            DBSERVER second(FILESPEC("t.dbf"), c.secondShared, c.secondReadOnly);
            return second.isOpen() ? 1 : 0;
        });
        EXPECT_EQ(other, c.secondOpens ? 1 : 0) << "from another process";
        first.CLOSE();
        DBSERVER after(FILESPEC("t.dbf"), c.secondShared, c.secondReadOnly);
        EXPECT_TRUE(after.isOpen()) << "the close released the file";
    }
}

TEST_F(DbfLocks, RecordLockRefusedToAnotherProcessUntilClosed)
{
    DBSERVER db(FILESPEC("t.dbf"));
    ASSERT_TRUE(db.GOTO(2));
    ASSERT_TRUE(db.RLOCK());
    auto probe = [] {
        DBSERVER other(FILESPEC("t.dbf"));
        // Bit 1 says record 2 could be locked and bit 2 says record 1 could. So 2 means only
        // record 1 was free, and 3 means both were.
        return (other.RLOCK(2) ? 1 : 0) | (other.RLOCK(1) ? 2 : 0);
    };
    EXPECT_EQ(inChild(probe), 2) << "record 2 is held, record 1 is free";
    {
        DBSERVER sameProcess(FILESPEC("t.dbf"));
        EXPECT_FALSE(sameProcess.RLOCK(2)) << "a second server of this process is refused too";
        // The whole-file lock is refused while db holds a record.
        EXPECT_FALSE(sameProcess.FLOCK());
    }
    ASSERT_TRUE(db.UNLOCK());
    EXPECT_EQ(inChild(probe), 3) << "released by UNLOCK";
    ASSERT_TRUE(db.RLOCK(2));
    EXPECT_EQ(inChild(probe), 2);
    db.CLOSE();
    EXPECT_EQ(inChild(probe), 3) << "released by CLOSE";
}

TEST_F(DbfLocks, PackAndZapNeedTheFileToThemselves)
{
    {
        DBSERVER db(FILESPEC("t.dbf"));
        db.GOTO(2);
        // Record 2 gets a memo that the pack below must carry along. Record 1 is deleted so that
        // PACK has something to remove.
        db.FIELDPUT("NOTE", "memo of b");
        db.GOTO(1);
        ASSERT_TRUE(db.DELETE());
    }
    const QByteArray before = readAll("t.dbf");
    for (const char *op : {"PACK", "ZAP"}) {
        SCOPED_TRACE(op);
        auto run = [op] {
            DBSERVER db(FILESPEC("t.dbf"));
            return (QString(op) == "PACK" ? db.PACK() : db.ZAP()) ? 1 : 0;
        };
        {
            // A shared read-only holder is enough to block both operations.
            DBSERVER holder(FILESPEC("t.dbf"), true, true);
            EXPECT_EQ(run(), 0) << "held by another server of this process";
            EXPECT_EQ(inChild(run), 0) << "tried from another process";
        }
        EXPECT_EQ(readAll("t.dbf"), before) << "a refused operation leaves the file alone";
    }
    // Another process holds the table while this one tries.
    int ready[2], done[2];
    // ready tells the parent that the child has opened the table; done tells the child to exit.
    // The parent blocks on ready, so its attempts all happen while the child holds the table.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        DBSERVER holder(FILESPEC("t.dbf"));
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        // _exit skips the holder's destructor. The test expects the process ending to release the
        // table.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    {
        DBSERVER db(FILESPEC("t.dbf"));
        EXPECT_FALSE(db.PACK());
        EXPECT_FALSE(db.ZAP());
        EXPECT_FALSE(db.STATUS().isEmpty());
    }
    (void)!write(done[1], &c, 1);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(readAll("t.dbf"), before);

    DBSERVER db(FILESPEC("t.dbf"));
    ASSERT_TRUE(db.PACK()) << db.STATUS().toStdString();
    // Record 1 (a) is gone, and b and c are now records 1 and 2.
    EXPECT_EQ(db.RECCOUNT(), 2);
    EXPECT_EQ(namesInOrder(db), QStringList({"b", "c"}));
    db.GOTOP();
    EXPECT_EQ(db.FIELDGET("NOTE").toString(), "memo of b") << "memos follow their packed records";
    ASSERT_TRUE(db.ZAP());
    EXPECT_EQ(db.RECCOUNT(), 0);
    EXPECT_TRUE(db.EOF_());
    db.CLOSE();
    // An emptied table keeps only its header: 32 bytes, three 32-byte field descriptors, the
    // terminator byte and one more byte, with no records.
    EXPECT_EQ(readAll("t.dbf").size(), 32 + 3 * 32 + 1 + 1);
}

TEST_F(DbfLocks, ChangesOfAnotherProcessAreSeenAfterAMove)
{
    DBSERVER db(FILESPEC("t.dbf"));
    db.GOTOP();
    EXPECT_EQ(db.RECCOUNT(), 3);
    // The child writes and closes while db stays on record 1.
    ASSERT_EQ(inChild([] {
                  DBSERVER other(FILESPEC("t.dbf"));
                  other.GOTOP();
                  other.FIELDPUT("NAME", "changed");
                  other.FIELDPUT("NOTE", "new memo");
                  appendNames(other, {"d", "e"});
                  return other.CLOSE() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(db.RECCOUNT(), 5) << "the count is read from the file";
    db.GOBOTTOM();
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "e");
    db.GOTOP();
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "changed");
    EXPECT_EQ(db.FIELDGET("NOTE").toString(), "new memo");
    // Both append: neither overwrites the other's records.
    ASSERT_EQ(inChild([] {
                  DBSERVER other(FILESPEC("t.dbf"));
                  appendNames(other, {"x1", "x2", "x3"});
                  return 0;
              }),
              0);
    // The child's appends made records 6 to 8, so db's append must take record 9, after them.
    appendNames(db, {"y1"});
    EXPECT_EQ(db.RECCOUNT(), 9);
    EXPECT_EQ(namesInOrder(db).last(), "y1");
}

// Holds one byte of the engine's lock region through a descriptor of its own,
// as a stalled writer elsewhere would.
class ForeignLock
{
public:
    // Takes a non-blocking write lock on one byte through a descriptor of its own. As an
    // open-file-description lock it belongs to that descriptor, not to the process, so it
    // conflicts with other locks on that byte even from this process. ok() is true only if both
    // the open and the lock succeeded.
    ForeignLock(const char *file, off_t byte) : m_fd(open(file, O_RDWR))
    {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = byte;
        fl.l_len = 1;
        m_ok = m_fd >= 0 && fcntl(m_fd, F_OFD_SETLK, &fl) == 0;
    }
    ~ForeignLock() { release(); }
    // Closing the descriptor drops the lock. m_fd becomes -1 so the destructor after an explicit
    // release closes nothing a second time.
    void release()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    bool ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = false;
};

TEST_F(DbfLocks, FailedWritesAreReportedNotHidden)
{
    // Byte kBase of t.dbt and byte kBase+1 of t.dbf are held below.
    constexpr off_t kBase = 1000000000;
    DBSERVER db(FILESPEC("t.dbf"));
    db.GOTOP();
    const QByteArray before = readAll("t.dbf");
    {
        ForeignLock memoAlloc("t.dbt", kBase);
        ASSERT_TRUE(memoAlloc.ok());
        // FIELDPUT returns the value without writing it; the write is attempted on the SKIP and
        // fails while the memo byte is held.
        EXPECT_EQ(db.FIELDPUT("NOTE", "needs new blocks").toString(), "needs new blocks");
        EXPECT_FALSE(db.SKIP()) << "the record could not be written";
        EXPECT_FALSE(db.STATUS().isEmpty());
        EXPECT_EQ(db.RECNO(), 1) << "the server stays on the unwritten record";
        EXPECT_EQ(db.FIELDGET("NOTE").toString(), "") << "as the file holds it";
        EXPECT_EQ(readAll("t.dbf"), before);
    }
    // Written later, the change would be a save its user was told had failed.
    EXPECT_TRUE(db.COMMIT()) << "nothing is left to write once the memo file is free";
    EXPECT_EQ(readAll("t.dbf"), before);
    {
        // With byte kBase+1 of t.dbf held, APPEND fails and the record count stays 3.
        ForeignLock append("t.dbf", kBase + 1);
        ASSERT_TRUE(append.ok());
        EXPECT_FALSE(db.APPEND());
        EXPECT_FALSE(db.STATUS().isEmpty());
        EXPECT_EQ(db.RECCOUNT(), 3);
    }
    EXPECT_TRUE(db.APPEND());
    EXPECT_EQ(db.RECCOUNT(), 4);
    db.CLOSE();
    DBSERVER again(FILESPEC("t.dbf"));
    // The reopened table still has no note, because the refused memo never reached the file.
    EXPECT_EQ(again.FIELDGET("NOTE").toString(), "");
}

} // namespace

} // namespace dbf_locks_test
