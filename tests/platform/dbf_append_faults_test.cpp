// A new record whose append fails or is cut short leaves nothing that a
// reader shows: neither the engine, which reads up to the header's record
// count, nor dbfread, which reads up to the end-of-file mark.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/dbfread.h"
#include "tests/support/filelimit.h"
#include "tests/support/tempdata.h"

#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dbf_append_faults_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

const QStringList kOld{"a", "b"};

struct Way
{
    const char *name;
    bool memo;     // the table has a memo field, and the record a text in it
    QString shown; // the name the new record shows once it is in
    // The append of one record; true when it was written.
    std::function<bool(DBSERVER &)> append;
};

bool appendWhole(DBSERVER &db, bool memo)
{
    bool ok = db.LOCKAPPEND() && db.APPEND();
    if (ok) {
        db.FIELDPUT("NAME", QStringLiteral("new"));
        if (memo)
            db.FIELDPUT("NOTE", QStringLiteral("a note that was never saved"));
        ok = db.COMMIT();
    }
    db.UNLOCKAPPEND();
    return ok;
}

const Way kWays[] = {
    {"a blank record", false, "", [](DBSERVER &db) { return db.APPEND(); }},
    {"a record written whole at the commit", false, "new", [](DBSERVER &db) { return appendWhole(db, false); }},
    {"a record and its memo written whole at the commit", true, "new",
     [](DBSERVER &db) { return appendWhole(db, true); }},
};

void makeTable(const Way &w)
{
    std::vector<FieldDef> fields{{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}};
    if (w.memo)
        fields.push_back({"NOTE", 'M', 10, 0});
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), fields, true));
    DBSERVER db(FILESPEC("t.dbf"));
    appendNames(db, kOld);
    ASSERT_TRUE(db.CLOSE());
}

QStringList byEngine()
{
    DBSERVER db(FILESPEC("t.dbf"), true, true);
    if (!db.STATUS().isEmpty())
        return {"! " + db.STATUS()};
    return namesInOrder(db);
}

// The writes of an undisturbed append.
int writesOf(const Way &w)
{
    makeTable(w);
    int writes = 0;
    DBSERVER db(FILESPEC("t.dbf"));
    setWriteHook([&] { return ++writes > 0; });
    EXPECT_TRUE(w.append(db));
    setWriteHook({});
    return writes;
}

// The table without the header's date of last change, which any write stamps.
QByteArray undated(QByteArray table)
{
    if (table.size() > 4)
        table.replace(1, 3, "...");
    return table;
}

class DbfAppendFaults : public ::testing::Test
{
protected:
    void SetUp() override { tmp.enter(); }
    pvtest::TempDataFolder tmp;
};

TEST_F(DbfAppendFaults, AnAppendKilledAtAnyWriteLeavesWhatBothReadersShowAlike)
{
    // What the engine read of each table kept for dbfread, read in one run.
    pvtest::DbfreadSnapshots dbfread({"NAME"});
    std::vector<std::pair<QStringList, std::string>> engineRead;
    const auto keep = [&](const QStringList &engine, const std::string &where) {
        dbfread.keep(QFileInfo("t.dbf").absoluteFilePath());
        engineRead.emplace_back(engine, where);
    };
    for (const Way &w : kWays) {
        const int writes = writesOf(w);
        ASSERT_GE(writes, 2) << w.name;
        for (int kill = 0; kill <= writes; ++kill) {
            const std::string where = std::string(w.name) + ", killed before write " + std::to_string(kill);
            makeTable(w);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int seen = 0;
                setWriteHook([&] {
                    if (seen++ == kill)
                        ::_exit(0);
                    return true;
                });
                DBSERVER db(FILESPEC("t.dbf"));
                w.append(db);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << where;
            EXPECT_EQ(WEXITSTATUS(status), kill == writes ? 3 : 0) << where;

            const QStringList engine = byEngine();
            keep(engine, where);
            EXPECT_TRUE(engine == kOld || engine == kOld + QStringList{w.shown})
                << where << ": " << engine.join(',').toStdString();

            // The next append goes in after the old records as usual.
            DBSERVER db(FILESPEC("t.dbf"));
            ASSERT_TRUE(db.APPEND()) << where;
            db.FIELDPUT("NAME", QStringLiteral("next"));
            ASSERT_TRUE(db.CLOSE()) << where;
            EXPECT_EQ(byEngine(), engine + QStringList{"next"}) << where;
            keep(engine + QStringList{"next"}, where + ", then the next append");
        }
    }
    const std::vector<QStringList> independent = dbfread.readAll();
    ASSERT_EQ(independent.size(), engineRead.size());
    for (size_t i = 0; i < independent.size(); ++i)
        EXPECT_EQ(independent[i], engineRead[i].first) << engineRead[i].second;
}

