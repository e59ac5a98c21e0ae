// The delivered layouts open and print as they are: valid descriptors inside
// the canvas of an existing format, slot texts where the kind needs one, and
// the other delivered files a new data folder starts with.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>

#include "platform/dbf/dbserver.h"
#include "tables/formats.h"
#include "tables/layouts.h"
#include "tests/resources/dbfheader.h"
#include "tests/support/tempdata.h"

namespace test_layouts_data {

using namespace pv::tables;

namespace {

// Maps each format code, trimmed, to its canvas size in pixels (SWID by SHIG) by walking the whole
// table from GOTOP to EOF_; if a code repeats, insert keeps the size of the last such record.
QMap<QString, QSize> canvases()
{
    QMap<QString, QSize> out;
    FORMATS f;
    for (f.GOTOP(); !f.EOF_(); f.SKIP())
        out.insert(f.FOID().toString().trimmed(), QSize(f.SWID().toInt(), f.SHIG().toInt()));
    f.CLOSE();
    return out;
}

// Reads a fixed-width number from a descriptor, with column counted from 1: field(d, 52, 5) takes
// indices 51 to 55, so "  120" gives 120. Blank or non-numeric text gives 0, which then fails the
// width and height checks below.
int field(const QString &d, int column, int width)
{
    return d.mid(column - 1, width).trimmed().toInt();
}

} // namespace

// Columns are compared by position, not by name, so the delivered file must keep the same field
// order as LAYOUTS::fieldRows.
TEST(DeliveredLayouts, FileHasTheExactRecordLayout)
{
    const pvtest::DbfHeader h = pvtest::readDbfHeader(pvtest::deliveredDir() + "/layout.dbf");
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.recordLength, 3858);
    ASSERT_EQ(h.columns.size(), 92u);
    const auto rows = LAYOUTS::fieldRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(h.columns[i].name, QLatin1String(rows[i].name));
        EXPECT_EQ(h.columns[i].type, rows[i].type);
        EXPECT_EQ(h.columns[i].width, rows[i].width);
        EXPECT_EQ(h.columns[i].decimals, rows[i].decimals);
    }
    EXPECT_EQ(h.version, 0x83); // dBASE III with a memo file
    EXPECT_TRUE(QFile::exists(pvtest::deliveredDir() + "/layout.dbt"));
    EXPECT_GE(h.records, 3);
}

