// A data folder copied with `cp -al` (a snapshot) shares every file with
// the original. Tables with other names are read like any file; before the
// first write into one it becomes a file of its own, so that the snapshot
// keeps exactly its bytes, and a crash, a full disk or an I/O error at any
// call of that step leaves a whole table that holds every save told written.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "tests/support/child.h"
#include "tests/support/dbfread.h"
#include "tests/support/planted.h"
#include "tests/support/testname.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <optional>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dbf_snapshot_test {

using namespace pv::dbf;

namespace {

const QStringList kFields{"NAME", "NOTE"};

QMap<QString, QByteArray> sumsOf(const QString &folder)
{
    QMap<QString, QByteArray> sums;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        sums[name] = pvtest::sumOf(QDir(folder).filePath(name));
    return sums;
}

nlink_t namesOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_nlink : 0;
}

struct Snapshot : ::testing::Test
{
    QTemporaryDir root;
    QString data, snap;
    QMap<QString, QByteArray> snapBefore;

    QString at(const QString &name) const { return QDir(data).filePath(name); }

    void SetUp() override
    {
        data = QDir(root.path()).filePath("data");
        snap = QDir(root.path()).filePath("data-monday");
        ASSERT_TRUE(QDir().mkpath(data));
        guardFolder(data);
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(at("t.dbf")), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, true));
        DBSERVER t(FILESPEC(at("t.dbf")));
        for (const char *name : {"first", "second", "third"}) {
            ASSERT_TRUE(t.APPEND());
            t.FIELDPUT("NAME", name);
            t.FIELDPUT("NOTE", QStringLiteral("the note of %1").arg(name));
            ASSERT_TRUE(t.COMMIT());
        }
        ASSERT_TRUE(t.CREATEINDEX(FILESPEC(at("t.ntx")), "NAME"));
        ASSERT_TRUE(t.CLOSE());
    }
    void TearDown() override
    {
        setFaultHook({});
        guardFolder(QString());
    }

    // The snapshot, made as a user makes it.
    void snapshot()
    {
        ASSERT_EQ(QProcess::execute("cp", {"-al", data, snap}), 0);
        ASSERT_EQ(namesOf(at("t.dbf")), 2u);
        ASSERT_EQ(namesOf(at("t.dbt")), 2u);
        snapBefore = sumsOf(snap);
    }
    void expectSnapshotUnchanged() const
    {
        EXPECT_EQ(sumsOf(snap), snapBefore) << "a write changed the snapshot's bytes";
    }
};

// Saves name and note over the first record, or as a new one.
QByteArray saveRecord(const QString &table, bool asNew, const QString &name, const QString &note)
{
    DBSERVER t{FILESPEC(table)};
    if (!t.STATUS().isEmpty())
        return "open: " + t.STATUS().toUtf8();
    if (asNew ? !t.APPEND() : !t.GOTOP())
        return "move: " + t.STATUS().toUtf8();
    t.FIELDPUT("NAME", name);
    t.FIELDPUT("NOTE", note);
    if (!t.COMMIT())
        return "commit: " + t.STATUS().toUtf8();
    return t.CLOSE() ? "done" : "close: " + t.STATUS().toUtf8();
}

QByteArray saveOver(const QString &table) { return saveRecord(table, false, "saved", "the saved note"); }

QByteArray saveNew(const QString &table) { return saveRecord(table, true, "fourth", "the note of fourth"); }

QByteArray deleteAndPack(const QString &table)
{
    DBSERVER t(FILESPEC(table), false, false);
    t.GOTOP();
    if (!t.DELETE() || !t.PACK())
        return "delete: " + t.STATUS().toUtf8();
    return t.CLOSE() ? "done" : "close: " + t.STATUS().toUtf8();
}

QByteArray emptyIt(const QString &table)
{
    DBSERVER t(FILESPEC(table), false, false);
    if (!t.ZAP())
        return "zap: " + t.STATUS().toUtf8();
    return t.CLOSE() ? "done" : "close: " + t.STATUS().toUtf8();
}

QByteArray saveInOrder(const QString &table)
{
    {
        DBSERVER t{FILESPEC(table)};
        if (!t.SETINDEX(FILESPEC(QDir(QFileInfo(table).path()).filePath("t.ntx"))))
            return "index: " + t.STATUS().toUtf8();
        t.GOTOP();
        t.FIELDPUT("NAME", QStringLiteral("zulu"));
        if (!t.COMMIT())
            return "commit: " + t.STATUS().toUtf8();
    }
    return "done";
}

QByteArray readAll(const QString &table)
{
    DBSERVER t(FILESPEC(table), true, true);
    if (!t.STATUS().isEmpty())
        return "open: " + t.STATUS().toUtf8();
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        t.FIELDGET("NOTE");
    return "done";
}

struct Use
{
    const char *name;
    QByteArray (*run)(const QString &table);
    QStringList after; // what an independent reader finds in the table
    bool writes;
};

const QStringList kThree{"first/the note of first", "second/the note of second", "third/the note of third"};

const Use kUses[] = {
    {"read", readAll, kThree, false},
    {"save over", saveOver, {"saved/the saved note", "second/the note of second", "third/the note of third"}, true},
    {"save new", saveNew, kThree + QStringList{"fourth/the note of fourth"}, true},
    {"delete and pack", deleteAndPack, {"second/the note of second", "third/the note of third"}, true},
    {"empty", emptyIt, {}, true},
    {"save in an order", saveInOrder, {"zulu/the note of first", "second/the note of second", "third/the note of third"},
     true},
};

void PrintTo(const Use &u, std::ostream *os) { *os << u.name; }

struct SnapshotUse : Snapshot, ::testing::WithParamInterface<Use>
{
};

} // namespace

