// The delivered stock formats are consistent: every code the program names is
// there once, tickets tile their sheet, canvases match the ticket size, and
// the stub guides fall where the stock's stub ends.
#include <gtest/gtest.h>

#include <QMap>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tables/formats.h"
#include "tests/resources/dbfheader.h"
#include "tests/support/tempdata.h"

namespace test_formats_data {

using namespace pv::tables;

namespace {

struct Format
{
    QString code, desc, ori;
    double fhig, fwid, subh, subw, scal;
    int nsub, shig, swid, count = 0;
    QList<QPointF> positions;
};

QMap<QString, Format> readFormats()
{
    QMap<QString, Format> out;
    FORMATS f;
    EXPECT_TRUE(f.STATUS().isEmpty()) << qPrintable(f.STATUS());
    for (f.GOTOP(); !f.EOF_(); f.SKIP()) {
        Format x;
        x.code = f.FOID().toString().trimmed();
        x.desc = f.FODE().toString().trimmed();
        x.ori = f.FORI().toString();
        x.fhig = f.FHIG().toDouble();
        x.fwid = f.FWID().toDouble();
        x.subh = f.SUBH().toDouble();
        x.subw = f.SUBW().toDouble();
        x.scal = f.SCAL().toDouble();
        x.nsub = f.NSUB().toInt();
        x.shig = f.SHIG().toInt();
        x.swid = f.SWID().toInt();
        for (int n = 1; n <= 10; ++n)
            x.positions << QPointF(f.XUP(n).toDouble(), f.YUP(n).toDouble());
        x.count = out.value(x.code).count + 1;
        out.insert(x.code, x);
    }
    f.CLOSE();
    return out;
}

// Every code the program names: the Selection defaults, the stub-guide
// table, the full sheet, the 16-up and the custom and card formats.
const char *const kCodes[] = {
    "T301", "T302", "T3L1", "T3L2", "T401", "T402", "T501", "T502", "T601", "T602", "T6L1", "T6L2",
    "T661", "T662", "T801", "T808", "T881", "T882", "T883", "T884", "T101", "T102", "T103", "T001",
    "C901", "C902", "AU01", "AU02", "AU04", "AU44",
};

class DeliveredFormats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.enter();
        formats = readFormats();
    }
    pvtest::TempDataFolder data{true};
    QMap<QString, Format> formats;
};

// The tickets of one sheet as rectangles, the "T808" second half included.
QList<QRectF> tickets(const Format &f)
{
    QList<QRectF> out;
    for (int i = 0; i < f.nsub; ++i)
        out << QRectF(f.positions[i].x(), f.positions[i].y(), f.subw, f.subh);
    if (f.code == QLatin1String("T808"))
        for (int i = 0; i < 8; ++i)
            out << QRectF(f.positions[i].x(), f.positions[i].y() + 8.5, f.subw, f.subh);
    return out;
}

} // namespace

TEST_F(DeliveredFormats, EveryNamedCodeExistsOnce)
{
    for (const char *code : kCodes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(formats.contains(QLatin1String(code)));
        EXPECT_EQ(formats[QLatin1String(code)].count, 1);
        EXPECT_FALSE(formats[QLatin1String(code)].desc.isEmpty());
    }
    // Only the full sheet is a "1 up" format, which prints sheets, not tickets.
    for (const Format &f : formats)
        EXPECT_EQ(f.desc.startsWith(QLatin1String("1 up")), f.code == QLatin1String("T001")) << qPrintable(f.code);
}

