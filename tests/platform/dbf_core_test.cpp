// Field values, navigation, memos and text encoding of the table engine.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>

namespace dbf_core_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

// Tests the table engine's basic behaviour, each test in its own temporary folder entered in
// SetUp. It covers how each field type stores and returns values, which values FIELDPUT refuses,
// and how navigation, LOCATE and filters pass over deleted or filtered records. It also covers
// what a read-only or failed server does, and how fields bind by name and file names resolve
// without regard to case. Other tests check that numbers keep a decimal point under a comma
// locale, that text is Windows-1252 on disk, that memo blocks are reused across saves, how
// FILESPEC splits names, and that a failed commit's changes can be dropped.
class DbfCore : public ::testing::Test
{
protected:
    void SetUp() override { tmp.enter(); }
    pvtest::TempDataFolder tmp;
};

TEST_F(DbfCore, EachFieldTypeRoundTrips)
{
    // All cases append to one table. Each case reopens it and reads back the record it just added
    // with GOBOTTOM.
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("types.dbf"),
                                 {{"TXT", 'C', 6, 0}, {"NUM", 'N', 8, 2}, {"INT", 'N', 4, 0}, {"FLAG", 'L', 1, 0},
                                  {"WHEN", 'D', 8, 0}, {"NOTE", 'M', 10, 0}}));
    struct Case
    {
        const char *field;
        QVariant put;
        QVariant stored; // what FIELDPUT returns and FIELDGET gives back after reopening
    };
    // Text pads to width 6 or is cut to it. NUM 8.2 rounds 3.14159 to 3.14. INT has no decimals,
    // so it rounds 2.6 to 3 and returns a double. The date returns as eight-digit text. Memos keep
    // CR LF, stay empty when empty, and at 700 characters span blocks.
    const std::vector<Case> cases = {
        {"TXT", QString("ab"), QString("ab    ")},
        {"TXT", QString("abcdefgh"), QString("abcdef")},
        {"NUM", 3.14159, 3.14},
        {"NUM", -12.5, -12.5},
        {"NUM", QString("7.25"), 7.25},
        {"INT", 42, 42.0},
        {"INT", 2.6, 3.0},
        {"FLAG", true, true},
        {"FLAG", false, false},
        {"WHEN", QDate(2026, 3, 7), QString("20260307")},
        {"NOTE", QString("line 1\r\nline 2"), QString("line 1\r\nline 2")},
        {"NOTE", QString(), QString()},
        {"NOTE", QString(700, u'x'), QString(700, u'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        {
            DBSERVER db(FILESPEC("types.dbf"));
            ASSERT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
            ASSERT_TRUE(db.APPEND());
            // FIELDPUT answers with the value as stored, not as given.
            const QVariant r = db.FIELDPUT(c.field, c.put);
            EXPECT_EQ(r, c.stored);
            EXPECT_EQ(db.FIELDGET(c.field), c.stored) << "before the record is written";
            // Closing writes the record before the read-only reopen below.
            ASSERT_TRUE(db.CLOSE());
        }
        // The two true flags give the read-only server, so reading back cannot change the table.
        DBSERVER db(FILESPEC("types.dbf"), true, true);
        ASSERT_TRUE(db.GOBOTTOM());
        EXPECT_EQ(db.FIELDGET(c.field), c.stored);
    }
}

TEST_F(DbfCore, FieldputRefusesWhatItCannotStore)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NUM", 'N', 4, 1}, {"TXT", 'C', 3, 0}}));
    DBSERVER db(FILESPEC("t.dbf"));
    // A table with no records has no current record, so even a valid text is refused.
    EXPECT_FALSE(db.FIELDPUT("TXT", "x").isValid()) << "no current record on an empty table";
    ASSERT_TRUE(db.APPEND());
    // N 4.1 holds four characters, including the point and one decimal, so 12.3 fits and 1234.0
    // does not.
    EXPECT_FALSE(db.FIELDPUT("NUM", 1234.0).isValid()) << "does not fit in N 4.1";
    EXPECT_FALSE(db.FIELDPUT("NUM", "twelve").isValid());
    EXPECT_FALSE(db.FIELDPUT("NOSUCH", "x").isValid());
    EXPECT_EQ(db.FIELDPUT("NUM", 12.3), QVariant(12.3));
    EXPECT_EQ(db.FIELDGET("NUM"), QVariant(12.3)) << "a refused value leaves the field alone";
}

