// Copying a table out and appending one in: visible records only, in order,
// memos with them, fields matched by name.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

namespace dbf_copy_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

// Exercises COPYDB and APPENDDB on a four-record source table whose memos repeat each name and
// whose third record, "c", is deleted. A copy takes only the records navigation shows, in index
// order when an index is set, and carries their memos into a new memo file. An append matches
// fields by name across differing order and width, and leaves fields the source lacks blank.
// Further tests cover refused copy targets, appending a table to itself, memos at block edges, and
// a hand-built table whose logical and date fields are stored wider than usual.
class DbfCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tmp.enter();
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("src.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"NOTE", 'M', 10, 0}}));
        DBSERVER db(FILESPEC("src.dbf"));
        // Names are appended out of order, so an index on NAME orders them differently from record
        // order.
        appendNames(db, {"d", "a", "c", "b"});
        for (db.GOTOP(); !db.EOF_(); db.SKIP())
            db.FIELDPUT("NOTE", "memo of " + db.FIELDGET("NAME").toString().trimmed());
        db.GOTO(3);
        db.DELETE();
    }
    static QStringList notes(DBSERVER &db)
    {
        QStringList out;
        for (db.GOTOP(); !db.EOF_(); db.SKIP())
            out << db.FIELDGET("NOTE").toString();
        return out;
    }
    pvtest::TempDataFolder tmp;
};

TEST_F(DbfCopy, CopyTakesVisibleRecordsInTheCurrentOrderWithMemos)
{
    DBSERVER db(FILESPEC("src.dbf"));
    // The index on NAME sets the order the copy follows: a, b, d, with the deleted c left out.
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("n.ntx"), "NAME"));
    // Standing on record 4 before copying lets the test see that the position is restored.
    db.GOTO(4);
    ASSERT_TRUE(db.COPYDB(FILESPEC("COPY.DBF")));
    EXPECT_EQ(db.RECNO(), 4) << "the copy leaves the server where it stood";
    // The copy was asked for in upper case and is opened in lower case, since names resolve
    // without regard to case.
    DBSERVER copy(FILESPEC("copy.dbf"));
    ASSERT_TRUE(copy.isOpen());
    EXPECT_EQ(copy.RECCOUNT(), 3);
    EXPECT_EQ(namesInOrder(copy), QStringList({"a", "b", "d"}));
    EXPECT_EQ(notes(copy), QStringList({"memo of a", "memo of b", "memo of d"}));
    EXPECT_TRUE(QFileInfo::exists("COPY.DBT"));
    copy.CLOSE();
    // None of the three refused copies may replace the existing copy, and the count read through
    // held confirms it is still the three-record one.
    EXPECT_FALSE(db.COPYDB(FILESPEC("copy.dbf"), false)) << "no overwrite asked";
    EXPECT_FALSE(db.COPYDB(FILESPEC("SRC.DBF"))) << "never onto itself";
    DBSERVER held(FILESPEC("copy.dbf"));
    EXPECT_FALSE(db.COPYDB(FILESPEC("copy.dbf"))) << "a table in use is not replaced";
    EXPECT_EQ(held.RECCOUNT(), 3);
}

TEST_F(DbfCopy, AppendFromMatchesFieldsByName)
{
    // The target lists fields in another order, adds EXTRA, narrows NAME to 4 and widens N to 8.2.
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("dst.dbf"), {{"NOTE", 'M', 10, 0}, {"EXTRA", 'C', 3, 0},
                                                        {"NAME", 'C', 4, 0}, {"N", 'N', 8, 2}}));
    DBSERVER db(FILESPEC("dst.dbf"));
    appendNames(db, {"old"});
    // A bare name without extension names the source table. With no index, the records arrive in
    // record order d, a, b.
    ASSERT_TRUE(db.APPENDDB(FILESPEC("SRC")));
    EXPECT_EQ(db.RECCOUNT(), 4);
    EXPECT_EQ(namesInOrder(db), QStringList({"old", "d", "a", "b"}));
    EXPECT_EQ(notes(db), QStringList({"", "memo of d", "memo of a", "memo of b"}));
    db.GOBOTTOM();
    // The last record appended is b, whose N was 4 in the source.
    EXPECT_EQ(db.FIELDGET("N").toDouble(), 4.0) << "numbers convert between widths";
    EXPECT_EQ(db.FIELDGET("EXTRA").toString(), "   ");
    EXPECT_FALSE(db.APPENDDB(FILESPEC("nosuch.dbf")));
    EXPECT_EQ(db.RECCOUNT(), 4);
}

TEST_F(DbfCopy, AppendingATableToItselfStops)
{
    DBSERVER db(FILESPEC("src.dbf"));
    // The append takes only the visible records present when it starts, not the ones it adds
    // itself: 4 + 3 = 7, with the deleted c still counted.
    ASSERT_TRUE(db.APPENDDB(FILESPEC("src.dbf")));
    EXPECT_EQ(db.RECCOUNT(), 7);
    EXPECT_EQ(namesInOrder(db), QStringList({"d", "a", "b", "d", "a", "b"}));
}

