// The field descriptions are data: names, types, widths and the record
// offsets that follow from them must match the files' published layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tables/fieldspec.h"
#include "tables/formats.h"
#include "tables/layouts.h"

namespace test_fielddesc {

using namespace pv::tables;

namespace {

// Offset of each field from the record start; the deletion flag is byte 0.
std::map<QString, int> offsets(std::span<const FieldRow> rows, int *recordLength)
{
    std::map<QString, int> out;
    // Starts at 1 to step over the deletion flag, so the returned length counts that flag too.
    int at = 1;
    for (const FieldRow &r : rows) {
        out[QString::fromLatin1(r.name)] = at;
        // LODE at 1 with width 40 puts FOID at 41; FOID's 4 bytes put XTRA at 45, and XTRA's 1
        // byte puts OB1 at 46.
        at += r.width;
    }
    *recordLength = at;
    return out;
}

} // namespace

TEST(LayoutFields, RecordLayoutMatchesTheFileFormat)
{
    int length = 0;
    const auto at = offsets(LAYOUTS::fieldRows(), &length);
    // 92 fields: LODE, FOID, XTRA, 42 OB fields, 42 OT fields and five trailing fields.
    EXPECT_EQ(LAYOUTS::fieldRows().size(), 92u);
    // The 42 memo fields of width 10 run from 3406 to 3826, where XSIZ starts; 5 + 5 + 6 + 8 + 8
    // more bytes reach 3858.
    EXPECT_EQ(length, 3858);
    struct Case { const char *name; int offset; char type; int width; int decimals; };
    const Case cases[] = {
        {"LODE", 1, 'C', 40, 0},    {"FOID", 41, 'C', 4, 0},    {"XTRA", 45, 'C', 1, 0},
        {"OB1", 46, 'C', 80, 0},    {"OB2", 126, 'C', 80, 0},   {"OB42", 46 + 80 * 41, 'C', 80, 0},
        {"OT1", 3406, 'M', 10, 0},  {"OT42", 3406 + 10 * 41, 'M', 10, 0},
        {"XSIZ", 3826, 'N', 5, 0},  {"YSIZ", 3831, 'N', 5, 0},  {"MSIZ", 3836, 'N', 6, 3},
        {"DSTAMP", 3842, 'C', 8, 0}, {"TSTAMP", 3850, 'C', 8, 0},
    };
    const auto desc = LAYOUTS::FIELDDESC();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ASSERT ends this case before at() would throw for a missing name.
        ASSERT_TRUE(at.count(QString::fromLatin1(c.name)));
        EXPECT_EQ(at.at(QString::fromLatin1(c.name)), c.offset);
        // Looked up by name so the check does not depend on the order of FIELDDESC.
        const auto it = std::find_if(desc.begin(), desc.end(),
                                     [&](const FieldDescEntry &e) { return e.name == QLatin1String(c.name); });
        ASSERT_NE(it, desc.end());
        EXPECT_EQ(it->spec.type, c.type);
        EXPECT_EQ(it->spec.width, c.width);
        EXPECT_EQ(it->spec.decimals, c.decimals);
    }
}

TEST(LayoutFields, CaptionsAndHelpContextsFollowTheName)
{
    const auto desc = LAYOUTS::FIELDDESC();
    ASSERT_EQ(desc.size(), 92u);
    struct Case { size_t index; const char *name; const char *caption; const char *help; };
    // Indices follow the file order: OB1 is entry 3, so OB7 is 9 and OB12 is 14. OT1 follows OB42
    // at 45, and DSTAMP comes after XSIZ, YSIZ and MSIZ at 90.
    const Case cases[] = {
        {0, "LODE", "Lode", "Layouts_LODE"},
        {14, "OB12", "Ob12", "Layouts_OB12"},
        {9, "OB7", "Ob7", "Layouts_OB7"},
        {45, "OT1", "Ot1", "Layouts_OT1"},
        {90, "DSTAMP", "Dstamp", "Layouts_DSTAMP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desc[c.index].symbol, QLatin1String(c.name));
        EXPECT_EQ(desc[c.index].name, QLatin1String(c.name));
        EXPECT_EQ(desc[c.index].spec.label.caption, QLatin1String(c.caption));
        EXPECT_EQ(desc[c.index].spec.label.helpContext, QLatin1String(c.help));
        // Neither a description nor a picture is set for any layout field checked.
        EXPECT_TRUE(desc[c.index].spec.label.description.isEmpty());
        EXPECT_TRUE(desc[c.index].spec.picture.isEmpty());
    }
}

TEST(FormatFields, ThirtyFiveDescribedFieldsOf219Bytes)
{
    int length = 0;
    offsets(FORMATS::fieldRows(), &length);
    EXPECT_EQ(FORMATS::fieldRows().size(), 35u);
    // 219 bytes of fields plus the one-byte deletion flag.
    EXPECT_EQ(length, 220); // with the deletion flag

    const auto desc = FORMATS::FIELDDESC();
    QStringList names;
    for (const auto &e : desc)
        names << e.name;
    // 13 leading fields, 20 X/Y pairs and two trailing fields make 35, listed in FIELDDESC order.
    QStringList expected = {"FOID", "FODE", "FORI", "FSID", "FHIG", "FWID", "SUBH", "SUBW", "NSUB",
                            "SCAL", "XDEV", "YDEV", "SDEV"};
    for (int i = 1; i <= 10; ++i)
        expected << QStringLiteral("X%1UP").arg(i) << QStringLiteral("Y%1UP").arg(i);
    expected << "SHIG" << "SWID";
    EXPECT_EQ(names, expected);

    struct Case { const char *name; const char *caption; char type; int width; int decimals; };
    const Case cases[] = {
        {"FORI", "Fori", 'C', 1, 0}, {"NSUB", "Nsub", 'N', 2, 0},  {"SCAL", "Scal", 'N', 5, 2},
        {"XDEV", "Xdev", 'N', 4, 0}, {"X10UP", "X10up", 'N', 6, 3}, {"SWID", "Swid", 'N', 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(desc.begin(), desc.end(),
                                     [&](const FieldDescEntry &e) { return e.name == QLatin1String(c.name); });
        ASSERT_NE(it, desc.end());
        EXPECT_EQ(it->spec.label.caption, QLatin1String(c.caption));
        // The help context is the table's prefix joined to the field name, as with the Layouts_
        // contexts.
        EXPECT_EQ(it->spec.label.helpContext, QStringLiteral("Formats_") + QLatin1String(c.name));
        EXPECT_EQ(it->spec.type, c.type);
        EXPECT_EQ(it->spec.width, c.width);
        EXPECT_EQ(it->spec.decimals, c.decimals);
    }
}

TEST(FieldCaption, FirstLetterUpperRestLower)
{
    EXPECT_EQ(fieldCaption("LODE"), "Lode");
    EXPECT_EQ(fieldCaption("OB12"), "Ob12");
    EXPECT_EQ(fieldCaption("Y10UP"), "Y10up");
    // An empty name is allowed and gives an empty caption.
    EXPECT_EQ(fieldCaption(""), "");
}

} // namespace test_fielddesc
