/*
 * Reads and writes the fixed-column 51-character font description and supplies the number, colour
 * and scaling helpers it needs. parse picks the form from a leading "!" and reads each field by
 * its 1-based columns through column and columnChar, which accept a string of any length; format
 * writes the same fields back into the same columns, clamped to fit. toLogFont turns a parsed
 * description into a font record, and fontStringFromChoice builds the point-size form from a font
 * dialog's answer.
 */
#include "drawing/fontdesc.h"

#include <algorithm>
#include <cstdlib>

namespace pv::drawing {

// Example: " -12x" skips the blank, takes the sign, reads 12 and stops at "x", giving -12; a lone
// "-" gives 0. The running value is capped at 1,000,000,000 at every digit, so a long run of
// digits cannot overflow an int.
int readNumber(QStringView field)
{
    qsizetype i = 0;
    while (i < field.size() && field[i] == u' ')
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) {
        negative = field[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (field[i].unicode() - u'0'), 1'000'000'000);
    return int(negative ? -value : value);
}

int RGBCOLOR(int red, int green, int blue)
{
    // Example: RGBCOLOR(255, 0, 1) is 255 + 65536 = 65791, and a component of 300 counts as 44.
    return (red & 0xFF) + (green & 0xFF) * 256 + (blue & 0xFF) * 65536;
}

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits so that a * b cannot overflow before the division.
    const long long p = static_cast<long long>(a) * b;
    const long long ap = std::llabs(p), ac = std::llabs(static_cast<long long>(c));
    // (2|p| + |c|) / (2|c|) is |p|/|c| + 1/2 rounded down. Example: mulDiv(10, 96, 72) gives 1992
    // / 144 = 13, and mulDiv(-3, 1, 2) gives 8 / 4 = 2, negated to -2.
    const long long q = (2 * ap + ac) / (2 * ac);
    return int((p < 0) != (c < 0) ? -q : q);
}

namespace {
QStringView column(QStringView text, int first, int count)
{
    // Columns are 1-based. A field starting past the end comes back empty and one running past it
    // is shortened, so a short description reads its missing fields as 0 and its face as empty.
    const qsizetype from = first - 1;
    if (from >= text.size())
        return {};
    return text.mid(from, std::min<qsizetype>(count, text.size() - from));
}

char16_t columnChar(QStringView text, int col)
{
    // A missing column gives 0, which flagByte and format treat like "0".
    return col - 1 < text.size() ? text[col - 1].unicode() : char16_t(0);
}

QString rightAligned(int value, int width, QChar fill)
{
    return QString::number(value).rightJustified(width, fill, true);
}
} // namespace

FontDesc FontDesc::parse(QStringView text)
{
    FontDesc d;
    // Example: the default "10-1370000Arial..." has no "!", so it reads nominal size 10, height
    // -13, weight 700, and italic and underline "0".
    if (!text.isEmpty() && text[0] == u'!') {
        d.form = Form::PointSize;
        d.pointSize = readNumber(column(text, 2, 4));
    } else {
        d.form = Form::RawHeight;
        d.nominalSize = readNumber(column(text, 1, 2));
        d.height = readNumber(column(text, 3, 3));
    }
    d.weight = readNumber(column(text, 6, 3));
    d.italic = columnChar(text, 9);
    d.underline = columnChar(text, 10);
    // Trimming drops the column padding from the name; format pads it back to 32.
    d.face = column(text, 11, 32).toString().trimmed();
    d.red = readNumber(column(text, 43, 3));
    d.green = readNumber(column(text, 46, 3));
    d.blue = readNumber(column(text, 49, 3));
    return d;
}

QString FontDesc::format() const
{
    QString s;
    s.reserve(FontDescLength);
    // Point-size strings come from the font dialog, which pads with blanks;
    // raw-height strings are the program's defaults, padded with zeros.
    const QChar colourFill = form == Form::PointSize ? QChar(u' ') : QChar(u'0');
    // The widths add up to 51 either way: "!" plus 4, or 2 plus 3, then 3 + 1 + 1 + 32 + 9.
    if (form == Form::PointSize) {
        s += u'!';
        s += rightAligned(std::clamp(pointSize, 0, 9999), 4, u' ');
    } else {
        s += rightAligned(std::clamp(nominalSize, 0, 99), 2, u' ');
        s += rightAligned(std::clamp(height, -99, 999), 3, u' ');
    }
    // A weight outside 0-999 would push every later column out of place.
    s += rightAligned(std::clamp(weight, 0, 999), 3, u' ');
    // A missing flag (0) is written as "0", so formatting a parsed short string still fills every
    // column.
    s += italic ? QChar(italic) : QChar(u'0');
    s += underline ? QChar(underline) : QChar(u'0');
    s += face.leftJustified(32, u' ', true);
    s += rightAligned(std::clamp(red, 0, 999), 3, colourFill);
    s += rightAligned(std::clamp(green, 0, 999), 3, colourFill);
    s += rightAligned(std::clamp(blue, 0, 999), 3, colourFill);
    return s;
}

std::uint8_t FontDesc::flagByte(char16_t c)
{
    if (c == 0 || c == u'0')
        return 0;
    // The record holds one byte per flag, so a character beyond 0xFF becomes "?".
    return c > 0xFF ? std::uint8_t('?') : std::uint8_t(c);
}

pv::gui::LogFont FontDesc::toLogFont(int logPixelsY) const
{
    pv::gui::LogFont lf;
    if (!hasFace())
        return lf;
    lf.faceName = face.left(31);
    // Example: 12 points at 96 pixels per inch gives -mulDiv(12, 96, 72) = -16. The negative sign
    // marks a height made from points, which runFontDialog turns back into points.
    lf.height = form == Form::PointSize ? -mulDiv(pointSize, logPixelsY, 72) : height;
    lf.weight = weight;
    lf.italic = flagByte(italic);
    lf.underline = flagByte(underline);
    return lf;
}

QString fontStringFromChoice(int pointSizeTenths, int weight, std::uint8_t italic, std::uint8_t underline,
                             const QString &face, int red, int green, int blue)
{
    FontDesc d;
    d.form = FontDesc::Form::PointSize;
    // Tenths are truncated: 105 becomes 10 points, and 35 becomes 3, which is then replaced by 10.
    d.pointSize = pointSizeTenths / 10;
    if (d.pointSize < 4 || d.pointSize > 400)
        d.pointSize = 10;
    d.weight = weight;
    // A clear flag is stored as "0" so that columns 9 and 10 never hold a zero character.
    d.italic = italic ? char16_t(italic) : u'0';
    d.underline = underline ? char16_t(underline) : u'0';
    d.face = face.trimmed().isEmpty() ? QStringLiteral("Arial") : face.trimmed();
    d.red = red;
    d.green = green;
    d.blue = blue;
    return d.format();
}

QString defaultObjectFont()
{
    // Raw-height form: nominal size 10, height -13, weight 700 (or 800 for a control's font),
    // flags "0", black.
    return QStringLiteral("10-1370000") + QStringLiteral("Arial").leftJustified(32) + QStringLiteral("000000000");
}

QString defaultControlFont()
{
    return QStringLiteral("10-1380000") + QStringLiteral("Arial").leftJustified(32) + QStringLiteral("000000000");
}

} // namespace pv::drawing