TEST_P(SnapshotUse, WorksOnTheDataFolderAndLeavesEveryOtherNameAsItWas)
{
    const Use use = GetParam();
    snapshot();
    EXPECT_EQ(use.run(at("t.dbf")).toStdString(), "done");
    expectSnapshotUnchanged();
    EXPECT_EQ(pvtest::readWithDbfread(at("t.dbf"), kFields), use.after);
    DBSERVER t(FILESPEC(at("t.dbf")), true, true);
    EXPECT_EQ(t.checkWhole(), "");
    // Reading alone makes no copy: the snapshot's disk space stays shared.
    if (!use.writes)
        EXPECT_EQ(namesOf(at("t.dbf")), 2u);
    else
        EXPECT_TRUE(pvtest::plainFile(at("t.dbf")) && pvtest::plainFile(at("t.dbt")));
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotUse, ::testing::ValuesIn(kUses),
                         [](const auto &info) { return pvtest::testName(info.param.name); });

// The copy keeps the file's mode and group, so that whoever could write the
// table can write it still.
TEST_F(Snapshot, TheTablesOwnCopyKeepsItsMode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(at("t.dbf")).constData(), 0664), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(at("t.dbt")).constData(), 0660), 0);
    snapshot();
    ASSERT_EQ(saveOver(at("t.dbf")).toStdString(), "done");
    struct stat table {}, memo {};
    ASSERT_EQ(::lstat(QFile::encodeName(at("t.dbf")).constData(), &table), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(at("t.dbt")).constData(), &memo), 0);
    EXPECT_EQ(table.st_nlink, 1u);
    EXPECT_EQ(table.st_mode & 07777, 0664u);
    EXPECT_EQ(memo.st_mode & 07777, 0660u);
}

namespace {

QString nameAt(DBSERVER &t, int recno)
{
    return t.GOTO(recno) ? t.FIELDGET("NAME").toString().trimmed() : QStringLiteral("(no record %1)").arg(recno);
}

// Saves name (and a note) over record recno of an open server.
QByteArray saveAt(DBSERVER &t, int recno, const QString &name)
{
    if (!t.GOTO(recno) || !t.RLOCK())
        return "lock: " + t.STATUS().toUtf8();
    t.FIELDPUT("NAME", name);
    t.FIELDPUT("NOTE", QStringLiteral("the note of %1").arg(name));
    const bool ok = t.COMMIT();
    t.UNLOCK();
    return ok ? "done" : "commit: " + t.STATUS().toUtf8();
}

// A second process driven step by step: each step is a line it is sent,
// each answer a line it writes back. Nothing waits forever.
class Peer
{
public:
    // In the second process: its ends of the pipes, for a step to talk
    // through before it is done.
    static inline int childIn = -1, childOut = -1;

    explicit Peer(const std::function<QByteArray(const QByteArray &)> &step)
    {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            m_in = childIn = down[0];
            m_out = childOut = up[1];
            for (QByteArray asked; !(asked = readLine(m_in)).isEmpty();)
                writeLine(m_out, step(asked));
            ::_exit(0);
        }
        ::close(down[0]);
        ::close(up[1]);
        m_out = down[1];
        m_in = up[0];
    }
    ~Peer()
    {
        if (m_out >= 0)
            ::close(m_out);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            ::close(m_in);
    }
    QByteArray ask(const QByteArray &what)
    {
        writeLine(m_out, what);
        const QByteArray said = readLine(m_in);
        return said.isEmpty() ? "(no answer)" : said;
    }
    // The same, in two halves: the answer is heard later.
    void tell(const QByteArray &what) { writeLine(m_out, what); }
    QByteArray hear()
    {
        const QByteArray said = readLine(m_in);
        return said.isEmpty() ? "(no answer)" : said;
    }

