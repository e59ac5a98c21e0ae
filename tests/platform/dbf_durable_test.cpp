// A table's writes across a crash and a power loss, and the waits between
// two copies: a record rewritten in place and torn by a crash is whole at
// the next open, and the whole-table check finds it torn until then; an
// append cut short by a power loss, which may keep any of its writes not yet
// synced, shows the new record to every reader or to none; a rewrite log
// found beside a table is checked before it is trusted; and a copy waits for
// another one that holds a lock only for a moment, or packs the table.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/dbfread.h"
#include "tests/support/pipe.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace dbf_durable_test {

using namespace pv::dbf;
using namespace dbftest;
using pvtest::Pipe;

namespace {

const QString kLog = QStringLiteral("t.dbf.pvr");

// Every slot field of the layout record tagged, so that two saves differ in
// each of them; the texts are long enough to take blocks of their own.
void writeVersion(DBSERVER &db, char tag)
{
    for (int n = 1; n <= 42; ++n) {
        db.FIELDPUT(QStringLiteral("OB%1").arg(n), QString(80, QChar(tag)));
        db.FIELDPUT(QStringLiteral("OT%1").arg(n), QString(300 + n, QChar(tag)));
    }
}

// The tag every slot field of the current record carries, '?' when they
// do not all carry one.
char wholeTag(DBSERVER &db)
{
    const QString first = db.FIELDGET("OB1").toString();
    const QChar tag = first.isEmpty() ? QChar(u'?') : first.at(0);
    for (int n = 1; n <= 42; ++n)
        if (db.FIELDGET(QStringLiteral("OB%1").arg(n)).toString() != QString(80, tag)
            || db.FIELDGET(QStringLiteral("OT%1").arg(n)).toString() != QString(300 + n, tag))
            return '?';
    return char(tag.unicode());
}

// Gala between two other layouts, saved once as 'a'.
void makeLayouts()
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), layoutFields(), true));
    QFile::remove(kLog);
    DBSERVER db(FILESPEC("t.dbf"));
    for (const char *name : {"First", "Gala", "Last"}) {
        ASSERT_TRUE(db.APPEND());
        db.FIELDPUT("LODE", name);
        writeVersion(db, 'a');
    }
    ASSERT_TRUE(db.CLOSE());
}

bool toGala(DBSERVER &db)
{
    db.GOTOP();
    return db.LOCATE([&] { return db.FIELDGET("LODE").toString().trimmed() == u"Gala"; });
}

// The file calls of an undisturbed save over Gala, let through.
int callsOfASaveOverGala()
{
    makeLayouts();
    DBSERVER db(FILESPEC("t.dbf"));
    EXPECT_TRUE(toGala(db));
    writeVersion(db, 'b');
    int calls = 0;
    setFaultHook([&](FileCall) {
        ++calls;
        return WriteFault::None;
    });
    EXPECT_TRUE(db.COMMIT());
    setFaultHook({});
    return calls;
}

