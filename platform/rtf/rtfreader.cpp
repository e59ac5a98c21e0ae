// The RTF reader: one pass over the bytes with an explicit group stack (no
// recursion, so nesting costs memory only up to the depth limit).
#include "platform/rtf/rtf.h"

#include "platform/dbf/cp1252.h"

#include <QColor>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace pv::rtf {

namespace {

// Where a group's plain characters go: into the document, into the font or colour table, or
// nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

// Character format of one group. Each nested group starts with a copy of it, so closing the group
// restores the outer format; equality decides when the pending text must be flushed.
struct CharState
{
    int font = -1; // -1: the default font
    // 24 half points is 12 points, the size that \fs without a number and \plain go back to.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = 0, bg = 0; // colour table indexes; 0 is "auto"
    bool operator==(const CharState &) const = default;
};

// Paragraph format in twips, converted to pixels by blockFormat; \pard resets it.
struct ParaState
{
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0; // twips
};

struct Group
{
    CharState ch;
    ParaState para;
    int uc = 1;
    Dest dest = Dest::Text;
};

// Indents and spaces in twips: at most 22 inches either way.
constexpr int kMaxTwips = 31680;

// For example \li99999 becomes 31680 and \li-99999 becomes -31680.
int clampTwips(qint64 v)
{
    return int(std::clamp<qint64>(v, -kMaxTwips, kMaxTwips));
}

// Reads one RTF byte string into a document through a single cursor. Text is gathered in m_pending
// while the character state stays the same, and it is inserted in one call when that state
// changes, at a paragraph break, or at the end; the paragraph format is set on the cursor's
// current block after each insertion.
class Reader
{
public:
    // Only a reference to in is kept, so it must outlive the reader; read builds and runs the
    // reader in one expression.
    Reader(const QByteArray &in, QTextDocument &doc) : m_in(in), m_doc(doc), m_cursor(&doc) {}

    ReadResult run();

private:
    // Callers check atEnd before peek and check for an empty stack before top.
    bool atEnd() const { return m_pos >= m_in.size(); }
    char peek() const { return m_in.at(m_pos); }
    Group &top() { return m_stack.back(); }

    bool openGroup();
    void closeGroup();
    void controlWord(const QByteArray &word, bool hasParam, qint64 param);
    void controlSymbol(char c);
    void text(QChar c);
    void fontTableText(QChar c);
    void colorTableText(char c);
    void paragraphBreak();
    void flush();
    void applyBlock();
    QTextCharFormat charFormat(const CharState &ch) const;
    QTextBlockFormat blockFormat(const ParaState &p) const;
    void skipDestination();

    const QByteArray &m_in;
    QTextDocument &m_doc;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    // One entry per open group; empty before the document's first brace and after its last.
    std::vector<Group> m_stack;
    bool m_done = false;
    QString m_error;

    // Font and colour tables.
    std::vector<std::pair<int, QString>> m_fonts;
    // The \deff font, used by characters whose state has font -1.
    int m_defaultFont = 0;
    // The number from the \fN of the font table entry being read.
    int m_tableFont = -1;
    QString m_fontName;
    bool m_inFontEntry = false;
    // The position in this vector is the \cf or \cb number.
    std::vector<QColor> m_colors; // invalid: auto
    // Components of the colour entry being read; each stays -1 until its word appears.
    int m_red = -1, m_green = -1, m_blue = -1;

