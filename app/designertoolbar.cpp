/*
 * Builds the designer toolbar in one fixed order: a first button strip, the font-face and
 * font-size boxes with their labels, then a second strip. Each button and separator is recorded
 * under whatever strip name m_current holds when it is added, which is how stripCommands and the
 * strip-restricted click calls tell the strips apart. A click only emits command(id); the pressed
 * look changes only through CLICKITEM and UNCLICKITEM. Choosing or typing in a font box writes the
 * owner's SFACE and NPTS and asks it to check the font.
 */
#include "app/designertoolbar.h"

#include "app/artwork.h"
#include "app/shellmenu.h"
#include "app/shellwindow.h"
#include "platform/gui/commands.h"
#include "drawing/fonts.h"

#include "platform/gui/dialog.h"
#include "platform/gui/system.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace pv::app {

using artwork::Standard;

MYTOOLBAR::MYTOOLBAR(STANDARDSHELLWINDOW *owner)
    : QToolBar(QStringLiteral("Toolbar"), owner), m_owner(owner)
{
    setObjectName(QStringLiteral("MYTOOLBAR"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));

    // Main strip
    m_current = kMainStrip;
    addSeparator();
    addButton(this, ids::Save, artwork::standardImage(Standard::Save), QStringLiteral("Save Changes"));
    addButton(this, ids::Print, artwork::standardImage(Standard::Print), QStringLiteral("Print ticket"));
    addSeparator();
    addButton(this, ids::EditLayout, artwork::stripImage(4), QStringLiteral("Select object"));
    addButton(this, ids::EditForm, artwork::stripImage(3), QStringLiteral("Edit Text"));
    addButton(this, ids::EditBack, artwork::stripImage(8), QStringLiteral("Select background"));
    addButton(this, ids::FormView, artwork::stripImage(5), QStringLiteral("Preview"));
    addSeparator();

    // Font boxes, each after its label
    m_current.clear();
    auto *faceLabel = new QLabel(QStringLiteral("Font:"), this);
    faceLabel->setObjectName(QStringLiteral("FNAME"));
    addWidget(faceLabel);
    m_face = new drawing::CBSPECIAL(owner, this, 4711, 250);
    m_face->setObjectName(QStringLiteral("O_FACECB"));
    m_face->setToolTip(QStringLiteral("Font name"));
    m_face->setMinimumWidth(156);
    drawing::_FILLAFONTS();
    m_face->addItems(drawing::AFONTS());
    m_face->setCurrentIndex(-1);
    // An entry stands padded with blanks: shown from its start, or a narrow
    // box shows only the blanks.
    connect(m_face, &QComboBox::currentIndexChanged, this, [this] {
        if (QLineEdit *edit = m_face->lineEdit())
            edit->setCursorPosition(0);
    });
    addWidget(m_face);
    auto *sizeLabel = new QLabel(QStringLiteral("size:"), this);
    sizeLabel->setObjectName(QStringLiteral("FSIZE"));
    addWidget(sizeLabel);
    m_size = new drawing::CBSPECIALSIZE(owner, this, 4712, 140);
    m_size->setObjectName(QStringLiteral("O_SIZECB"));
    m_size->setToolTip(QStringLiteral("Font size"));
    m_size->setMinimumWidth(40);
    m_size->addItems(drawing::fontSizeEntries());
    m_size->setCurrentIndex(-1);
    addWidget(m_size);
    gui::labelFor(faceLabel, m_face);
    gui::labelFor(sizeLabel, m_size);

    // Second strip: its own group of buttons after the font boxes
    m_current = kSubStrip;
    addSeparator();
    addButton(this, ids::FontColor, artwork::standardImage(Standard::Color), QStringLiteral("Color"));
    addButton(this, ids::FontBold, artwork::standardImage(Standard::Bold), QStringLiteral("Bold"));
    addButton(this, ids::FontItalic, artwork::standardImage(Standard::Italic), QStringLiteral("Italic"));
    addButton(this, ids::FontUnderline, artwork::standardImage(Standard::Underline), QStringLiteral("Underline"));
    addSeparator();
    addButton(this, ids::TextLeft, artwork::standardImage(Standard::AlignLeft), QStringLiteral("Left Align Text"));
    addButton(this, ids::TextCenter, artwork::standardImage(Standard::AlignCenter), QStringLiteral("Center Text"));
    addButton(this, ids::TextRight, artwork::standardImage(Standard::AlignRight), QStringLiteral("Right Align Text"));
    addButton(this, ids::TextJustify, artwork::standardImage(Standard::Justify), QStringLiteral("Justify Text"));
    addButton(this, ids::QuickHelp, artwork::standardImage(Standard::Help), QStringLiteral("Quick Help"));

    // The font boxes' list notifications
    for (drawing::CBSPECIAL *box : {static_cast<drawing::CBSPECIAL *>(m_face), static_cast<drawing::CBSPECIAL *>(m_size)}) {
        connect(box, &drawing::CBSPECIAL::dropDown, this, [this, box] {
            // Opening a list shows a font sample placed for that box, using the face and size the
            // owner applies now rather than the box's text.
            m_owner->FONTSHOW(m_owner->fontSamplePoint(box), m_owner->SFACE, m_owner->NPTS);
        });
        connect(box, &drawing::CBSPECIAL::closeUp, this, [this] { m_owner->closeFontSample(); });
        connect(box, &drawing::CBSPECIAL::chosen, this, [this, box] { chosen(box); });
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box] { typed(box); });
        // Leaving a box with typing that was not applied puts it back.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
            // editingFinished also fires on Enter while focus stays in the box; the focus test
            // leaves that case to typed() and restores only once focus has moved away.
            if (!box->lineEdit()->hasFocus())
                m_owner->SETFONTINFO();
        });
    }
}