// Runs fn in a child process that ends as fn leaves it; its exit code.
int inChild(const std::function<void()> &fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        fn();
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another copy that holds bytes of the engine's lock region, as one does
// while it writes, until it is let go.
class LockHolder
{
public:
    explicit LockHolder(const std::vector<std::pair<const char *, off_t>> &locks)
    {
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        bool held = true;
        for (const auto &[file, byte] : locks)
            held = io::setLock(::open(file, O_RDWR), F_WRLCK, byte, 1) && held;
        m_holding.send(held ? "1" : "0");
        m_go.receiveOne();
        ::_exit(0);
    }
    ~LockHolder()
    {
        letGo();
        ::waitpid(m_pid, nullptr, 0);
    }
    bool holds() { return m_holding.receiveOne() == '1'; }
    void letGo() { m_go.send("g"); }

private:
    Pipe m_holding, m_go;
    pid_t m_pid = -1;
};

class DbfDurable : public ::testing::Test
{
protected:
    void SetUp() override { tmp.enter(); }
    void TearDown() override
    {
        setFaultHook({});
        setWaitHook({});
    }
    pvtest::TempDataFolder tmp;
};

// Torn at each of its writes, or killed at a sync, a save over Gala leaves
// it whole, as it was or as saved, once the table is opened for writing.
// Until then a reader that repairs nothing (the table lies outside the data
// folder and is opened read-only) may find it torn, and the check says so.
TEST_F(DbfDurable, ARewriteTornByACrashIsWholeAtTheNextOpenAndTheCheckFindsItUntilThen)
{
    const int calls = callsOfASaveOverGala();
    ASSERT_GT(calls, 3);
    std::set<char> seen;
    bool checkFoundTorn = false;
    pvtest::DbfreadSnapshots snapshots({"LODE", "OB42", "OT42"});
    std::vector<QStringList> expected;
    for (int at = 0; at < calls; ++at) {
        SCOPED_TRACE("torn at call " + std::to_string(at));
        makeLayouts();
        const int exit = inChild([at] {
            DBSERVER db(FILESPEC("t.dbf"));
            if (!toGala(db))
                ::_exit(4);
            writeVersion(db, 'b');
            int seenCalls = 0;
            setFaultHook([&](FileCall) { return seenCalls++ == at ? WriteFault::Torn : WriteFault::None; });
            db.COMMIT();
        });
        ASSERT_EQ(exit, 0) << "ended by the torn call";
        {
            DBSERVER look(FILESPEC("t.dbf"), true, true);
            ASSERT_TRUE(look.STATUS().isEmpty()) << look.STATUS().toStdString();
            ASSERT_TRUE(toGala(look));
            if (wholeTag(look) == '?') {
                const QString check = look.checkWhole();
                EXPECT_TRUE(check.contains(u"Record 2 of")) << check.toStdString();
                checkFoundTorn = true;
            }
        }
        DBSERVER db(FILESPEC("t.dbf"));
        ASSERT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
        EXPECT_EQ(db.checkWhole(), "");
        ASSERT_TRUE(toGala(db));
        const char tag = wholeTag(db);
        EXPECT_TRUE(tag == 'a' || tag == 'b') << "Gala is half old, half new";
        seen.insert(tag);
        ASSERT_TRUE(db.CLOSE());
        EXPECT_EQ(QFileInfo(kLog).size(), 0) << "nothing is left to replay";
        // The independent reader reads the same, later, from a copy.
        snapshots.keep(tmp.file("t.dbf"));
        const QString ob(80, QChar(tag)), ot(300 + 42, QChar(tag));
        expected.push_back(QStringList{"First/" + QString(80, u'a') + "/" + QString(342, u'a'), "Gala/" + ob + "/" + ot,
                                "Last/" + QString(80, u'a') + "/" + QString(342, u'a')});
    }
    EXPECT_EQ(seen, (std::set<char>{'a', 'b'}));
    EXPECT_TRUE(checkFoundTorn) << "some call tore the record itself";
    EXPECT_EQ(snapshots.readAll(), expected);
}

// The table as each write of an append leaves it, and which calls were syncs.
struct Call
{
    FileCall kind;
    QByteArray before; // the table as the call found it
};

// The bytes a write changed: from the first that differs to the last, and
// what the file grew by.
struct Change
{
    qsizetype at = 0;
    QByteArray bytes;
};

Change changeBetween(const QByteArray &a, const QByteArray &b)
{
    qsizetype first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first])
        ++first;
    qsizetype lastA = a.size(), lastB = b.size();
    while (lastB > first && lastA > first && a[lastA - 1] == b[lastB - 1] && lastA == lastB) {
        --lastA;
        --lastB;
    }
    return {first, b.mid(first, lastB - first)};
}

QByteArray applied(QByteArray image, const Change &c)
{
    if (image.size() < c.at + c.bytes.size())
        image.resize(c.at + c.bytes.size(), '\0');
    image.replace(c.at, c.bytes.size(), c.bytes);
    return image;
}

