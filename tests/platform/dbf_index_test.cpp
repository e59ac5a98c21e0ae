// NTX indexes: key expressions, unique keys, order-following navigation and
// keeping an open index right while records change.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace dbf_index_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

// Each test runs inside its own temporary folder, entered in SetUp, so bare names such as
// "bad.ntx" refer to that test's files. t.dbf starts empty with NAME C10, N N5 and CODE C4.
class DbfIndex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tmp.enter();
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"CODE", 'C', 4, 0}}));
    }
    pvtest::TempDataFolder tmp;
};

TEST_F(DbfIndex, KeyExpressionsOrderTheRecords)
{
    DBSERVER db(FILESPEC("t.dbf"));
    appendNames(db, {"pear", "Apple", "fig", "apple", "Fig"});
    const QStringList codes = {"B", "A", "B", "A", "A"};
    int i = 0;
    // Writes CODE in record order: pear B, Apple A, fig B, apple A, Fig A. The CODE+NAME cases
    // below depend on these pairs.
    for (db.GOTOP(); !db.EOF_(); db.SKIP())
        db.FIELDPUT("CODE", codes[i++]);
    struct Case
    {
        const char *expr;
        QStringList order;
    };
    // Keys compare as bytes, so capitals sort first under NAME. CODE is four wide, so CODE+NAME
    // makes keys like "A   Apple", which put the A records Apple, Fig and apple ahead of B's fig
    // and pear. The last case gives the field and function names in lower case with spaces around
    // them.
    const std::vector<Case> cases = {
        {"NAME", {"Apple", "Fig", "apple", "fig", "pear"}},
        {"UPPER(NAME)", {"Apple", "apple", "fig", "Fig", "pear"}}, // ties keep record order
        {"CODE+NAME", {"Apple", "Fig", "apple", "fig", "pear"}},
        {"STR(N,5)", {"pear", "Apple", "fig", "apple", "Fig"}},
        {"code + upper( name )", {"Apple", "apple", "Fig", "fig", "pear"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        // Every case reuses the name t.ntx and ORDER() stays 1, so a new index under an open
        // index's name is expected to replace it rather than add a second order.
        ASSERT_TRUE(db.CREATEINDEX(FILESPEC("t.ntx"), c.expr)) << db.STATUS().toStdString();
        EXPECT_EQ(db.ORDER(), 1);
        EXPECT_EQ(namesInOrder(db), c.order);
    }
    // Order 0 gives plain record order.
    db.SETORDER(0);
    EXPECT_EQ(namesInOrder(db), QStringList({"pear", "Apple", "fig", "apple", "Fig"}));
    // An unknown field, STR of a character field and a trailing + must each fail before any file
    // is made, as the check that follows shows.
    EXPECT_FALSE(db.CREATEINDEX(FILESPEC("bad.ntx"), "NOSUCH+NAME"));
    EXPECT_FALSE(db.CREATEINDEX(FILESPEC("bad.ntx"), "STR(NAME,5)"));
    EXPECT_FALSE(db.CREATEINDEX(FILESPEC("bad.ntx"), "NAME+"));
    EXPECT_FALSE(QFileInfo::exists("bad.ntx"));
}

TEST_F(DbfIndex, NumbersIndexAsStrWithDecimals)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("num.dbf"), {{"NAME", 'C', 10, 0}, {"V", 'N', 8, 2}}));
    DBSERVER db(FILESPEC("num.dbf"));
    // Names come from QString::number, so 100.0 becomes "100" and 2.2 stays "2.2".
    for (double v : {10.5, 2.25, 100.0, 2.2}) {
        db.APPEND();
        db.FIELDPUT("V", v);
        db.FIELDPUT("NAME", QString::number(v));
    }
    // STR(V,8,2) right-aligns in eight characters with two decimals: "    2.20", "    2.25", "
    // 10.50", "  100.00". Byte order of these keys therefore matches numeric order for these
    // non-negative values.
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("num.ntx"), "STR(V,8,2)"));
    EXPECT_EQ(namesInOrder(db), QStringList({"2.2", "2.25", "10.5", "100"}));
}

