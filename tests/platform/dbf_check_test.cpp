// The whole read of a table: a sound table passes, and each kind of damage a
// backup copy can carry is named, with the memo file checked against the
// records that point into it.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace dbf_check_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

// Builds a three-record table with memos, damages its bytes on disk in one way per case, and
// expects the whole-table check to report a message naming the damage, or nothing when the table
// is sound or the change is harmless. The layout constants let cases patch a record's memo pointer
// or deletion flag by offset. Each case builds the table anew in its own temporary folder, so
// damage never carries over. A second test makes memos overlap and checks how their records are
// named. The header is 32 bytes, three 32-byte field descriptors and one terminator byte: 129.
constexpr int kHeader = 32 + 3 * 32 + 1; // NAME C10, N N5, NOTE M
// A record is its deletion flag plus the widths of NAME, N and NOTE: 26 bytes.
constexpr int kRecord = 1 + 10 + 5 + 10;
// Offset of a record's ten-byte NOTE pointer: past the header, the earlier records, the flag and
// the 15 bytes of NAME and N. Record 1 gives 129 + 1 + 15 = 145 and record 2 gives 171.
// Subtracting 16 lands on the record's deletion flag.
int notePtr(int recno) { return kHeader + (recno - 1) * kRecord + 1 + 15; }

// Three records with memos of one, two and three blocks, or as given.
void build(const QString &base, QChar fill, std::vector<int> blocks = {1, 2, 3})
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(base + ".dbf"),
                                 {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"NOTE", 'M', 10, 0}}, true));
    DBSERVER db(FILESPEC(base + ".dbf"));
    for (int i = 1; i <= 3; ++i) {
        db.APPEND();
        db.FIELDPUT("NAME", QStringLiteral("n%1").arg(i));
        db.FIELDPUT("N", i);
        db.FIELDPUT("NOTE", QString(500 * blocks[size_t(i - 1)], fill));
    }
    ASSERT_TRUE(db.CLOSE());
}

// Overwrites bytes.size() bytes at offset at in place, so the file keeps its length.
void patch(const QString &file, int at, const QByteArray &bytes)
{
    QByteArray b = readAll(file);
    b.replace(at, bytes.size(), bytes);
    ASSERT_TRUE(writeAll(file, b));
}

// Opens t.dbf with the same two true flags the read-only test uses, so checking cannot write. A
// failed open comes back as a message starting with "open: ", so it can never pass as a whole
// table. A negative memoLimit keeps the server's own limit.
QString check(qint64 memoLimit = -1)
{
    DBSERVER db(FILESPEC("t.dbf"), true, true);
    if (!db.STATUS().isEmpty())
        return "open: " + db.STATUS();
    if (memoLimit >= 0)
        db.setMemoLimit(memoLimit);
    return db.checkWhole();
}

} // namespace

