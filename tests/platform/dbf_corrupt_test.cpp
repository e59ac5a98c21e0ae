// Damaged tables, memo files and indexes give a failed status or an empty
// value, never a crash, and are never written to.
#include "platform/dbf/dbserver.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace dbf_corrupt_test {

using namespace pv::dbf;
using namespace dbftest;

namespace {

// Damages a freshly built table, memo file or index on disk. It checks that the server refuses to
// open the table, refuses the index, or reads a damaged memo as empty text while reporting it
// through MEMODAMAGE, damagedMemos or overlappingMemos, and that nothing it does writes to the
// files. The fixture builds three records with memos of 600, 1200 and 1800 characters and an index
// on NAME. Other tests cover a short record count, a damaged next-free-block value and the memo
// length limit. kHeader is 129: header, three descriptors, terminator.
constexpr int kHeader = 32 + 3 * 32 + 1; // NAME C10, N N5, NOTE M
// 26 bytes per record: the deletion flag, then 10, 5 and 10.
constexpr int kRecord = 1 + 10 + 5 + 10;
// 145 is record 1's NOTE pointer, past the flag and the 15 bytes of NAME and N. Add kRecord for
// each later record.
constexpr int kNotePtr = kHeader + 1 + 15; // NOTE of record 1

// Little-endian writers into a header. The caller must keep at + 2 or at + 4 within the array.
void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

class DbfCorrupt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tmp.enter();
        build();
    }

    // A sound table of three records with memos, and an index on NAME.
    static void build()
    {
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"NOTE", 'M', 10, 0}},
                                     true));
        DBSERVER db(FILESPEC("t.dbf"));
        for (int i = 1; i <= 3; ++i) {
            db.APPEND();
            db.FIELDPUT("NAME", QStringLiteral("n%1").arg(i));
            db.FIELDPUT("N", i);
            // Memos of 600, 1200 and 1800 characters, filled with b, c and d, take blocks 1-2, 3-5
            // and 6-9 of the memo file.
            db.FIELDPUT("NOTE", QString(600 * i, QChar(u'a' + i)));
        }
        // The index is built after the last append, so it holds every record.
        ASSERT_TRUE(db.CREATEINDEX(FILESPEC("t.ntx"), "NAME"));
        ASSERT_TRUE(db.CLOSE());
    }

    // Opens read-write, reads everything, closes; returns whether it opened.
    static bool readEverything(bool withIndex, bool *indexOk = nullptr)
    {
        DBSERVER db(FILESPEC("t.dbf"));
        if (!db.STATUS().isEmpty() || !db.isOpen())
            return false;
        if (withIndex) {
            const bool ok = db.SETINDEX(FILESPEC("t.ntx"));
            if (indexOk)
                *indexOk = ok;
        }
        // The guard stops the walk after 100 moves, so a damaged index that loops cannot hang the
        // test.
        int guard = 0;
        for (db.GOTOP(); !db.EOF_() && guard < 100; db.SKIP(), ++guard)
            for (int f = 1; f <= db.FCOUNT(); ++f)
                db.FIELDGET(f);
        // GOBOTTOM and SKIP(-1) exercise backward moves through the same index.
        db.GOBOTTOM();
        db.SKIP(-1);
        db.CLOSE();
        return true;
    }
    // Copies the table (a scan, which reads memos in runs), closes it, and
    // gives the length of each record's NOTE in the copy.
    static QStringList noteLengthsOfACopy(DBSERVER &db)
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(db.COPYDB(FILESPEC("copy.dbf")));
        db.CLOSE();
        DBSERVER copy(FILESPEC("copy.dbf"));
        QStringList lengths;
        for (copy.GOTOP(); !copy.EOF_(); copy.SKIP())
            lengths << QString::number(copy.FIELDGET("NOTE").toString().size());
        copy.CLOSE();
        return lengths;
    }
    pvtest::TempDataFolder tmp;
};