    static QByteArray readLine(int fd)
    {
        QByteArray line;
        for (char c = 0;;) {
            struct pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0 || ::read(fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            line.append(c);
        }
    }
    static void writeLine(int fd, QByteArray line)
    {
        line.replace('\n', ' ');
        line.append('\n');
        (void)!::write(fd, line.constData(), size_t(line.size()));
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
};

} // namespace

// The servers of one process on a table are one owner of it: when one of
// them writes into a table a snapshot also names, all of them go on in the
// table's own copy, each with its records, locks and place, and none is
// refused.
TEST_F(Snapshot, ServersOfOneProcessAllGoOnInTheTablesOwnCopy)
{
    DBSERVER designer{FILESPEC(at("t.dbf"))};
    DBSERVER reader(FILESPEC(at("t.dbf")), true, true);
    ASSERT_TRUE(designer.STATUS().isEmpty() && reader.STATUS().isEmpty());
    ASSERT_TRUE(reader.GOTO(3));
    snapshot();
    {
        DBSERVER save{FILESPEC(at("t.dbf"))};
        EXPECT_EQ(saveAt(save, 1, "saved").toStdString(), "done");
        EXPECT_TRUE(save.CLOSE());
    }
    EXPECT_TRUE(pvtest::plainFile(at("t.dbf")) && pvtest::plainFile(at("t.dbt")));
    expectSnapshotUnchanged();
    // The reader stays where it stood and sees the save.
    EXPECT_EQ(reader.RECNO(), 3);
    EXPECT_EQ(nameAt(reader, 1).toStdString(), "saved");
    EXPECT_EQ(nameAt(designer, 1).toStdString(), "saved");
    EXPECT_EQ(saveAt(designer, 2, "designed").toStdString(), "done");
    ASSERT_TRUE(designer.APPEND());
    designer.FIELDPUT("NAME", QStringLiteral("fourth"));
    designer.FIELDPUT("NOTE", QStringLiteral("the note of fourth"));
    EXPECT_TRUE(designer.COMMIT()) << designer.STATUS().toStdString();
    EXPECT_EQ(nameAt(reader, 2).toStdString(), "designed");
    EXPECT_EQ(reader.RECCOUNT(), 4);
    EXPECT_TRUE(designer.CLOSE());
    reader.CLOSE();
    expectSnapshotUnchanged();
    EXPECT_EQ(pvtest::readWithDbfread(at("t.dbf"), kFields),
              QStringList({"saved/the note of saved", "designed/the note of designed", "third/the note of third",
                           "fourth/the note of fourth"}));
    DBSERVER t(FILESPEC(at("t.dbf")), true, true);
    EXPECT_EQ(t.checkWhole(), "");
}

// A server of this process opened by the snapshot's own name is the
// snapshot's: when a save in the data folder makes the table its own, that
// server goes on reading the snapshot's records, and what it saves lands in
// the snapshot, never in the data folder.
TEST_F(Snapshot, AServerOnTheSnapshotsOwnNameStaysWithTheSnapshot)
{
    snapshot();
    const QString snapTable = QDir(snap).filePath("t.dbf");
    DBSERVER inSnapshot{FILESPEC(snapTable)};
    ASSERT_TRUE(inSnapshot.STATUS().isEmpty()) << inSnapshot.STATUS().toStdString();
    {
        DBSERVER save{FILESPEC(at("t.dbf"))};
        EXPECT_EQ(saveAt(save, 1, "saved").toStdString(), "done");
        EXPECT_TRUE(save.CLOSE());
    }
    EXPECT_EQ(nameAt(inSnapshot, 1).toStdString(), "first");
    EXPECT_EQ(saveAt(inSnapshot, 2, "monday").toStdString(), "done");
    EXPECT_TRUE(inSnapshot.CLOSE());
    EXPECT_EQ(pvtest::readWithDbfread(at("t.dbf"), kFields),
              QStringList({"saved/the note of saved", "second/the note of second", "third/the note of third"}));
    EXPECT_EQ(pvtest::readWithDbfread(snapTable, kFields),
              QStringList({"first/the note of first", "monday/the note of monday", "third/the note of third"}));
}

// The servers of this process that went on in the table's own copy have
// it open there: after the one that wrote closes, a restore still finds
// the table held until the last of them closes.
TEST_F(Snapshot, ServersThatWentOnInTheOwnCopyKeepItOpenThere)
{
    DBSERVER designer{FILESPEC(at("t.dbf"))};
    DBSERVER reader(FILESPEC(at("t.dbf")), true, true);
    ASSERT_TRUE(designer.STATUS().isEmpty() && reader.STATUS().isEmpty());
    snapshot();
    {
        DBSERVER save{FILESPEC(at("t.dbf"))};
        EXPECT_EQ(saveAt(save, 1, "saved").toStdString(), "done");
        EXPECT_TRUE(save.CLOSE());
    }
    ASSERT_TRUE(pvtest::plainFile(at("t.dbf")));
    struct Step
    {
        const char *what;
        DBSERVER *closes; // nullptr: none more
        bool held;
    };
    const Step steps[] = {{"the writer closed", nullptr, true},
                          {"the designer closed", &designer, true},
                          {"the reader closed", &reader, false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.closes)
            step.closes->CLOSE();
        EXPECT_EQ(io::heldOpen(at("t.dbf")), step.held);
        TableHold restore;
        EXPECT_EQ(restore.take(at("t.dbf")), !step.held);
    }
    expectSnapshotUnchanged();
}

// Another copy of the program that has the table open does not stop its
// own copy: it meets the copy as it meets a restore. Its next write is
// refused as replaced and lands once made again in a server opened anew.
TEST_F(Snapshot, AnotherProcessWithTheTableOpenIsToldReplacedAndItsWriteAgainLands)
{
    const QString table = at("t.dbf");
    std::unique_ptr<DBSERVER> open;
    Peer other([&](const QByteArray &asked) -> QByteArray {
        if (asked == "open") {
            open = std::make_unique<DBSERVER>(FILESPEC(table));
            return open->STATUS().isEmpty() && open->GOTOP() ? "open" : open->STATUS().toUtf8();
        }
        if (asked == "save") {
            const QByteArray first = saveAt(*open, 2, "other");
            if (first == "done" || !open->replacedMeanwhile())
                return "first try: " + first;
            open.reset();
            // Again by key, in a server opened anew.
            DBSERVER again{FILESPEC(table)};
            again.LOCATE([&] { return again.FIELDGET("NAME").toString().trimmed() == u"second"; });
            if (again.EOF_())
                return "not found again";
            return "again: " + saveAt(again, again.RECNO(), "other");
        }
        return "?";
    });
    ASSERT_EQ(other.ask("open").toStdString(), "open");
    snapshot();
    DBSERVER mine{FILESPEC(table)};
    EXPECT_EQ(saveAt(mine, 1, "mine").toStdString(), "done");
    EXPECT_EQ(other.ask("save").toStdString(), "again: done");
    expectSnapshotUnchanged();
    EXPECT_EQ(nameAt(mine, 2).toStdString(), "other");
    mine.CLOSE();
    EXPECT_EQ(pvtest::readWithDbfread(table, kFields),
              QStringList({"mine/the note of mine", "other/the note of other", "third/the note of third"}));
}

namespace {

// Runs fn in a child that ends as fn leaves it; its exit code.
int inChild(const std::function<int()> &fn)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The calls a save over the first record makes on a folder just snapshot:
// the own copies first, then the save.
int callsOfAFirstSave(const QString &table)
{
    int calls = 0;
    setFaultHook([&](FileCall) {
        ++calls;
        return WriteFault::None;
    });
    const QByteArray said = saveOver(table);
    setFaultHook({});
    return said == "done" ? calls : -1;
}

struct Fault
{
    const char *name;
    WriteFault fault;
};
void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

struct SnapshotFault : Snapshot, ::testing::WithParamInterface<Fault>
{
};

} // namespace

// A save told written is in the table after a fault at any call of the
// first save on a snapshot folder (the own copies are its first calls),
// whether the fault kills the run, fills the disk or fails it; a save told
// failed is not; the snapshot keeps its bytes throughout.
TEST_P(SnapshotFault, AFaultAtAnyCallOfMakingTheTableItsOwnLeavesItWholeAndTheSnapshotUnchanged)
{
    const Fault fault = GetParam();
    const QString saved = QDir(root.path()).filePath("saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    // The folder as it was before any snapshot, to start each run from.
    for (const QString &name : QDir(data).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(data).filePath(name), QDir(saved).filePath(name)));
    snapshot();
    const int calls = callsOfAFirstSave(at("t.dbf"));
    ASSERT_GT(calls, 4) << "the own copies write and sync";
    for (int call = 0; call < calls; ++call) {
        SCOPED_TRACE("fault at call " + std::to_string(call));
        QDir(data).removeRecursively();
        QDir(snap).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        for (const QString &name : QDir(saved).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(saved).filePath(name), QDir(data).filePath(name)));
        snapshot();
        const QString table = at("t.dbf");
        const QString toldMark = QDir(root.path()).filePath("told");
        QFile::remove(toldMark);
        const int exit = inChild([&] {
            int seen = 0;
            setFaultHook([&](FileCall) { return seen++ == call ? fault.fault : WriteFault::None; });
            DBSERVER t{FILESPEC(table)};
            t.GOTOP();
            t.FIELDPUT("NAME", QStringLiteral("saved"));
            t.FIELDPUT("NOTE", QStringLiteral("the saved note"));
            if (t.STATUS().isEmpty() && t.COMMIT()) {
                QFile mark(toldMark);
                if (!mark.open(QIODevice::WriteOnly))
                    return 4;
            }
            t.CLOSE();
            return 0;
        });
        ASSERT_EQ(exit, 0) << "the child ended otherwise";
        expectSnapshotUnchanged();
        {
            DBSERVER t{FILESPEC(table)};
            ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
            EXPECT_EQ(t.checkWhole(), "");
        }
        const QStringList now = pvtest::readWithDbfread(table, kFields);
        if (QFile::exists(toldMark))
            EXPECT_EQ(now.value(0), "saved/the saved note") << "a save told written is gone";
        else if (fault.fault != WriteFault::Torn)
            EXPECT_EQ(now.value(0), "first/the note of first") << "a save told failed shows";
        else
            EXPECT_TRUE(now.value(0) == "first/the note of first" || now.value(0) == "saved/the saved note")
                << now.value(0).toStdString();
        EXPECT_EQ(now.mid(1), QStringList({"second/the note of second", "third/the note of third"}));
        expectSnapshotUnchanged();
    }
}