TEST_F(DbfCopy, CopyAndAppendKeepMemosOfEveryLength)
{
    // Lengths sit around the 512-byte block edge. With the two-byte terminator the encoding test
    // shows, 510 characters fill a block exactly and 511 spill into the next. 300000 spans many
    // blocks, and 0 has no text at all.
    const QList<int> lengths = {0, 1, 509, 510, 511, 512, 1500, 300000, 3};
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("long.dbf"), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}));
    {
        DBSERVER db(FILESPEC("long.dbf"));
        for (int len : lengths) {
            db.APPEND();
            db.FIELDPUT("NAME", QString::number(len));
            // The fill letter depends on the length, so a memo read from the wrong blocks shows
            // the wrong letter.
            db.FIELDPUT("NOTE", QString(len, QChar(u'a' + len % 26)));
        }
        // The copy is made while the server is still open on the records it just wrote.
        ASSERT_TRUE(db.COPYDB(FILESPEC("copy.dbf")));
    }
    // The append target reverses the source's field order.
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("appended.dbf"), {{"NOTE", 'M', 10, 0}, {"NAME", 'C', 10, 0}}));
    {
        DBSERVER db(FILESPEC("appended.dbf"));
        ASSERT_TRUE(db.APPENDDB(FILESPEC("long.dbf")));
    }
    for (const char *name : {"copy.dbf", "appended.dbf"}) {
        SCOPED_TRACE(name);
        DBSERVER db(FILESPEC{name});
        int i = 0;
        for (db.GOTOP(); !db.EOF_(); db.SKIP(), ++i) {
            // Guards the index into lengths in case a table holds more records than were written.
            ASSERT_LT(i, lengths.size());
            const int len = lengths[i];
            EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString(len, QChar(u'a' + len % 26))) << "length " << len;
        }
        EXPECT_EQ(i, lengths.size());
    }
}

// A table written by another program, with a logical field three bytes wide
// and a date field twelve wide: one record, fields after each to show they
// land in their own places.
QByteArray wideLogicalAndDateTable()
{
    struct F
    {
        const char *name;
        char type;
        int width;
    };
    const F defs[] = {{"FLAG", 'L', 3}, {"NAME", 'C', 6}, {"WHEN", 'D', 12}, {"N", 'N', 4}};
    const int n = int(std::size(defs));
    // 32 header bytes, one 32-byte descriptor per field and a terminator byte, all zero until
    // filled.
    QByteArray b(32 + 32 * n + 1, '\0');
    int recLen = 1;
    for (int i = 0; i < n; ++i) {
        char *d = b.data() + 32 + 32 * i;
        memcpy(d, defs[i].name, strlen(defs[i].name));
        // Within a descriptor, byte 11 holds the type and byte 16 the width.
        d[11] = defs[i].type;
        d[16] = char(defs[i].width);
        // The record length starts at 1 for the deletion flag: 1 + 3 + 6 + 12 + 4 = 26.
        recLen += defs[i].width;
    }
    // A first byte other than this one is refused on opening, as the corruption test shows.
    b[0] = 0x03;
    b[1] = 126;
    b[2] = 1;
    b[3] = 1;
    // Little-endian record count at 4, header length at 8 and record length at 10.
    qToLittleEndian<quint32>(1, b.data() + 4);
    qToLittleEndian<quint16>(quint16(b.size()), b.data() + 8);
    qToLittleEndian<quint16>(quint16(recLen), b.data() + 10);
    b[b.size() - 1] = '\r';
    // One record: a blank deletion flag, then each field padded to its stored width.
    b += QByteArray(" T  ") + "abcdef" + "20240229    " + "  42";
    // 0x1a ends the file after the last record.
    b += '\x1a';
    return b;
}

TEST_F(DbfCopy, CopyFollowsTheTargetsLayoutWhenFieldsAreStoredWide)
{
    ASSERT_TRUE(writeAll("wide.dbf", wideLogicalAndDateTable()));
    DBSERVER db(FILESPEC("wide.dbf"));
    ASSERT_TRUE(db.isOpen()) << db.STATUS().toStdString();
    ASSERT_EQ(db.FIELDGET("NAME").toString(), "abcdef");
    ASSERT_TRUE(db.COPYDB(FILESPEC("copy.dbf"))) << db.STATUS().toStdString();
    DBSERVER copy(FILESPEC("copy.dbf"));
    ASSERT_TRUE(copy.isOpen());
    ASSERT_EQ(copy.RECCOUNT(), 1);
    EXPECT_EQ(copy.FIELDGET("FLAG").toBool(), true);
    EXPECT_EQ(copy.FIELDGET("NAME").toString(), "abcdef");
    // The date comes back as eight characters, though it is stored in twelve.
    EXPECT_EQ(copy.FIELDGET("WHEN").toString(), "20240229");
    EXPECT_EQ(copy.FIELDGET("N").toInt(), 42);
    // And appended into a table of the usual widths.
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("usual.dbf"), {{"N", 'N', 4, 0}, {"FLAG", 'L', 1, 0}, {"NAME", 'C', 6, 0}}));
    DBSERVER usual(FILESPEC("usual.dbf"));
    ASSERT_TRUE(usual.APPENDDB(FILESPEC("wide.dbf")));
    usual.GOTOP();
    EXPECT_EQ(usual.FIELDGET("FLAG").toBool(), true);
    EXPECT_EQ(usual.FIELDGET("NAME").toString(), "abcdef");
    EXPECT_EQ(usual.FIELDGET("N").toInt(), 42);
}

} // namespace

} // namespace dbf_copy_test
