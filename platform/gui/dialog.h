#pragma once
// Base for the program's dialogs, modal or modeless. A modal SHOW returns
// once ENDDIALOG(n) ran, with RESULT() then n; closing the dialog any other
// way gives 0. A modal dialog that leaves the other windows working (see
// setBlocksOtherWindows) still returns from SHOW only when it ends. Notifications of the child controls reach BUTTONCLICK,
// LISTBOXSELECT, EDITCHANGE and EDITFOCUSCHANGE once wireControls() ran;
// changes made by the program raise none.
#include "platform/gui/events.h"

#include <QDialog>
#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace pv::gui {

class Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog(QWidget *owner = nullptr, bool modal = true);
    ~Dialog() override;

    // Modal: runs until ENDDIALOG and returns RESULT. Modeless: shows and returns 0.
    // A SHOW while an earlier one still waits brings the dialog to the front
    // and returns 0 at once.
    int SHOW();
    // Whether a modal SHOW keeps the other windows from input (the default).
    // Without it they go on working, for example as targets of a drag out
    // of this dialog, while SHOW waits.
    void setBlocksOtherWindows(bool blocks) { m_blocksOthers = blocks; }
    // A SHOW of this dialog is waiting for it to end.
    bool isWaiting() const { return m_waiting; }
    void ENDDIALOG(int result);
    int RESULT() const { return m_result; }
    bool isModalDialog() const { return m_modal; }
    QString CAPTION() const { return windowTitle(); }
    void setCAPTION(const QString &c) { setWindowTitle(c); }
    // The colour behind the dialog's controls.
    void setBACKGROUND(const QColor &c);
    // Deferred, so a dialog may destroy itself from one of its handlers.
    void DESTROY();

    // The child control of that object name, or null.
    QWidget *findControl(const QString &name) const;
    // Connects the user notifications of every child control (buttons,
    // list boxes, combo boxes, line and text edits) to the event methods.
    // Call after the controls are made; calling again wires only new ones.
    void wireControls();

    // Called by the first SHOW: before the dialog is shown (a dialog that
    // ends there is not shown), and right after.
    virtual void PREINIT() {}
    virtual void POSTINIT() {}

    virtual void BUTTONCLICK(ControlEvent &) {}
    virtual void LISTBOXSELECT(ControlEvent &) {}
    virtual void EDITCHANGE(ControlEvent &) {}
    virtual void EDITFOCUSCHANGE(FocusEvent &) {}

    // Closing through Escape or the title bar ends with 0.
    void done(int r) override;
    void reject() override;
    // Widens the dialog to its title before it is placed and shown.
    void setVisible(bool visible) override;

protected:
    // A press on a control that takes no input reaches the dialog.
    void mousePressEvent(QMouseEvent *e) override;

private:
    bool m_modal;
    bool m_blocksOthers = true;
    bool m_waiting = false;
    bool m_initialised = false;
    int m_result = 0;
    bool m_ended = false; // since the SHOW began
    QMetaObject::Connection m_focusWatch;
    int waitUntilEnded();
    void fire(QWidget *control, void (Dialog::*method)(ControlEvent &));
    void focusChanged(QWidget *old, QWidget *now);
};

// Tests run modal dialogs with a runner instead of a user: while one is set,
// a modal SHOW calls it (after PREINIT/POSTINIT) in place of the event loop;
// whatever it returns, RESULT is what ENDDIALOG set, or 0.
using DialogRunner = std::function<void(Dialog &)>;
DialogRunner setDialogRunner(DialogRunner runner);

class ScopedDialogRunner
{
public:
    explicit ScopedDialogRunner(DialogRunner runner);
    ~ScopedDialogRunner();
    ScopedDialogRunner(const ScopedDialogRunner &) = delete;
    ScopedDialogRunner &operator=(const ScopedDialogRunner &) = delete;
private:
    DialogRunner m_previous;
};

// Dialog templates are laid out in dialog units of the 8-point dialog font.
// One unit is taken as 1.5 x 1.75 pixels, which leaves this system's dialog
// font the room its texts need.
inline QRect dialogUnits(int x, int y, int w, int h)
{
    return QRect(x * 3 / 2, y * 7 / 4, w * 3 / 2, h * 7 / 4);
}

// A captioned control of a dialog, named as the dialog's code finds it
// ("PUSHBUTTON1").
template <typename T>
T *makeControl(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *w = new T(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// The width a window needs for a window manager to show its whole title:
// the title in the title bar's font, bold as most title bars draw it, and
// room for the bar's icon, buttons and margins.
int widthForTitle(const QString &title);
// Widens a window narrower than its title needs. Controls placed by hand
// move over to stay centred; a layout spreads over the new width.
void fitTitle(QWidget &window);

// Where a window of the wanted size goes: centred over `over` and, with its
// frame, inside `available` (a screen's area without its panels), made
// smaller where that area is too small. Returns the window's own geometry,
// the frame outside it.
QRect placeWithin(QSize wanted, QMargins frame, const QRect &over, const QRect &available);
// Places a top-level window so before it is shown: over its owner's window,
// on the owner's screen, with a frame like the owner's.
void placeOverOwner(QWidget &window);

// An entry box that takes digits only (typed or pasted).
void acceptDigitsOnly(QLineEdit *edit);

// An entry box whose text is selected whenever it takes the focus, by a
// click too, so that what is typed replaces a proposed value.
void selectAllOnFocus(QLineEdit *edit);

// Ties a caption to the control it names: the label becomes the control's
// buddy and is enabled exactly while the control is, so that a control
// that takes no input looks so, caption included.
void labelFor(QLabel *label, QWidget *control);
// The same for a group box's title over the controls in its frame: the
// group is greyed while none of them takes input.
void groupFor(QGroupBox *group, std::initializer_list<QWidget *> controls);

} // namespace pv::gui
