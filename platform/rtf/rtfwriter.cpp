// The RTF writer: every run states its whole character format after \plain,
// every paragraph its whole paragraph format after \pard, so that any reader
// gets the same document without tracking what was in effect before.
#include "platform/rtf/rtf.h"

#include "platform/dbf/cp1252.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>
#include <vector>

namespace pv::rtf {

namespace {

// Returns the first non-empty family the format names; a format with no family, or with an empty
// first one, falls back to the document's default font so every run still gets an \f number.
QString familyOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return doc.defaultFont().family();
}

// Text escaped for RTF: 7-bit, code page 1252 where it can, \uN otherwise.
void appendText(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Backslash and braces are RTF syntax, so they are escaped with a backslash: '{' becomes
        // \{.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n') {
            // Qt's line separator and a plain newline both become a line break inside the
            // paragraph, not a new paragraph.
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
            // Control characters and embedded objects have no place in a text.
        } else {
            // Outside ASCII the character is first tried in code page 1252, which the header
            // declares: U+00E9 maps to byte 0xE9 and is written as \'e9. A result of '?' is
            // handled as unmapped.
            bool lossless = true;
            char byte = 0;
            dbf::toCp1252(QString(c), &byte, 1, &lossless);
            if (lossless && byte != '?') {
                out += "\\'";
                out += QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
    }
}

// Collects the font and colour tables while formatting the body, then puts them in front; it holds
// a reference to the document, which must outlive it.
class Writer
{
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc) {}
    QByteArray run();

private:
    int fontIndex(const QString &family);
    int colorIndex(const QColor &c);
    void charFormat(QByteArray &out, const QTextCharFormat &f);

    const QTextDocument &m_doc;
    QStringList m_fonts;
    std::vector<QRgb> m_colors;
};

// Font numbers are positions in m_fonts: a family gets the next number on first use and the same
// number afterwards.
int Writer::fontIndex(const QString &family)
{
    const qsizetype i = m_fonts.indexOf(family);
    if (i >= 0)
        return int(i);
    m_fonts << family;
    return int(m_fonts.size() - 1);
}

// Colour numbers start at 1 because entry 0 of the colour table is the empty ';' entry. Alpha is
// masked off, so colours that differ only in alpha share one entry.
int Writer::colorIndex(const QColor &c)
{
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i] == rgb)
            return int(i + 1);
    m_colors.push_back(rgb);
    return int(m_colors.size());
}

void Writer::charFormat(QByteArray &out, const QTextCharFormat &f)
{
    out += "\\plain\\f" + QByteArray::number(fontIndex(familyOf(f, m_doc)));
    qreal points = f.fontPointSize();
    // A run without its own size takes the document's default point size, or 12 points when that
    // is unset.
    if (points <= 0)
        points = m_doc.defaultFont().pointSizeF() > 0 ? m_doc.defaultFont().pointSizeF() : 12;
    // \fs counts half-points: 10.5 points gives 21.
    out += "\\fs" + QByteArray::number(clampHalfPoints(qRound64(points * 2)));
    if (f.fontWeight() >= QFont::DemiBold)
        out += "\\b";
    if (f.fontItalic())
        out += "\\i";
    if (f.fontUnderline())
        out += "\\ul";
    if (f.fontStrikeOut())
        out += "\\strike";
    // Colour words are written only when a brush is set; otherwise the reader's default colour
    // applies.
    if (f.foreground().style() != Qt::NoBrush)
        out += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush)
        out += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
    // The space ends the last control word so the text that follows is not read as part of it.
    out += ' ';
}

QByteArray Writer::run()
{
    // The body is built before the header because the font and colour tables only fill up while
    // runs are formatted.
    QByteArray body;
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        if (b != m_doc.begin())
            body += "\\par\r\n";
        const QTextBlockFormat bf = b.blockFormat();
        // \pard resets alignment and indents, so left alignment and zero margins need no control
        // words.
        body += "\\pard";
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        // Centre is tested first, then justify, then right, so an alignment with several
        // horizontal bits takes the first match.
        if (a & Qt::AlignHCenter)
            body += "\\qc";
        else if (a & Qt::AlignJustify)
            body += "\\qj";
        else if (a & (Qt::AlignRight))
            body += "\\qr";
        const std::pair<const char *, qreal> margins[] = {{"\\li", bf.leftMargin()}, {"\\ri", bf.rightMargin()},
                                                           {"\\fi", bf.textIndent()}, {"\\sb", bf.topMargin()},
                                                           {"\\sa", bf.bottomMargin()}};
        for (const auto &[word, px] : margins) {
            // Pixels become twips through kTwipsPerPixel; values that round to zero are left out
            // because \pard already gives zero.
            const qint64 twips = qRound64(px * kTwipsPerPixel);
            if (twips != 0)
                body += word + QByteArray::number(twips);
        }
        bool any = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.text().isEmpty())
                continue;
            charFormat(body, frag.charFormat());
            appendText(body, frag.text());
            any = true;
        }
        if (!any) // an empty line keeps its height
            charFormat(body, b.charFormat());
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    // \deff0 in the header names font 0, so the table always gets at least the document's default
    // font.
    if (m_fonts.isEmpty())
        m_fonts << m_doc.defaultFont().family();
    for (int i = 0; i < m_fonts.size(); ++i) {
        // Font names pass through appendText, so braces or backslashes in a name are escaped.
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        appendText(out, m_fonts[i]);
        out += ";}";
    }
    out += '}';
    if (!m_colors.empty()) {
        out += "{\\colortbl ;";
        for (QRgb c : m_colors)
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
                   + QByteArray::number(qBlue(c)) + ';';
        out += '}';
    }
    out += "\r\n" + body + "}";
    return out;
}

} // namespace

QByteArray write(const QTextDocument &doc)
{
    return Writer(doc).run();
}

QString writeString(const QTextDocument &doc)
{
    // The writer emits only ASCII bytes, since all other text is escaped, so Latin-1 decoding
    // keeps every byte unchanged.
    return QString::fromLatin1(write(doc));
}

} // namespace pv::rtf