// The same for a rewrite logged beside a log a snapshot also names: at a
// fault at any call, a rewrite told written is in the table, one told
// failed is not, the earlier rewrite the log holds is kept, and the other
// name of the log keeps its bytes.
TEST_P(SnapshotFault, AFaultAtAnyCallOfARewriteBesideALogWithOtherNamesLosesNothing)
{
    const Fault fault = GetParam();
    const QString table = at("t.dbf");
    const QString log = at("t.dbf.pvr");
    const QString kept = QDir(root.path()).filePath("kept.pvr");
    const QString saved = QDir(root.path()).filePath("saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    // A rewrite logged and not yet emptied from the log: its copy ended
    // before it closed the table.
    ASSERT_EQ(inChild([&]() -> int {
                  DBSERVER t{FILESPEC(table)};
                  t.GOTOP();
                  t.FIELDPUT("NAME", QStringLiteral("logged"));
                  ::_exit(t.COMMIT() ? 0 : 1); // before the close empties the log
              }),
              0);
    ASSERT_GT(QFileInfo(log).size(), 0);
    for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(data).filePath(name), QDir(saved).filePath(name)));
    const auto fresh = [&] {
        QDir(data).removeRecursively();
        QFile::remove(kept);
        ASSERT_TRUE(QDir().mkpath(data));
        for (const QString &name : QDir(saved).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::copy(QDir(saved).filePath(name), QDir(data).filePath(name)));
        ASSERT_EQ(::link(QFile::encodeName(log).constData(), QFile::encodeName(kept).constData()), 0);
    };
    const QString toldMark = QDir(root.path()).filePath("told");
    const auto rewrite = [&](std::function<WriteFault(FileCall)> hook) {
        QFile::remove(toldMark);
        return inChild([&] {
            setFaultHook(std::move(hook));
            DBSERVER t{FILESPEC(table)};
            t.GOTO(2);
            t.FIELDPUT("NAME", QStringLiteral("rewritten"));
            if (t.STATUS().isEmpty() && t.COMMIT()) {
                QFile mark(toldMark);
                if (!mark.open(QIODevice::WriteOnly))
                    return 4;
            }
            t.CLOSE();
            return 0;
        });
    };
    fresh();
    const QByteArray keptBefore = pvtest::sumOf(kept);
    int calls = 0;
    {
        // Counted in a child too, so the count's hook ends with it.
        const QString count = QDir(root.path()).filePath("calls");
        ASSERT_EQ(rewrite([&](FileCall) {
                      QFile f(count);
                      if (f.open(QIODevice::Append))
                          f.write("x");
                      return WriteFault::None;
                  }),
                  0);
        calls = int(QFileInfo(count).size());
        QFile::remove(count);
    }
    ASSERT_TRUE(QFile::exists(toldMark));
    ASSERT_GT(calls, 2);
    for (int call = 0; call < calls; ++call) {
        SCOPED_TRACE("fault at call " + std::to_string(call));
        fresh();
        ASSERT_EQ(rewrite([&, seen = 0](FileCall) mutable { return seen++ == call ? fault.fault : WriteFault::None; }),
                  0);
        EXPECT_EQ(pvtest::sumOf(kept), keptBefore) << "the log was written through";
        {
            DBSERVER t{FILESPEC(table)};
            ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
            EXPECT_EQ(t.checkWhole(), "");
        }
        const QStringList now = pvtest::readWithDbfread(table, kFields);
        EXPECT_EQ(now.value(0), "logged/the note of first");
        if (QFile::exists(toldMark))
            EXPECT_EQ(now.value(1), "rewritten/the note of second") << "a rewrite told written is gone";
        else if (fault.fault != WriteFault::Torn)
            EXPECT_EQ(now.value(1), "second/the note of second") << "a rewrite told failed shows";
        EXPECT_EQ(pvtest::sumOf(kept), keptBefore) << "the log was written through";
    }
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotFault,
                         ::testing::Values(Fault{"a kill", WriteFault::Torn}, Fault{"a full disk", WriteFault::NoSpace},
                                           Fault{"an IO error", WriteFault::IoError}),
                         [](const auto &info) { return pvtest::testName(info.param.name); });

