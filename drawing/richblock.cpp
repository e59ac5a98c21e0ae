/*
 * Builds the in-place rich-text block of a designer on the RICHEDIT20 editor and turns the format
 * of its selection into the toolbar's terms. The constructor fixes the look: no scroll bars,
 * wrapping at the widget width, margins that add to the frame to reach 3, 1 and 4 pixels, and
 * black text even when disabled. It then sets the default font through SETFONT. A left mouse
 * release or an arrow-key release calls FORMATNOTIFY, which sends selectionFormat() out as
 * formatReported, and toolbar changes come back through applyToSelection and setALIGNMENT. Press,
 * context-menu and focus events go out as signals, and textChanged is relayed as edited until the
 * destructor disconnects it.
 */
#include "drawing/richblock.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace pv::drawing {

// Only the horizontal bits count, and centre is tested before justify and right, so a value
// carrying both AlignHCenter and AlignRight gives 3. Left, or no horizontal bit at all, gives 1.
int alignmentCode(Qt::Alignment a)
{
    a &= Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return 3;
    if (a & Qt::AlignJustify)
        return 4;
    if (a & Qt::AlignRight)
        return 2;
    return 1;
}

// This reverses alignmentCode for codes 2 to 4. Code 1 and any other value, such as 0 or 7, give
// left.
Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 2: return Qt::AlignRight;
    case 3: return Qt::AlignHCenter;
    case 4: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

MULTIRICH::MULTIRICH(QWidget *owner, int id) : rtf::RICHEDIT20(owner), m_id(id)
{
    setObjectName(QStringLiteral("MULTIRICH%1").arg(id));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The text starts 3 pixels in from the left edge and 1 from the top and
    // ends 4 from the right, where the ticket picture puts it.
    document()->setDocumentMargin(0);
    const int f = frameWidth();
    // The viewport margins add only what the frame does not already give. With a 2-pixel frame
    // they are 1, 0, 2 and 0, and a frame wider than a side's target leaves that side at 0 rather
    // than a negative margin.
    setViewportMargins(std::max(0, 3 - f), std::max(0, 1 - f), std::max(0, 4 - f), 0);
    setTabChangesFocus(false);
    // Disabled outside TEXT mode, the block still shows its text as it prints.
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Text, Qt::black);
    setPalette(pal);
    URLSET(true);
    SETFONT();
    connect(this, &QTextEdit::textChanged, this, &MULTIRICH::edited);
}

// QTextEdit's destructor changes the text after this object's own part is
// gone: the notification must not reach it then.
MULTIRICH::~MULTIRICH()
{
    disconnect(this, &QTextEdit::textChanged, this, &MULTIRICH::edited);
}

void MULTIRICH::SETFONT()
{
    // CTEXT takes the block's current VALUE() before any format changes.
    CTEXT = VALUE();
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(12);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setForeground(QColor(Qt::black));
    // The document's default font covers text that has no family or size of its own, and
    // selectionFormat falls back to it for both.
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(12);
    document()->setDefaultFont(base);
    // The format goes through applyToSelection, so a selection or the word around the caret is
    // reset as well, not only text typed afterwards.
    applyToSelection(f);
}

SelectionFormat MULTIRICH::selectionFormat() const
{
    const QTextCursor c = textCursor();
    QTextCharFormat f = c.charFormat();
    if (c.hasSelection()) {
        // The format of the selection's first character, as the rich edit
        // control reports a mixed selection.
        QTextCursor first(document());
        // charFormat() reports the character before the cursor's position, so a position one past
        // selectionStart() reads the first selected character.
        first.setPosition(c.selectionStart() + 1);
        f = first.charFormat();
    }
    SelectionFormat s;
    const QStringList families = f.fontFamilies().toStringList();
    s.face = families.isEmpty() ? document()->defaultFont().family() : families.first();
    // A point size of 0 or less means the format sets none, so the default font's size is used.
    // Sizes are truncated, so 12.5 points reads as 12.
    const qreal pt = f.fontPointSize() > 0 ? f.fontPointSize() : document()->defaultFont().pointSizeF();
    s.points = int(pt);
    // Any weight from DemiBold upward counts as bold.
    s.bold = f.fontWeight() >= QFont::DemiBold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strikeOut = f.fontStrikeOut();
    // A foreground with no brush means the default text colour, which is reported as black to
    // match the palette set in the constructor.
    s.colour = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
    s.alignment = alignmentCode(c.blockFormat().alignment());
    return s;
}

