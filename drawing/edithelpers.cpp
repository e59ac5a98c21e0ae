/*
 * Single-line edits that turn Enter, and for SMARTSLE also Up and Down, into focus moves, plus an
 * exact search of a list widget. Each key's press is swallowed and the move happens on its
 * release, so the key never reaches the edit or its dialog. SMARTSLE finds its neighbours among
 * its parent's child widgets in child order, not tab order. FINDITEMCS walks the list with its
 * signals blocked and leaves the match selected.
 */
#include "drawing/edithelpers.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>

namespace pv::drawing {

namespace {
// Both the main Return key and the keypad Enter key count.
bool isEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// Only spaces count as padding; other white space is text.
QString trimSpaces(const QString &s)
{
    // For example, "  a\t " becomes "a\t".
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}
} // namespace

SLESPECIAL::SLESPECIAL(QWidget *owner) : QLineEdit(owner) {}

void SLESPECIAL::keyPressEvent(QKeyEvent *e)
{
    if (isEnter(e)) {
        // Kept from the dialog, which would take Enter for its default button.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void SLESPECIAL::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    // Acting on release, after the press was swallowed, moves focus just as Tab does.
    if (isEnter(e))
        focusNextChild();
}

SMARTSLE::SMARTSLE(QWidget *owner) : QLineEdit(owner) {}

namespace {
enum class Move { Next, Up, Down };

// Searches the parent's child widgets in list order. Next goes forward, then wraps to the first
// SMARTSLE; Down goes forward, else to the last one; Up goes backward, else to the first one. For
// example, with unnamed edits at 0, 2 and 4 and the move starting from 4, Next goes to 0 and Down
// stays at 4.
void moveFrom(SMARTSLE *from, Move move)
{
    QWidget *owner = from ? from->parentWidget() : nullptr;
    if (!owner)
        return;
    QList<QWidget *> controls;
    for (QObject *o : owner->children())
        if (auto *w = qobject_cast<QWidget *>(o))
            controls << w;
    qsizetype p = -1;
    // Edits are found by name; one without a name can only be itself.
    const bool named = !from->objectName().isEmpty();
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (named ? controls[i]->objectName() == from->objectName() : controls[i] == from) {
            p = i;
            break;
        }
    if (p < 0)
        return;
    auto isSmart = [&](qsizetype i) { return qobject_cast<SMARTSLE *>(controls[i]) != nullptr; };
    qsizetype target = -1;
    switch (move) {
    case Move::Next:
    case Move::Down:
        for (qsizetype i = p + 1; i < controls.size() && target < 0; ++i)
            if (isSmart(i))
                target = i;
        if (target < 0 && move == Move::Next) {
            for (qsizetype i = 0; i < controls.size() && target < 0; ++i)
                if (isSmart(i))
                    target = i;
        }
        if (target < 0 && move == Move::Down) {
            for (qsizetype i = controls.size() - 1; i >= 0 && target < 0; --i)
                if (isSmart(i))
                    target = i;
        }
        break;
    case Move::Up:
        for (qsizetype i = p - 1; i >= 0 && target < 0; --i)
            if (isSmart(i))
                target = i;
        for (qsizetype i = 0; i < controls.size() && target < 0; ++i)
            if (isSmart(i))
                target = i;
        break;
    }
    if (target < 0)
        return;
    auto *edit = static_cast<SMARTSLE *>(controls[target]);
    // The whole text is selected before focusing, so typing replaces it.
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
}
} // namespace

void SMARTSLE::NEXTSLE(SMARTSLE *from) { moveFrom(from, Move::Next); }
void SMARTSLE::SLEUP(SMARTSLE *from) { moveFrom(from, Move::Up); }
void SMARTSLE::SLEDOWN(SMARTSLE *from) { moveFrom(from, Move::Down); }

void SMARTSLE::keyPressEvent(QKeyEvent *e)
{
    // Up and Down presses are swallowed as well; their moves happen on release.
    if (isEnter(e) || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void SMARTSLE::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    if (isEnter(e))
        NEXTSLE(this);
    else if (e->key() == Qt::Key_Up)
        SLEUP(this);
    else if (e->key() == Qt::Key_Down)
        SLEDOWN(this);
}

// Makes each row current as it compares, so the match stays current. The comparison is
// case-sensitive and trims only spaces: " Row A " matches "Row A" at row 2 and returns 3. A null
// list returns 0, and no match clears the current row and the selection.
int FINDITEMCS(QListWidget *list, const QString &text)
{
    if (!list)
        return 0;
    // The search moves the selection as it goes; those are not user selections.
    const QSignalBlocker quiet(list);
    const QString wanted = trimSpaces(text);
    for (int i = 0; i < list->count(); ++i) {
        list->setCurrentRow(i);
        if (trimSpaces(list->item(i)->text()) == wanted)
            return i + 1;
    }
    list->setCurrentRow(-1);
    list->clearSelection();
    return 0;
}

} // namespace pv::drawing