TEST_F(DbfCore, NavigationHidesDeletedRecords)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("nav.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}));
    DBSERVER db(FILESPEC("nav.dbf"));
    appendNames(db, {"a", "b", "c", "d", "e"});
    // Records 2, 4 and 5 end up deleted, leaving only a and c visible.
    db.GOTO(2);
    ASSERT_TRUE(db.DELETE());
    db.GOTO(4);
    ASSERT_TRUE(db.DELETE());
    EXPECT_TRUE(db.DELETED());
    db.GOTO(5);
    ASSERT_TRUE(db.DELETE());

    EXPECT_EQ(db.RECCOUNT(), 5);
    EXPECT_EQ(namesInOrder(db), QStringList({"a", "c"}));
    // After the full pass, navigation stands at EOF, which is RECCOUNT + 1: 5 + 1 = 6.
    EXPECT_EQ(db.RECNO(), 6) << "EOF stands after the last record";

    db.GOBOTTOM();
    // GOBOTTOM passes over the deleted 4 and 5 and lands on 3.
    EXPECT_EQ(db.RECNO(), 3);
    EXPECT_FALSE(db.EOF_());
    db.SKIP(-1);
    // One step back passes over the deleted record 2.
    EXPECT_EQ(db.RECNO(), 1);
    EXPECT_FALSE(db.BOF_());
    db.SKIP(-1);
    EXPECT_TRUE(db.BOF_());
    EXPECT_EQ(db.RECNO(), 1) << "skipping before the first record stays on it";

    db.GOTOP();
    // LOCATE tests the condition on each visible record from the current one and stops at the
    // first match.
    EXPECT_TRUE(db.LOCATE([&] { return db.FIELDGET("N").toDouble() >= 2; }));
    EXPECT_EQ(db.RECNO(), 3) << "LOCATE passes over the deleted record 2";
    // Only d matches, and it is deleted, so LOCATE fails and leaves the server at EOF.
    EXPECT_FALSE(db.LOCATE([&] { return db.FIELDGET("NAME").toString().trimmed() == "d"; }));
    EXPECT_TRUE(db.EOF_());

    db.GOTO(4);
    // RECALL clears record 4's deletion flag, making it visible again.
    ASSERT_TRUE(db.RECALL());
    EXPECT_EQ(namesInOrder(db), QStringList({"a", "c", "d"}));
}

TEST_F(DbfCore, EmptyTableIsAtBothEnds)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("e.dbf"), {{"NAME", 'C', 10, 0}}));
    DBSERVER db(FILESPEC("e.dbf"));
    db.GOTOP();
    EXPECT_TRUE(db.EOF_());
    EXPECT_TRUE(db.BOF_());
    // With no records, EOF is at RECNO 1, again RECCOUNT + 1.
    EXPECT_EQ(db.RECNO(), 1);
    EXPECT_EQ(db.FIELDGET("NAME"), QVariant(QString(10, u' '))) << "EOF reads as a blank record";
    db.GOBOTTOM();
    EXPECT_TRUE(db.EOF_());
}

TEST_F(DbfCore, FilterHidesRecordsFromNavigation)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("f.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}));
    DBSERVER db(FILESPEC("f.dbf"));
    appendNames(db, {"a", "b", "c", "d"});
    // The filter reads the current record's N, so only records with even values stay visible.
    db.SETFILTER([&] { return int(db.FIELDGET("N").toDouble()) % 2 == 0; });
    EXPECT_EQ(namesInOrder(db), QStringList({"b", "d"}));
    db.GOBOTTOM();
    // GOBOTTOM honours the filter as well.
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "d");
    db.CLEARFILTER();
    EXPECT_EQ(namesInOrder(db).size(), 4);
}

