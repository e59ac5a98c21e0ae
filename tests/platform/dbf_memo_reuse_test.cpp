// Memo blocks that a rewrite gives back are used again only where no
// record points, whatever the memo file's header claims.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <gtest/gtest.h>

namespace dbf_memo_reuse_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

constexpr int kHeader = 32 + 2 * 32 + 1; // NAME C10, NOTE M
constexpr int kRecord = 1 + 10 + 10;
constexpr int kNote = 1 + 10;

QString noteOf(int recno)
{
    DBSERVER db(FILESPEC("t.dbf"), true, true);
    db.GOTO(recno);
    return db.FIELDGET("NOTE").toString();
}

TEST(DbfMemoReuse, ATextAnotherRecordSharesIsNeverWrittenOver)
{
    pvtest::TempDataFolder tmp;
    tmp.enter();
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, true));
    {
        DBSERVER db(FILESPEC("t.dbf"));
        for (const char *name : {"one", "two"}) {
            ASSERT_TRUE(db.APPEND());
            db.FIELDPUT("NAME", name);
            db.FIELDPUT("NOTE", QStringLiteral("text of %1").arg(name));
        }
        ASSERT_TRUE(db.CLOSE());
    }
    // Another program made record 2 point to the text of record 1.
    QByteArray dbf = readAll("t.dbf");
    dbf.replace(kHeader + kRecord + kNote, 10, dbf.mid(kHeader + kNote, 10));
    ASSERT_TRUE(writeAll("t.dbf", dbf));
    ASSERT_EQ(noteOf(2), u"text of one");

    // Rewriting record 1 gives its old blocks back; the next rewrites must
    // see that record 2 still uses them.
    for (int k = 0; k < 4; ++k) {
        DBSERVER db(FILESPEC("t.dbf"));
        db.GOTO(1);
        db.FIELDPUT("NOTE", QStringLiteral("rewrite %1").arg(k));
        ASSERT_TRUE(db.COMMIT()) << db.STATUS().toStdString();
        db.CLOSE();
        EXPECT_EQ(noteOf(1), QStringLiteral("rewrite %1").arg(k));
        EXPECT_EQ(noteOf(2), u"text of one") << k;
    }
}

} // namespace

} // namespace dbf_memo_reuse_test