// A rewrite a crash tore before the snapshot was made lies whole in the
// table's log: the table's own copy is made whole from it, and the snapshot
// keeps the torn bytes it was made with.
TEST_F(Snapshot, ARewriteTornBeforeTheSnapshotIsWholeInTheOwnCopyOnly)
{
    const QString table = at("t.dbf");
    // Killed halfway through a write: at the record's, after its log entry
    // was synced, the record is left torn.
    bool torn = false;
    for (int call = 0; call < 8 && !torn; ++call) {
        inChild([&] {
            int seen = 0;
            setFaultHook([&](FileCall c) {
                return c == FileCall::Write && seen++ == call ? WriteFault::Torn : WriteFault::None;
            });
            DBSERVER t{FILESPEC(table)};
            t.GOTOP();
            t.FIELDPUT("NAME", QStringLiteral("rewritten!"));
            t.COMMIT();
            return 0;
        });
        torn = pvtest::readWithDbfread(table, kFields).value(0) == "rewritten/the note of first";
    }
    ASSERT_TRUE(torn) << "no call tore the record";
    snapshot();
    const QStringList tornInSnapshot = pvtest::readWithDbfread(QDir(snap).filePath("t.dbf"), kFields);
    // A reader in the data folder, which makes torn records whole, leaves
    // a table with other names to the first write.
    {
        DBSERVER look(FILESPEC(table), true, true);
        ASSERT_TRUE(look.STATUS().isEmpty()) << look.STATUS().toStdString();
    }
    expectSnapshotUnchanged();
    EXPECT_EQ(namesOf(table), 2u) << "a reader made the table its own";
    {
        DBSERVER t{FILESPEC(table)};
        ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
        EXPECT_EQ(t.checkWhole(), "");
    }
    EXPECT_EQ(pvtest::readWithDbfread(table, kFields).value(0), "rewritten!/the note of first");
    expectSnapshotUnchanged();
    EXPECT_EQ(pvtest::readWithDbfread(QDir(snap).filePath("t.dbf"), kFields), tornInSnapshot);
}

} // namespace dbf_snapshot_test

