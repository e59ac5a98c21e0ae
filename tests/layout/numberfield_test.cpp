/*
 * Tests the placement and text of new number fields, given as test tables. They check where a new
 * field lands on a 600 by 300 canvas and the 80-character descriptor it is saved as. They also
 * check the font angle for each rotation and where the text starts inside a field's box, on the
 * ticket and on the preview. Each table row is checked on its own, with its name or codes printed
 * when it fails.
 */
#include "layout/numberfield.h"

#include <gtest/gtest.h>

namespace numberfield_test {

using namespace pv::layout;

namespace {

// Sets only rotation and alignment, so the roman and random flags keep the defaults of a fresh
// NumberFieldCodes.
NumberFieldCodes codes(FieldRotation rotation, FieldAlign align)
{
    NumberFieldCodes c;
    c.rotation = rotation;
    c.align = align;
    return c;
}

constexpr auto None = FieldRotation::None;
constexpr auto Right = FieldRotation::Right;
constexpr auto Left = FieldRotation::Left;

} // namespace

// Each row gives a click point (or none), a rotation and a scroll-bar flag, and the origin
// expected on a 600 by 300 canvas. The scroll-bar rows sit 17 higher than the same rows without
// one (100 becomes 83, 224 becomes 207). Plain and rotated fields stop at different distances from
// the right edge (524 and 548 for a click at 570).
TEST(NumberField, NewFieldsStayOnTheCanvas)
{
    const struct {
        const char *name;
        std::optional<QPoint> at;
        FieldRotation rotation;
        bool scrollBar;
        QPoint origin;
    } cases[] = {
        {"plain near the corner", QPoint(10, 10), None, false, {22, 22}},
        {"rotated near the corner", QPoint(10, 10), Right, false, {10, 10}},
        {"plain 30 from the right", QPoint(570, 100), None, false, {524, 100}},
        {"rotated 30 from the right", QPoint(570, 100), Left, false, {548, 100}},
        {"plain under a scroll bar", QPoint(100, 100), None, true, {100, 83}},
        {"rotated under a scroll bar", QPoint(100, 100), Right, true, {100, 83}},
        {"plain near the top", QPoint(100, 290), None, false, {100, 224}},
        {"plain near the top, scroll bar", QPoint(100, 290), None, true, {100, 207}},
        {"rotated left of the canvas", QPoint(-5, -5), Left, false, {0, 0}},
        {"plain without a click", std::nullopt, None, false, {0, 224}},
        {"rotated without a click", std::nullopt, Right, true, {0, 248}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(newNumberFieldOrigin(c.at, c.rotation, 600, 300, c.scrollBar), c.origin) << c.name;
}

TEST(NumberField, NewDescriptorCarriesZeroPaddedGeometryAndCodes)
{
    // In the expected string, columns 51..70 hold four five-digit zero-padded numbers: 22 and 22
    // from the origin, then 50 and 50. The codes follow from column 71.
    const QString plain = newNumberDescriptor(QPoint(22, 22), None);
    EXPECT_EQ(plain, QStringLiteral("10-1370000Arial") + QString(27, QLatin1Char(' '))
                         + QStringLiteral("0000000000002200022000500005" "0CCA00000N"));
    EXPECT_EQ(plain.size(), 80);
    // For Right, column 72 holds 'R' in place of the plain field's 'C', and x 10 and y 248 are
    // written as 00010 and 00248.
    const QString right = newNumberDescriptor(QPoint(10, 248), Right);
    EXPECT_EQ(right.mid(51, 10), QStringLiteral("0001000248"));
    EXPECT_EQ(right.mid(71, 9), QStringLiteral("CRA00000N"));
    EXPECT_EQ(newNumberDescriptor(QPoint(0, 0), Left).mid(71, 3), QStringLiteral("CLA"));

    // Reading the codes back from the written descriptor recovers the rotation and the centred
    // alignment it was written with.
    const auto read = NumberFieldCodes::fromDescriptor(right);
    EXPECT_EQ(read.rotation, Right);
    EXPECT_EQ(read.align, FieldAlign::Centre);
    EXPECT_FALSE(read.roman || read.random);
}

TEST(NumberField, FontAnglesMirrorBetweenTicketAndCanvas)
{
    // Setting the second argument swaps 2700 and 900 for the two rotations, while an upright field
    // stays at 0 either way.
    EXPECT_EQ(numberFontAngle(Right, false), 2700);
    EXPECT_EQ(numberFontAngle(Left, false), 900);
    EXPECT_EQ(numberFontAngle(Right, true), 900);
    EXPECT_EQ(numberFontAngle(Left, true), 2700);
    EXPECT_EQ(numberFontAngle(None, false), 0);
}

TEST(NumberField, TextStartsAtTheEdgeItsAlignmentNames)
{
    const QRect box(10, 20, 100, 50); // bottom-left corner (10, 20), y up
    // Rotated fields keep x at an edge inset by 3 (107 for Right, 13 for Left) and move only y
    // with the alignment. Upright fields keep y and move x: 13 for Left and 67, that is 10 + 100 -
    // 3 - 40, for Right.
    const struct { FieldRotation rotation; FieldAlign align; QPoint ticket; QPoint preview; } cases[] = {
        {None, FieldAlign::Left, {13, 230}, {13, 66}},
        {None, FieldAlign::Right, {67, 230}, {67, 66}},
        {None, FieldAlign::Centre, {41, 230}, {41, 66}},
        {Right, FieldAlign::Left, {107, 230}, {107, 67}},
        {Right, FieldAlign::Right, {107, 240}, {107, 60}},
        {Right, FieldAlign::Centre, {107, 235}, {107, 65}},
        {Left, FieldAlign::Left, {13, 280}, {13, 23}},
        {Left, FieldAlign::Right, {13, 270}, {13, 27}},
        {Left, FieldAlign::Centre, {13, 275}, {13, 25}},
    };
    for (const auto &c : cases) {
        const auto k = codes(c.rotation, c.align);
        EXPECT_EQ(numberTextOrigin(k, box, 40, 300), c.ticket) << int(c.rotation) << " " << int(c.align);
        EXPECT_EQ(previewTextOrigin(k, box, 40), c.preview) << int(c.rotation) << " " << int(c.align);
    }
    // Halves are whole parts: width 101 and length 41 centre like 100 and 40.
    EXPECT_EQ(numberTextOrigin(codes(None, FieldAlign::Centre), QRect(10, 20, 101, 50), 41, 300).x(), 41);
}

} // namespace numberfield_test