TEST_F(DeliveredFormats, TicketsPerSheetFollowTheFamily)
{
    const QMap<QString, int> perFamily = {
        {"T30", 3}, {"T3L", 3}, {"T40", 4}, {"T50", 5}, {"T60", 6}, {"T6L", 6}, {"T66", 6},
        {"T80", 8}, {"T88", 8}, {"T10", 10}, {"T00", 1}, {"AU0", 2}, {"AU4", 4},
    };
    for (const Format &f : formats) {
        SCOPED_TRACE(qPrintable(f.code));
        EXPECT_GE(f.nsub, 1);
        EXPECT_LE(f.nsub, 10);
        if (perFamily.contains(f.code.left(3)))
            EXPECT_EQ(f.nsub, perFamily[f.code.left(3)]);
        EXPECT_GT(f.scal, 0);
    }
    // The 16-up prints its eight stored positions twice, 8.5 inches apart.
    EXPECT_EQ(tickets(formats["T808"]).size(), 16);
}

TEST_F(DeliveredFormats, TicketsLieOnTheSheetWithoutOverlapping)
{
    const double eps = 0.0005;
    for (const Format &f : formats) {
        SCOPED_TRACE(qPrintable(f.code));
        const QList<QRectF> rects = tickets(f);
        for (int i = 0; i < rects.size(); ++i) {
            const QRectF r = rects[i];
            EXPECT_GE(r.left(), -eps);
            EXPECT_GE(r.top(), -eps); // QRectF top is the bottom edge here (y upward)
            EXPECT_LE(r.right(), f.fwid + eps);
            EXPECT_LE(r.bottom(), f.fhig + eps);
            for (int j = i + 1; j < rects.size(); ++j) {
                const QRectF overlap = r.intersected(rects[j]);
                EXPECT_TRUE(overlap.width() < eps || overlap.height() < eps) << "tickets " << i + 1 << " and " << j + 1;
            }
        }
        // Landscape exactly when the sheet is wider than high.
        EXPECT_EQ(f.ori == QLatin1String("L"), f.fwid > f.fhig);
    }
}

TEST_F(DeliveredFormats, CanvasIsOneTicketAtAHundredPixelsPerInch)
{
    for (const Format &f : formats) {
        SCOPED_TRACE(qPrintable(f.code));
        if (f.code == QLatin1String("AU01")) {
            // The card grid is fixed in pixels: a 327-pixel header and five
            // 153-pixel rows must fit, at the card's own proportions.
            EXPECT_GE(f.shig, 327 + 5 * 153);
            EXPECT_NEAR(double(f.swid) / f.subw, double(f.shig) / f.subh, 0.015 * f.swid / f.subw);
            continue;
        }
        EXPECT_EQ(f.swid, qRound(f.subw * 100));
        EXPECT_EQ(f.shig, qRound(f.subh * 100));
    }
}

TEST_F(DeliveredFormats, StubGuidesMatchTheTicketLength)
{
    // {code, vertical guide, stub length, ticket length} of the designer's table.
    struct Guide { const char *code; bool vertical; double a, b; };
    const Guide guides[] = {
        {"T101", true, 1.75, 5.5},  {"T103", true, 1.75, 5.5},   {"T808", true, 1.875, 5.5},
        {"T881", true, 1.875, 5.5}, {"T883", true, 2.18, 5.845}, {"T501", true, 2.5, 7},
        {"T601", true, 2.25, 6.75}, {"T6L1", true, 3, 8.5},      {"T661", true, 2.25, 8.5},
        {"T301", true, 2.75, 7.5},  {"T3L1", true, 3.5, 8.5},    {"T401", true, 3, 8.5},
        {"T502", false, 2.5, 7},    {"T602", false, 2.25, 6.75}, {"T6L2", false, 3, 8.5},
        {"T662", false, 2.25, 8.5}, {"T302", false, 2.75, 7.5},  {"T3L2", false, 3.5, 8.5},
        {"T402", false, 3, 8.5},    {"T882", false, 1.875, 5.5}, {"T884", false, 2.18, 5.845},
    };
    for (const Guide &g : guides) {
        SCOPED_TRACE(g.code);
        const Format f = formats.value(QLatin1String(g.code));
        // The ticket's long side runs along the guide's axis.
        EXPECT_DOUBLE_EQ(g.vertical ? f.subw : f.subh, g.b);
        const int length = g.vertical ? f.swid : f.shig;
        const int guide = int(length * (g.a / g.b));
        EXPECT_GT(guide, 0);
        EXPECT_LT(guide, length);
    }
    // The worked example: a 300-pixel "T301" canvas puts its guide at 109 / 191;
    // the delivered 750-pixel one at a stub of 2.75 inches.
    EXPECT_EQ(int(300 * (2.75 / 7.5)), 109);
    EXPECT_EQ(int(formats["T301"].swid * (2.75 / 7.5)), 275);
    // "T501": half-inch inset frame inside a 7-inch canvas.
    EXPECT_EQ(qRound(formats["T501"].swid / formats["T501"].subw / 4), 25);
}