// A power loss keeps what was synced and any of the writes after the last
// sync, in any combination. Every such table shows the engine and dbfread
// the same records: the old ones, or the old ones and the new one; and once
// the commit has said the record is added, the new one.
TEST_F(DbfDurable, AnAppendCutShortByAPowerLossShowsTheNewRecordToEveryReaderOrToNone)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}, true));
    {
        DBSERVER db(FILESPEC("t.dbf"));
        appendNames(db, {"a", "b"});
    }
    std::vector<Call> calls;
    {
        DBSERVER db(FILESPEC("t.dbf"));
        setFaultHook([&](FileCall kind) {
            calls.push_back({kind, readAll("t.dbf")});
            return WriteFault::None;
        });
        ASSERT_TRUE(db.LOCKAPPEND() && db.APPEND());
        db.FIELDPUT("NAME", "new");
        ASSERT_TRUE(db.COMMIT());
        setFaultHook({});
        db.UNLOCKAPPEND();
    }
    const QByteArray last = readAll("t.dbf");
    ASSERT_FALSE(calls.empty());
    std::vector<Change> changes(calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        changes[i] = changeBetween(calls[i].before, i + 1 < calls.size() ? calls[i + 1].before : last);

    std::map<QByteArray, bool> states; // and whether the commit had returned
    for (size_t cut = 0; cut <= calls.size(); ++cut) {
        // The last sync before the cut: what it synced is on the disk.
        QByteArray base = calls[0].before;
        size_t from = 0;
        for (size_t i = 0; i < cut; ++i)
            if (calls[i].kind == FileCall::Sync) {
                base = calls[i].before;
                from = i + 1;
            }
        std::vector<size_t> pending;
        for (size_t i = from; i < cut; ++i)
            if (calls[i].kind == FileCall::Write && !changes[i].bytes.isEmpty())
                pending.push_back(i);
        ASSERT_LE(pending.size(), 8u);
        for (unsigned kept = 0; kept < (1u << pending.size()); ++kept) {
            QByteArray image = base;
            for (size_t k = 0; k < pending.size(); ++k)
                if (kept & (1u << k))
                    image = applied(image, changes[pending[k]]);
            states[image] |= cut == calls.size();
        }
    }
    pvtest::DbfreadSnapshots independent({"NAME"});
    std::vector<QStringList> byEngine;
    std::vector<bool> told;
    for (const auto &[image, returned] : states) {
        told.push_back(returned);
        ASSERT_TRUE(writeAll("state.dbf", image));
        independent.keep(tmp.file("state.dbf"));
        DBSERVER db(FILESPEC("state.dbf"), true, true);
        byEngine.push_back(db.STATUS().isEmpty() ? namesInOrder(db) : QStringList{"! " + db.STATUS()});
    }
    const std::vector<QStringList> read = independent.readAll();
    ASSERT_EQ(read.size(), byEngine.size());
    for (size_t i = 0; i < byEngine.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        EXPECT_EQ(read[i], byEngine[i]) << "the two readers disagree";
        EXPECT_TRUE(byEngine[i] == QStringList({"a", "b", "new"}) || (!told[i] && byEngine[i] == QStringList({"a", "b"})))
            << byEngine[i].join(',').toStdString() << (told[i] ? " after the commit said it was added" : "");
    }
}

// What a crash leaves between syncing the log and writing the record: Gala
// is 'a' in the table and 'b' in the log.
void loggedNotWritten()
{
    makeLayouts();
    // The texts are synced, then the log: the record is the next write.
    EXPECT_EQ(inChild([] {
                  DBSERVER db(FILESPEC("t.dbf"));
                  toGala(db);
                  writeVersion(db, 'b');
                  int syncs = 0;
                  setFaultHook([&](FileCall kind) {
                      if (kind == FileCall::Sync)
                          ++syncs;
                      else if (syncs == 2)
                          ::_exit(0);
                      return WriteFault::None;
                  });
                  db.COMMIT();
              }),
              0);
}

char galaNow()
{
    DBSERVER db(FILESPEC("t.dbf"));
    EXPECT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
    return toGala(db) ? wholeTag(db) : '-';
}

