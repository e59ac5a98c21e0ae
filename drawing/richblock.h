#pragma once
// MULTIRICH: the rich-text block of the designers, edited in place on the
// canvas. No scroll bars and no scrolling, so its text stays inside the box
// it prints in; Enter starts a paragraph. It reports the format of its
// selection after a left release or an arrow key, and leaves its context
// menu and link presses to the designer.
#include "platform/rtf/richedit.h"

#include <QTextCharFormat>

namespace pv::drawing {

// The format of a block's selection as the toolbar shows it.
struct SelectionFormat
{
    QString face;
    int points = 0; // whole points, the fraction dropped
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QColor colour;
    int alignment = 1; // 1 left, 2 right, 3 centre, 4 justified
};

class MULTIRICH : public rtf::RICHEDIT20
{
    Q_OBJECT
public:
    // id: 4000 + the slot number.
    MULTIRICH(QWidget *owner, int id);
    ~MULTIRICH() override;

    int controlId() const { return m_id; }
    // The format of the selection (of the character before the caret when
    // nothing is selected).
    SelectionFormat selectionFormat() const;
    // Paragraph alignment of the paragraphs the selection touches (ALIGNMENT).
    void setALIGNMENT(int alignment);
    // Applies a character format to the selection, or to the word at the
    // caret when nothing is selected, or else to what is typed next.
    void applyToSelection(const QTextCharFormat &format);
    // The selected text is empty or blank (Cut, Copy and Delete are greyed).
    bool selectionIsBlank() const;
    // The default format for new text: Arial, 12 points, black, no effects.
    void SETFONT();

    Q_INVOKABLE void FORMATNOTIFY();

signals:
    void formatReported(const pv::drawing::SelectionFormat &format);
    void pressed();
    void contextMenuWanted(QPoint globalPos);
    void focusChanged(bool gained);
    void edited();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int m_id;
};

// Alignment codes of the rich edit control and Qt's.
int alignmentCode(Qt::Alignment a);
Qt::Alignment alignmentOf(int code);

} // namespace pv::drawing