TEST_F(DbfIndex, UniqueIndexKeepsTheFirstRecordOfEachKey)
{
    DBSERVER db(FILESPEC("t.dbf"));
    appendNames(db, {"b", "a", "b", "c", "a"});
    // With b, a, b, c, a in records 1 to 5, the unique index keeps a from record 2, b from record
    // 1 and c from record 4.
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("u.ntx"), "NAME", true));
    QList<int> recnos;
    for (db.GOTOP(); !db.EOF_(); db.SKIP())
        recnos << db.RECNO();
    EXPECT_EQ(recnos, QList<int>({2, 1, 4}));
    // A new record with a key already present stays out of the order.
    appendNames(db, {"a", "d"});
    // Record 6 (a) is left out and record 7 (d) goes in after c.
    EXPECT_EQ(namesInOrder(db), QStringList({"a", "b", "c", "d"}));
    db.CLOSE();
    DBSERVER again(FILESPEC("t.dbf"));
    // The index was made as u.ntx. The test expects the upper-case name to open it, and the
    // reopened file to hold the same unique keys.
    ASSERT_TRUE(again.SETINDEX(FILESPEC("U.NTX")));
    EXPECT_EQ(namesInOrder(again), QStringList({"a", "b", "c", "d"}));
}

TEST_F(DbfIndex, FilterAndDeletedRecordsWithAnIndex)
{
    DBSERVER db(FILESPEC("t.dbf"));
    appendNames(db, {"e", "d", "c", "b", "a"});
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("t.ntx"), "NAME"));
    // Records 1 to 5 hold e to a. With a deleted and e filtered out, the visible key order is b,
    // c, d.
    db.GOTO(5); // "a"
    db.DELETE();
    db.SETFILTER([&] { return db.FIELDGET("NAME").toString().trimmed() != "e"; });
    db.GOBOTTOM();
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "d") << "the last visible record in key order";
    db.SKIP(-1);
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "c");
    // Skipping past the first visible record sets BOF and leaves the server on b, not on a hidden
    // record.
    db.SKIP(-5);
    EXPECT_TRUE(db.BOF_());
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "b");
    db.SKIP(10);
    EXPECT_TRUE(db.EOF_());
    db.SKIP(-1);
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "d");
    db.GOTOP();
    // appendNames numbers N from 1 in append order, as the last test notes, so b has N 4 and c has
    // N 3. LOCATE walks in key order from b and stops at c.
    EXPECT_TRUE(db.LOCATE([&] { return db.FIELDGET("N").toDouble() < 4; }));
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "c") << "LOCATE follows the order";
}

TEST_F(DbfIndex, OpenIndexFollowsAppendsAndKeyChanges)
{
    DBSERVER db(FILESPEC("t.dbf"));
    appendNames(db, {"m", "c", "x"});
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("t.ntx"), "NAME"));
    // Records appended after the index was made are inserted into it, so a (record 4) becomes the
    // top.
    appendNames(db, {"a", "p"});
    db.GOTOP();
    ASSERT_EQ(db.FIELDGET("NAME").toString().trimmed(), "a");
    db.FIELDPUT("NAME", "z"); // moves to the end once written
    db.SKIP();
    EXPECT_TRUE(db.EOF_()) << "the skip starts from the record's new place";
    EXPECT_EQ(namesInOrder(db), QStringList({"c", "m", "p", "x", "z"}));
    // The bottom is now z, record 4. Renaming it b and committing puts it first.
    db.GOBOTTOM();
    db.FIELDPUT("NAME", "b");
    db.COMMIT();
    EXPECT_EQ(namesInOrder(db), QStringList({"b", "c", "m", "p", "x"}));
    ASSERT_TRUE(db.CLOSE());

    DBSERVER again(FILESPEC("t.dbf"));
    ASSERT_TRUE(again.SETINDEX(FILESPEC("t.ntx")));
    EXPECT_EQ(namesInOrder(again), QStringList({"b", "c", "m", "p", "x"})) << "the file was kept up to date";
    again.CLEARINDEX();
    EXPECT_EQ(again.ORDER(), 0);
    EXPECT_EQ(namesInOrder(again), QStringList({"m", "c", "x", "b", "p"}));
}