TEST_F(DbfAppendFaults, AnAppendThatFailsPutsTheFileBackAsItWas)
{
    pvtest::DbfreadSnapshots dbfread({"NAME"});
    std::vector<std::string> wheres;
    for (const Way &w : kWays) {
        const int writes = writesOf(w);
        // A full disk from each write on, and a disk with no room for the record.
        for (int full = 0; full <= writes; ++full) {
            const bool limited = full == writes;
            const std::string where =
                std::string(w.name) + (limited ? ", no room for the record" : ", disk full from write " + std::to_string(full));
            makeTable(w);
            const QByteArray before = readAll("t.dbf");
            DBSERVER db(FILESPEC("t.dbf"));
            bool appended = false;
            if (limited) {
                const pvtest::FileSizeLimit room(QFileInfo("t.dbf").size());
                appended = w.append(db);
            } else {
                int seen = 0;
                setWriteHook([&] { return seen++ < full; });
                appended = w.append(db);
                setWriteHook({});
            }
            EXPECT_FALSE(appended) << where;
            EXPECT_FALSE(db.STATUS().isEmpty()) << where;
            db.CLOSE();
            const QByteArray after = readAll("t.dbf");
            EXPECT_EQ(undated(after), undated(before)) << where;
            EXPECT_TRUE(after.endsWith('\x1a')) << where;
            EXPECT_EQ(byEngine(), kOld) << where;
            dbfread.keep(QFileInfo("t.dbf").absoluteFilePath());
            wheres.push_back(where);
        }
    }
    const std::vector<QStringList> independent = dbfread.readAll();
    ASSERT_EQ(independent.size(), wheres.size());
    for (size_t i = 0; i < independent.size(); ++i)
        EXPECT_EQ(independent[i], kOld) << wheres[i];
}

// The server whose append failed goes on as usual: the record it meant to
// add is dropped whole, never written in place of the next record it
// writes.
TEST_F(DbfAppendFaults, AServerWhoseAppendFailedGoesOnWritingItsOwnRecords)
{
    for (const Way &w : kWays) {
        const int writes = writesOf(w);
        for (int full = 0; full < writes; ++full) {
            const std::string where = std::string(w.name) + ", disk full from write " + std::to_string(full);
            makeTable(w);
            DBSERVER db(FILESPEC("t.dbf"));
            int seen = 0;
            setWriteHook([&] { return seen++ < full; });
            const bool appended = w.append(db);
            setWriteHook({});
            EXPECT_FALSE(appended) << where;
            db.GOTOP();
            EXPECT_TRUE(db.FIELDPUT("NAME", QStringLiteral("A")).isValid()) << where;
            EXPECT_TRUE(db.COMMIT()) << where << ": " << db.STATUS().toStdString();
            EXPECT_TRUE(db.CLOSE()) << where;
            EXPECT_EQ(byEngine(), QStringList({"A", "b"})) << where;
        }
    }
}

} // namespace

} // namespace dbf_append_faults_test