TEST(DbfCheck, EachDamageIsNamedAndASoundTableIsWhole)
{
    struct Case
    {
        const char *what;
        std::function<void()> damage;
        const char *found; // empty: the table is whole
        qint64 memoLimit = -1;
    };
    // Where found is empty, the damage is one the check must accept: a blank or all-zero pointer
    // means no memo, and a deleted record's pointer is not followed.
    const Case cases[] = {
        {"sound", [] {}, ""},
        {"no memo in a record", [] { patch("t.dbf", notePtr(2), "          "); }, ""},
        {"zeros for no memo", [] { patch("t.dbf", notePtr(2), "0000000000"); }, ""},
        {"deleted record points nowhere", [] {
             // Record 3's deletion flag sits 16 bytes before its pointer. Marking the record
             // deleted makes its bad pointer harmless.
             patch("t.dbf", notePtr(3) - 16, "*");
             patch("t.dbf", notePtr(3), "    999999");
         }, ""},
        {"deletion flag is not one", [] { patch("t.dbf", notePtr(2) - 16, "X"); }, "damaged record 2"},
        {"pointer is not a number", [] { patch("t.dbf", notePtr(1), "    12ab  "); }, "damaged memo pointer in record 1"},
        {"pointer out of range", [] { patch("t.dbf", notePtr(1), "9999999999"); }, "damaged memo pointer in record 1"},
        {"pointer past the memo file", [] { patch("t.dbf", notePtr(3), "    100000"); }, "record 3 of"},
        {"memo file cut inside a memo", [] {
             // Cutting 300 bytes off the end leaves the last memo without its terminator.
             QFile f("t.dbt");
             ASSERT_TRUE(f.resize(f.size() - 300));
         }, "has no end"},
        {"two records share a memo", [] { patch("t.dbf", notePtr(3), readAll("t.dbf").mid(notePtr(2), 10)); },
         "overlap"},
        {"a memo starts inside another", [] {
             // Record 2's memo spans two blocks, so its start plus one is its second block.
             // Pointing record 1 there makes the two memos share that block.
             const int second = readAll("t.dbf").mid(notePtr(2), 10).trimmed().toInt();
             patch("t.dbf", notePtr(1), QByteArray::number(second + 1).rightJustified(10, ' '));
         }, "overlap"},
        {"a memo longer than the limit", [] {}, "has no end", 1000},
        {"a block of a memo zeroed", [] {
             // Record 3's memo spans three blocks. (third + 1) * 512 is the offset of its second
             // block, which is filled with zeros.
             const int third = readAll("t.dbf").mid(notePtr(3), 10).trimmed().toInt();
             QByteArray dbt = readAll("t.dbt");
             dbt.replace((third + 1) * 512, 512, QByteArray(512, '\0'));
             ASSERT_TRUE(writeAll("t.dbt", dbt));
         }, "holds zeros"},
        {"memo file of another table", [] {
             // Its memos lie elsewhere: ours start inside its texts.
             build("other", u'z', {3, 2, 1});
             // The other table's memos come in reversed sizes, taking blocks 1-3, 4-5 and 6, while
             // ours point at blocks 1, 2 and 4. So our pointers to 2 and 4 start inside its texts.
             ASSERT_TRUE(QFile::remove("t.dbt"));
             ASSERT_TRUE(QFile::copy("other.dbt", "t.dbt"));
         }, "overlap"},
    };
    // Every case starts from the same sound table, built after its fresh temporary folder is
    // entered.
    for (const Case &c : cases) {
        pvtest::TempDataFolder tmp;
        tmp.enter();
        build("t", u'a');
        c.damage();
        const QString found = check(c.memoLimit);
        // An empty expectation demands an empty report. Otherwise the report only has to contain
        // the phrase.
        if (QByteArray(c.found).isEmpty())
            EXPECT_TRUE(found.isEmpty()) << c.what << ": " << found.toStdString();
        else
            EXPECT_TRUE(found.contains(QLatin1String(c.found))) << c.what << ": " << found.toStdString();
    }
}

// Two records whose memos overlap are named both; one record whose two
// memos overlap is named once.
TEST(DbfCheck, OverlappingMemosNameTheirRecordsOnce)
{
    pvtest::TempDataFolder tmp;
    tmp.enter();
    // Two memo fields of 700 characters each, so every memo takes two blocks.
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NOTE", 'M', 10, 0}, {"MORE", 'M', 10, 0}}, true));
    {
        DBSERVER db(FILESPEC("t.dbf"));
        for (int i = 1; i <= 2; ++i) {
            db.APPEND();
            db.FIELDPUT("NOTE", QString(700, u'a'));
            db.FIELDPUT("MORE", QString(700, u'b'));
        }
        ASSERT_TRUE(db.CLOSE());
    }
    // With two descriptors the header is 97 bytes and a record is 21: the flag plus two ten-byte
    // pointers. pointer(r, f) finds field f (0 is NOTE, 1 is MORE) of record r.
    constexpr int header = 32 + 2 * 32 + 1;
    constexpr int record = 1 + 10 + 10;
    const auto pointer = [&](int recno, int field) { return header + (recno - 1) * record + 1 + 10 * field; };
    const QByteArray sound = readAll("t.dbf");
    const struct
    {
        int recno, field; // the memo made to start inside record 1's first
        const char *found;
    } cases[] = {{1, 1, "Two memos of record 1 of "}, {2, 0, "Memos of records 1 and 2 of "}};
    for (const auto &c : cases) {
        // Each case starts from the untouched table bytes.
        ASSERT_TRUE(writeAll("t.dbf", sound));
        // Inside the first memo, in its second block.
        const int inside = sound.mid(pointer(1, 0), 10).trimmed().toInt() + 1;
        // Case {1, 1} points record 1's MORE into its own NOTE, and case {2, 0} points record 2's
        // NOTE there, giving the two phrasings.
        patch("t.dbf", pointer(c.recno, c.field), QByteArray::number(inside).rightJustified(10, ' '));
        const QString found = check();
        EXPECT_TRUE(found.startsWith(QLatin1String(c.found))) << found.toStdString();
        EXPECT_TRUE(found.contains(" overlap in ")) << found.toStdString();
    }
}

} // namespace dbf_check_test