// The log is read from the folder: what is not this table's own, whole
// record costs nothing, changes nothing, and is not followed elsewhere.
TEST_F(DbfDurable, ARewriteLogThatIsNotThisTablesOwnChangesNothing)
{
    loggedNotWritten();
    ASSERT_GT(QFileInfo(kLog).size(), 3858);
    EXPECT_EQ(galaNow(), 'b') << "the save the log holds is made";

    const QByteArray victim = "a file of the user's";
    struct Case
    {
        const char *what;
        std::function<void()> place; // puts the log beside the table
        char gala;                   // what Gala reads then
        // Why a save is refused while it stands there; empty: it is not.
        const char *refused = "";
    };
    const Case cases[] = {
        {"garbage", [] { writeAll(kLog, QByteArray(5000, 'x')); }, 'a'},
        {"a log far larger than any this program leaves", [] { writeAll(kLog, QByteArray(8 << 20, '\0')); }, 'a'},
        {"the log of a table since replaced by a copy",
         [] {
             QFile::copy("t.dbf", "copy.dbf");
             ::rename("copy.dbf", "t.dbf");
         },
         'a'},
        {"an entry cut short", [] { writeAll(kLog, readAll(kLog).chopped(9)); }, 'a'},
        {"an entry with one byte changed",
         [] {
             QByteArray bad = readAll(kLog);
             bad[100] = char(bad[100] ^ 1);
             writeAll(kLog, bad);
         },
         'a'},
        {"a whole entry with more after it", [] { writeAll(kLog, readAll(kLog) + QByteArray(700, '\x5a')); }, 'b'},
        {"a link to another file",
         [&] {
             QFile::remove(kLog);
             writeAll("victim", victim);
             QFile::link(tmp.file("victim"), kLog);
         },
         'a'},
        {"a folder",
         [] {
             QFile::remove(kLog);
             QDir().mkdir(kLog);
         },
         'a', "t.dbf.pvr is a folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(kLog);
        QDir().rmdir(kLog);
        QFile::remove("victim");
        loggedNotWritten();
        c.place();
        EXPECT_EQ(galaNow(), c.gala);
        // A save goes through, and the next open keeps it; or, where no log
        // can be made, it is refused and says why.
        {
            DBSERVER db(FILESPEC("t.dbf"));
            ASSERT_TRUE(toGala(db));
            writeVersion(db, 'c');
            if (*c.refused) {
                EXPECT_FALSE(db.COMMIT());
                EXPECT_TRUE(db.STATUS().contains(QLatin1String(c.refused))) << db.STATUS().toStdString();
            } else {
                EXPECT_TRUE(db.COMMIT()) << db.STATUS().toStdString();
            }
        }
        EXPECT_EQ(galaNow(), *c.refused ? c.gala : 'c');
        DBSERVER check(FILESPEC("t.dbf"), true, true);
        EXPECT_EQ(check.checkWhole(), "");
        if (QFileInfo::exists("victim"))
            EXPECT_EQ(readAll("victim"), victim) << "the link is not written through";
    }
    QFile::remove(kLog);
    QDir().rmdir(kLog);
}

// The log's entry as the engine writes it: magic, the table file's device
// and inode, header length, record length, record number, the record and a
// checksum of all that.
struct LogEntry
{
    QByteArray head; // up to the record
    QByteArray record;

    static LogEntry of(const QByteArray &log)
    {
        const auto length = qFromLittleEndian<quint32>(log.constData() + 24);
        return {log.left(32), log.mid(32, length)};
    }
    LogEntry with(int at, quint32 value) const
    {
        LogEntry e = *this;
        qToLittleEndian<quint32>(value, e.head.data() + at);
        return e;
    }
    quint32 field(int at) const { return qFromLittleEndian<quint32>(head.constData() + at); }
    QByteArray bytes() const
    {
        QByteArray e = head + record;
        qToLittleEndian<quint32>(quint32(record.size()), e.data() + 24);
        QByteArray sum(4, '\0');
        qToLittleEndian<quint32>(io::checksum(e.constData(), e.size()), sum.data());
        return e + sum;
    }
};

// An entry is replayed only into the table it was written for, as a whole
// record of that table's shape and inside it: anything else, signed as the
// engine signs its own, changes nothing and reads nothing past itself.
TEST_F(DbfDurable, ALogEntryOfAnotherShapeOrPlaceIsNotReplayed)
{
    constexpr int kHeaderLength = 20, kRecordNumber = 28;
    // What a crash leaves between syncing the log and rewriting record 2.
    auto loggedRename = [] {
        EXPECT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}, true));
        QFile::remove(kLog);
        {
            DBSERVER db(FILESPEC("t.dbf"));
            appendNames(db, {"a", "b"});
        }
        EXPECT_EQ(inChild([] {
                      DBSERVER db(FILESPEC("t.dbf"));
                      db.GOTO(2);
                      db.FIELDPUT("NAME", "renamed");
                      bool synced = false;
                      setFaultHook([&](FileCall kind) {
                          if (kind == FileCall::Sync)
                              synced = true;
                          else if (synced)
                              ::_exit(0);
                          return WriteFault::None;
                      });
                      db.COMMIT();
                  }),
                  0);
        return LogEntry::of(readAll(kLog));
    };
    struct Case
    {
        const char *what;
        std::function<QByteArray(const LogEntry &logged, const QByteArray &table)> log;
        QStringList names; // after the next open
    };
    using Table = const QByteArray &;
    const Case cases[] = {
        {"as logged", [](const LogEntry &e, Table) { return e.bytes(); }, {"a", "renamed"}},
        {"for a table of another header length",
         [](const LogEntry &e, Table) { return e.with(kHeaderLength, e.field(kHeaderLength) + 32).bytes(); },
         {"a", "b"}},
        {"shorter than a record", [](const LogEntry &e, Table) { return LogEntry{e.head, e.record.chopped(6)}.bytes(); },
         {"a", "b"}},
        {"longer than a record", [](const LogEntry &e, Table) { return LogEntry{e.head, e.record + "more  "}.bytes(); },
         {"a", "b"}},
        {"for record 0", [](const LogEntry &e, Table) { return e.with(kRecordNumber, 0).bytes(); }, {"a", "b"}},
        {"for a record past the last", [](const LogEntry &e, Table) { return e.with(kRecordNumber, 3).bytes(); },
         {"a", "b"}},
        // Whole but for its checksum's last byte, which is 0: past the end of
        // what was read lies a 0 too, so only the bound on the entry's
        // length tells it from a whole one.
        {"cut short by a last byte of 0",
         [](const LogEntry &e, Table) {
             LogEntry renamed = e;
             for (int i = 0; i < 26 * 26 * 26; ++i) {
                 renamed.record[8] = char('a' + i % 26);
                 renamed.record[9] = char('a' + i / 26 % 26);
                 renamed.record[10] = char('a' + i / 676);
                 const QByteArray whole = renamed.bytes();
                 if (whole.endsWith('\0'))
                     return whole.chopped(1);
             }
             ADD_FAILURE() << "no entry ends in 0";
             return QByteArray();
         },
         {"a", "b"}},
        {"after more of the record as it stands than any log a crash leaves",
         [](const LogEntry &e, Table table) {
             const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
             const QByteArray second = table.mid(headerLength + e.record.size(), e.record.size());
             const QByteArray unchanged = LogEntry{e.head, second}.bytes();
             QByteArray log;
             while (log.size() < 512 * 1024)
                 log += unchanged;
             return log + e.bytes();
         },
         {"a", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const LogEntry logged = loggedRename();
        ASSERT_EQ(logged.record.size(), 16);
        const QByteArray before = readAll("t.dbf");
        ASSERT_TRUE(writeAll(kLog, c.log(logged, before)));
        {
            DBSERVER db(FILESPEC("t.dbf"));
            ASSERT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
            EXPECT_EQ(namesInOrder(db), c.names);
            EXPECT_EQ(db.checkWhole(), "");
        }
        if (c.names.contains("b"))
            EXPECT_EQ(readAll("t.dbf"), before) << "the table is not written";
    }
}

// A log grown to where it is emptied, after the table is synced, is not
// written past that point when the sync fails: an open would not read so
// far, and a rewrite torn then would stay torn. The rewrite fails whole.
TEST_F(DbfDurable, ARewriteIsRefusedWhenTheFullLogCannotBeEmptied)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}, true));
    {
        DBSERVER db(FILESPEC("t.dbf"));
        appendNames(db, {"a", "b"});
    }
    {
        DBSERVER db(FILESPEC("t.dbf"));
        // Left so by copies whose table syncs kept failing.
        ASSERT_TRUE(writeAll(kLog, QByteArray(300 * 1024, 'x')));
        db.GOTOP();
        db.FIELDPUT("NAME", "renamed");
        // The table's sync fails; the log's own would go through.
        bool failed = false;
        setFaultHook([&](FileCall kind) {
            if (kind != FileCall::Sync || failed)
                return WriteFault::None;
            failed = true;
            return WriteFault::IoError;
        });
        EXPECT_FALSE(db.COMMIT());
        setFaultHook({});
        EXPECT_EQ(QFileInfo(kLog).size(), 300 * 1024) << "nothing logged past where an open reads";
    }
    DBSERVER db(FILESPEC("t.dbf"));
    EXPECT_EQ(namesInOrder(db), QStringList({"a", "b"}));
}

