/*
 * Builds the layout save and rename dialogs and checks the name typed in them when Save or OK is
 * clicked. The DLG constructors place the controls in dialog units and give them the object names
 * that BUTTONCLICK compares event.name against. Cancel ends with result 0. An accepted name ends
 * with result 1 and is left trimmed for the caller, in CLAY with LOVERWRITE or in CNEWNAME.
 * Neither dialog writes the layout file.
 */
#include "layout/savelayoutdlg.h"

#include "layout/saveform.h"
#include "platform/dbf/dbserver.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

#include <QApplication>

namespace pv::layout {

namespace {

// Creates a child owned by owner; line edits, and any call with an empty text, get no text from
// here.
template <typename W>
W *make(QWidget *owner, const QString &name, const QRect &geometry, const QString &text = {})
{
    auto *w = new W(owner);
    w->setObjectName(name);
    w->setGeometry(geometry);
    if constexpr (!std::is_same_v<W, QLineEdit>) {
        if (!text.isEmpty())
            w->setText(text);
    }
    return w;
}

} // namespace

DLGSAVELAYOUT::DLGSAVELAYOUT(QWidget *owner) : gui::Dialog(owner)
{
    setWindowTitle(QStringLiteral("Save this layout"));
    // The size is fixed, so the dialog cannot be resized.
    setFixedSize(gui::dialogUnits(0, 0, 274, 81).size());
    FIXEDTEXT1 = make<QLabel>(this, QStringLiteral("FIXEDTEXT1"), gui::dialogUnits(18, 10, 76, 12), QStringLiteral("Enter name of layout"));
    SINGLELINEEDIT1 = make<QLineEdit>(this, QStringLiteral("SINGLELINEEDIT1"), gui::dialogUnits(17, 27, 159, 13));
    // The edit takes no more characters than the layout file's name field holds.
    SINGLELINEEDIT1->setMaxLength(kLayoutNameWidth);
    PUSHBUTTON1 = make<QPushButton>(this, QStringLiteral("PUSHBUTTON1"), gui::dialogUnits(200, 17, 54, 12), QStringLiteral("&Save"));
    PUSHBUTTON2 = make<QPushButton>(this, QStringLiteral("PUSHBUTTON2"), gui::dialogUnits(200, 47, 54, 12), QStringLiteral("&Cancel"));
    // Enter presses Save.
    PUSHBUTTON1->setDefault(true);
    wireControls();
}

SAVELAYOUT::SAVELAYOUT(QWidget *owner, const QString &caption, const QString &layoutName,
                       const QString &formatCode, tables::LAYOUTS *layouts)
    : DLGSAVELAYOUT(owner), CLAY(layoutName), CFOR(formatCode), m_layouts(layouts)
{
    // CLAY keeps the name as passed until Save replaces it with the trimmed typed one.
    SINGLELINEEDIT1->setText(CLAY.trimmed());
    SINGLELINEEDIT1->setFocus();
    if (!caption.trimmed().isEmpty())
        setWindowTitle(caption);
}

// Without an open file, or with one that failed to open, each check opens the file through
// layoutExists. Otherwise the designer's own file is searched, and its current record is left on
// the match or at end of file. The name must match exactly, letter case included.
bool SAVELAYOUT::nameExists(const QString &name) const
{
    if (!m_layouts || !m_layouts->STATUS().isEmpty())
        return layoutExists(CFOR, name);
    const QString code = CFOR.trimmed();
    const QString stored = storedLayoutName(name);
    m_layouts->GOTOP();
    return m_layouts->LOCATE([&] {
        return m_layouts->FOID().toString().trimmed() == code && m_layouts->LODE().toString().trimmed() == stored;
    }) && !m_layouts->EOF_();
}

// A beep alone is silent on most desktops: a short note says what is
// missing, and the name takes the focus again.
static void askForName(QWidget *dialog, QLineEdit *name)
{
    QApplication::beep();
    gui::INFOBOX(dialog, QStringLiteral("Name needed"), QStringLiteral("Please type a name for the layout."));
    name->setFocus();
    name->selectAll();
}

// A name with characters the layout file cannot hold would be stored with
// "?" in their place, and two such names could not be told apart.
static bool refuseUnstorable(QWidget *dialog, QLineEdit *edit, const QString &name)
{
    const QString bad = dbf::unstorableNamed(name);
    if (bad.isEmpty())
        return false;
    gui::WARNINGBOX(dialog, QStringLiteral("Name cannot be stored"),
                    QStringLiteral("The layout file cannot hold these characters of the name: %1.\n"
                                   "Please type the name without them.")
                        .arg(bad));
    edit->setFocus();
    return true;
}

// Checks run in order: an empty name, then characters the file cannot hold, then an existing name,
// which needs the user's OK to overwrite.
void SAVELAYOUT::BUTTONCLICK(gui::ControlEvent &event)
{
    if (event.name == u"PUSHBUTTON2") {
        ENDDIALOG(0);
        return;
    }
    if (event.name != u"PUSHBUTTON1")
        return;
    const QString typed = SINGLELINEEDIT1->text().trimmed();
    if (typed.isEmpty()) {
        askForName(this, SINGLELINEEDIT1);
        return;
    }
    if (refuseUnstorable(this, SINGLELINEEDIT1, typed))
        return;
    CLAY = typed;
    // Cleared before the check so that it is true only when this click's box was answered OK; a
    // Cancel there keeps the dialog open with CLAY already set to the typed name.
    LOVERWRITE = false;
    if (nameExists(CLAY)) {
        const gui::Reply reply = gui::TEXTBOX(this, QStringLiteral("Name already exists."),
                                              QStringLiteral("Existing layout will be overwritten."),
                                              gui::Buttons::OkCancel, gui::Icon::Question);
        if (reply != gui::Reply::Ok)
            return;
        LOVERWRITE = true;
    }
    ENDDIALOG(1);
}

void refuseExistingName(QWidget *owner)
{
    gui::TEXTBOX(owner, QStringLiteral("Name already exists."), QStringLiteral("Please enter a different name."),
                 gui::Buttons::Ok, gui::Icon::Stop);
}

DLGRENAMELAYOUT::DLGRENAMELAYOUT(QWidget *owner) : gui::Dialog(owner)
{
    setWindowTitle(QStringLiteral("Rename selected layout"));
    setFixedSize(gui::dialogUnits(0, 0, 225, 61).size());
    FIXEDTEXT1 = make<QLabel>(this, QStringLiteral("FIXEDTEXT1"), gui::dialogUnits(8, 6, 80, 12), QStringLiteral("Enter new name"));
    SINGLELINEEDIT1 = make<QLineEdit>(this, QStringLiteral("SINGLELINEEDIT1"), gui::dialogUnits(10, 19, 205, 13));
    SINGLELINEEDIT1->setMaxLength(kLayoutNameWidth);
    PUSHBUTTON1 = make<QPushButton>(this, QStringLiteral("PUSHBUTTON1"), gui::dialogUnits(40, 41, 53, 12), QStringLiteral("&OK"));
    PUSHBUTTON2 = make<QPushButton>(this, QStringLiteral("PUSHBUTTON2"), gui::dialogUnits(132, 41, 54, 12), QStringLiteral("&Cancel"));
    PUSHBUTTON1->setDefault(true);
    wireControls();
}

RENAMELAYOUT::RENAMELAYOUT(QWidget *owner, const QString &oldName, const QString &formatCode)
    : DLGRENAMELAYOUT(owner), m_format(formatCode)
{
    SINGLELINEEDIT1->setText(oldName.trimmed());
}

void RENAMELAYOUT::BUTTONCLICK(gui::ControlEvent &event)
{
    if (event.name == u"PUSHBUTTON2") {
        ENDDIALOG(0);
        return;
    }
    if (event.name != u"PUSHBUTTON1")
        return;
    // The trimmed typed name stays in CNEWNAME whatever the outcome of the checks below.
    CNEWNAME = SINGLELINEEDIT1->text().trimmed();
    // A layout without a name could be neither opened nor told apart.
    if (CNEWNAME.isEmpty()) {
        askForName(this, SINGLELINEEDIT1);
        return;
    }
    if (refuseUnstorable(this, SINGLELINEEDIT1, CNEWNAME))
        return;
    // Compared without case, as renameLayoutRecord does, so the unchanged name, or one differing
    // only in case, is refused too, since the layout being renamed matches it.
    if (layoutExists(m_format, CNEWNAME, true)) {
        refuseExistingName(this);
        return;
    }
    ENDDIALOG(1);
}

} // namespace pv::layout
