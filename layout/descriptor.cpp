/*
 * Reads and writes the 80-column object descriptor by 1-based column, maps its kind letter and
 * codes to enums with the format's fallbacks, and builds the fixed strings of newly added objects.
 * All column access goes through column, columns and setColumn, which blank or drop anything
 * outside 1..80; the text constructor pads or cuts any input to exactly 80 characters. Geometry is
 * four five-character numbers from column 52: new objects get them zero-padded through
 * zeroPaddedGeometry, while rebuiltWith writes them blank-padded.
 */
#include "layout/descriptor.h"

#include <algorithm>

namespace pv::layout {

namespace {

// The four geometry numbers sit in columns 52-56 (x), 57-61 (y), 62-66 (width) and 67-71 (height).
constexpr int kGeometryWidth = 5;
constexpr int kGeometryFirst = 52;

// None is written as 'C'; rotation() reads any letter but L or R as None for numbers and seats.
QChar rotationLetter(Rotation r)
{
    switch (r) {
    case Rotation::Left: return u'L';
    case Rotation::Right: return u'R';
    case Rotation::None: break;
    }
    return u'C';
}

// Seat and Other both write 'S', so a new seat with code Other reads back as Seat.
QChar seatLetter(SeatCode c)
{
    switch (c) {
    case SeatCode::Section: return u'T';
    case SeatCode::Row: return u'A';
    case SeatCode::NumericRow: return u'N';
    case SeatCode::Seat:
    case SeatCode::Other: break;
    }
    return u'S';
}

// Twenty characters for columns 52-71: x and y from the point, width and height both
// kNewObjectSize.
QString zeroPaddedGeometry(QPoint at)
{
    return formatGeometryNumber(at.x(), Padding::Zeros) + formatGeometryNumber(at.y(), Padding::Zeros)
        + formatGeometryNumber(kNewObjectSize, Padding::Zeros)
        + formatGeometryNumber(kNewObjectSize, Padding::Zeros);
}

} // namespace

// The clamp keeps every result at five characters. Zeros: 42 gives "00042" and -42 gives "-0042"
// (the sign takes one column). Blanks: -42 gives "  -42". 123456 is clamped to 99999.
QString formatGeometryNumber(int value, Padding padding)
{
    value = std::clamp(value, -9999, 99999);
    if (padding == Padding::Blanks)
        return QString::number(value).rightJustified(kGeometryWidth, u' ');
    if (value < 0)
        return u'-' + QString::number(-value).rightJustified(kGeometryWidth - 1, u'0');
    return QString::number(value).rightJustified(kGeometryWidth, u'0');
}

// Fifteen, 27 and 9 characters make exactly kHeadLength (51), so the geometry that follows starts
// at column 52.
QString defaultFieldHead()
{
    return QStringLiteral("10-1370000Arial") + QString(27, u' ') + QStringLiteral("000000000");
}

ObjectDescriptor::ObjectDescriptor() : m_text(kDescriptorLength, u' ') {}

ObjectDescriptor::ObjectDescriptor(const QString &text)
    : m_text(text.left(kDescriptorLength).leftJustified(kDescriptorLength, u' '))
{
}

bool ObjectDescriptor::isFree() const
{
    // The constructors keep the text at 80 characters, so this checks every column.
    return std::all_of(m_text.cbegin(), m_text.cend(), [](QChar c) { return c == u' '; });
}

// Out-of-range columns read as a blank rather than failing.
QChar ObjectDescriptor::column(int col) const
{
    if (col < 1 || col > kDescriptorLength)
        return u' ';
    return m_text.at(col - 1);
}

// The range is clipped to 1..80: columns(79, 85) gives two characters, and a range wholly outside
// gives an empty string.
QString ObjectDescriptor::columns(int first, int last) const
{
    first = std::max(first, 1);
    last = std::min(last, kDescriptorLength);
    if (last < first)
        return {};
    return m_text.mid(first - 1, last - first + 1);
}

// Writes outside 1..80 are silently dropped.
void ObjectDescriptor::setColumn(int col, QChar c)
{
    if (col >= 1 && col <= kDescriptorLength)
        m_text[col - 1] = c;
}

// Text that runs past column 80 is cut there.
void ObjectDescriptor::setColumns(int first, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        setColumn(first + static_cast<int>(i), text.at(i));
}

ObjectKind ObjectDescriptor::kind() const
{
    // A blank kind letter means Free only when the whole descriptor is blank; a blank letter with
    // other content is Unknown.
    switch (kindLetter().unicode()) {
    case u'N': return ObjectKind::Number;
    case u'S': return ObjectKind::Seat;
    case u'D': return ObjectKind::Text;
    case u'R': return ObjectKind::RichText;
    case u'I': return ObjectKind::Picture;
    case u' ': return isFree() ? ObjectKind::Free : ObjectKind::Unknown;
    default: return ObjectKind::Unknown;
    }
}

ControlKind ObjectDescriptor::controlKind() const
{
    switch (kind()) {
    case ObjectKind::Number: return ControlKind::Number;
    case ObjectKind::Seat: return ControlKind::Seat;
    case ObjectKind::Text: return ControlKind::Text;
    case ObjectKind::RichText: return ControlKind::RichText;
    // Pictures split on column 74: 'T' makes a frame image.
    case ObjectKind::Picture: return isFrameImage() ? ControlKind::FrameImage : ControlKind::Picture;
    case ObjectKind::Free:
    case ObjectKind::Unknown: break;
    }
    return ControlKind::None;
}

// field(i) reads columns 52+5i to 56+5i; for example, field(2) reads the width from columns 62-66.
Box ObjectDescriptor::geometry() const
{
    auto field = [this](int i) {
        const int first = kGeometryFirst + i * kGeometryWidth;
        return readNumber(columns(first, first + kGeometryWidth - 1));
    };
    return {field(0), field(1), field(2), field(3)};
}

void ObjectDescriptor::setGeometry(const Box &box, Padding padding)
{
    setColumns(kGeometryFirst, formatGeometryNumber(box.x, padding) + formatGeometryNumber(box.y, padding)
                                   + formatGeometryNumber(box.width, padding)
                                   + formatGeometryNumber(box.height, padding));
}

// The copy keeps columns 1-51 and 72-80; only columns 52-71 are replaced.
ObjectDescriptor ObjectDescriptor::rebuiltWith(const Box &canvasBox) const
{
    ObjectDescriptor d(*this);
    d.setGeometry(canvasBox, Padding::Blanks);
    return d;
}

QChar ObjectDescriptor::alignment() const
{
    const QChar c = column(72);
    return (c == u'L' || c == u'R') ? c : QChar(u'C');
}

Rotation ObjectDescriptor::rotation() const
{
    const QChar c = column(73);
    // Text fields default to Left for any letter but 'R', never None; other kinds fall through to
    // None.
    if (kind() == ObjectKind::Text)
        return c == u'R' ? Rotation::Right : Rotation::Left;
    if (c == u'L')
        return Rotation::Left;
    if (c == u'R')
        return Rotation::Right;
    return Rotation::None;
}

SeatCode ObjectDescriptor::seatCode() const
{
    switch (column(74).unicode()) {
    case u'T': return SeatCode::Section;
    case u'A': return SeatCode::Row;
    case u'N': return SeatCode::NumericRow;
    case u'S': return SeatCode::Seat;
    default: return SeatCode::Other;
    }
}

void ObjectDescriptor::setPictureRotation(int degrees)
{
    // The clamp keeps the value within three digits, so the write never spills into column 80.
    degrees = std::clamp(degrees, 0, 999);
    setColumns(77, QString::number(degrees).rightJustified(3, u'0'));
}

// Example: 270 gives (270 + 90) % 360 = 0, written "000"; the second + 360 and % 360 keep a
// negative stored value inside 0..359.
void ObjectDescriptor::rotatePictureQuarter()
{
    // Modulo, not a compare: a stored 360 turns on to 90 as well.
    setPictureRotation(((pictureRotation() + 90) % 360 + 360) % 360);
}

// Each three-character part is clamped to 0..255, so "300" reads as 255; a blank field yields no
// colour at all.
std::optional<QColor> ObjectDescriptor::colourValue() const
{
    const QString c = colour();
    if (c.trimmed().isEmpty())
        return std::nullopt;
    auto part = [&c](int i) { return std::clamp(readNumber(QStringView(c).mid(i * 3, 3)), 0, 255); };
    return QColor(part(0), part(1), part(2));
}

// Each channel is padded with blanks, not zeros: red 5 is written as "  5".
void ObjectDescriptor::setBackgroundColour(const std::optional<QColor> &colour)
{
    if (!colour) {
        setColumns(43, QString(9, u' '));
        return;
    }
    setColumns(43, QString::number(colour->red()).rightJustified(3, u' ')
                       + QString::number(colour->green()).rightJustified(3, u' ')
                       + QString::number(colour->blue()).rightJustified(3, u' '));
}

// Fifty-one, 20, 1, 1 and 7 characters make 80: alignment 'C' in column 72, rotation in 73, 'A' in
// 74, kind 'N' in 80.
ObjectDescriptor ObjectDescriptor::newNumber(QPoint at, Rotation rotation)
{
    return ObjectDescriptor(defaultFieldHead() + zeroPaddedGeometry(at) + u'C' + rotationLetter(rotation)
                            + QStringLiteral("A00000N"));
}

// The same layout as a number, with the seat letter in column 74 and kind 'S' in column 80.
ObjectDescriptor ObjectDescriptor::newSeat(QPoint at, SeatCode code, Rotation rotation)
{
    return ObjectDescriptor(defaultFieldHead() + zeroPaddedGeometry(at) + u'C' + rotationLetter(rotation)
                            + seatLetter(code) + QStringLiteral("00000S"));
}

ObjectDescriptor ObjectDescriptor::newText(QPoint at, Rotation rotation)
{
    // Text rotation is only L or R; None becomes L.
    const QChar r = rotation == Rotation::Right ? QChar(u'R') : QChar(u'L');
    return ObjectDescriptor(defaultFieldHead() + zeroPaddedGeometry(at) + u'C' + r + QStringLiteral("D00000D"));
}

// ".RTF" plus 47 blanks fills the head, leaving columns 43-51 blank, so colourValue gives none.
// "C0000000R" fills columns 72-80, with '0' in column 79, so the result is not stub text.
ObjectDescriptor ObjectDescriptor::newRichText(QPoint at)
{
    return ObjectDescriptor(QStringLiteral(".RTF") + QString(47, u' ') + zeroPaddedGeometry(at)
                            + QStringLiteral("C0000000R"));
}

// "OB" puts layer 'O' in column 72 and 'B' in column 73, so isFitted is true. Six blanks and 'I'
// complete the 80 characters.
ObjectDescriptor ObjectDescriptor::newPicture(QPoint at)
{
    return ObjectDescriptor(QString(kHeadLength, u' ') + zeroPaddedGeometry(at) + QStringLiteral("OB")
                            + QString(6, u' ') + u'I');
}

// The ten digits fill the x and y columns 52-61. The 'B' in column 72 makes isBackground true, and
// seven blanks fill 73-79 before kind 'I' in column 80.
ObjectDescriptor ObjectDescriptor::newBackground(int width, int height)
{
    return ObjectDescriptor(QString(kHeadLength, u' ') + QStringLiteral("0004000040")
                            + formatGeometryNumber(width, Padding::Zeros)
                            + formatGeometryNumber(height, Padding::Zeros) + u'B' + QString(7, u' ')
                            + u'I');
}

} // namespace pv::layout