namespace dbf_snapshot_test {

namespace {

struct HookReset
{
    ~HookReset()
    {
        setFaultHook({});
        setWaitPump({});
        io::setActionWaitMs(0);
    }
};

struct Stamp
{
    ino_t ino;
    qint64 mtimeNs;
    bool operator==(const Stamp &o) const { return ino == o.ino && mtimeNs == o.mtimeNs; }
};

std::map<QString, Stamp> stampsOf(const QString &folder)
{
    std::map<QString, Stamp> stamps;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0)
            stamps[name] = {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return stamps;
}

} // namespace

// A record or an append a server holds locked stays locked, to servers of
// this process and of another, once the table is made its own: the locks
// of the server that writes and of every other server of this process go
// with them to the new file.
TEST_F(Snapshot, LocksHeldBeforeTheOwnCopyStayHeldInIt)
{
    const QString table = at("t.dbf");
    DBSERVER writer{FILESPEC(table)};
    DBSERVER holder{FILESPEC(table)};
    ASSERT_TRUE(writer.RLOCK(1) && holder.RLOCK(2) && holder.LOCKAPPEND());
    snapshot();
    // Written under its lock, which it keeps.
    ASSERT_TRUE(writer.GOTO(1));
    writer.FIELDPUT("NAME", QStringLiteral("saved"));
    ASSERT_TRUE(writer.COMMIT()) << writer.STATUS().toStdString();
    ASSERT_TRUE(pvtest::plainFile(table));
    DBSERVER here{FILESPEC(table)};
    EXPECT_FALSE(here.RLOCK(1)) << "the writer's own lock was not carried";
    EXPECT_FALSE(here.RLOCK(2)) << "another server's lock was not carried";
    Peer elsewhere([&](const QByteArray &) -> QByteArray {
        io::setActionWaitMs(300);
        DBSERVER t{FILESPEC(table)};
        QByteArray said = t.RLOCK(1) ? "1 free" : "1 held";
        said += t.RLOCK(2) ? ", 2 free" : ", 2 held";
        said += t.APPEND() ? ", append free" : ", append held";
        return said;
    });
    EXPECT_EQ(elsewhere.ask("try").toStdString(), "1 held, 2 held, append held");
    // What the holder appends under its lock goes into the new file.
    ASSERT_TRUE(holder.APPEND());
    holder.FIELDPUT("NAME", QStringLiteral("fourth"));
    EXPECT_TRUE(holder.COMMIT()) << holder.STATUS().toStdString();
    EXPECT_TRUE(holder.UNLOCKAPPEND());
    EXPECT_EQ(here.RECCOUNT(), 4);
    expectSnapshotUnchanged();
}

// A server opened before the snapshot appends into the table's own copy:
// not even the blank record reaches the snapshot's file.
TEST_F(Snapshot, AServerOpenedBeforeTheSnapshotAppendsIntoTheOwnCopy)
{
    DBSERVER t{FILESPEC(at("t.dbf"))};
    snapshot();
    ASSERT_TRUE(t.APPEND()) << t.STATUS().toStdString();
    expectSnapshotUnchanged();
    t.FIELDPUT("NAME", QStringLiteral("fourth"));
    t.FIELDPUT("NOTE", QStringLiteral("the note of fourth"));
    EXPECT_TRUE(t.COMMIT());
    t.CLOSE();
    expectSnapshotUnchanged();
    EXPECT_EQ(pvtest::readWithDbfread(at("t.dbf"), kFields), kThree + QStringList{"fourth/the note of fourth"});
}

// Once a write was refused because the name stood for another file, the
// server writes nothing more, even when the name comes back to its file:
// the write was told failed and may have been made again elsewhere.
TEST_F(Snapshot, AServerToldReplacedWritesNothingMoreWhenItsNameComesBack)
{
    const QString table = at("t.dbf");
    DBSERVER t{FILESPEC(table)};
    ASSERT_TRUE(QFile::rename(table, table + ".away"));
    ASSERT_TRUE(QFile::copy(table + ".away", table));
    EXPECT_EQ(saveAt(t, 1, "lost").left(7).toStdString(), "commit:");
    EXPECT_TRUE(t.replacedMeanwhile());
    ASSERT_TRUE(QFile::remove(table));
    ASSERT_TRUE(QFile::rename(table + ".away", table));
    EXPECT_EQ(saveAt(t, 1, "late").left(7).toStdString(), "commit:");
    t.CLOSE();
    EXPECT_EQ(pvtest::readWithDbfread(table, kFields), kThree);
}

// A start that writes nothing changes no file of a snapshot folder; a
// table made its own without a change in it keeps its old times.
TEST_F(Snapshot, AnOpenThatWritesNothingChangesNoFileAndAnOwnCopyKeepsItsTimes)
{
    const struct timespec old[2] = {{1577880000, 0}, {1577880000, 0}}; // 2020
    for (const char *name : {"t.dbf", "t.dbt"})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(name)).constData(), old, 0), 0);
    snapshot();
    const auto before = stampsOf(data);
    {
        DBSERVER a{FILESPEC(at("t.dbf"))};
        DBSERVER b(FILESPEC(at("t.dbf")), true, true);
        ASSERT_TRUE(a.STATUS().isEmpty() && b.STATUS().isEmpty());
        ASSERT_TRUE(a.SETINDEX(FILESPEC(at("t.ntx"))));
        for (a.GOTOP(); !a.EOF_(); a.SKIP(1))
            a.FIELDGET("NOTE");
    }
    EXPECT_TRUE(stampsOf(data) == before) << "an open that wrote nothing changed a file";
    EXPECT_EQ(namesOf(at("t.dbf")), 2u);
    {
        // Written as it stands: the table is made its own, its contents
        // unchanged.
        DBSERVER a{FILESPEC(at("t.dbf"))};
        a.GOTOP();
        a.FIELDPUT("NAME", a.FIELDGET("NAME"));
        ASSERT_TRUE(a.COMMIT()) << a.STATUS().toStdString();
    }
    EXPECT_EQ(namesOf(at("t.dbf")), 1u);
    for (const char *name : {"t.dbf", "t.dbt"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(at(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec) << name;
    }
    expectSnapshotUnchanged();
}

// Every sync of the first save on a snapshot folder, the own copies' and
// their folder's among them, fails that save when it fails: a save told
// written is on the disk, names included.
TEST_F(Snapshot, EachFailingSyncOfTheFirstSaveFailsIt)
{
    const HookReset reset;
    const QString saved = QDir(root.path()).filePath("saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    for (const QString &name : QDir(data).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(data).filePath(name), QDir(saved).filePath(name)));
    const auto fresh = [&] {
        QDir(data).removeRecursively();
        QDir(snap).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        for (const QString &name : QDir(saved).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(saved).filePath(name), QDir(data).filePath(name)));
        snapshot();
    };
    const auto commitWith = [&](std::function<WriteFault(FileCall)> hook) {
        DBSERVER t{FILESPEC(at("t.dbf"))};
        t.GOTOP();
        t.FIELDPUT("NAME", QStringLiteral("saved"));
        t.FIELDPUT("NOTE", QStringLiteral("the saved note"));
        setFaultHook(std::move(hook));
        const bool ok = t.COMMIT();
        setFaultHook({});
        return ok;
    };
    fresh();
    int syncs = 0;
    ASSERT_TRUE(commitWith([&](FileCall c) {
        syncs += c == FileCall::Sync;
        return WriteFault::None;
    }));
    ASSERT_GE(syncs, 4) << "each own copy syncs its file and its folder";
    for (int k = 0; k < syncs; ++k) {
        SCOPED_TRACE("failing sync " + std::to_string(k));
        fresh();
        int seen = 0;
        EXPECT_FALSE(commitWith([&](FileCall c) {
            return c == FileCall::Sync && seen++ == k ? WriteFault::IoError : WriteFault::None;
        }));
        expectSnapshotUnchanged();
    }
}

namespace {

// Saves record 1 as "mine" while the other copy, stopped mid-write, is let
// go on at the first wait of the save (or after it, when it never waits);
// what the other copy said then.
QByteArray saveLettingTheOtherGo(Peer &other, const QString &table)
{
    bool told = false;
    setWaitPump([&](int ms) {
        if (!std::exchange(told, true))
            other.tell("go");
        QThread::msleep(ulong(ms));
    });
    DBSERVER mine{FILESPEC(table)};
    EXPECT_EQ(saveAt(mine, 1, "mine").toStdString(), "done");
    if (!told)
        other.tell("go");
    const QByteArray said = other.hear();
    mine.CLOSE();
    setWaitPump({});
    return said;
}

} // namespace

// Another copy's write under way when a snapshot is taken and this copy
// makes the table its own is in the copy: the writer holds the table for
// the length of its write, and the own copy reads the file only once that
// write is done.
TEST_F(Snapshot, AnotherCopysWriteUnderWayWhenTheTableIsMadeItsOwnIsKept)
{
    const HookReset reset;
    const QString table = at("t.dbf");
    Peer other([&](const QByteArray &asked) -> QByteArray {
        if (asked != "save")
            return "?";
        // Outlives the server, whose close still calls the hook.
        bool paused = false;
        DBSERVER t{FILESPEC(table)};
        // Stopped at its first write until told to go on.
        setFaultHook([&](FileCall) {
            if (!std::exchange(paused, true)) {
                Peer::writeLine(Peer::childOut, "writing");
                Peer::readLine(Peer::childIn);
            }
            return WriteFault::None;
        });
        const QByteArray said = saveAt(t, 2, "other");
        t.CLOSE();
        setFaultHook({});
        return said;
    });
    other.tell("save");
    ASSERT_EQ(other.hear().toStdString(), "writing");
    ASSERT_EQ(QProcess::execute("cp", {"-al", data, snap}), 0);
    EXPECT_EQ(saveLettingTheOtherGo(other, table).toStdString(), "done");
    EXPECT_EQ(pvtest::readWithDbfread(table, kFields),
              QStringList({"mine/the note of mine", "other/the note of other", "third/the note of third"}));
}

// An append whose last sync fails is taken out of the file again: the
// whole commit, not only its write, is made in the file the table is, so a
// table made its own meanwhile by another copy never keeps it.
TEST_F(Snapshot, AnAppendToldFailedAtItsLastSyncIsNotInTheOwnCopyMadeMeanwhile)
{
    const HookReset reset;
    const QString table = at("t.dbf");
    const QString saved = QDir(root.path()).filePath("saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(data).filePath(name), QDir(saved).filePath(name)));
    // Asked "count", it counts the syncs of an append's commit; asked a
    // number, it stops at that sync until told to go on, and fails it.
    Peer other([&](const QByteArray &asked) -> QByteArray {
        DBSERVER t{FILESPEC(table)};
        // Under the append lock the record reaches the file only at the
        // commit, and a commit told failed takes it out again.
        if (!t.LOCKAPPEND() || !t.APPEND())
            return "append: " + t.STATUS().toUtf8();
        t.FIELDPUT("NAME", QStringLiteral("fourth"));
        t.FIELDPUT("NOTE", QStringLiteral("the note of fourth"));
        const int stopAt = asked == "count" ? -1 : asked.toInt();
        int syncs = 0;
        setFaultHook([&](FileCall c) {
            if (c != FileCall::Sync || ++syncs != stopAt)
                return WriteFault::None;
            Peer::writeLine(Peer::childOut, "stopped");
            Peer::readLine(Peer::childIn);
            return WriteFault::IoError;
        });
        const bool told = t.COMMIT();
        setFaultHook({});
        return stopAt < 0 ? QByteArray::number(syncs) : QByteArray(told ? "told written" : "told failed");
    });
    const int syncs = other.ask("count").toInt();
    ASSERT_GT(syncs, 0);
    QDir(data).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(data));
    for (const QString &name : QDir(saved).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(saved).filePath(name), QDir(data).filePath(name)));
    other.tell(QByteArray::number(syncs));
    ASSERT_EQ(other.hear().toStdString(), "stopped");
    snapshot();
    EXPECT_EQ(saveLettingTheOtherGo(other, table).toStdString(), "told failed");
    EXPECT_EQ(pvtest::readWithDbfread(table, kFields),
              QStringList({"mine/the note of mine", "second/the note of second", "third/the note of third"}));
}