TEST_F(DbfIndex, LargeIndexSurvivesAWriteAndRead)
{
    DBSERVER db(FILESPEC("t.dbf"));
    QStringList names;
    // 7919 shares no factor with 3000, so (i*7919)%3000 takes each value 0..2999 exactly once.
    // That gives 3000 distinct names in scrambled order, zero-padded to five digits so that string
    // order equals numeric order.
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("k%1").arg((i * 7919) % 3000, 5, 10, QChar(u'0'));
    appendNames(db, names);
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("big.ntx"), "NAME"));
    EXPECT_GT(QFileInfo("big.ntx").size(), 20 * 1024) << "several levels of pages";
    db.CLOSE();
    DBSERVER again(FILESPEC("t.dbf"));
    ASSERT_TRUE(again.SETINDEX(FILESPEC("big.ntx"))) << again.STATUS().toStdString();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(namesInOrder(again), sorted);
}

TEST_F(DbfIndex, PackRebuildsOpenIndexes)
{
    DBSERVER db(FILESPEC("t.dbf"), false);
    appendNames(db, {"c", "b", "a"});
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("t.ntx"), "NAME"));
    db.GOTOP(); // "a", record 3
    db.DELETE();
    // The index reopened after CLOSE lists the same two records, so PACK rewrote the index file as
    // well as the table.
    ASSERT_TRUE(db.PACK());
    EXPECT_EQ(namesInOrder(db), QStringList({"b", "c"}));
    db.CLOSE();
    DBSERVER again(FILESPEC("t.dbf"));
    ASSERT_TRUE(again.SETINDEX(FILESPEC("t.ntx")));
    EXPECT_EQ(namesInOrder(again), QStringList({"b", "c"}));
}

TEST_F(DbfIndex, EveryOpenIndexIsKeptNotOnlyTheControllingOne)
{
    DBSERVER db(FILESPEC("t.dbf"));
    appendNames(db, {"c", "a", "b"}); // N = 1, 2, 3
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("byname.ntx"), "NAME"));
    ASSERT_TRUE(db.CREATEINDEX(FILESPEC("bynum.ntx"), "STR(N,5)"));
    ASSERT_TRUE(db.SETORDER(1));
    // byname is order 1, so the top is a, record 2. Its N goes from 2 to 9 while bynum is not
    // controlling.
    db.GOTOP(); // "a", N 2
    db.FIELDPUT("N", 9);
    // The new record 4, named "0", gets N 0. By N the order is then 0 (N 0), c (1), b (3), a (9).
    appendNames(db, {"0"});
    db.GOTO(4);
    db.FIELDPUT("N", 0);
    ASSERT_TRUE(db.SETORDER(2));
    EXPECT_EQ(namesInOrder(db), QStringList({"0", "c", "b", "a"}));
    db.GOTO(3); // "b"
    db.SKIP();
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "a") << "GOTO places the record in the order";
    // Only two indexes are open, so order 3 is refused.
    EXPECT_FALSE(db.SETORDER(3));
    ASSERT_TRUE(db.CLOSE());

    DBSERVER again(FILESPEC("t.dbf"));
    // The names are given without .ntx, and the test expects the files to be found.
    ASSERT_TRUE(again.SETINDEX(FILESPEC("bynum")));
    ASSERT_TRUE(again.SETINDEX(FILESPEC("byname")));
    // The index opened last becomes controlling.
    EXPECT_EQ(again.ORDER(), 2);
    EXPECT_EQ(namesInOrder(again), QStringList({"0", "a", "b", "c"}));
    again.SETORDER(1);
    EXPECT_EQ(namesInOrder(again), QStringList({"0", "c", "b", "a"}));
}

} // namespace

} // namespace dbf_index_test
