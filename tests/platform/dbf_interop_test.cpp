// What the engine writes is read by independent dBASE readers from Debian's
// packages, and the engine reads what they write.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace dbf_interop_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

// Debian's interpreter: its modules live there, not in a user's Python.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs program with script on its standard input; the "-" argument makes python3 and perl read the
// program from there. Closing the write channel gives the interpreter end of input. A start
// failure, a run past 60 s or a non-zero exit adds a non-fatal failure with stderr and returns an
// empty array, so the caller's size assertion then fails.
QByteArray run(const QString &program, const QStringList &args, const QByteArray &script)
{
    QProcess p;
    p.start(program, args);
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

class DbfInterop : public ::testing::Test
{
protected:
    // Each test runs in its own temporary folder, where the scripts find the tables by bare name.
    void SetUp() override { tmp.enter(); }
    pvtest::TempDataFolder tmp;
};

TEST_F(DbfInterop, DbfreadReadsOurTablesAndMemos)
{
    // About 1300 characters with accented letters and the euro sign, which dbfread must decode
    // strictly as cp1252.
    const QString longMemo = QString::fromUtf8("{\\rtf1 Café Müller € ").repeated(60) + "}";
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("LAYOUT.DBF"), {{"LODE", 'C', 40, 0}, {"MSIZ", 'N', 6, 3},
                                                          {"OK", 'L', 1, 0}, {"DAY", 'D', 8, 0}, {"OT1", 'M', 10, 0},
                                                          {"OT2", 'M', 10, 0}}));
    {
        DBSERVER db(FILESPEC("LAYOUT.DBF"));
        db.APPEND();
        db.FIELDPUT("LODE", QString::fromUtf8("Größe"));
        db.FIELDPUT("MSIZ", -1.25);
        db.FIELDPUT("OK", true);
        db.FIELDPUT("DAY", QDate(2026, 12, 14));
        db.FIELDPUT("OT1", longMemo);
        db.APPEND();
        db.FIELDPUT("LODE", "gone");
        // Record 2 is deleted. dbfread skips deleted records, so two rows come back.
        db.DELETE();
        db.APPEND();
        db.FIELDPUT("LODE", "second");
        db.FIELDPUT("OT2", "short");
        db.GOTOP();
        db.FIELDPUT("OT1", longMemo.left(100)); // rewritten: the text moves to other blocks
        ASSERT_TRUE(db.CLOSE());
    }
    // DAY is turned into a string because json cannot serialize a date, and a blank date maps to
    // None.
    const QByteArray out = run(kPython, {"-"}, R"(
import json, dbfread
t = dbfread.DBF('LAYOUT.DBF', encoding='cp1252', char_decode_errors='strict')
rows = []
for r in t:
    d = dict(r)
    d['DAY'] = str(d['DAY']) if d['DAY'] else None
    rows.append(d)
print(json.dumps(rows))
)");
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    ASSERT_EQ(rows.size(), 2) << out.toStdString();
    const QJsonObject a = rows[0].toObject(), b = rows[1].toObject();
    // Matching after a cp1252 decode shows the engine stored the text in that code page.
    EXPECT_EQ(a["LODE"].toString(), QString::fromUtf8("Größe"));
    EXPECT_DOUBLE_EQ(a["MSIZ"].toDouble(), -1.25);
    EXPECT_TRUE(a["OK"].toBool());
    EXPECT_EQ(a["DAY"].toString(), "2026-12-14");
    // The first memo must show the rewrite, not the longer text it replaced.
    EXPECT_EQ(a["OT1"].toString(), longMemo.left(100));
    EXPECT_EQ(b["LODE"].toString(), "second");
    EXPECT_EQ(b["OT2"].toString(), "short");
    // Record 3 never set OT1, so either an absent or an empty value is accepted.
    EXPECT_TRUE(b["OT1"].isNull() || b["OT1"].toString().isEmpty());
}