    // Text waiting to be inserted in one format.
    QString m_pending;
    // The character state the pending text was collected in.
    CharState m_pendingState;
    bool m_blockTouched = false;
    int m_skipChars = 0; // fallback characters after \uN still to skip
    bool m_pendingDestination = false; // the group started with \*
};

// Clears doc first, so every failure leaves it empty. The loop dispatches on each byte: braces go
// to the group stack, a backslash to a control word or symbol, line ends are ignored, and other
// bytes go by the destination of the top group. It stops at the end of input, at the document's
// closing brace (m_done) or at the first error.
ReadResult Reader::run()
{
    m_doc.clear();
    // The whole document is one group; text before it is not rich text.
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n'))
        ++m_pos;
    // looksLikeRtf checks the input from its start and skips the same blanks again.
    if (!looksLikeRtf(m_in))
        return {false, QStringLiteral("The text is not in rich text format.")};
    // One edit block groups every insertion of the read into a single change of the document.
    m_cursor.beginEditBlock();
    while (!atEnd() && !m_done && m_error.isEmpty()) {
        const char c = m_in.at(m_pos++);
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\': {
            if (atEnd())
                break;
            const char n = peek();
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
                // A control word is letters, then an optional '-' and digits. Only the first ten
                // digits count, so the value always fits in qint64; a bare '-' with no digits
                // leaves has false and the value 0.
                const qsizetype start = m_pos;
                while (!atEnd() && ((peek() >= 'a' && peek() <= 'z') || (peek() >= 'A' && peek() <= 'Z')))
                    ++m_pos;
                // Control words are at most 32 letters; a longer one is unknown.
                const QByteArray word = m_pos - start <= 32 ? m_in.mid(start, m_pos - start) : QByteArray();
                bool neg = false, has = false;
                qint64 value = 0;
                if (!atEnd() && peek() == '-') {
                    neg = true;
                    ++m_pos;
                }
                int digits = 0;
                while (!atEnd() && peek() >= '0' && peek() <= '9') {
                    if (digits < 10)
                        value = value * 10 + (peek() - '0');
                    ++digits;
                    ++m_pos;
                    has = true;
                }
                if (neg)
                    value = -value;
                if (!atEnd() && peek() == ' ')
                    ++m_pos; // the delimiter belongs to the word
                controlWord(word, has, value);
            } else {
                ++m_pos;
                controlSymbol(n);
            }
            break;
        }
        case '\r':
        case '\n':
            break;
        default:
            // Bytes outside any group are dropped.
            if (m_stack.empty())
                break;
            switch (top().dest) {
            case Dest::Text:
                if (m_skipChars > 0)
                    --m_skipChars;
                else
                    text(dbf::fromCp1252(&c, 1).at(0));
                break;
            case Dest::FontTable:
                fontTableText(dbf::fromCp1252(&c, 1).at(0));
                break;
            case Dest::ColorTable:
                // In the colour table only the ';' separators matter; the components come as
                // control words.
                colorTableText(c);
                break;
            case Dest::Skip:
                break;
            }
        }
    }
    // On error the edit block is closed and the partial content is discarded.
    if (!m_error.isEmpty()) {
        m_cursor.endEditBlock();
        m_doc.clear();
        return {false, m_error};
    }
    // When the input ends with braces still open, its last text and block format are applied here.
    // After the document's closing brace the stack is empty, so applyBlock returns at once and
    // flush has nothing left.
    flush();
    applyBlock();
    m_cursor.endEditBlock();
    return {true, {}};
}

// Pushes a copy of the enclosing group, so any format set inside it is undone on close; the
// outermost group starts from the defaults. Reaching kMaxGroupDepth sets the error that stops run.
bool Reader::openGroup()
{
    if (int(m_stack.size()) >= kMaxGroupDepth) {
        m_error = QStringLiteral("The rich text is nested too deeply.");
        return false;
    }
    if (m_stack.empty()) {
        m_stack.push_back(Group{});
        return true;
    }
    Group g = top();
    m_stack.push_back(g);
    // An ignorable destination: "{\*\word ...}".
    if (m_pos + 1 < m_in.size() && m_in.at(m_pos) == '\\' && m_in.at(m_pos + 1) == '*') {
        m_pos += 2;
        skipDestination();
    }
    return true;
}

