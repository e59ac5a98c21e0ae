// A write the user is told failed stays failed: a crash right after it does
// not let the next open make it, and a failure the disk would not let the
// table take back stops every later write and keeps what the next open
// needs to settle it. A table or memo file replaced under an open server
// is written no more.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/child.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dbf_failed_writes_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

const QString kLog = QStringLiteral("t.dbf.pvr");

// Table t holds "a" (1) and "b" (2).
void makeTable()
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}, true));
    QFile::remove(kLog);
    DBSERVER db(FILESPEC("t.dbf"));
    appendNames(db, {"a", "b"});
    ASSERT_TRUE(db.CLOSE());
}

// "name/n" of every record, as an open for writing finds them.
QStringList records()
{
    DBSERVER db(FILESPEC("t.dbf"));
    EXPECT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
    QStringList out;
    for (db.GOTOP(); !db.EOF_(); db.SKIP())
        out << db.FIELDGET("NAME").toString().trimmed() + "/" + QString::number(db.FIELDGET("N").toInt());
    EXPECT_EQ(db.checkWhole(), "");
    return out;
}

// Renames record 1 after a failure that left the table unsettled: the
// server refuses, saying why.
void writeOther(DBSERVER &db)
{
    db.GOTO(1);
    db.FIELDPUT("NAME", "other");
    db.COMMIT();
    EXPECT_TRUE(db.STATUS().contains(u"nothing more is written")) << db.STATUS().toStdString();
}

// Fails the calls of the kinds given, counted from the first call, with an
// I/O error; lets the others through.
struct Faults
{
    std::vector<std::pair<FileCall, int>> failing; // the n-th (from 0) call of that kind
    std::function<void()> meanwhile;               // run as a failing call fails
    int seen[3] = {0, 0, 0};

    WriteFault operator()(FileCall kind)
    {
        const int n = seen[int(kind)]++;
        for (const auto &[k, at] : failing)
            if (k == kind && at == n) {
                if (meanwhile)
                    meanwhile();
                return WriteFault::IoError;
            }
        return WriteFault::None;
    }
};

class DbfFailedWrites : public ::testing::Test
{
protected:
    void SetUp() override { tmp.enter(); }
    void TearDown() override { setFaultHook({}); }
    pvtest::TempDataFolder tmp;
};

} // namespace

