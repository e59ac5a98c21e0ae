/*
 * Tests ObjectDescriptor, the fixed 80-column line that describes one layout object. The line
 * holds a 51-column head, four five-column geometry numbers in columns 52 to 71, eight code
 * letters in columns 72 to 79 and a kind letter in column 80. The factory functions build new
 * objects, and the readers decode geometry, codes, rotation and colour from fixed columns.
 * rebuiltWith and the setters write those columns back. Geometry numbers are read leniently and
 * written clamped to five columns, so a descriptor keeps its length through any edit.
 */
#include "layout/descriptor.h"

#include <gtest/gtest.h>

namespace test_descriptor {

using namespace pv::layout;

namespace {

// Head shared by new numbers, seats and texts: 15 + 27 + 9 = 51 columns, so geometry starts at
// column 52. Its last nine columns are the colour field that colourValue reads.
const QString kHead = QStringLiteral("10-1370000Arial") + QString(27, u' ') + QStringLiteral("000000000");

} // namespace

TEST(Descriptor, NewObjectsAreEightyColumnsWithZeroPaddedGeometry)
{
    struct Case
    {
        const char *name;
        ObjectDescriptor made;
        QString expected;
        ObjectKind kind;
        ControlKind control;
    };
    const QPoint at(12, 345);
    // New objects sit at the given point with a 50 by 50 box, each number zero-padded to five
    // columns: 00012, 00345, 00050, 00050.
    const QString geo = QStringLiteral("000120034500050") + QStringLiteral("00050");
    // The first code letter is the alignment, the second the rotation and the third depends on the
    // kind, with column 80 as the kind letter. Rich text starts from a .RTF head and pictures from
    // a blank head instead of the font head. newBackground takes only a size; it lands at 40,40
    // with layer letter B.
    const Case cases[] = {
        {"number", ObjectDescriptor::newNumber(at, Rotation::None), kHead + geo + "CCA00000N", ObjectKind::Number,
         ControlKind::Number},
        {"number left", ObjectDescriptor::newNumber(at, Rotation::Left), kHead + geo + "CLA00000N",
         ObjectKind::Number, ControlKind::Number},
        {"number right", ObjectDescriptor::newNumber(at, Rotation::Right), kHead + geo + "CRA00000N",
         ObjectKind::Number, ControlKind::Number},
        {"section", ObjectDescriptor::newSeat(at, SeatCode::Section, Rotation::None), kHead + geo + "CCT00000S",
         ObjectKind::Seat, ControlKind::Seat},
        {"row left", ObjectDescriptor::newSeat(at, SeatCode::Row, Rotation::Left), kHead + geo + "CLA00000S",
         ObjectKind::Seat, ControlKind::Seat},
        {"seat right", ObjectDescriptor::newSeat(at, SeatCode::Seat, Rotation::Right), kHead + geo + "CRS00000S",
         ObjectKind::Seat, ControlKind::Seat},
        {"text right", ObjectDescriptor::newText(at, Rotation::Right), kHead + geo + "CRD00000D", ObjectKind::Text,
         ControlKind::Text},
        {"text left", ObjectDescriptor::newText(at, Rotation::Left), kHead + geo + "CLD00000D", ObjectKind::Text,
         ControlKind::Text},
        {"rich text", ObjectDescriptor::newRichText(at), ".RTF" + QString(47, u' ') + geo + "C0000000R",
         ObjectKind::RichText, ControlKind::RichText},
        {"picture", ObjectDescriptor::newPicture(at), QString(51, u' ') + geo + "OB      I", ObjectKind::Picture,
         ControlKind::Picture},
        {"background", ObjectDescriptor::newBackground(620, 220),
         QString(51, u' ') + "00040000400062000220B       I", ObjectKind::Picture, ControlKind::Picture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // kDescriptorLength is 80: 51 head + 20 geometry + 8 codes + 1 kind letter.
        EXPECT_EQ(c.made.text().size(), kDescriptorLength);
        EXPECT_EQ(c.made.text(), c.expected);
        EXPECT_EQ(c.made.kind(), c.kind);
        EXPECT_EQ(c.made.controlKind(), c.control);
        // A made object is never free, even a picture whose head is all blanks.
        EXPECT_FALSE(c.made.isFree());
    }
    EXPECT_TRUE(ObjectDescriptor::newBackground(620, 220).isBackground());
    // Columns 52 to 71 of the background read 00040 00040 00620 00220, giving Box{40, 40, 620,
    // 220}.
    EXPECT_EQ(ObjectDescriptor::newBackground(620, 220).geometry(), (Box{40, 40, 620, 220}));
}

TEST(Descriptor, GeometryReadsZeroAndBlankPaddingAlike)
{
    struct Case
    {
        const char *field;
        int value;
    };
    // readNumber skips leading blanks, takes a sign and the digits that follow, and stops at the
    // first other character, so 12ab3 reads 12. A field with no leading digits reads 0.
    const Case cases[] = {
        {"00040", 40}, {"   40", 40}, {"40   ", 40}, {"  -13", -13}, {"-0013", -13},
        {"     ", 0},  {"*****", 0},  {"12ab3", 12}, {"+0007", 7},   {"99999", 99999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(readNumber(QString::fromLatin1(c.field)), c.value);
        // The same field placed at columns 52 to 56 must give the same x while the neighbouring
        // fields still read 1 and 3, so a malformed x never shifts the other numbers.
        ObjectDescriptor d(QString(51, u' ') + c.field + "00001" + "00002" + "00003" + "OB      I");
        EXPECT_EQ(d.geometry().x, c.value);
        EXPECT_EQ(d.geometry().y, 1);
        EXPECT_EQ(d.geometry().height, 3);
    }
}

TEST(Descriptor, GeometryNumbersArePaddedAsAskedAndNeverOverflow)
{
    struct Case
    {
        int value;
        Padding padding;
        const char *text;
    };
    // Each value is written right-aligned in exactly five columns. A value that does not fit is
    // clamped to the widest that does, 99999 or -9999, rather than lengthening the line.
    const Case cases[] = {
        {40, Padding::Zeros, "00040"},    {40, Padding::Blanks, "   40"},  {0, Padding::Blanks, "    0"},
        {-13, Padding::Blanks, "  -13"},  {-13, Padding::Zeros, "-0013"},  {99999, Padding::Zeros, "99999"},
        {123456, Padding::Blanks, "99999"}, {-123456, Padding::Blanks, "-9999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString s = formatGeometryNumber(c.value, c.padding);
        EXPECT_EQ(s, QLatin1String(c.text));
        EXPECT_EQ(s.size(), 5);
    }
}

TEST(Descriptor, RebuildKeepsHeadAndCodesAndBlankPadsTheBox)
{
    const ObjectDescriptor made = ObjectDescriptor::newNumber({12, 345}, Rotation::Left);
    // rebuiltWith rewrites only columns 52 to 71, copying the head and codes. The new numbers are
    // blank-padded whatever the source padding was.
    const ObjectDescriptor moved = made.rebuiltWith(Box{98, 7, 200, 105});
    EXPECT_EQ(moved.head(), made.head());
    EXPECT_EQ(moved.columns(72, 80), made.columns(72, 80));
    EXPECT_EQ(moved.columns(52, 71), QStringLiteral("   98    7  200  105"));
    EXPECT_EQ(moved.geometry(), (Box{98, 7, 200, 105}));

    // Written back unmoved, a zero-padded box becomes blank-padded with the same values.
    const ObjectDescriptor same = made.rebuiltWith(made.geometry());
    EXPECT_EQ(same.columns(52, 71), QStringLiteral("   12  345   50   50"));
    EXPECT_EQ(same.geometry(), made.geometry());
}

TEST(Descriptor, TextOfAnyLengthBecomesEightyColumns)
{
    // Shorter text is padded with blanks and longer text is cut to 80 columns, so the fixed
    // columns always exist. An empty or default descriptor is all blanks and therefore free.
    EXPECT_EQ(ObjectDescriptor(QStringLiteral("abc")).text(), QStringLiteral("abc") + QString(77, u' '));
    EXPECT_EQ(ObjectDescriptor(QString(100, u'x')).text(), QString(80, u'x'));
    EXPECT_TRUE(ObjectDescriptor(QString()).isFree());
    EXPECT_TRUE(ObjectDescriptor().isFree());
    EXPECT_EQ(ObjectDescriptor().kind(), ObjectKind::Free);
}

TEST(Descriptor, UnknownKindLetterIsUsedButHasNoControl)
{
    ObjectDescriptor d = ObjectDescriptor::newNumber({1, 1}, Rotation::None);
    // setColumn takes 1-based column numbers; column 80 is the kind letter.
    d.setColumn(80, u'X');
    EXPECT_EQ(d.kind(), ObjectKind::Unknown);
    EXPECT_EQ(d.controlKind(), ControlKind::None);
    // An unrecognised kind letter still marks the object as present, so it is kept but gets no
    // control.
    EXPECT_FALSE(d.isFree());

    // A blank kind letter with something else written is not free either.
    d.setColumn(80, u' ');
    EXPECT_EQ(d.kind(), ObjectKind::Unknown);
}

TEST(Descriptor, KindCodesReadWithTheirFallbacks)
{
    // Places the code letters at columns 72 to 79 and the kind letter at column 80 of an otherwise
    // blank line.
    auto withCodes = [](const char *codes, QChar kind) {
        ObjectDescriptor d(QString(71, u' ') + QString::fromLatin1(codes).leftJustified(8, u' ') + kind);
        return d;
    };
    struct Case
    {
        const char *codes;
        QChar kind;
        QChar alignment;
        Rotation rotation;
    };
    // An unknown alignment letter falls back to C, and for numbers an unknown rotation letter
    // falls back to no rotation, as the XQA case shows.
    const Case cases[] = {
        {"CCA00000", u'N', u'C', Rotation::None},  {"LLA00000", u'N', u'L', Rotation::Left},
        {"RRA00000", u'N', u'R', Rotation::Right}, {"XQA00000", u'N', u'C', Rotation::None},
        {"CRD00000", u'D', u'C', Rotation::Right}, {"CLD00000", u'D', u'C', Rotation::Left},
        // A rotatable text is never unrotated: "C" reads as left.
        {"CCD00000", u'D', u'C', Rotation::Left},  {"LCT00000", u'S', u'L', Rotation::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codes);
        const ObjectDescriptor d = withCodes(c.codes, c.kind);
        EXPECT_EQ(d.alignment(), c.alignment);
        EXPECT_EQ(d.rotation(), c.rotation);
    }

    // For seats the third code letter picks the seat code; any letter other than T, A, N or S
    // reads as Other.
    EXPECT_EQ(withCodes("CCT00000", u'S').seatCode(), SeatCode::Section);
    EXPECT_EQ(withCodes("CCA00000", u'S').seatCode(), SeatCode::Row);
    EXPECT_EQ(withCodes("CCN00000", u'S').seatCode(), SeatCode::NumericRow);
    EXPECT_EQ(withCodes("CCS00000", u'S').seatCode(), SeatCode::Seat);
    EXPECT_EQ(withCodes("CCZ00000", u'S').seatCode(), SeatCode::Other);

    // For numbers, R in both the third and fourth code letters sets the roman and random flags
    // together.
    const ObjectDescriptor both = withCodes("CCRR0000", u'N');
    EXPECT_TRUE(both.isRoman());
    EXPECT_TRUE(both.isRandom());
}

TEST(Descriptor, PictureCodes)
{
    struct Case
    {
        const char *codes;
        bool fitted;
        bool frame;
        int rotation;
        ControlKind control;
    };
    // A B in the second code column reads as fitted, and a T in the third as a frame image, which
    // switches the control kind. Columns 77 to 79 hold degrees read as stored, so 360 stays 360
    // and blanks read 0.
    const Case cases[] = {
        {"OB      ", true, false, 0, ControlKind::Picture},  {"US    90", false, false, 90, ControlKind::Picture},
        {"B T  270", false, true, 270, ControlKind::FrameImage}, {"O    360", false, false, 360, ControlKind::Picture},
        {"OB   000", true, false, 0, ControlKind::Picture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codes);
        const ObjectDescriptor d(QString(71, u' ') + QString::fromLatin1(c.codes).leftJustified(8, u' ')
                                 + u'I');
        EXPECT_EQ(d.isFitted(), c.fitted);
        EXPECT_EQ(d.isFrameImage(), c.frame);
        EXPECT_EQ(d.pictureRotation(), c.rotation);
        EXPECT_EQ(d.controlKind(), c.control);
    }
}

TEST(Descriptor, StubTextMarkOnlyOnRichText)
{
    ObjectDescriptor rich = ObjectDescriptor::newRichText({0, 0});
    EXPECT_FALSE(rich.isStubText());
    // Column 79 is the stub-text mark, honoured only when the kind letter is R.
    rich.setColumn(79, u'S');
    EXPECT_TRUE(rich.isStubText());
    ObjectDescriptor number = ObjectDescriptor::newNumber({0, 0}, Rotation::None);
    number.setColumn(79, u'S');
    EXPECT_FALSE(number.isStubText());
}

TEST(Descriptor, PictureRotationTurnsInQuarters)
{
    ObjectDescriptor d = ObjectDescriptor::newPicture({0, 0}); // blanks until rotated
    EXPECT_EQ(d.columns(77, 79), QStringLiteral("   "));
    // Each quarter turn adds 90 and wraps 270 to 000, writing three zero-padded digits into
    // columns 77 to 79. Blanks count as 0, so the first turn gives 090.
    const char *expected[] = {"090", "180", "270", "000", "090"};
    for (const char *e : expected) {
        d.rotatePictureQuarter();
        EXPECT_EQ(d.columns(77, 79), QLatin1String(e));
    }
    d.setPictureRotation(360); // stored layouts may carry it
    EXPECT_EQ(d.pictureRotation(), 360);
    // From 360 a quarter turn gives 090, not 450, so stored out-of-range values are brought back
    // into 0 to 270.
    d.rotatePictureQuarter();
    EXPECT_EQ(d.columns(77, 79), QStringLiteral("090"));
    // Rotation touches only its own columns; the kind letter stays I.
    EXPECT_EQ(d.kindLetter(), u'I');
}

TEST(Descriptor, BackgroundColourByValue)
{
    ObjectDescriptor d = ObjectDescriptor::newRichText({0, 0});
    // A blank colour field reads as no colour.
    EXPECT_FALSE(d.colourValue());
    d.setBackgroundColour(QColor(255, 0, 38));
    // The colour goes into the head's last nine columns as three right-aligned, blank-padded
    // three-digit values, leaving the .RTF marker at the head's start untouched.
    EXPECT_EQ(d.colour(), QStringLiteral("255  0 38"));
    EXPECT_EQ(d.colourValue(), QColor(255, 0, 38));
    EXPECT_EQ(d.head().left(4), QStringLiteral(".RTF"));
    // Clearing writes nine blanks, which read back as no colour.
    d.setBackgroundColour(std::nullopt);
    EXPECT_EQ(d.colour(), QString(9, u' '));
    EXPECT_FALSE(d.colourValue());

    // Zero-padded colours of the font head read alike.
    const ObjectDescriptor number(QStringLiteral("10-1370000Arial") + QString(27, u' ') + "255128007"
                                  + QString(29, u' ') + u'N');
    EXPECT_EQ(number.colourValue(), QColor(255, 128, 7));
}

} // namespace test_descriptor