// Counts braces from the group's opening brace to its match and then pops the group pushed for it.
// A backslash hides the next byte, so \{ and \} are not counted. With unbalanced braces it runs to
// the end of the input.
void Reader::skipDestination()
{
    // Skips to the end of the group just opened, without reading it.
    int depth = 1;
    while (!atEnd() && depth > 0) {
        const char c = m_in.at(m_pos++);
        if (c == '\\') {
            if (!atEnd())
                ++m_pos; // an escaped brace does not count
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
    m_stack.pop_back();
}

void Reader::closeGroup()
{
    if (m_stack.empty())
        return;
    const Dest dest = top().dest;
    if (dest == Dest::FontTable && m_inFontEntry && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].dest == Dest::FontTable)
        fontTableText(u';'); // "{\f1 Name}" without the semicolon
    if (m_stack.size() == 1) {
        // The last paragraph has no \par: it takes the format in effect here.
        flush();
        applyBlock();
    }
    m_stack.pop_back();
    if (m_stack.empty()) {
        m_done = true; // the document's own closing brace
        return;
    }
    m_skipChars = 0;
}

// Handles a backslash followed by a non-letter. Escaped braces and backslash become text or font
// name characters, \~ and \_ give a no-break space and a non-breaking hyphen, and \'hh gives one
// code page 1252 byte.
void Reader::controlSymbol(char c)
{
    if (m_stack.empty())
        return;
    Group &g = top();
    switch (c) {
    case '\\':
    case '{':
    case '}':
        if (g.dest == Dest::Text) {
            if (m_skipChars > 0)
                --m_skipChars;
            else
                text(QChar::fromLatin1(c));
        } else if (g.dest == Dest::FontTable) {
            fontTableText(QChar::fromLatin1(c));
        }
        break;
    case '~':
        if (g.dest == Dest::Text)
            text(QChar(0x00A0));
        break;
    case '_':
        if (g.dest == Dest::Text)
            text(QChar(0x2011));
        break;
    case '\'': {
        // Two hex digits; a truncated or malformed escape is dropped.
        auto hex = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
        };
        // With fewer than two bytes left, the escape and the rest of the input are dropped.
        if (m_pos + 2 > m_in.size()) {
            m_pos = m_in.size();
            return;
        }
        const int hi = hex(m_in.at(m_pos)), lo = hex(m_in.at(m_pos + 1));
        if (hi < 0 || lo < 0) {
            m_pos += hi < 0 ? 0 : 1;
            return;
        }
        m_pos += 2;
        const char byte = char(hi * 16 + lo);
        if (g.dest == Dest::Text) {
            if (m_skipChars > 0)
                --m_skipChars;
            else
                text(dbf::fromCp1252(&byte, 1).at(0));
        } else if (g.dest == Dest::FontTable) {
            fontTableText(dbf::fromCp1252(&byte, 1).at(0));
        }
        break;
    }
    case '\r':
    case '\n':
        // "\" before a line end is a paragraph mark.
        if (g.dest == Dest::Text)
            paragraphBreak();
        break;
    // This marks only the current group; groups opened inside it copy Skip from it.
    case '*':
        // \* not at a group's start: ignore the rest of this group.
        g.dest = Dest::Skip;
        break;
    default:
        break; // \- \| \: and others show nothing
    }
}

// Destinations whose content is not shown. Each word sets the current group to Skip, so the rest
// of that group and every group nested in it are ignored.
const char *const kSkippedDestinations[] = {
    "info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
    "footerr", "footerf", "footnote", "listtable", "listoverridetable", "revtbl", "rsidtbl", "filetbl",
    "author", "operator", "title", "subject", "keywords", "comment", "doccomm", "xe", "tc", "template",
    "buptim", "creatim", "printim", "revtim", "bkmkstart", "bkmkend", "fldinst", "nonshppict", "shppict",
    "themedata", "colorschememapping", "latentstyles", "datastore", "generator", "mmathPr", "pntext", "pntxta",
    "pntxtb", "listtext", "userprops", "txe", "private"};