TEST_F(DbfCore, ReadOnlyServerRefusesEveryWrite)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("ro.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}));
    {
        DBSERVER db(FILESPEC("ro.dbf"));
        appendNames(db, {"a"});
    }
    // Raw bytes taken before the read-only open. Every refused write must leave them untouched
    // after CLOSE.
    const QByteArray before = readAll("ro.dbf");
    DBSERVER db(FILESPEC("ro.dbf"), true, true);
    ASSERT_TRUE(db.isOpen());
    EXPECT_FALSE(db.FIELDPUT("NAME", "b").isValid());
    EXPECT_FALSE(db.APPEND());
    EXPECT_FALSE(db.DELETE());
    EXPECT_FALSE(db.PACK());
    EXPECT_FALSE(db.ZAP());
    db.CLOSE();
    EXPECT_EQ(readAll("ro.dbf"), before);
}

TEST_F(DbfCore, FailedOpenFailsQuietly)
{
    DBSERVER db(FILESPEC("missing.dbf"));
    EXPECT_FALSE(db.STATUS().isEmpty());
    EXPECT_FALSE(db.isOpen());
    // After a failed open, each call returns its failure value, and none of them creates the
    // missing file.
    EXPECT_FALSE(db.GOTOP());
    EXPECT_FALSE(db.APPEND());
    EXPECT_FALSE(db.FIELDGET("X").isValid());
    EXPECT_EQ(db.RECCOUNT(), 0);
    EXPECT_FALSE(db.CLOSE());
    EXPECT_FALSE(QFileInfo::exists("missing.dbf"));
}

TEST_F(DbfCore, FieldsBindByNameInAnyColumnOrder)
{
    // The same three fields sit in different column positions in the two tables, with an extra
    // field in b.
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("a.dbf"), {{"LODE", 'C', 40, 0}, {"FOID", 'C', 4, 0}, {"OT1", 'M', 10, 0}}));
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("b.dbf"), {{"OT1", 'M', 10, 0}, {"EXTRA", 'N', 3, 0}, {"FOID", 'C', 4, 0},
                                                     {"LODE", 'C', 40, 0}}));
    for (const char *name : {"a.dbf", "b.dbf"}) {
        SCOPED_TRACE(name);
        {
            DBSERVER db(FILESPEC{name});
            db.APPEND();
            // A lower-case field name binds to LODE.
            db.FIELDPUT("lode", "Spring raffle");
            db.FIELDPUT("FOID", "T301");
            db.FIELDPUT("OT1", "picture.bmp");
        }
        DBSERVER db(FILESPEC{name});
        EXPECT_EQ(db.FIELDGET("LODE").toString().trimmed(), "Spring raffle");
        EXPECT_EQ(db.FIELDGET("FOID").toString(), "T301");
        EXPECT_EQ(db.FIELDGET("OT1").toString(), "picture.bmp");
        // FIELDPOS is one-based and follows each table's own column order.
        EXPECT_EQ(db.FIELDPOS("foid"), name == QString("a.dbf") ? 2 : 3);
    }
}

// Sets a German locale for C and Qt; builds it into the temporary folder
// when the system has none compiled.
bool enterCommaLocale(const QString &folder)
{
    // setlocale returns null when the system has no compiled de_DE.UTF-8.
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) {
        const QString out = folder + "/locales";
        QDir().mkpath(out);
        // localedef compiles the locale into the folder. LOCPATH tells the C library to look
        // there, and then setlocale is tried once more.
        QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", out + "/de_DE.UTF-8"});
        qputenv("LOCPATH", QFile::encodeName(out));
        if (!setlocale(LC_ALL, "de_DE.UTF-8"))
            return false;
    }
    // Qt's default locale is switched too, so QLocale formatting would also use a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Success means the C library's decimal point really is a comma.
    return *localeconv()->decimal_point == ',';
}