// A disk that fails for good from one call of a save over Gala on, then
// works again: the save is refused; when what it had begun could not be
// taken back either, it says the save may show, writes nothing more until
// the table is opened anew, and that open shows Gala whole, old or new.
// Otherwise Gala is as it was.
TEST_F(DbfDurable, ARewriteThatCanBeNeitherMadeNorTakenBackLeavesTheTableToTheNextOpen)
{
    const int calls = callsOfASaveOverGala();
    int unsure = 0;
    for (int at = 0; at < calls; ++at) {
        SCOPED_TRACE("failing for good from call " + std::to_string(at));
        makeLayouts();
        DBSERVER db(FILESPEC("t.dbf"));
        ASSERT_TRUE(toGala(db));
        writeVersion(db, 'b');
        int seen = 0;
        setFaultHook([&](FileCall) { return seen++ >= at ? WriteFault::IoError : WriteFault::None; });
        const bool saved = db.COMMIT();
        setFaultHook({});
        const bool mayShow = db.failedWriteMayShow();
        EXPECT_FALSE(saved && mayShow);
        if (mayShow) {
            ++unsure;
            EXPECT_FALSE(db.FIELDPUT("LODE", "Other").isValid()) << "a write before the table was opened anew";
            EXPECT_FALSE(db.APPEND());
        }
        db.CLOSE();
        DBSERVER next(FILESPEC("t.dbf"));
        ASSERT_TRUE(toGala(next));
        const char gala = wholeTag(next);
        if (mayShow)
            EXPECT_TRUE(gala == 'a' || gala == 'b') << gala;
        else
            EXPECT_EQ(gala, saved ? 'b' : 'a');
        EXPECT_EQ(next.checkWhole().toStdString(), "");
        // Opened anew, the table takes writes again.
        writeVersion(next, 'c');
        EXPECT_TRUE(next.COMMIT()) << next.STATUS().toStdString();
    }
    EXPECT_GT(unsure, 0) << "no call left the save unsure";
}