// The temporary data folder must be entered before FORMATS and LAYOUTS are opened, so that both
// tables are read from its copies; canvas sizes are loaded first and looked up for each layout.
TEST(DeliveredLayouts, EveryDescriptorIsValidAndInsideItsCanvas)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    const QMap<QString, QSize> canvas = canvases();
    LAYOUTS layouts;
    ASSERT_TRUE(layouts.STATUS().isEmpty());
    int count = 0;
    bool raffleSample = false;
    // count is bumped together with SKIP, so it counts every record visited, including those whose
    // checks fail.
    for (layouts.GOTOP(); !layouts.EOF_(); layouts.SKIP(), ++count) {
        const QString code = layouts.FOID().toString().trimmed();
        SCOPED_TRACE(qPrintable(code + " " + layouts.LODE().toString().trimmed()));
        ASSERT_TRUE(canvas.contains(code));
        const QSize size = canvas[code];
        EXPECT_TRUE(QStringList({"L", "R", "B"}).contains(layouts.XTRA().toString()));
        EXPECT_TRUE(QRegularExpression("^\\d{8}$").match(layouts.DSTAMP().toString()).hasMatch());
        EXPECT_TRUE(QRegularExpression("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$").match(layouts.TSTAMP().toString()).hasMatch());

        // kinds tallies the slots of each kind for the raffle check at the end; freeSeen is set at
        // the first blank slot, so any used slot after it fails.
        QMap<QChar, int> kinds;
        bool freeSeen = false;
        for (int slot = 1; slot <= 42; ++slot) {
            SCOPED_TRACE(slot);
            const QString d = layouts.OB(slot).toString();
            const QString text = layouts.OT(slot).toString();
            // A descriptor is 80 characters wide, and its last character, at index 79, holds the
            // kind.
            ASSERT_EQ(d.size(), 80);
            if (d.trimmed().isEmpty()) {
                freeSeen = true;
                EXPECT_TRUE(text.isEmpty());
                continue;
            }
            EXPECT_FALSE(freeSeen) << "used slots come first";
            const QChar kind = d[79];
            ASSERT_TRUE(QStringLiteral("NSDRI").contains(kind));
            ++kinds[kind];
            // The placement fields sit in columns 52, 57, 62 and 67, five characters each. A slot
            // must end inside the canvas: x 600 with w 250 on an 850-pixel canvas ends at 850 and
            // passes, while w 251 fails.
            const int x = field(d, 52, 5), y = field(d, 57, 5), w = field(d, 62, 5), h = field(d, 67, 5);
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
            EXPECT_LE(x + w, size.width());
            EXPECT_LE(y + h, size.height());
            // The three text kinds share one font layout: '!' at index 0, a face name in indices
            // 10 to 41, nine digits in 42 to 50, and one of C, L or R at index 71.
            if (kind == u'N' || kind == u'S' || kind == u'D') {
                EXPECT_EQ(d[0], u'!');                       // point-size font form
                EXPECT_FALSE(d.mid(10, 32).trimmed().isEmpty()); // a face
                EXPECT_TRUE(QRegularExpression("^\\d{9}$").match(d.mid(42, 9)).hasMatch());
                EXPECT_TRUE(QStringLiteral("CLR").contains(d[71]));
            }
            switch (kind.unicode()) {
            case 'N':
                EXPECT_EQ(d.mid(73, 1) + d.mid(75, 4), "A0000");
                EXPECT_TRUE(text.isEmpty());
                break;
            case 'S':
                EXPECT_TRUE(QStringLiteral("TANS").contains(d[73]));
                EXPECT_TRUE(text.isEmpty());
                break;
            case 'D':
                EXPECT_TRUE(QStringLiteral("LR").contains(d[72]));
                EXPECT_EQ(d[73], u'D');
                EXPECT_FALSE(text.isEmpty());
                break;
            case 'R':
                EXPECT_TRUE(d.startsWith(".RTF"));
                EXPECT_TRUE(text.startsWith("{\\rtf"));
                break;
            case 'I':
                EXPECT_TRUE(d.left(51).trimmed().isEmpty());
                EXPECT_TRUE(QStringLiteral("UBO").contains(d[71]));
                // An image slot's text is a file name, trimmed and looked up under assets in the
                // data folder.
                EXPECT_TRUE(QFile::exists(data.file("assets/" + text.trimmed()))) << qPrintable(text);
                break;
            }
        }
        // One T401 layout with at least two N slots and one D slot is enough to satisfy the final
        // expectation.
        if (code == QLatin1String("T401") && kinds.value(u'N') >= 2 && kinds.value(u'D') >= 1)
            raffleSample = true;
    }
    EXPECT_GE(count, 3);
    EXPECT_TRUE(raffleSample) << "a 4-up raffle layout with two numbers and a rotatable text";
}

TEST(DeliveredFiles, SeatingSettingsPictureAndHelpPage)
{
    const QString dir = pvtest::deliveredDir();
    const pvtest::DbfHeader seating = pvtest::readDbfHeader(dir + "/seating.dbf");
    ASSERT_TRUE(seating.ok);
    EXPECT_EQ(seating.recordLength, 67);
    EXPECT_EQ(seating.columns.size(), 8u);
    EXPECT_GE(seating.records, 1);
    const pvtest::DbfHeader seatList = pvtest::readDbfHeader(dir + "/seatlist.dbf");
    EXPECT_EQ(seatList.recordLength, 33);
    EXPECT_EQ(seatList.records, 0);

    // Opens the settings table through the engine's own table class rather than the independent
    // reader; exactly one record is expected.
    pv::dbf::DBSERVER sysset(pv::dbf::FILESPEC(dir + "/syssetnu.dbf"), true, true);
    ASSERT_TRUE(sysset.STATUS().isEmpty());
    EXPECT_EQ(sysset.RECCOUNT(), 1);
    struct Case { const char *field; bool value; };
    // Each case pairs a field name with its expected value. The field type is checked as 'L'
    // first, so that toBool reads a logical value.
    for (const Case &c : {Case{"LPMFEDGE", true}, Case{"LRITEDGE", true}, Case{"LPJSPOOL", false},
                          Case{"LPFROT", false}, Case{"LPSETSIZ", false}}) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(sysset.fieldDef(sysset.FIELDPOS(c.field)).type, 'L');
        EXPECT_EQ(sysset.FIELDGET(c.field).toBool(), c.value);
    }

    QImage picture(dir + "/assets/sample.bmp");
    EXPECT_FALSE(picture.isNull());
    QFile help(dir + "/qhfiles/QHBackup.rtf");
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    EXPECT_TRUE(help.readAll().startsWith("{\\rtf1"));
}

} // namespace test_layouts_data