TEST_F(DeliveredFormats, CardGridsFitTheirCanvas)
{
    const Format au02 = formats["AU02"];
    const int q = qRound(au02.swid / au02.subw / 4);
    // Header of 2.75 inches from the left, then five 1.3 x 0.85-inch cells.
    EXPECT_EQ((au02.swid - 11 * q) / 5, 130);
    EXPECT_EQ(au02.shig / 5, 85);
    const Format au44 = formats["AU44"];
    EXPECT_NEAR(int(au44.shig * 0.205) / 100.0, 2.25, 0.01);
    EXPECT_NEAR((au44.shig - int(au44.shig * 0.205)) / 10 / 100.0, 0.875, 0.01);
}

TEST(DeliveredFormatsFile, HoldsTheDescribedFieldsAndTheVersionField)
{
    const pvtest::DbfHeader h = pvtest::readDbfHeader(pvtest::deliveredDir() + "/formats.dbf");
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.version & 0x07, 0x03);
    QMap<QString, pvtest::DbfColumn> byName;
    int length = 1;
    for (const auto &c : h.columns) {
        byName.insert(c.name, c);
        length += c.width;
    }
    EXPECT_EQ(h.recordLength, length);
    for (const FieldRow &r : FORMATS::fieldRows()) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(byName.contains(QLatin1String(r.name)));
        EXPECT_EQ(byName[QLatin1String(r.name)].type, r.type);
        EXPECT_EQ(byName[QLatin1String(r.name)].width, r.width);
        EXPECT_EQ(byName[QLatin1String(r.name)].decimals, r.decimals);
    }
    EXPECT_TRUE(byName.contains("FSCL"));
    EXPECT_TRUE(byName.contains("FVER")); // a restore refuses a copy without it
    const qint64 body = h.headerLength + qint64(h.records) * h.recordLength;
    EXPECT_TRUE(h.fileSize == body || h.fileSize == body + 1) << h.fileSize; // with or without the 0x1A mark
}

TEST(DeliveredFormatsFile, RecordsReadBackWithAnIndependentReader)
{
    const auto records = pvtest::readDbfRecords(pvtest::deliveredDir() + "/formats.dbf");
    ASSERT_EQ(records.size(), std::size(kCodes));
    const auto t401 = std::find_if(records.begin(), records.end(), [](const auto &r) { return r["FOID"] == "T401"; });
    ASSERT_NE(t401, records.end());
    const QMap<QString, QByteArray> &r = *t401;
    EXPECT_EQ(r["_deleted"], " ");
    EXPECT_EQ(r["FODE"].trimmed(), "4-up ticket w/ 1 stub, 8.5 x 2.75");
    EXPECT_EQ(r["FORI"], "P");
    EXPECT_EQ(r["SUBW"], " 8.500");
    EXPECT_EQ(r["SUBH"], " 2.750");
    EXPECT_EQ(r["NSUB"], " 4");
    EXPECT_EQ(r["SCAL"], " 1.80");
    EXPECT_EQ(r["XDEV"], "   0");
    EXPECT_EQ(r["Y1UP"], " 8.250"); // ticket 1 is the top one
    EXPECT_EQ(r["Y4UP"], " 0.000");
    EXPECT_EQ(r["SWID"], "  850");
    EXPECT_EQ(r["FVER"].trimmed(), "1.0");
}

} // namespace test_formats_data