TEST_F(DbfInterop, WeReadTablesThatPythonDbfWrites)
{
    // Writes a dBASE III table with a memo and deletes its third record (t[2] counts from zero).
    // The script's output is not used.
    run(kPython, {"-"}, R"(
import dbf
t = dbf.Table('Seating.dbf', 'THEATER C(20); FIRSTSEAT N(4,0); PRICE N(7,2); ODD L; NOTE M',
              dbf_type='db3', codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
t.append(('Grand', 12, 9.5, True, 'Loge links ' * 100))
t.append(('Petit', 1, -3.25, False, 'Caf\u00e9'))
t.append(('Old', 7, 0, False, ''))
dbf.delete(t[2])
t.close()
)");
    // Opened as SEATING.DBF although written as Seating.dbf, so the name is expected to be found
    // regardless of case. The table is opened shared and read-only.
    DBSERVER db(FILESPEC("SEATING.DBF"), true, true);
    ASSERT_TRUE(db.isOpen()) << db.STATUS().toStdString();
    // RECCOUNT counts the deleted record too.
    EXPECT_EQ(db.RECCOUNT(), 3);
    db.GOTOP();
    EXPECT_EQ(db.FIELDGET("THEATER").toString(), QString("Grand").leftJustified(20));
    EXPECT_EQ(db.FIELDGET("FIRSTSEAT").toDouble(), 12);
    EXPECT_EQ(db.FIELDGET("PRICE").toDouble(), 9.5);
    EXPECT_TRUE(db.FIELDGET("ODD").toBool());
    // Compared trimmed because the repeated text ends in a space.
    EXPECT_EQ(db.FIELDGET("NOTE").toString().trimmed(), QString("Loge links ").repeated(100).trimmed());
    db.SKIP();
    EXPECT_EQ(db.FIELDGET("PRICE").toDouble(), -3.25);
    EXPECT_FALSE(db.FIELDGET("ODD").toBool());
    EXPECT_EQ(db.FIELDGET("NOTE").toString().trimmed(), QString::fromUtf8("Café"));
    db.SKIP();
    EXPECT_TRUE(db.EOF_()) << "the record python deleted is hidden";
}

TEST_F(DbfInterop, PerlXbaseListsOurIndexKeysInOrder)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("layout.dbf"), layoutFields()));
    QList<QPair<QByteArray, int>> expected;
    {
        DBSERVER db(FILESPEC("layout.dbf"));
        for (int i = 0; i < 700; ++i) {
            db.APPEND();
            // The month cycles with i%12, the day with i%28, the hour with i%24 and the minute
            // with i%60. These only repeat together every 840 records, so all 700 keys differ.
            const QString d = QStringLiteral("2026%1%2").arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0'));
            const QString t = QStringLiteral("%1:%2:00").arg(i % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'));
            db.FIELDPUT("DSTAMP", d);
            db.FIELDPUT("TSTAMP", t);
            expected.append({(d + t).toLatin1(), db.RECNO()});
        }
        ASSERT_TRUE(db.CREATEINDEX(FILESPEC("DT.NTX"), "DSTAMP+TSTAMP"));
        // Records changed and added while the index is open.
        db.GOTO(5);
        db.FIELDPUT("TSTAMP", "23:59:59");
        expected[4].first = expected[4].first.left(8) + "23:59:59";
        db.APPEND();
        db.FIELDPUT("DSTAMP", "20250101");
        db.FIELDPUT("TSTAMP", "00:00:00");
        // A 2025 date, so this appended record must come first in the index.
        expected.append({"2025010100:00:00", db.RECNO()});
        ASSERT_TRUE(db.CLOSE());
    }
    // Sorts by key, then by record number: the order the index is expected to list.
    std::stable_sort(expected.begin(), expected.end(), [](const auto &x, const auto &y) {
        return x.first < y.first || (x.first == y.first && x.second < y.second);
    });
    const QByteArray out = run("perl", {"-"}, R"(
use XBase::Index;
my $idx = XBase::Index->new('DT.NTX', 'type' => 'C') or die XBase::Index->errstr;
$idx->prepare_select;
while (my ($key, $val) = $idx->fetch) { print "$key\t$val\n"; }
)");
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // 701 lines: the 700 records plus the one appended while the index was open.
    ASSERT_EQ(lines.size(), expected.size()) << out.left(400).toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> kv = lines[i].split('\t');
        ASSERT_EQ(kv.size(), 2);
        EXPECT_EQ(kv[0], expected[i].first) << "line " << i;
        EXPECT_EQ(kv[1].toInt(), expected[i].second) << "line " << i;
    }
}

} // namespace

} // namespace dbf_interop_test