TEST_F(DbfCorrupt, DamagedTableFailsToOpenAndStaysUnchanged)
{
    struct Case
    {
        const char *name;
        const char *file;
        std::function<void(QByteArray &)> damage;
    };
    // Header offsets used: record count at 4, header length at 8 and record length at 10. The
    // first descriptor's type is at 32 + 11, the NOTE descriptor's width at 32 + 64 + 16, and the
    // descriptor terminator at kHeader - 1 = 128. A header length of 80 ends inside the second
    // descriptor.
    const std::vector<Case> cases = {
        {"truncated header", "t.dbf", [](QByteArray &b) { b.truncate(20); }},
        {"empty file", "t.dbf", [](QByteArray &b) { b.clear(); }},
        {"header length beyond the file", "t.dbf", [](QByteArray &b) { put16(b, 8, 0xFFFF); }},
        {"header length cuts a field", "t.dbf", [](QByteArray &b) { put16(b, 8, 80); }},
        {"header length too small", "t.dbf", [](QByteArray &b) { put16(b, 8, 10); }},
        {"record length disagrees with fields", "t.dbf", [](QByteArray &b) { put16(b, 10, kRecord + 4); }},
        {"record length zero", "t.dbf", [](QByteArray &b) { put16(b, 10, 0); }},
        {"record count beyond the file", "t.dbf", [](QByteArray &b) { put32(b, 4, 1000); }},
        {"record count huge", "t.dbf", [](QByteArray &b) { put32(b, 4, 0xFFFFFFFF); }},
        {"unknown field type", "t.dbf", [](QByteArray &b) { b[32 + 11] = 'X'; }},
        {"field without terminator", "t.dbf", [](QByteArray &b) { b[kHeader - 1] = 'Z'; }},
        {"memo field of wrong width", "t.dbf", [](QByteArray &b) { b[32 + 64 + 16] = 4; }},
        {"not a dBASE III file", "t.dbf", [](QByteArray &b) { b[0] = 0x30; }},
        {"memo file truncated", "t.dbt", [](QByteArray &b) { b.truncate(100); }},
        {"memo file missing", "t.dbt", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the sound table first, so damage from the previous case is gone.
        build();
        QByteArray bytes = readAll(c.file);
        // A case without a damage function removes the file instead.
        if (c.damage) {
            c.damage(bytes);
            ASSERT_TRUE(writeAll(c.file, bytes));
        } else {
            QFile::remove(c.file);
        }
        // Snapshots taken after the damage. Whatever the server tries, both files must stay as
        // they are.
        const QByteArray dbf = readAll("t.dbf"), dbt = readAll("t.dbt");
        DBSERVER db(FILESPEC("t.dbf"));
        EXPECT_FALSE(db.STATUS().isEmpty());
        EXPECT_FALSE(db.isOpen());
        // A server that failed to open refuses every write below.
        EXPECT_FALSE(db.APPEND());
        EXPECT_FALSE(db.FIELDPUT("NAME", "x").isValid());
        EXPECT_FALSE(db.PACK());
        EXPECT_FALSE(db.ZAP());
        db.CLOSE();
        EXPECT_EQ(readAll("t.dbf"), dbf);
        EXPECT_EQ(readAll("t.dbt"), dbt);
    }
}

TEST_F(DbfCorrupt, BadMemoPointersReadAsEmptyText)
{
    struct Case
    {
        const char *name;
        QByteArray pointer;
    };
    // The pointers are a block far past the file, a number over 32 bits, text that is not a
    // number, and block 2, which is the second block of record 1's two-block memo.
    const std::vector<Case> cases = {
        {"beyond the memo file", "  99999999"},
        {"beyond 32 bits", "9999999999"},
        {"not a number", "12ab      "},
        {"into the middle of a memo", "         2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        QByteArray b = readAll("t.dbf");
        b.replace(kNotePtr, 10, c.pointer);
        ASSERT_TRUE(writeAll("t.dbf", b));
        const QByteArray dbt = readAll("t.dbt");
        // A full read-write pass with the index runs first. The byte comparisons below prove it
        // wrote nothing.
        ASSERT_TRUE(readEverything(true));
        DBSERVER db(FILESPEC("t.dbf"), true, true);
        const QString note = db.FIELDGET("NOTE").toString();
        // Pointing into block 2 may yield the tail of record 1's b text. Anything else must read
        // empty.
        EXPECT_TRUE(note.isEmpty() || note == QString(note.size(), u'b')) << "empty, or the text it points into";
        db.CLOSE();
        EXPECT_EQ(readAll("t.dbf"), b);
        EXPECT_EQ(readAll("t.dbt"), dbt);
    }
}

TEST_F(DbfCorrupt, DamagedIndexIsRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    // Index offsets used: signature at 0, root page at 4, the two key sizes at 12 and 14, and the
    // key expression at 22. The first page starts at 1024, with its key count there and its first
    // item's offset at 1026. A root of 1030 lies off a page start.
    const std::vector<Case> cases = {
        {"truncated", [](QByteArray &b) { b.truncate(1500); }},
        {"header only", [](QByteArray &b) { b.truncate(1024); }},
        {"bad signature", [](QByteArray &b) { put16(b, 0, 0x4242); }},
        {"root beyond the file", [](QByteArray &b) { put32(b, 4, 1 << 30); }},
        {"root not on a page", [](QByteArray &b) { put32(b, 4, 1030); }},
        {"key size disagrees with expression", [](QByteArray &b) { put16(b, 14, 12); put16(b, 12, 20); }},
        {"unknown key field", [](QByteArray &b) { memcpy(b.data() + 22, "NOPE", 4); }},
        {"too many keys on a page", [](QByteArray &b) { put16(b, 1024, 5000); }},
        {"item offset outside the page", [](QByteArray &b) { put16(b, 1026, 1020); }},
        {"record number beyond the table", [](QByteArray &b) {
             // The first item's offset locates it within the page. Four bytes into the item lies
             // its record number, here set past the three records.
             const int at = qFromLittleEndian<quint16>(b.constData() + 1026);
             put32(b, 1024 + at + 4, 77);
         }},
        {"page pointing at itself", [](QByteArray &b) {
             // An item's first four bytes point to a child page. Pointing it at 1024, its own
             // page, makes a cycle.
             const int at = qFromLittleEndian<quint16>(b.constData() + 1026);
             put32(b, 1024 + at, 1024);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        QByteArray b = readAll("t.ntx");
        c.damage(b);
        ASSERT_TRUE(writeAll("t.ntx", b));
        const QByteArray dbf = readAll("t.dbf"), dbt = readAll("t.dbt");
        bool indexOk = true;
        // The table must still open and read. Only the index is refused, which readEverything
        // reports through indexOk.
        ASSERT_TRUE(readEverything(true, &indexOk));
        EXPECT_FALSE(indexOk);
        EXPECT_EQ(readAll("t.ntx"), b);
        EXPECT_EQ(readAll("t.dbf"), dbf);
        EXPECT_EQ(readAll("t.dbt"), dbt);
    }
}

TEST_F(DbfCorrupt, ShortFileWithFewerRecordsThanCountedStillReads)
{
    // A count smaller than the file (a crash between record and header) is
    // read as the header says.
    QByteArray b = readAll("t.dbf");
    // The header now counts 2 of the 3 records in the file.
    put32(b, 4, 2);
    ASSERT_TRUE(writeAll("t.dbf", b));
    DBSERVER db(FILESPEC("t.dbf"));
    EXPECT_EQ(db.RECCOUNT(), 2);
    db.GOBOTTOM();
    EXPECT_EQ(db.FIELDGET("NAME").toString().trimmed(), "n2");
    // The appended record takes the place of the uncounted third, so the names read n1, n2, new.
    ASSERT_TRUE(db.APPEND());
    db.FIELDPUT("NAME", "new");
    db.CLOSE();
    DBSERVER again(FILESPEC("t.dbf"));
    EXPECT_EQ(namesInOrder(again), QStringList({"n1", "n2", "new"}));
}

TEST_F(DbfCorrupt, DamagedNextFreeBlockDoesNotGrowTheMemoFile)
{
    QByteArray dbt = readAll("t.dbt");
    const qint64 before = dbt.size();
    put32(dbt, 0, 0xFFFFFF00u); // next free block: two terabytes out
    ASSERT_TRUE(writeAll("t.dbt", dbt));
    {
        DBSERVER db(FILESPEC("t.dbf"));
        db.GOTO(1);
        db.FIELDPUT("NOTE", QString(5000, u'z')); // longer than its blocks: goes to new ones
        ASSERT_TRUE(db.COMMIT()) << db.STATUS().toStdString();
    }
    // Growth under 1 MiB shows that the new blocks were not placed at the damaged block number.
    EXPECT_LT(QFileInfo("t.dbt").size(), before + (1 << 20));
    DBSERVER db(FILESPEC("t.dbf"));
    db.GOTO(1);
    EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString(5000, u'z'));
    db.GOTO(3);
    // Record 3's untouched memo still reads whole.
    EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString(1800, u'd'));
}

TEST_F(DbfCorrupt, MemosLongerThanTheLimitReadAsDamage)
{
    struct Case
    {
        const char *name;
        bool unterminated; // every terminator in the memo file overwritten
    };
    const Case cases[] = {{"terminated", false}, {"unterminated", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        if (c.unterminated) {
            QByteArray dbt = readAll("t.dbt");
            // Every 0x1a in the memo file becomes q, so no memo has an end.
            dbt.replace('\x1a', 'q');
            ASSERT_TRUE(writeAll("t.dbt", dbt));
        }
        DBSERVER db(FILESPEC("t.dbf"), true, true);
        // With a limit of 1000, record 1's 600 characters are allowed and record 2's 1200 are not.
        db.setMemoLimit(1000);
        db.GOTO(1);
        const QString first = db.FIELDGET("NOTE").toString();
        if (c.unterminated) {
            EXPECT_EQ(first, QString()) << "runs on to the end of the file";
            EXPECT_TRUE(db.MEMODAMAGE().contains("damaged"));
        } else {
            EXPECT_EQ(first, QString(600, u'b'));
            EXPECT_EQ(db.MEMODAMAGE(), QString());
        }
        db.GOTO(2);
        EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString()) << "1200 bytes";
        EXPECT_TRUE(db.MEMODAMAGE().contains("t.dbt")) << db.MEMODAMAGE().toStdString();
        // A scan reads memos in runs: the same limit holds there.
        EXPECT_EQ(noteLengthsOfACopy(db),
                  c.unterminated ? QStringList({"0", "0", "0"}) : QStringList({"600", "0", "0"}));
    }
}


TEST_F(DbfCorrupt, AMemoFileCutShortReadsTheMemosItLostAsDamage)
{
    const QByteArray sound = readAll("t.dbt");
    // Offset of record 3's text, the last memo in the file.
    const qsizetype last = sound.indexOf(QByteArray(1800, 'd'));
    ASSERT_GT(last, 0);
    struct Case
    {
        const char *name;
        qsizetype keep; // bytes of the memo file kept
    };
    // The kept lengths stop just before record 3's text, 700 characters into it, or after all 1800
    // characters but before the terminator that follows.
    const Case cases[] = {
        {"before the last memo", last},
        {"inside the last memo", last + 700},
        {"only its terminator lost", last + 1800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll("t.dbt", sound.left(c.keep)));
        DBSERVER db(FILESPEC("t.dbf"), true, true);
        ASSERT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
        db.GOTO(3);
        EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString()) << "no part of a memo that has no end";
        EXPECT_TRUE(db.MEMODAMAGE().contains("t.dbt")) << db.MEMODAMAGE().toStdString();
        db.GOTO(2);
        EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString(1200, u'c')) << "the memos before the cut read whole";
        // A scan reads memos in runs: it meets the cut the same way.
        EXPECT_EQ(noteLengthsOfACopy(db), QStringList({"600", "1200", "0"}));
    }
    // With the sound memo file back, a new server reads record 3 whole and reports no damage.
    ASSERT_TRUE(writeAll("t.dbt", sound));
    DBSERVER db(FILESPEC("t.dbf"), true, true);
    db.GOTO(3);
    EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString(1800, u'd'));
    EXPECT_EQ(db.MEMODAMAGE(), QString());
}