void MYTOOLBAR::typed(drawing::CBSPECIAL *box)
{
    // Enter applies a size the font dialog would take, or an installed face;
    // anything else is refused and the box shows again what is applied.
    // The box reports one Enter more than once: what is applied already is left alone.
    const QString text = box->currentText().trimmed();
    bool ok = false;
    if (box == m_size) {
        // A size must parse as a whole number. "12" while NPTS is 12 returns at once, and "0",
        // "2000" or "12pt" fail and end in the beep.
        const int points = text.toInt(&ok);
        if (ok && points == m_owner->NPTS)
            return;
        ok = ok && points >= 1 && points <= 1638;
    } else {
        // The applied face is matched exactly and case-sensitively. The list search below ignores
        // case and padding, so "abc" picks an entry "ABC" padded with blanks.
        if (text == m_owner->SFACE.trimmed())
            return;
        for (int i = 0; i < box->count() && !ok; ++i) {
            if (box->itemText(i).trimmed().compare(text, Qt::CaseInsensitive) == 0) {
                // Blocked so the index change raises none of the box's signals; the choice is
                // applied only by the direct chosen() call below.
                const QSignalBlocker quiet(box);
                box->setCurrentIndex(i);
                ok = true;
            }
        }
    }
    if (ok) {
        chosen(box);
        return;
    }
    gui::BEEP();
    m_owner->SETFONTINFO();
}

void MYTOOLBAR::chosen(drawing::CBSPECIAL *box)
{
    // Both boxes are read whichever was chosen from.
    m_owner->NPTS = m_size->currentText().trimmed().toInt();
    m_owner->SFACE = m_face->currentText().trimmed();
    // CHECKFONT is told which box changed: 1 for the face, 2 for the size.
    m_owner->CHECKFONT(box == m_face ? 1 : 2);
    // Focus goes back to the owner's active object, when there is one, rather than staying in the
    // box.
    if (QWidget *active = m_owner->OACTIVE)
        active->setFocus();
}

void MYTOOLBAR::addButton(QToolBar *strip, int command, const QIcon &icon, const QString &tip)
{
    QAction *a = strip->addAction(icon, tip);
    a->setToolTip(tip);
    a->setData(command);
    // The method name comes from designerBindings(). With several entries for one id the last
    // wins; with none it stays empty.
    QByteArray method;
    for (const auto &[id, binding] : designerBindings())
        if (id == command)
            method = binding.method.toLatin1();
    gui::setCommand(a, command, method);
    // Checkable only to show the pressed state; a click itself never changes it.
    a->setCheckable(true);
    // Qt flips the checked state before triggered. A click on an unpressed button arrives with
    // checked true, is set back to false with the action's signals blocked, and only then is the
    // command emitted.
    connect(a, &QAction::triggered, this, [this, a, command](bool checked) {
        const QSignalBlocker block(a);
        a->setChecked(!checked);
        emit this->command(command);
    });
    // A second button with the same command id would replace the first in this lookup.
    m_buttons.insert(command, a);
    m_stripOf.insert(a, m_current);
}

QAction *MYTOOLBAR::addSeparator()
{
    // Hides QToolBar::addSeparator, so every separator the constructor adds is recorded under the
    // current strip.
    QAction *a = QToolBar::addSeparator();
    if (!m_current.isEmpty())
        m_stripOf.insert(a, m_current);
    return a;
}

QAction *MYTOOLBAR::button(int command) const
{
    return m_buttons.value(command);
}

QString MYTOOLBAR::tipText(int command) const
{
    const QAction *a = button(command);
    return a ? a->toolTip() : QString();
}

QList<int> MYTOOLBAR::stripCommands(const QString &strip) const
{
    QList<int> out;
    // Walks the actions in toolbar order. Actions that were never recorded read as the empty strip
    // name.
    for (QAction *a : actions()) {
        if (m_stripOf.value(a) != strip)
            continue;
        out.append(a->isSeparator() ? 0 : a->data().toInt());
    }
    return out;
}

bool MYTOOLBAR::ENABLEITEM(int command)
{
    QAction *a = button(command);
    if (a)
        a->setEnabled(true);
    return a;
}

bool MYTOOLBAR::DISABLEITEM(int command)
{
    QAction *a = button(command);
    if (a)
        a->setEnabled(false);
    return a;
}

bool MYTOOLBAR::isItemEnabled(int command) const
{
    const QAction *a = button(command);
    return a && a->isEnabled();
}

bool MYTOOLBAR::CLICKITEM(int command, const QString &strip)
{
    QAction *a = button(command);
    // An empty strip name accepts a button from either strip; otherwise the button must have been
    // recorded under that strip.
    if (!a || (!strip.isEmpty() && m_stripOf.value(a) != strip))
        return false;
    // setChecked does not emit triggered, so no command is sent.
    a->setChecked(true);
    return true;
}

bool MYTOOLBAR::UNCLICKITEM(int command, const QString &strip)
{
    QAction *a = button(command);
    if (!a || (!strip.isEmpty() && m_stripOf.value(a) != strip))
        return false;
    a->setChecked(false);
    return true;
}

bool MYTOOLBAR::ISCLICKED(int command, const QString &strip) const
{
    QAction *a = button(command);
    if (!a || (!strip.isEmpty() && m_stripOf.value(a) != strip))
        return false;
    return a->isChecked();
}

} // namespace pv::app