void MULTIRICH::setALIGNMENT(int alignment)
{
    QTextBlockFormat b;
    b.setAlignment(alignmentOf(alignment));
    QTextCursor c = textCursor();
    // The merge reaches every block the selection touches and changes only the alignment, leaving
    // the blocks' other properties as they were.
    c.mergeBlockFormat(b);
    setTextCursor(c);
}

void MULTIRICH::applyToSelection(const QTextCharFormat &format)
{
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        // The word at the caret, when the caret is inside one.
        QTextCursor word = c;
        word.select(QTextCursor::WordUnderCursor);
        // The word counts only when the caret is strictly inside it. For a word spanning positions
        // 5 to 9, a caret at 5 or 9 falls through, and only text typed next gets the format.
        if (word.hasSelection() && word.selectionStart() < c.position() && c.position() < word.selectionEnd()) {
            word.mergeCharFormat(format);
            // Merging into the current format as well makes text typed next at the caret take the
            // same format as the word.
            mergeCurrentCharFormat(format);
            return;
        }
    }
    mergeCurrentCharFormat(format);
}

bool MULTIRICH::selectionIsBlank() const
{
    // A selection of only blanks counts as blank, and with no selection selectedText() is empty,
    // so the result is true.
    return textCursor().selectedText().trimmed().isEmpty();
}

void MULTIRICH::FORMATNOTIFY()
{
    emit formatReported(selectionFormat());
}

void MULTIRICH::mousePressEvent(QMouseEvent *e)
{
    rtf::RICHEDIT20::mousePressEvent(e);
    emit pressed();
}

void MULTIRICH::mouseReleaseEvent(QMouseEvent *e)
{
    rtf::RICHEDIT20::mouseReleaseEvent(e);
    viewport()->update();
    // Only a left release reports the format; a right press leads to the context menu instead.
    if (e->button() == Qt::LeftButton)
        FORMATNOTIFY();
}

void MULTIRICH::keyPressEvent(QKeyEvent *e)
{
    CTEXT = VALUE();
    rtf::RICHEDIT20::keyPressEvent(e);
}

void MULTIRICH::keyReleaseEvent(QKeyEvent *e)
{
    rtf::RICHEDIT20::keyReleaseEvent(e);
    // Arrow keys move the caret with no mouse release, so their release reports the format at the
    // new place, while other keys report nothing.
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        FORMATNOTIFY();
        break;
    default:
        break;
    }
}

void MULTIRICH::contextMenuEvent(QContextMenuEvent *e)
{
    // The event is accepted without calling the base handler, so the editor's own menu never
    // shows; the designer gets only the global position.
    emit contextMenuWanted(e->globalPos());
    e->accept();
}

void MULTIRICH::focusInEvent(QFocusEvent *e)
{
    rtf::RICHEDIT20::focusInEvent(e);
    emit focusChanged(true);
}

void MULTIRICH::focusOutEvent(QFocusEvent *e)
{
    rtf::RICHEDIT20::focusOutEvent(e);
    emit focusChanged(false);
}

void MULTIRICH::scrollContentsBy(int, int)
{
    // The block never scrolls: text beyond its bottom stays out of view.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // Setting both bars back to 0 undoes any scroll the base class tried, for example when the
    // caret moves below the bottom. The repaint then shows the unscrolled text.
    viewport()->update();
}

} // namespace pv::drawing