TEST_F(DbfCore, CommaDecimalLocaleStillWritesPoint)
{
    // Both locales are saved before anything changes, so the guard can restore them.
    const std::string oldC = setlocale(LC_ALL, nullptr);
    const QLocale oldQ;
    bool comma = false;
    {
        // The locale is the whole process's: back as it was however this ends.
        const auto back = qScopeGuard([&] {
            setlocale(LC_ALL, oldC.c_str());
            QLocale::setDefault(oldQ);
        });
        // Whether the comma locale took hold is asserted only after the guard has restored the
        // locales. The table is still written and read under whatever locale was set.
        comma = enterCommaLocale(tmp.path());
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("loc.dbf"), {{"NUM", 'N', 8, 3}}));
        {
            DBSERVER db(FILESPEC("loc.dbf"));
            db.APPEND();
            // A double and a text with a point must both store, whatever the locale's separator.
            EXPECT_EQ(db.FIELDPUT("NUM", 1.5), QVariant(1.5));
            db.APPEND();
            EXPECT_EQ(db.FIELDPUT("NUM", QString("2.25")), QVariant(2.25));
        }
        DBSERVER db(FILESPEC("loc.dbf"));
        db.GOBOTTOM();
        EXPECT_EQ(db.FIELDGET("NUM").toDouble(), 2.25);
        db.CLOSE();
    }
    ASSERT_TRUE(comma) << "no comma-decimal locale to test under";
    const QByteArray raw = readAll("loc.dbf");
    // N 8.3 right-aligns three decimals in eight bytes, so 1.5 is "   1.500". A comma anywhere
    // would show that the locale leaked into the file.
    EXPECT_TRUE(raw.contains("   1.500"));
    EXPECT_TRUE(raw.contains("   2.250"));
    EXPECT_FALSE(raw.contains("1,5"));
}

TEST_F(DbfCore, Windows1252OnDiskUtf8InMemory)
{
    // 13 characters, each one byte in Windows-1252, so the text exactly fills the 13-byte NAME
    // field.
    const QString text = QString::fromUtf8("Café Müller €");
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("enc.dbf"), {{"NAME", 'C', 13, 0}, {"NOTE", 'M', 10, 0}}));
    {
        DBSERVER db(FILESPEC("enc.dbf"));
        db.APPEND();
        EXPECT_EQ(db.FIELDPUT("NAME", text).toString(), text) << "13 characters fill 13 bytes";
        db.FIELDPUT("NOTE", text + text);
    }
    // The text's expected bytes in Windows-1252.
    const QByteArray cp = QByteArray("Caf\xe9 M\xfcller \x80");
    EXPECT_TRUE(readAll("enc.dbf").contains(cp));
    // The memo text on disk is followed by two 0x1a bytes, its terminator.
    EXPECT_TRUE(readAll("enc.dbt").contains(cp + cp + "\x1a\x1a"));
    DBSERVER db(FILESPEC("enc.dbf"));
    EXPECT_EQ(db.FIELDGET("NAME").toString(), text);
    EXPECT_EQ(db.FIELDGET("NOTE").toString(), text + text);
}

