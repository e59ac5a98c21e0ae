/*
 * Places and describes number fields. newNumberFieldOrigin clamps a right-click point into the
 * canvas, newNumberDescriptor writes the 80-column descriptor for that origin, and the two
 * text-origin functions set the number's first character inside the field box: on the ticket
 * picture, whose y runs down, and in the designer preview, whose y runs up. numberFontAngle gives
 * the matching escapement for each.
 */
#include "layout/numberfield.h"

namespace pv::layout {

namespace {

constexpr int kScrollBand = 17;  // canvas band under a horizontal scroll bar
constexpr int kPlainRoom = 76;
constexpr int kPlainMargin = 22;
constexpr int kRotatedRoom = 52;

// Keeps [p, p + room] under limit, else raises p to low; the limit test comes first. Example: p
// 500, room 76, limit 540 gives 464.
int clampAxis(int p, int room, int low, int limit)
{
    if (p + room > limit)
        return limit - room;
    if (p < low)
        return low;
    return p;
}

} // namespace

QPoint newNumberFieldOrigin(std::optional<QPoint> addPoint, FieldRotation rotation, int canvasWidth,
                            int canvasHeight, bool scrollBar)
{
    const bool plain = rotation == FieldRotation::None;
    const int room = plain ? kPlainRoom : kRotatedRoom;
    // No click yet: the field sits at the left edge, room pixels below the top.
    if (!addPoint)
        return QPoint(0, canvasHeight - room);
    const int low = plain ? kPlainMargin : 0;
    const int b = scrollBar ? kScrollBand : 0;
    // x ignores the scroll band. For y, with canvas height 400, a plain field and the scroll bar:
    // a click at 350 gives 307, at 10 gives 22, at 100 gives 83.
    const int x = clampAxis(addPoint->x(), room, low, canvasWidth);
    int y;
    if (addPoint->y() + room > canvasHeight - b)
        y = canvasHeight - room - b;
    else if (addPoint->y() < low)
        y = low;
    else
        y = addPoint->y() - b;
    return QPoint(x, y);
}

QString newNumberDescriptor(QPoint origin, FieldRotation rotation)
{
    const QChar rot = rotation == FieldRotation::Right ? QLatin1Char('R')
                      : rotation == FieldRotation::Left ? QLatin1Char('L')
                                                        : QLatin1Char('C');
    // The pieces add up to 80 columns: x in 52–56 and y in 57–61, then 'C' (centre) in 72, the
    // rotation in 73, 'A' (arabic) in 74, '0' (not random) in 75 and 'N' in 80, the columns
    // fromDescriptor and isRandomNumberDescriptor read.
    return QStringLiteral("10-1370000Arial") + QString(27, QLatin1Char(' ')) + QStringLiteral("000000000")
           + fixedWidthNumber(origin.x(), 5, true) + fixedWidthNumber(origin.y(), 5, true)
           + QStringLiteral("0005000050") + QLatin1Char('C') + rot + QLatin1Char('A') + QStringLiteral("00000")
           + QLatin1Char('N');
}

// Example: Right gives 900 on the canvas and 2700 on the ticket.
int numberFontAngle(FieldRotation rotation, bool onDesignerCanvas)
{
    switch (rotation) {
    case FieldRotation::Right:
        return onDesignerCanvas ? 900 : 2700;
    case FieldRotation::Left:
        return onDesignerCanvas ? 2700 : 900;
    case FieldRotation::None:
        break;
    }
    return 0;
}

QPoint numberTextOrigin(const NumberFieldCodes &codes, const QRect &box, int textLength, int canvasHeight)
{
    // Each case first finds "up", a height on the y-up canvas, and returns canvasHeight − up to
    // flip it. Example: Right, Left-aligned, box (10, 100, 50, 200), canvas 600: up 300, result
    // (57, 300).
    const int X = box.x(), Y = box.y(), W = box.width(), H = box.height();
    const int len = textLength;
    switch (codes.rotation) {
    case FieldRotation::Right: {
        const int up = codes.align == FieldAlign::Left    ? Y + H
                       : codes.align == FieldAlign::Right ? Y + len
                                                          : Y + H / 2 + len / 2;
        return QPoint(X + W - 3, canvasHeight - up);
    }
    case FieldRotation::Left: {
        const int up = codes.align == FieldAlign::Left    ? Y
                       : codes.align == FieldAlign::Right ? Y + H - len
                                                          : Y + H / 2 - len / 2;
        return QPoint(X + 3, canvasHeight - up);
    }
    case FieldRotation::None:
        break;
    }
    // Plain text: centred, X 10, W 50, len 20 gives x 26; y is the box's top edge in y-down terms.
    const int x = codes.align == FieldAlign::Left    ? X + 3
                  : codes.align == FieldAlign::Right ? X + W - 3 - len
                                                     : X + 1 + W / 2 - len / 2;
    return QPoint(x, canvasHeight - (Y + H));
}

QPoint previewTextOrigin(const NumberFieldCodes &codes, const QRect &box, int textLength)
{
    // Same choices as numberTextOrigin without the flip; left-aligned rotations and the plain
    // baseline take 3- and 4-pixel insets instead.
    const int X = box.x(), Y = box.y(), W = box.width(), H = box.height();
    const int len = textLength;
    switch (codes.rotation) {
    case FieldRotation::Right:
        return QPoint(X + W - 3, codes.align == FieldAlign::Left    ? Y + H - 3
                                 : codes.align == FieldAlign::Right ? Y + len
                                                                    : Y + H / 2 + len / 2);
    case FieldRotation::Left:
        return QPoint(X + 3, codes.align == FieldAlign::Left    ? Y + 3
                             : codes.align == FieldAlign::Right ? Y + H - 3 - len
                                                                : Y + H / 2 - len / 2);
    case FieldRotation::None:
        break;
    }
    const int x = codes.align == FieldAlign::Left    ? X + 3
                  : codes.align == FieldAlign::Right ? X + W - 3 - len
                                                     : X + 1 + W / 2 - len / 2;
    return QPoint(x, Y + H - 4);
}

} // namespace pv::layout