// Acts on one control word in the top group. Destination words change where that group's
// characters go, table words fill the font or colour entry being read, and the other words change
// the group's character or paragraph state or add text. A group already set to Skip ignores every
// word.
void Reader::controlWord(const QByteArray &w, bool has, qint64 p)
{
    if (m_stack.empty())
        return;
    Group &g = top();
    if (g.dest == Dest::Skip)
        return;

    // Destinations.
    if (w == "fonttbl") {
        // Text before the first \f of the table is not taken as a font name.
        g.dest = Dest::FontTable;
        m_inFontEntry = false;
        return;
    }
    // The components are reset, so an entry with no words before its ';' is read as auto.
    if (w == "colortbl") {
        g.dest = Dest::ColorTable;
        m_red = m_green = m_blue = -1;
        return;
    }
    for (const char *d : kSkippedDestinations) {
        if (w == d) {
            g.dest = Dest::Skip;
            return;
        }
    }
    // \binN skips N raw bytes; a negative N skips none, and the skip stops at the end of the
    // input.
    if (w == "bin") {
        // Binary data: skipped, never beyond the input.
        const qint64 n = std::max<qint64>(0, p);
        m_pos = std::min<qint64>(m_in.size(), m_pos + n);
        return;
    }

    // Inside the font table only \fN counts: it starts a new entry, whose name collects until ';'.
    if (g.dest == Dest::FontTable) {
        if (w == "f" && has) {
            m_tableFont = int(std::clamp<qint64>(p, 0, 1 << 20));
            m_fontName.clear();
            m_inFontEntry = true;
        }
        return; // \fswiss, \fcharset, \fprq ... do not change the face
    }
    if (g.dest == Dest::ColorTable) {
        // A missing or out-of-range value becomes 0 to 255; for example \red300 gives 255.
        const int v = int(std::clamp<qint64>(p, 0, 255));
        if (w == "red")
            m_red = v;
        else if (w == "green")
            m_green = v;
        else if (w == "blue")
            m_blue = v;
        return;
    }

    // A bare toggle word turns the property on and a parameter of 0 turns it off: \b and \b1 set
    // bold, \b0 clears it.
    const auto on = [&] { return !has || p != 0; };
    CharState &ch = g.ch;
    ParaState &pa = g.para;
    if (w == "par") {
        paragraphBreak();
    } else if (w == "line") {
        // \line breaks the line within the paragraph, while \par starts a new block.
        text(QChar::LineSeparator);
    } else if (w == "tab") {
        text(u'\t');
    } else if (w == "b") {
        ch.bold = on();
    } else if (w == "i") {
        ch.italic = on();
    } else if (w == "ul") {
        ch.underline = on();
    } else if (w == "ulnone") {
        ch.underline = false;
    } else if (w == "strike") {
        ch.strike = on();
    } else if (w == "fs") {
        // \fs with no number means 12 points; other sizes are clamped, so \fs1 gives 2 half
        // points, which is 1 point.
        ch.halfPoints = has ? clampHalfPoints(p) : 24;
    } else if (w == "f") {
        ch.font = has ? int(std::clamp<qint64>(p, 0, 1 << 20)) : -1;
    } else if (w == "cf") {
        // The index is only clamped here; charFormat ignores one that is beyond the table.
        ch.fg = int(std::clamp<qint64>(p, 0, kMaxTableEntries));
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
        ch.bg = int(std::clamp<qint64>(p, 0, kMaxTableEntries));
    } else if (w == "plain") {
        ch = CharState{};
    } else if (w == "pard") {
        pa = ParaState{};
    } else if (w == "ql") {
        pa.align = Qt::AlignLeft;
    } else if (w == "qr") {
        pa.align = Qt::AlignRight;
    } else if (w == "qc") {
        pa.align = Qt::AlignHCenter;
    } else if (w == "qj") {
        pa.align = Qt::AlignJustify;
    } else if (w == "li") {
        pa.li = clampTwips(p);
    } else if (w == "ri") {
        pa.ri = clampTwips(p);
    } else if (w == "fi") {
        pa.fi = clampTwips(p);
    } else if (w == "sb") {
        // Space before and after a paragraph cannot be negative.
        pa.sb = clampTwips(std::max<qint64>(0, p));
    } else if (w == "sa") {
        pa.sa = clampTwips(std::max<qint64>(0, p));
    } else if (w == "deff") {
        m_defaultFont = int(std::clamp<qint64>(p, 0, 1 << 20));
    } else if (w == "uc") {
        g.uc = int(std::clamp<qint64>(p, 0, 10));
    } else if (w == "u" && has) {
        qint64 v = p;
        if (v < 0)
            v += 65536;
        if (v >= 0 && v <= 0xFFFF && m_skipChars == 0)
            text(QChar(char16_t(v)));
        m_skipChars = g.uc;
    } else if (w == "emdash") {
        text(QChar(0x2014));
    } else if (w == "endash") {
        text(QChar(0x2013));
    } else if (w == "lquote") {
        text(QChar(0x2018));
    } else if (w == "rquote") {
        text(QChar(0x2019));
    } else if (w == "ldblquote") {
        text(QChar(0x201C));
    } else if (w == "rdblquote") {
        text(QChar(0x201D));
    } else if (w == "bullet") {
        text(QChar(0x2022));
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
        text(u' ');
    }
    // Every other word is skipped.

    // An empty paragraph keeps the format given to it, so that it is as tall
    // as its text would be.
    if (m_pending.isEmpty() && m_cursor.block().length() == 1 && !m_stack.empty())
        m_cursor.setBlockCharFormat(charFormat(top().ch));
}

// A ';' ends the current entry and stores its trimmed name, unless that number is already in the
// table or the table is full, so the first entry for a number wins. Characters outside an entry
// are dropped, and a name stops growing at 256 characters.
void Reader::fontTableText(QChar c)
{
    if (c == u';') {
        if (m_inFontEntry && int(m_fonts.size()) < kMaxTableEntries) {
            const QString name = m_fontName.trimmed();
            auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const auto &f) { return f.first == m_tableFont; });
            if (it == m_fonts.end())
                m_fonts.emplace_back(m_tableFont, name);
        }
        m_inFontEntry = false;
        m_fontName.clear();
        return;
    }
    if (m_inFontEntry && m_fontName.size() < 256)
        m_fontName += c;
}