// A text never holds a NUL, and never runs into the blocks where another
// memo starts: zeros from a disk fault or from a crash on a file system that
// kept the file's size, or a pointer gone astray, read as damage and never as
// text that a save would keep.
TEST_F(DbfCorrupt, AMemoOfZerosOrRunningIntoAnotherReadsAsDamage)
{
    // Record 1's memo takes blocks 1-2, record 2's blocks 3-5, record 3's 6-9.
    const QByteArray soundDbf = readAll("t.dbf");
    const QByteArray soundDbt = readAll("t.dbt");
    // Confirms the assumed layout: record 2's text starts at block 3 and record 3's at block 6.
    ASSERT_EQ(soundDbt.indexOf(QByteArray(1200, 'c')), 3 * 512);
    ASSERT_EQ(soundDbt.indexOf(QByteArray(1800, 'd')), 6 * 512);
    // Overwrites one whole 512-byte block of the memo file with a single byte value.
    auto fillBlock = [](QByteArray &dbt, int block, char c) { dbt.replace(block * 512, 512, QByteArray(512, c)); };
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &dbf, QByteArray &dbt)> damage;
        std::vector<bool> damaged;  // per record: its NOTE reads as damage
        std::vector<bool> overlaps; // per record: named by overlappingMemos
        const char *why;
    };
    // Zeroing block 1 ruins record 1's text at its start. Record 1's 600 characters end 88 bytes
    // into block 2, so zeroing or overwriting block 2 removes the terminator and the memo runs
    // into block 3, where record 2 starts. Pointing record 3 at block 3 makes records 2 and 3
    // share one memo.
    const Case cases[] = {
        {"its first block zeroed", [&](QByteArray &, QByteArray &dbt) { fillBlock(dbt, 1, '\0'); },
         {true, false, false}, {false, false, false}, "zeros"},
        {"the block of its end zeroed: it runs on into the next memo",
         [&](QByteArray &, QByteArray &dbt) { fillBlock(dbt, 2, '\0'); },
         {true, false, false}, {true, false, false}, "runs into the blocks of another"},
        {"its end overwritten with text: it runs on into the next memo",
         [&](QByteArray &, QByteArray &dbt) { fillBlock(dbt, 2, 'b'); },
         {true, false, false}, {true, false, false}, "runs into the blocks of another"},
        {"two records point at one memo",
         [](QByteArray &dbf, QByteArray &) { dbf.replace(kNotePtr + 2 * kRecord, 10, "         3"); },
         {false, true, true}, {false, true, true}, "runs into the blocks of another"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray dbf = soundDbf, dbt = soundDbt;
        c.damage(dbf, dbt);
        ASSERT_TRUE(writeAll("t.dbf", dbf));
        ASSERT_TRUE(writeAll("t.dbt", dbt));
        DBSERVER db(FILESPEC("t.dbf"), true, true);
        ASSERT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
        for (int r = 1; r <= 3; ++r) {
            SCOPED_TRACE(r);
            ASSERT_TRUE(db.GOTO(r));
            // damagedMemos is a running count. Reading a damaged memo must raise it by exactly
            // one.
            const int before = db.damagedMemos();
            // overlappingMemos lists the current record's memo fields that were found to overlap
            // another memo.
            EXPECT_EQ(db.overlappingMemos(), c.overlaps[size_t(r - 1)] ? QStringList{"NOTE"} : QStringList{});
            const QString note = db.FIELDGET("NOTE").toString();
            // Whatever is returned, a NUL never reaches the text.
            EXPECT_FALSE(note.contains(QChar(0)));
            if (c.damaged[size_t(r - 1)]) {
                EXPECT_EQ(note, QString());
                EXPECT_EQ(db.damagedMemos(), before + 1) << "counted once";
            } else {
                EXPECT_EQ(note, QString(600 * r, QChar(u'a' + r))) << "a sound memo reads whole";
                EXPECT_EQ(db.damagedMemos(), before);
            }
        }
        EXPECT_TRUE(db.MEMODAMAGE().contains(QLatin1String(c.why))) << db.MEMODAMAGE().toStdString();
        EXPECT_TRUE(db.MEMODAMAGE().contains("t.dbt")) << db.MEMODAMAGE().toStdString();
        db.CLOSE();
    }
    // A scan reads memos in runs: it meets the zeros the same way.
    QByteArray dbt = soundDbt;
    // In the copy, only record 1's memo loses its text, while records 2 and 3 copy whole.
    fillBlock(dbt, 1, '\0');
    ASSERT_TRUE(writeAll("t.dbf", soundDbf));
    ASSERT_TRUE(writeAll("t.dbt", dbt));
    DBSERVER db(FILESPEC("t.dbf"), true, true);
    EXPECT_EQ(noteLengthsOfACopy(db), QStringList({"0", "1200", "1800"}));
}

TEST_F(DbfCorrupt, AMemoLongerThanTheLimitIsNotWritten)
{
    DBSERVER db(FILESPEC("t.dbf"));
    db.setMemoLimit(1000);
    db.GOTO(1);
    // 1001 characters are refused, because a memo over the limit would read back as damage.
    EXPECT_FALSE(db.FIELDPUT("NOTE", QString(1001, u'w')).isValid()) << "it could not be read back";
    // Exactly the limit is accepted, and it reads back after the commit.
    EXPECT_TRUE(db.FIELDPUT("NOTE", QString(1000, u'w')).isValid());
    ASSERT_TRUE(db.COMMIT());
    db.GOTO(1);
    EXPECT_EQ(db.FIELDGET("NOTE").toString(), QString(1000, u'w'));
}

} // namespace

} // namespace dbf_corrupt_test