// Record 2 renamed, with the log's sync or the record's own write failing:
// the process ends right after it is told, and the next open finds the
// record as it was.
TEST_F(DbfFailedWrites, ARewriteToldAsFailedIsNotMadeByTheNextOpenAfterACrash)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<FileCall, int>> failing;
    };
    // The log's entry is written and synced, then the record is written.
    const Case cases[] = {
        {"the log's sync", {{FileCall::Sync, 0}}},
        {"the record's write", {{FileCall::Write, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        const pvtest::ChildOutcome run = pvtest::runInChild([&]() -> QByteArray {
            DBSERVER db(FILESPEC("t.dbf"));
            db.GOTO(2);
            db.FIELDPUT("NAME", "renamed");
            setFaultHook(Faults{c.failing, {}});
            if (db.COMMIT())
                return "saved";
            setFaultHook({});
            if (db.failedWriteMayShow())
                return "may show";
            ::_exit(0); // a crash: no close
        });
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.said.toStdString(), "");
        EXPECT_EQ(records(), QStringList({"a/1", "b/2"}));
    }
}

// The record's write fails after changing part of the record, and the old
// record cannot be put back: the server says the failed write may show and
// writes nothing more, and its close keeps the log, whose entry makes the
// record whole at the next open.
TEST_F(DbfFailedWrites, ARewriteNeitherMadeNorTakenBackStopsTheServerAndLeavesTheLogToSettleIt)
{
    makeTable();
    const QByteArray table = readAll("t.dbf");
    const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(table.constData() + 10);
    {
        DBSERVER db(FILESPEC("t.dbf"));
        db.GOTO(2);
        db.FIELDPUT("NAME", "renamed");
        db.FIELDPUT("N", 7);
        // The write takes its first bytes in before it fails.
        const auto tear = [&] {
            const int fd = ::open("t.dbf", O_WRONLY);
            ASSERT_EQ(::pwrite(fd, " ren", 4, headerLength + recordLength), 4);
            ::close(fd);
        };
        setFaultHook(Faults{{{FileCall::Write, 1}, {FileCall::InPlace, 0}}, tear});
        EXPECT_FALSE(db.COMMIT());
        setFaultHook({});
        EXPECT_TRUE(db.failedWriteMayShow());
        writeOther(db);
        db.CLOSE();
    }
    EXPECT_GT(QFileInfo(kLog).size(), 0) << "the close emptied the log the torn record needs";
    EXPECT_EQ(records(), QStringList({"a/1", "renamed/7"}));
}

// An append whose sync fails is taken back by marking its record deleted,
// on the disk. When that mark cannot be written or synced the new record
// may show after a power loss: the server says so and writes nothing more.
TEST_F(DbfFailedWrites, AnAppendThatCannotBeTakenBackStopsTheServer)
{
    const auto append = [](DBSERVER &db) {
        bool ok = db.LOCKAPPEND() && db.APPEND();
        if (ok) {
            db.FIELDPUT("NAME", "new");
            ok = db.COMMIT();
        }
        db.UNLOCKAPPEND();
        return ok;
    };
    // The calls of an undisturbed append: its last sync is the one that
    // tells it kept.
    makeTable();
    Faults counted;
    {
        DBSERVER db(FILESPEC("t.dbf"));
        setFaultHook([&](FileCall kind) { return counted(kind); });
        ASSERT_TRUE(append(db)) << db.STATUS().toStdString();
        setFaultHook({});
    }
    const int lastSync = counted.seen[int(FileCall::Sync)] - 1;
    ASSERT_GE(lastSync, 0);
    struct Case
    {
        const char *what;
        std::pair<FileCall, int> alsoFailing;
    };
    const Case cases[] = {
        {"the deletion mark's write", {FileCall::InPlace, counted.seen[int(FileCall::InPlace)]}},
        {"the deletion mark's sync", {FileCall::Sync, lastSync + 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        DBSERVER db(FILESPEC("t.dbf"));
        setFaultHook(Faults{{{FileCall::Sync, lastSync}, c.alsoFailing}, {}});
        EXPECT_FALSE(append(db));
        setFaultHook({});
        EXPECT_TRUE(db.failedWriteMayShow());
        writeOther(db);
        EXPECT_FALSE(db.APPEND());
        db.CLOSE();
        EXPECT_EQ(records().value(0), "a/1");
    }
}

// A folder this user may write the table in but make no file in: the
// rewrite cannot be logged, so it is not made, and the user is told why.
TEST_F(DbfFailedWrites, ARewriteWhoseLogCannotBeMadeIsRefused)
{
    makeTable();
    const QByteArray folder = QFile::encodeName(QDir::currentPath());
    // Root makes files anywhere: the save is made as another user then.
    const std::optional<pvtest::SystemUser> other = pvtest::systemUser("nobody");
    if (::geteuid() == 0 && !other)
        GTEST_SKIP() << "needs the user nobody to act as a user of the folder without root";
    ASSERT_EQ(::chmod("t.dbf", 0666), 0);
    ASSERT_EQ(::chmod(folder.constData(), other ? 0755 : 0555), 0);
    const pvtest::ChildOutcome run = pvtest::runInChild(
        [&]() -> QByteArray {
            DBSERVER db(FILESPEC(QDir(QFile::decodeName(folder)).filePath("t.dbf")));
            if (!db.STATUS().isEmpty())
                return "not opened: " + db.STATUS().toUtf8();
            db.GOTO(2);
            db.FIELDPUT("NAME", "renamed");
            return db.COMMIT() ? "saved" : db.STATUS().toUtf8();
        },
        other);
    ::chmod(folder.constData(), 0700);
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.said.startsWith("Cannot write " + folder + "/t.dbf.pvr: Permission denied"))
        << run.said.constData();
    EXPECT_EQ(records(), QStringList({"a/1", "b/2"}));
}

// Put in place by a restore or a merge while a server has the old ones
// open: the table, or only its memo file. The server refuses the write and
// the files in place stay as they were put there.
TEST_F(DbfFailedWrites, NothingIsWrittenOnceTheTableOrItsMemoFileWasReplaced)
{
    struct Case
    {
        const char *what;
        const char *replaced;
        std::function<bool(DBSERVER &)> write;
    };
    const Case cases[] = {
        {"an append to a replaced table", "t.dbf", [](DBSERVER &db) { return db.APPEND(); }},
        {"a text into a replaced memo file", "t.dbt",
         [](DBSERVER &db) {
             db.GOTO(1);
             db.FIELDPUT("NOTE", QStringLiteral("a note written later"));
             return db.COMMIT();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, true));
        QFile::remove(kLog);
        {
            DBSERVER db(FILESPEC("t.dbf"));
            ASSERT_TRUE(db.APPEND());
            db.FIELDPUT("NAME", "a");
            db.FIELDPUT("NOTE", QStringLiteral("the first note"));
            ASSERT_TRUE(db.COMMIT());
        }
        DBSERVER db(FILESPEC("t.dbf"));
        ASSERT_TRUE(db.STATUS().isEmpty());
        QFile::remove("copy");
        ASSERT_TRUE(QFile::copy(c.replaced, "copy"));
        ASSERT_EQ(std::rename("copy", c.replaced), 0);
        const QByteArray dbf = readAll("t.dbf"), dbt = readAll("t.dbt");
        EXPECT_FALSE(c.write(db));
        EXPECT_TRUE(db.STATUS().contains(u"was replaced")) << db.STATUS().toStdString();
        EXPECT_TRUE(db.replacedMeanwhile());
        db.CLOSE();
        EXPECT_EQ(readAll("t.dbf"), dbf);
        EXPECT_EQ(readAll("t.dbt"), dbt);
    }
}

} // namespace dbf_failed_writes_test
