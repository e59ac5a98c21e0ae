/*
 * Tests FontDesc, the 51-character font string that parse reads and format writes. It has ten
 * leading columns, a 32-column face at columns 10 to 41 and three 3-digit colour columns at 42 to
 * 50. A leading '!' marks the point-size form, with a 4-column size and a 3-column weight;
 * otherwise a 2-column nominal size, 3-column height and weight follow. In both forms the italic
 * and underline flags sit at columns 8 and 9. toLogFont turns a parsed string into a record for a
 * dpi; RGBCOLOR, fontStringFromChoice, the defaults and mulDiv are checked on their own.
 */
#include "drawing/fontdesc.h"

#include <gtest/gtest.h>

namespace fontdesc_test {

using pv::drawing::FontDesc;
using pv::drawing::RGBCOLOR;
using pv::drawing::fontStringFromChoice;

namespace {
// Pads to 32 columns with trailing blanks; a longer face is not cut.
QString face32(const char *f) { return QString::fromLatin1(f).leftJustified(32); }
QString arial() { return face32("Arial"); }
} // namespace

struct ParseCase
{
    const char *name;
    QString text;
    FontDesc::Form form;
    int pointSize, nominal, height, weight;
    char16_t italic, underline;
    const char *face;
    int red, green, blue;
};

TEST(FontDescParse, ReadsBothFormsAndEdgeCases)
{
    // In "number stops at a letter", "12x4" gives size 12 and " 7x" weight 7, since each number
    // ends at its first letter, and the colour columns "1x2", "003", "004" give 1, 3 and 4;
    // columns missing from a short string read as 0.
    const QList<ParseCase> cases = {
        {"default object font", "10-1370000" + arial() + "000000000", FontDesc::Form::RawHeight, 0, 10, -13, 700,
         u'0', u'0', "Arial", 0, 0, 0},
        {"point-size form, blank-padded colour", "!  12400" + QString(u'\xFF') + "1" + face32("Times New Roman")
             + "255  0  0",
         FontDesc::Form::PointSize, 12, 0, 0, 400, u'\xFF', u'1', "Times New Roman", 255, 0, 0},
        {"blank face", "10-1370000" + QString(32, u' ') + "000000000", FontDesc::Form::RawHeight, 0, 10, -13, 700,
         u'0', u'0', "", 0, 0, 0},
        {"shorter than the face", "!  10700", FontDesc::Form::PointSize, 10, 0, 0, 700, 0, 0, "", 0, 0, 0},
        {"cut inside the colour", "!  10700  " + arial() + "12", FontDesc::Form::PointSize, 10, 0, 0, 700, u' ',
         u' ', "Arial", 12, 0, 0},
        {"empty", "", FontDesc::Form::RawHeight, 0, 0, 0, 0, 0, 0, "", 0, 0, 0},
        {"number stops at a letter", "!12x4 7x00" + face32("  Courier New") + "1x2003004", FontDesc::Form::PointSize,
         12, 0, 0, 7, u'0', u'0', "Courier New", 1, 3, 4},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const FontDesc d = FontDesc::parse(c.text);
        EXPECT_EQ(d.form, c.form);
        EXPECT_EQ(d.pointSize, c.pointSize);
        EXPECT_EQ(d.nominalSize, c.nominal);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.weight, c.weight);
        EXPECT_EQ(d.italic, c.italic);
        EXPECT_EQ(d.underline, c.underline);
        EXPECT_EQ(d.face, QString::fromLatin1(c.face));
        EXPECT_EQ(d.red, c.red);
        EXPECT_EQ(d.green, c.green);
        EXPECT_EQ(d.blue, c.blue);
    }
}

TEST(FontDescParse, FaceFieldIsTrimmedOnBothSides)
{
    const FontDesc d = FontDesc::parse("10-1370000" + face32("  Arial") + "000000000");
    EXPECT_EQ(d.face, "Arial");
}