TEST_F(DbfCore, LayoutMemosReuseTheirBlocks)
{
    // The saves write LODE and 42 pairs of OBn and OTn fields. The size check at the end counts 92
    // field descriptors.
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("LAYOUT.DBF"), layoutFields()));
    // Opens the table and appends its one record the first time, or goes to it on later calls. It
    // writes 80 fill characters to each OBn and len + i to each OTn, and reports whether the close
    // succeeded.
    auto save = [](int len, QChar fill) {
        DBSERVER db(FILESPEC("layout.dbf"));
        if (db.RECCOUNT() == 0)
            db.APPEND();
        else
            db.GOTOP();
        db.FIELDPUT("LODE", "Raffle");
        for (int i = 1; i <= 42; ++i) {
            db.FIELDPUT(QStringLiteral("OB%1").arg(i), QString(80, fill));
            db.FIELDPUT(QStringLiteral("OT%1").arg(i), QString(len + i, fill));
        }
        return db.CLOSE();
    };
    auto check = [](int len, QChar fill) {
        DBSERVER db(FILESPEC("LAYOUT.DBF"), true, true);
        ASSERT_EQ(db.RECCOUNT(), 1);
        for (int i = 1; i <= 42; ++i) {
            EXPECT_EQ(db.FIELDGET(QStringLiteral("OT%1").arg(i)).toString(), QString(len + i, fill));
            EXPECT_EQ(db.FIELDGET(QStringLiteral("OB%1").arg(i)).toString(), QString(80, fill));
        }
    };
    ASSERT_TRUE(save(900, u'a'));
    check(900, u'a');
    // At 901 to 942 characters, each OT memo needs two 512-byte blocks, so the file passes 42 * 2
    // * 512 bytes.
    const qint64 size = QFileInfo("LAYOUT.DBT").size();
    ASSERT_GT(size, 42 * 2 * 512);
    ASSERT_TRUE(save(300, u'b')); // shorter
    check(300, u'b');
    ASSERT_TRUE(save(950, u'c')); // longer: fits the blocks the first save gave back
    check(950, u'c');
    // The texts never overwrite the ones the record points to, so the file
    // holds the texts in use and at most one set given back.
    ASSERT_TRUE(save(900, u'd'));
    // The size is taken once the file has settled. Five more identical saves must leave it at
    // exactly that size.
    const qint64 settled = QFileInfo("LAYOUT.DBT").size();
    EXPECT_LE(settled, 2 * size);
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(save(900, u'd'));
    check(900, u'd');
    EXPECT_EQ(QFileInfo("LAYOUT.DBT").size(), settled) << "repeated saves must not grow the memo file";
    // At over 2000 characters, a memo needs more blocks than any earlier save gave it, so the file
    // must grow past its first size.
    ASSERT_TRUE(save(2000, u'e')); // needs more blocks
    check(2000, u'e');
    EXPECT_GT(QFileInfo("LAYOUT.DBT").size(), size);
    // The table file's size is fixed by its header of 92 descriptors and its one record, so the
    // repeated saves never added a record.
    EXPECT_EQ(QFileInfo("LAYOUT.DBF").size(), 3858 + 32 + 32 * 92 + 1 + 1);
}

TEST_F(DbfCore, NamesResolveWithoutRegardToCase)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("layout.dbf"), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}));
    // File finds the lower-case file under an upper-case name.
    EXPECT_TRUE(File("LAYOUT.DBF"));
    DBSERVER db(FILESPEC("LAYOUT.DBF"));
    EXPECT_TRUE(db.isOpen()) << db.STATUS().toStdString();
    // fullPath gives the name as it exists on disk.
    EXPECT_TRUE(db.fullPath().endsWith("/layout.dbf"));
    EXPECT_TRUE(DBSERVER(FILESPEC("Layout")).isOpen()) << "a bare name is a table";
}