namespace {

// Puts under t.dbf's name a copy of it whose third record is named theirs,
// as another copy making the table its own and writing into it would.
void putTheirsInPlace(const QString &table)
{
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const int headerLen = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recLen = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    bytes.replace(headerLen + 2 * recLen + 1, 10, QByteArray("theirs    "));
    QFile out(table + ".new");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();
    ASSERT_EQ(::rename(QFile::encodeName(table + ".new").constData(), QFile::encodeName(table).constData()), 0);
}

} // namespace

// Another copy's hold on the table, taken before this copy's own (a write
// under way, or its own copy being made): when it ends, the name may stand
// for a new file. This copy then writes nothing, neither into the file the
// snapshot keeps nor over the other copy's new file, and says replaced.
TEST_F(Snapshot, AnOwnCopyOrAWriteThatWaitedForAnotherCopyLooksAgainWhatTheNameStandsFor)
{
    const HookReset reset;
    const QString table = at("t.dbf");
    for (const short held : {F_RDLCK, F_WRLCK}) {
        SCOPED_TRACE(held == F_RDLCK ? "a write under way" : "an own copy under way");
        QDir(snap).removeRecursively();
        ASSERT_TRUE(QFile::remove(at("t.dbf.pvr")) || !QFile::exists(at("t.dbf.pvr")));
        // Two snapshots: the old file keeps other names once replaced.
        QDir(snap + "-2").removeRecursively();
        ASSERT_EQ(QProcess::execute("cp", {"-al", data, snap + "-2"}), 0);
        ASSERT_EQ(QProcess::execute("cp", {"-al", data, snap}), 0);
        snapBefore = sumsOf(snap);
        const int elsewhere = ::open(QFile::encodeName(table).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(elsewhere, 0);
        ASSERT_TRUE(io::setLock(elsewhere, held, io::kReplaceByte, 1));
        bool done = false;
        setWaitPump([&](int ms) {
            if (!std::exchange(done, true)) {
                putTheirsInPlace(table);
                ::close(elsewhere);
            }
            QThread::msleep(ulong(ms));
        });
        {
            DBSERVER mine{FILESPEC(table)};
            EXPECT_EQ(saveAt(mine, 1, "mine").left(7).toStdString(), "commit:");
            EXPECT_TRUE(mine.replacedMeanwhile());
        }
        setWaitPump({});
        if (!done)
            ::close(elsewhere);
        EXPECT_TRUE(done) << "the save did not wait for the other copy";
        expectSnapshotUnchanged();
        EXPECT_EQ(pvtest::readWithDbfread(table, kFields).value(2).toStdString(), "theirs/the note of third");
        EXPECT_EQ(pvtest::readWithDbfread(table, kFields).value(0).toStdString(), "first/the note of first");
        // Back to the folder as it was, for the next round.
        ASSERT_TRUE(QFile::remove(table));
        ASSERT_TRUE(QFile::copy(QDir(snap).filePath("t.dbf"), table));
        QFile::remove(at("t.dbt"));
        ASSERT_TRUE(QFile::copy(QDir(snap).filePath("t.dbt"), at("t.dbt")));
    }
}

// A user who may write the table but not make files in the data folder
// cannot have the table's own copy made: she is told that a snapshot also
// names the table and what to ask for, not that the table cannot be
// written. Nothing is written, the snapshot's name included.
TEST_F(Snapshot, AUserWhoMayNotMakeFilesInTheFolderIsToldWhyTheTableCannotBeChanged)
{
    const std::optional<pvtest::SystemUser> nobody = pvtest::systemUser("nobody");
    if (!nobody || ::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    snapshot();
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden))
        ASSERT_EQ(::chmod(QFile::encodeName(at(name)).constData(), 0666), 0);
    const QString table = at("t.dbf");
    const pvtest::ChildOutcome run = pvtest::runInChild([&] { return saveOver(table); }, nobody);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.said.toStdString(),
              ("commit: " + table
               + " cannot be changed: a snapshot or another hard link also names it, and before its first change "
                 "Pellandrovick copies it to a file of its own beside it, so that the other name keeps its "
                 "contents, but you may not make files in the data folder "
               + data + ". Nothing was written. Ask whoever looks after the folder to let you create files in it.")
                  .toStdString());
    expectSnapshotUnchanged();
    EXPECT_EQ(pvtest::readWithDbfread(table, kFields), kThree);

    // A folder anyone may make files in, whose sticky bit lets only a
    // file's owner replace it.
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 01777), 0);
    const pvtest::ChildOutcome sticky = pvtest::runInChild([&] { return saveOver(table); }, nobody);
    ASSERT_TRUE(sticky.finished);
    EXPECT_EQ(sticky.said.toStdString(),
              ("commit: " + table
               + " cannot be changed: a snapshot or another hard link also names it, and before its first change "
                 "Pellandrovick copies it to a file of its own beside it, so that the other name keeps its "
                 "contents, but the data folder "
               + data + " lets only the owner of t.dbt replace it. Nothing was written. Ask whoever looks after the "
                        "folder to clear its sticky bit, or the owner of t.dbt to save once.")
                  .toStdString());
    expectSnapshotUnchanged();
    EXPECT_EQ(pvtest::readWithDbfread(table, kFields), kThree);
    EXPECT_EQ(QDir(data).entryList({"*.~*"}, QDir::Files | QDir::Hidden), QStringList()) << "a copy was left behind";
}