TEST(FontDescFormat, CanonicalStringsRoundTrip)
{
    // The colour is zero-padded in the raw-height strings and blank-padded in the point-size ones,
    // and format must give each back as it was; " 8" and " -9" show numbers right-aligned with
    // blanks.
    const QStringList strings = {
        "10-1370000" + arial() + "000000000",
        "10-1380000" + arial() + "000000000",
        "!  12400" + QString(u'\xFF') + "1" + face32("Times New Roman") + "255  0  0",
        "! 400700" "00" + face32("Courier New") + "  0  0255",
        " 8 -9400" "00" + face32("Arial") + "010020030",
    };
    for (const QString &s : strings) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(FontDesc::parse(s).format(), s);
    }
}

TEST(FontDescFormat, AlwaysFiftyOneCharactersWhateverTheValues)
{
    FontDesc d;
    d.form = FontDesc::Form::PointSize;
    d.pointSize = 123456;
    d.weight = 1200;
    d.face = QString(40, u'X');
    d.red = -5;
    d.green = 4000;
    d.blue = 12;
    const QString s = d.format();
    // The size, face and green overflow their columns, yet the length stays 51; the face is cut to
    // its 32 columns, and blue keeps its own.
    ASSERT_EQ(s.size(), 51);
    EXPECT_EQ(s.mid(5, 3), "999");   // the weight is clamped, not allowed to push the face along
    EXPECT_EQ(FontDesc::parse(s).face, QString(32, u'X'));
    EXPECT_EQ(FontDesc::parse(s).blue, 12);

    FontDesc raw;
    raw.nominalSize = 250;
    raw.height = -1000;
    raw.weight = -3;
    EXPECT_EQ(raw.format().size(), 51);
    // A negative weight is written so that it reads back as 0.
    EXPECT_EQ(FontDesc::parse(raw.format()).weight, 0);
}

TEST(FontDescLogFont, HeightFromEitherForm)
{
    struct Case { QString text; int dpi; int height; };
    // The point-size form gives -mulDiv(size, dpi, 72): 12 at 96 dpi is 12 * 96 / 72 = 16, so -16,
    // and 10 at 96 dpi is 13.33, so -13.
    const QList<Case> cases = {
        {"!  12400" "00" + arial() + "000000000", 96, -16},
        {"!  10400" "00" + arial() + "000000000", 96, -13},
        {"!  10400" "00" + arial() + "000000000", 600, -83},   // 83.33
        {"!   9400" "00" + arial() + "000000000", 120, -15},   // 15.0
        {"10-1370000" + arial() + "000000000", 96, -13},
        {"10 2070000" + arial() + "000000000", 600, 20},        // raw heights are used unchanged
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FontDesc::parse(c.text).toLogFont(c.dpi).height, c.height);
    }
}

TEST(FontDescLogFont, FlagBytes)
{
    struct Case { char16_t flag; int byte; };
    // '0' gives 0 while other flags give their character code, so '1' gives 49, not 1; a missing
    // flag column gives 0.
    const QList<Case> cases = {{u'0', 0}, {u'\xFF', 255}, {u' ', 32}, {u'1', 49}, {0, 0}};
    for (const Case &c : cases) {
        QString s = "10-1370000" + arial() + "000000000";
        if (c.flag)
            s[8] = QChar(c.flag), s[9] = QChar(c.flag);
        else
            s = s.left(8);   // missing columns
        SCOPED_TRACE(c.byte);
        const FontDesc d = FontDesc::parse(s);
        EXPECT_EQ(FontDesc::flagByte(d.italic), c.byte);
        EXPECT_EQ(FontDesc::flagByte(d.underline), c.byte);
    }
}

TEST(FontDescLogFont, BlankFaceGivesTheAllZeroRecord)
{
    // A blank face gives the all-zero record even though size, weight, flags and colour are set,
    // and so does a string cut inside the size field.
    EXPECT_TRUE(FontDesc::parse("!  12700" "11" + QString(32, u' ') + "255255255").toLogFont(96).isZero());
    EXPECT_TRUE(FontDesc::parse(QString("!  12")).toLogFont(96).isZero());
}

