/*
 * Turns one "[object]" section into a fixed-width descriptor: a 51-character head (a font string,
 * a rich-text header or blanks), twenty geometry digits, eight option codes and a kind letter. The
 * small readers check each key against a range or a set of letters. Each writes a message naming
 * the section's line into error on its first fault. buildObject stops at the first reader that
 * fails and finally checks that the parts add up to 80.
 */
#include "resources/mktables/descriptor.h"

#include <QStringList>

namespace pv::mktables {

namespace {

// The number is padded on the left to width and never cut: num(7, 3) gives "007", while num(1234,
// 3) stays "1234".
QString num(int value, int width, QChar fill = QLatin1Char('0'))
{
    return QString::number(value).rightJustified(width, fill);
}

// Nine digits RRRGGGBBB, for example (30, 60, 150) gives "030060150".
QString colour(int r, int g, int b)
{
    return num(r, 3) + num(g, 3) + num(b, 3);
}

// has() is checked as well as the conversion, and the message names the allowed range. out is
// written even when the result is false.
bool readInt(const Section &s, const QString &key, int &out, QString &error, int lo, int hi)
{
    bool ok = false;
    out = s.value(key).toInt(&ok);
    if (!s.has(key) || !ok || out < lo || out > hi) {
        error = QStringLiteral("line %1: \"%2\" must be a whole number from %3 to %4")
                    .arg(s.line).arg(key).arg(lo).arg(hi);
        return false;
    }
    return true;
}

// Needs exactly three space-separated whole numbers from 0 to 255; extra blanks between them are
// ignored. A missing key has no parts and fails. For example "255 0 10" gives "255000010".
bool readColour(const Section &s, const QString &key, QString &out, QString &error)
{
    const QStringList parts = s.value(key).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int rgb[3] = {0, 0, 0};
    bool ok = parts.size() == 3;
    for (int i = 0; ok && i < 3; ++i) {
        rgb[i] = parts[i].toInt(&ok);
        ok = ok && rgb[i] >= 0 && rgb[i] <= 255;
    }
    if (!ok) {
        error = QStringLiteral("line %1: \"%2\" must be three numbers 0-255").arg(s.line).arg(key);
        return false;
    }
    out = colour(rgb[0], rgb[1], rgb[2]);
    return true;
}

// One letter of a set, with a default when the key is absent.
bool readCode(const Section &s, const QString &key, const QString &allowed, QChar fallback, QChar &out,
              QString &error)
{
    // An absent key takes the fallback. A present but empty value fails, because it is not a
    // single letter.
    if (!s.has(key)) {
        out = fallback;
        return true;
    }
    const QString v = s.value(key);
    if (v.size() != 1 || !allowed.contains(v[0])) {
        error = QStringLiteral("line %1: \"%2\" must be one of %3").arg(s.line).arg(key, allowed);
        return false;
    }
    out = v[0];
    return true;
}

// "size weight face..." plus optional italic/underline keys and the colour.
bool readFont(const Section &s, QString &out, QString &error)
{
    // parts.value() gives an empty string past the end, so a short font line fails the number
    // checks instead of indexing out of range. The face is everything after the weight, with its
    // inner blanks kept.
    const QStringList parts = s.value(QStringLiteral("font")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool okSize = false, okWeight = false;
    const int size = parts.value(0).toInt(&okSize);
    const int weight = parts.value(1).toInt(&okWeight);
    const QString face = parts.mid(2).join(QLatin1Char(' '));
    if (!okSize || !okWeight || size < 4 || size > 400 || weight < 100 || weight > 900 || face.isEmpty()
        || face.size() > 32) {
        error = QStringLiteral("line %1: \"font\" must be \"size weight face\"").arg(s.line);
        return false;
    }
    QString rgb;
    // The color key is required for every object that has a font.
    if (!readColour(s, QStringLiteral("color"), rgb, error))
        return false;
    // Only the exact value 1 sets italic or underline; an absent key or any other value clears it.
    const bool italic = s.value(QStringLiteral("italic")) == QLatin1String("1");
    const bool underline = s.value(QStringLiteral("underline")) == QLatin1String("1");
    // The nine-digit colour is split back into its three parts for fontString.
    out = fontString(size, weight, italic, underline, face, rgb.mid(0, 3).toInt(), rgb.mid(3, 3).toInt(),
                     rgb.mid(6, 3).toInt());
    return true;
}

} // namespace

// For example (12, 400, false, true, "Arial", 0, 0, 255) gives "!", "  12", "400", "0", "1", Arial
// padded to 32 and "000000255", 51 characters in all. A longer face is cut to 32, but a size or
// weight wider than its field is not cut.
QString fontString(int points, int weight, bool italic, bool underline, const QString &face, int red, int green,
                   int blue)
{
    return QStringLiteral("!") + num(points, 4, QLatin1Char(' ')) + num(weight, 3, QLatin1Char(' '))
           + (italic ? QStringLiteral("1") : QStringLiteral("0"))
           + (underline ? QStringLiteral("1") : QStringLiteral("0")) + face.leftJustified(32, QLatin1Char(' '), true)
           + colour(red, green, blue);
}

bool buildObject(const Section &s, BuiltObject &out, QString &error)
{
    // out is reset first, so a failed call leaves no fields of an earlier object behind.
    out = BuiltObject();
    if (!readInt(s, QStringLiteral("x"), out.x, error, 0, 99999) || !readInt(s, QStringLiteral("y"), out.y, error, 0, 99999)
        || !readInt(s, QStringLiteral("w"), out.w, error, 1, 99999)
        || !readInt(s, QStringLiteral("h"), out.h, error, 1, 99999))
        return false;
    // Twenty digits, five each for x, y, w and h; the ranges read above keep each value within
    // five digits.
    const QString geometry = num(out.x, 5) + num(out.y, 5) + num(out.w, 5) + num(out.h, 5);
    const QString kind = s.value(QStringLiteral("kind"));
    QString head, codes;
    QChar kindLetter;
    QChar align, rotate;
    // align is read for every kind, before the kind is tested, so a bad align fails even when the
    // kind is unknown.
    if (!readCode(s, QStringLiteral("align"), QStringLiteral("CLR"), QLatin1Char('C'), align, error))
        return false;

    if (kind == QLatin1String("number") || kind == QLatin1String("seat") || kind == QLatin1String("text")) {
        if (!readFont(s, head, error))
            return false;
        if (kind == QLatin1String("number")) {
            QChar numerals, random;
            if (!readCode(s, QStringLiteral("rotate"), QStringLiteral("CLR"), QLatin1Char('C'), rotate, error)
                || !readCode(s, QStringLiteral("numerals"), QStringLiteral("AR"), QLatin1Char('A'), numerals, error)
                || !readCode(s, QStringLiteral("random"), QStringLiteral("0R"), QLatin1Char('0'), random, error))
                return false;
            // With all defaults this gives "CCA00000".
            codes = QString(align) + rotate + numerals + random + QStringLiteral("0000");
            kindLetter = QLatin1Char('N');
        } else if (kind == QLatin1String("seat")) {
            QChar part;
            if (!readCode(s, QStringLiteral("rotate"), QStringLiteral("CLR"), QLatin1Char('C'), rotate, error)
                || !readCode(s, QStringLiteral("part"), QStringLiteral("TANS"), QLatin1Char('S'), part, error))
                return false;
            // With all defaults this gives "CCS00000".
            codes = QString(align) + rotate + part + QStringLiteral("00000");
            kindLetter = QLatin1Char('S');
        } else {
            // A rotatable text is always turned, left or right.
            if (!readCode(s, QStringLiteral("rotate"), QStringLiteral("LR"), QLatin1Char('L'), rotate, error))
                return false;
            // With defaults this gives "CLD00000".
            codes = QString(align) + rotate + QStringLiteral("D00000");
            kindLetter = QLatin1Char('D');
            // Each "line" key adds one line of text, in file order, joined with CR LF. With no
            // line keys the slot text is TEXT.
            out.slotText = s.values(QStringLiteral("line")).join(QStringLiteral("\r\n"));
            if (out.slotText.isEmpty())
                out.slotText = QStringLiteral("TEXT");
        }
    } else if (kind == QLatin1String("rich")) {
        // Nine blanks stand for no background colour when the key is absent.
        QString background = QString(9, QLatin1Char(' ')); // transparent
        if (s.has(QStringLiteral("background")) && !readColour(s, QStringLiteral("background"), background, error))
            return false;
        // Four characters, 38 blanks and the nine colour characters give the same 51-character
        // width as a font string.
        head = QStringLiteral(".RTF") + QString(38, QLatin1Char(' ')) + background;
        QChar stub;
        if (!readCode(s, QStringLiteral("stub"), QStringLiteral("0S"), QLatin1Char('0'), stub, error))
            return false;
        codes = QString(align) + QStringLiteral("000000") + stub;
        kindLetter = QLatin1Char('R');
        out.slotText = s.value(QStringLiteral("text"));
        // Only the opening is checked; the rest of the rich text is stored exactly as given.
        if (!out.slotText.startsWith(QLatin1String("{\\rtf"))) {
            error = QStringLiteral("line %1: a rich-text block needs \"text = {\\rtf...}\"").arg(s.line);
            return false;
        }
    } else if (kind == QLatin1String("picture")) {
        head = QString(51, QLatin1Char(' '));
        QChar layer, fit;
        if (!readCode(s, QStringLiteral("layer"), QStringLiteral("UBO"), QLatin1Char('O'), layer, error)
            || !readCode(s, QStringLiteral("fit"), QStringLiteral("BS"), QLatin1Char('B'), fit, error))
            return false;
        int degrees = 0;
        if (s.has(QStringLiteral("degrees")) && !readInt(s, QStringLiteral("degrees"), degrees, error, 0, 359))
            return false;
        const bool frame = s.value(QStringLiteral("frame")) == QLatin1String("1");
        // For example layer U, fit S, frame 1 and degrees 45 give "UST  045". Without frame 1 the
        // third character is a blank.
        codes = QString(layer) + fit + (frame ? QStringLiteral("T") : QStringLiteral(" ")) + QStringLiteral("  ")
                + num(degrees, 3);
        kindLetter = QLatin1Char('I');
        out.slotText = s.value(QStringLiteral("file"));
        if (out.slotText.isEmpty()) {
            error = QStringLiteral("line %1: a picture needs \"file\"").arg(s.line);
            return false;
        }
    } else {
        error = QStringLiteral("line %1: unknown kind \"%2\"").arg(s.line).arg(kind);
        return false;
    }
    // In every kind the head is 51, the geometry 20, the codes 8 and the letter 1, which gives 80.
    // The check rejects any descriptor whose parts do not add up to that.
    out.descriptor = head + geometry + codes + kindLetter;
    if (out.descriptor.size() != 80) {
        error = QStringLiteral("line %1: descriptor of %2 characters").arg(s.line).arg(out.descriptor.size());
        return false;
    }
    return true;
}

} // namespace pv::mktables