// The rewrite log is the program's own file, and a snapshot may name it
// too: it is read as ours, and never written through. A log with other
// names makes way for a new one when a rewrite is logged, and is removed
// by name, not emptied, once the table is on the disk (at the close, or at
// the open that made its rewrites).
TEST_F(Snapshot, ARewriteLogASnapshotAlsoNamesIsNeverWrittenThrough)
{
    const QString log = at("t.dbf.pvr");
    std::map<QString, QByteArray> kept;
    const auto keep = [&](const QString &name) {
        const QString other = QDir(root.path()).filePath(name);
        ASSERT_TRUE(QFileInfo(log).size() > 0) << "the log holds nothing to keep";
        ASSERT_EQ(::link(QFile::encodeName(log).constData(), QFile::encodeName(other).constData()), 0);
        kept[other] = pvtest::sumOf(other);
    };
    const auto rewrite = [&](DBSERVER &t, int recno, const char *name) {
        ASSERT_TRUE(t.GOTO(recno));
        t.FIELDPUT("NAME", QString::fromLatin1(name));
        ASSERT_TRUE(t.COMMIT()) << t.STATUS().toStdString();
    };
    {
        DBSERVER a{FILESPEC(at("t.dbf"))};
        rewrite(a, 1, "one");
        keep("while-open.pvr");
        // The log a server keeps open got another name meanwhile.
        rewrite(a, 2, "two");
        EXPECT_TRUE(pvtest::plainFile(log));
        keep("at-close.pvr");
    }
    EXPECT_FALSE(QFile::exists(log) && QFileInfo(log).size() > 0);
    DBSERVER b{FILESPEC(at("t.dbf"))};
    DBSERVER d{FILESPEC(at("t.dbf"))};
    rewrite(b, 3, "three");
    rewrite(d, 3, "tres");
    keep("at-open.pvr");
    {
        // The open makes the log's rewrites and takes the name away.
        DBSERVER c{FILESPEC(at("t.dbf"))};
        ASSERT_TRUE(c.STATUS().isEmpty()) << c.STATUS().toStdString();
        EXPECT_FALSE(QFile::exists(log) && QFileInfo(log).size() > 0);
        rewrite(c, 1, "uno");
        EXPECT_TRUE(pvtest::plainFile(log));
    }
    // The log b and d keep open lost its name meanwhile: d leaves it be at
    // its close, b logs into the new one.
    d.CLOSE();
    rewrite(b, 2, "dos");
    b.CLOSE();
    for (const auto &[other, sum] : kept)
        EXPECT_EQ(pvtest::sumOf(other), sum) << other.toStdString() << " was written through";
    EXPECT_EQ(pvtest::readWithDbfread(at("t.dbf"), kFields),
              QStringList({"uno/the note of first", "dos/the note of second", "tres/the note of third"}));
}

} // namespace dbf_snapshot_test