TEST(DbfFilespec, SplitsStoredNames)
{
    struct Case
    {
        QString in, drive, path, name, ext;
    };
    // Drive letters come back upper case, a path keeps its trailing separator, and the name runs
    // to the last dot. A UNC prefix counts as path, with no drive. FULLPATH rejoins the four
    // parts.
    const std::vector<Case> cases = {
        {"LAYOUT.DBF", "", "", "LAYOUT", ".DBF"},
        {"D:\\DATA\\OLD.DBF", "D:", "\\DATA\\", "OLD", ".DBF"},
        {"data/sub/seat.list.dbf", "", "data/sub/", "seat.list", ".dbf"},
        {"c:noext", "C:", "", "noext", ""},
        {"\\\\server\\share\\x.ntx", "", "\\\\server\\share\\", "x", ".ntx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        FILESPEC f(c.in);
        EXPECT_EQ(f.DRIVE(), c.drive);
        EXPECT_EQ(f.PATH(), c.path);
        EXPECT_EQ(f.FILENAME(), c.name);
        EXPECT_EQ(f.EXTENSION(), c.ext);
        EXPECT_EQ(f.FULLPATH(), c.drive + c.path + c.name + c.ext);
    }
}

TEST_F(DbfCore, FilespecFindsFilesInFoldersOfAnyCase)
{
    QDir().mkpath("Data/Old");
    ASSERT_TRUE(writeAll("Data/Old/Seating.dbf", "x"));
    // A stored DOS-style name: a drive letter, the current folder with backslashes, and upper-case
    // folders whose case differs from the real Data/Old.
    const QString stored = "D:" + QDir::currentPath().replace(u'/', u'\\') + "\\DATA\\OLD\\SEATING.DBF";
    EXPECT_TRUE(FILESPEC(stored).FIND()) << stored.toStdString();
    EXPECT_TRUE(FILESPEC("DATA\\OLD\\SEATING.DBF").FIND());
    // localPath maps the name onto the real casing of the folder and the file.
    EXPECT_TRUE(FILESPEC("data/old/seating.DBF").localPath().endsWith("Data/Old/Seating.dbf"));
    EXPECT_FALSE(FILESPEC("data\\old\\other.dbf").FIND());
    FILESPEC f("x.dbf");
    // The current drive and folder, put back into a FILESPEC, resolve to the current directory.
    f.setDRIVE(CurDrive());
    f.setPATH("\\" + CurDir());
    EXPECT_EQ(QFileInfo(f.localPath()).absolutePath(), QDir::currentPath());
}

TEST_F(DbfCore, ChangesAFailedCommitLeftAreDroppedNotWrittenLater)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("drop.dbf"), {{"TXT", 'C', 6, 0}, {"NUM", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}));
    {
        DBSERVER db(FILESPEC("drop.dbf"));
        ASSERT_TRUE(db.APPEND());
        db.FIELDPUT("TXT", QString("old"));
        db.FIELDPUT("NOTE", QString("old note"));
        ASSERT_TRUE(db.COMMIT()); // NUM stays blank
    }
    // Snapshots of both files after the sound commit. The failed commit must leave them byte for
    // byte as they are.
    const QByteArray table = readAll("drop.dbf");
    const QByteArray memos = readAll("drop.dbt");
    {
        DBSERVER db(FILESPEC("drop.dbf"));
        ASSERT_TRUE(db.GOTOP());
        db.FIELDPUT("TXT", QString("new"));
        db.FIELDPUT("NUM", 5);
        db.FIELDPUT("NOTE", QString("new note"));
        // The hook returning false makes the commit's writes fail, so COMMIT fails and sets a
        // status. The hook is cleared straight after, so later writes are not affected.
        setWriteHook([] { return false; });
        EXPECT_FALSE(db.COMMIT());
        setWriteHook({});
        EXPECT_FALSE(db.STATUS().isEmpty());
        // dropChanges discards the pending edits, so the fields read back as they were on disk.
        db.dropChanges();
        EXPECT_EQ(db.FIELDGET("TXT").toString(), "old   ");
        EXPECT_EQ(db.FIELDGET("NOTE").toString(), "old note");
        EXPECT_TRUE(db.SKIP(0)) << db.STATUS().toStdString(); // a move no longer has a change to write first
        EXPECT_TRUE(db.CLOSE());
    }
    EXPECT_EQ(readAll("drop.dbf"), table);
    EXPECT_EQ(readAll("drop.dbt"), memos);
}

} // namespace

} // namespace dbf_core_test