// Each ';' closes one colour entry; a missing component counts as 0, and an entry with no
// components at all is auto.
void Reader::colorTableText(char c)
{
    if (c != ';')
        return;
    if (int(m_colors.size()) < kMaxTableEntries) {
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back(); // auto
        else
            m_colors.emplace_back(std::max(0, m_red), std::max(0, m_green), std::max(0, m_blue));
    }
    m_red = m_green = m_blue = -1;
}

// Queues one character for the document. A change of character state first flushes the text
// gathered in the old state, so each run is inserted with a single format.
void Reader::text(QChar c)
{
    if (m_stack.empty() || top().dest != Dest::Text)
        return;
    // Control characters and object marks are no text of a block.
    if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::ObjectReplacementCharacter)
        return;
    if (!m_pending.isEmpty() && !(m_pendingState == top().ch))
        flush();
    if (m_pending.isEmpty())
        m_pendingState = top().ch;
    m_pending += c;
}

// Inserts the pending run with its format, then applies the current paragraph format to the block
// the run went into.
void Reader::flush()
{
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, charFormat(m_pendingState));
    m_pending.clear();
    applyBlock();
}

void Reader::applyBlock()
{
    if (m_stack.empty())
        return;
    m_cursor.setBlockFormat(blockFormat(top().para));
    m_blockTouched = true;
}

// Ends the current block with its format and starts a new block with the same paragraph format; a
// later \pard or alignment word changes it the next time applyBlock runs.
void Reader::paragraphBreak()
{
    flush();
    applyBlock();
    // The new block keeps the character format, so that an empty line is as
    // tall as its text would be.
    const QTextCharFormat cf = charFormat(top().ch);
    m_cursor.insertBlock(blockFormat(top().para), cf);
}

// A font number missing from the table, or one with an empty name, leaves the family unset, so the
// document's default font applies. Colour index 0, an index past the table and auto entries leave
// the colour unset. For example \fs21 gives 10.5 points.
QTextCharFormat Reader::charFormat(const CharState &ch) const
{
    QTextCharFormat f;
    const int fontNo = ch.font >= 0 ? ch.font : m_defaultFont;
    for (const auto &[no, name] : m_fonts) {
        if (no == fontNo) {
            if (!name.isEmpty())
                f.setFontFamilies(QStringList{name});
            break;
        }
    }
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    if (ch.fg > 0 && ch.fg < int(m_colors.size()) && m_colors[ch.fg].isValid())
        f.setForeground(m_colors[ch.fg]);
    if (ch.bg > 0 && ch.bg < int(m_colors.size()) && m_colors[ch.bg].isValid())
        f.setBackground(m_colors[ch.bg]);
    return f;
}

// Twips become canvas pixels: \li1440, one inch, gives a 96-pixel left margin.
QTextBlockFormat Reader::blockFormat(const ParaState &p) const
{
    QTextBlockFormat b;
    b.setAlignment(p.align);
    b.setLeftMargin(p.li / kTwipsPerPixel);
    b.setRightMargin(p.ri / kTwipsPerPixel);
    b.setTextIndent(p.fi / kTwipsPerPixel);
    b.setTopMargin(p.sb / kTwipsPerPixel);
    b.setBottomMargin(p.sa / kTwipsPerPixel);
    return b;
}

} // namespace

int clampHalfPoints(qint64 halfPoints)
{
    return int(std::clamp<qint64>(halfPoints, kMinHalfPoints, kMaxHalfPoints));
}

// Only space, tab, CR and LF count as blanks, and the match is case sensitive, so {\RTF is not
// taken as rich text.
bool looksLikeRtf(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

bool looksLikeRtf(const QString &text)
{
    // QString::trimmed strips every kind of whitespace, a wider set than the byte version skips.
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

ReadResult read(const QByteArray &rtf, QTextDocument &doc)
{
    // The size is checked before any parsing, so an oversized input costs only the clearing of
    // doc.
    if (rtf.size() > kMaxInputBytes) {
        doc.clear();
        return {false, QStringLiteral("The rich text is too large.")};
    }
    return Reader(rtf, doc).run();
}

ReadResult read(const QString &rtf, QTextDocument &doc)
{
    // The length is checked before conversion, so a string that is too long is refused without
    // being converted.
    if (rtf.size() > kMaxInputBytes) {
        doc.clear();
        return {false, QStringLiteral("The rich text is too large.")};
    }
    return read(dbf::toCp1252(rtf), doc);
}

} // namespace pv::rtf