// Another copy that packs or empties the table holds it alone for as long
// as that takes; a copy that opens it meanwhile waits and then opens what it
// put in place, rather than being told the table is in use.
// A pack puts a new file in place: what the log holds for the old one is
// dropped, through the fault hook like every truncation. Should that fail,
// the entries left name the old file and never go into the new one.
TEST_F(DbfDurable, APackDropsTheLogOfTheOldFileAndAFailureToDropItChangesNothing)
{
    for (const WriteFault fault : {WriteFault::None, WriteFault::IoError}) {
        SCOPED_TRACE(fault == WriteFault::None ? "dropped" : "left");
        makeLayouts();
        DBSERVER db(FILESPEC("t.dbf"));
        ASSERT_TRUE(toGala(db));
        writeVersion(db, 'b');
        ASSERT_TRUE(db.COMMIT());
        ASSERT_GT(QFileInfo(kLog).size(), 0) << "the rewrite went through the log";
        db.GOTOP();
        ASSERT_TRUE(db.DELETE() && db.COMMIT());
        int truncations = 0;
        setFaultHook([&](FileCall call) {
            if (call != FileCall::InPlace)
                return WriteFault::None;
            ++truncations;
            return fault;
        });
        ASSERT_TRUE(db.PACK()) << db.STATUS().toStdString();
        setFaultHook({});
        EXPECT_GE(truncations, 1) << "the log was emptied past the fault hook";
        EXPECT_EQ(QFileInfo(kLog).size() == 0, fault == WriteFault::None);
        ASSERT_TRUE(toGala(db));
        writeVersion(db, 'c');
        db.dropChanges();
        ASSERT_TRUE(db.CLOSE());
        DBSERVER again(FILESPEC("t.dbf"));
        EXPECT_EQ(again.checkWhole(), "");
        EXPECT_EQ(again.RECCOUNT(), 2);
        ASSERT_TRUE(toGala(again));
        EXPECT_EQ(wholeTag(again), 'b');
        again.GOTOP();
        EXPECT_EQ(again.FIELDGET("LODE").toString().trimmed().toStdString(), "Gala");
    }
}