TEST(FontDescLogFont, FaceIsCutTo31Characters)
{
    const QString face(32, u'F');
    const auto lf = FontDesc::parse("10-1370000" + face + "000000000").toLogFont(96);
    // The 32-character face loses its last character.
    EXPECT_EQ(lf.faceName.size(), 31);
}

TEST(RgbColour, ComponentsTakenModulo256)
{
    struct Case { int r, g, b, value; };
    // The value is r + 256 * g + 65536 * b, each taken modulo 256: 300 becomes 44, and 256, 512
    // and 768 all become 0.
    const QList<Case> cases = {
        {0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 65280}, {0, 0, 255, 16711680},
        {300, 0, 0, 44}, {255, 255, 255, 16777215}, {256, 512, 768, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RGBCOLOR(c.r, c.g, c.b), c.value) << c.r << "," << c.g << "," << c.b;
}

TEST(RgbColour, BlankAndZeroPaddedColourMeanTheSame)
{
    const FontDesc blanks = FontDesc::parse("!  10400" "00" + arial() + "  0  0255");
    const FontDesc zeros = FontDesc::parse("!  10400" "00" + arial() + "000000255");
    // Both read as blue 255, which is 255 * 65536 = 16711680.
    EXPECT_EQ(blanks.colour(), 16711680);
    EXPECT_EQ(zeros.colour(), 16711680);
}

TEST(FontChoiceString, SizeFaceAndFlags)
{
    struct Case { int tenths; const char *size; };
    // Tenths below 40 or above 4000 give 10 points; the others are divided by ten and cut, so 105
    // gives 10 and 4000 gives 400.
    const QList<Case> cases = {
        {35, "  10"}, {40, "   4"}, {720, "  72"}, {4000, " 400"}, {4010, "  10"}, {105, "  10"}, {0, "  10"},
    };
    for (const Case &c : cases) {
        const QString s = fontStringFromChoice(c.tenths, 700, 0, 0, "Arial", 0, 0, 0);
        ASSERT_EQ(s.size(), 51);
        EXPECT_EQ(s.left(5), "!" + QString::fromLatin1(c.size)) << c.tenths;
    }
    const QString s = fontStringFromChoice(120, 400, 255, 1, "  ", 255, 0, 0);
    // The blank face becomes Arial, and the flags 255 and 1 are written as the characters with
    // those codes.
    EXPECT_EQ(s, "!  12400" + QString(u'\xFF') + QChar(1) + arial() + "255  0  0");
    EXPECT_EQ(FontDesc::flagByte(FontDesc::parse(s).italic), 255);   // comes back unchanged
    EXPECT_EQ(FontDesc::flagByte(FontDesc::parse(s).underline), 1);
    EXPECT_EQ(fontStringFromChoice(120, 1500, 0, 0, "Arial", 0, 0, 0).size(), 51);
}

TEST(FontDefaults, ObjectAndControlStrings)
{
    // The two defaults differ only in weight: 700 for objects, 800 for controls.
    EXPECT_EQ(pv::drawing::defaultObjectFont(), "10-1370000Arial" + QString(27, u' ') + "000000000");
    EXPECT_EQ(pv::drawing::defaultControlFont(), "10-1380000Arial" + QString(27, u' ') + "000000000");
}

TEST(MulDiv, RoundsHalfAwayFromZero)
{
    EXPECT_EQ(pv::drawing::mulDiv(10, 96, 72), 13);
    // 1.5 rounds to 2 and -1.5 to -2.
    EXPECT_EQ(pv::drawing::mulDiv(3, 1, 2), 2);
    EXPECT_EQ(pv::drawing::mulDiv(-3, 1, 2), -2);
    // A zero divisor gives -1 rather than a division.
    EXPECT_EQ(pv::drawing::mulDiv(5, 5, 0), -1);
}

} // namespace fontdesc_test