TEST_F(DbfDurable, AnOpenWaitsForAnotherCopyThatPacksOrEmptiesTheTable)
{
    struct Case
    {
        const char *what;
        std::function<bool(DBSERVER &)> swap;
        QStringList after;
    };
    const Case cases[] = {
        {"pack", [](DBSERVER &db) { return db.PACK(); }, {"a", "c"}},
        {"zap", [](DBSERVER &db) { return db.ZAP(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}, true));
        {
            DBSERVER db(FILESPEC("t.dbf"));
            appendNames(db, {"a", "b", "c"});
            db.GOTO(2);
            ASSERT_TRUE(db.DELETE());
        }
        Pipe swapping, go, done;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DBSERVER db(FILESPEC("t.dbf"));
            bool paused = false;
            // Stopped inside the swap, at its first write.
            setFaultHook([&](FileCall) {
                if (!paused) {
                    paused = true;
                    swapping.send("s");
                    go.receiveOne();
                }
                return WriteFault::None;
            });
            done.send(c.swap(db) ? "1" : "0");
            ::_exit(0);
        }
        ASSERT_EQ(swapping.receiveOne(), 's');
        int waits = 0;
        setWaitHook([&](const QString &what) {
            if (!what.isEmpty()) {
                ++waits;
                go.send("g");
            }
        });
        {
            DBSERVER db(FILESPEC("t.dbf"));
            EXPECT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
            EXPECT_EQ(namesInOrder(db), c.after);
        }
        setWaitHook({});
        go.send("g"); // had it not been waited for
        EXPECT_EQ(done.receiveOne(), '1');
        ::waitpid(child, nullptr, 0);
        EXPECT_GE(waits, 1);
    }
}

// A lock that another copy holds while it writes is waited for: the copy
// lets it go once this one has been seen waiting, and the write goes
// through. Taken at once or not at all, the write would fail.
TEST_F(DbfDurable, ABriefLockIsWaitedForUntilItsHolderLetsItGo)
{
    struct Case
    {
        const char *what;
        const char *file;
        off_t byte;
        std::function<bool(DBSERVER &)> write;
    };
    const Case cases[] = {
        {"the append lock", "t.dbf", io::kAppendByte,
         [](DBSERVER &db) {
             const bool ok = db.LOCKAPPEND() && db.APPEND() && db.FIELDPUT("NAME", "new").isValid() && db.COMMIT();
             db.UNLOCKAPPEND();
             return ok;
         }},
        {"the memo file's", "t.dbt", io::kMemoAllocByte,
         [](DBSERVER &db) {
             db.GOTOP();
             return db.FIELDPUT("NOTE", "a note").isValid() && db.COMMIT();
         }},
        {"the rewrite log's", "t.dbf", io::kJournalByte,
         [](DBSERVER &db) {
             db.GOTOP();
             return db.FIELDPUT("NAME", "renamed").isValid() && db.COMMIT();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"NOTE", 'M', 10, 0}},
                                     true));
        {
            DBSERVER db(FILESPEC("t.dbf"));
            appendNames(db, {"a", "b"});
        }
        LockHolder other({{c.file, c.byte}});
        ASSERT_TRUE(other.holds());
        int waits = 0;
        setWaitHook([&](const QString &what) {
            if (!what.isEmpty()) {
                ++waits;
                other.letGo();
            }
        });
        DBSERVER db(FILESPEC("t.dbf"));
        EXPECT_TRUE(c.write(db)) << db.STATUS().toStdString();
        setWaitHook({});
        EXPECT_EQ(waits, 1);
    }
}

// One user action waits for other copies once in all: a second wait within
// it has only what the first left, here nothing.
TEST_F(DbfDurable, TheWaitsOfOneUserActionShareOneBound)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"NOTE", 'M', 10, 0}}, true));
    {
        DBSERVER db(FILESPEC("t.dbf"));
        appendNames(db, {"a", "b"});
    }
    LockHolder other({{"t.dbt", io::kMemoAllocByte}, {"t.dbf", io::kJournalByte}});
    ASSERT_TRUE(other.holds());
    int waits = 0;
    setWaitHook([&](const QString &what) { waits += !what.isEmpty(); });
    {
        const io::BriefWaitBudget action(1000);
        DBSERVER db(FILESPEC("t.dbf"));
        db.GOTOP();
        db.FIELDPUT("NOTE", "a note");
        EXPECT_FALSE(db.COMMIT()) << "the memo file stays locked";
        db.FIELDPUT("NAME", "renamed");
        EXPECT_FALSE(db.COMMIT()) << "and so does the log, with no time left to wait";
    }
    setWaitHook({});
    EXPECT_EQ(waits, 1);
}

} // namespace

} // namespace dbf_durable_test
