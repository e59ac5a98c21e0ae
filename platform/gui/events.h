#pragma once
// Small event records handed to the event methods of our windows, controls
// and dialogs. Mouse positions are canvas points (y up) of the receiving
// window; the Qt position is kept beside them for code that needs it.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

class QWidget;

namespace pv::gui {

class DrawContext;

struct MouseEvent
{
    QPoint position;           // canvas of the receiver, y up
    QPoint qtPosition;         // receiver's Qt coordinates, y down
    Qt::MouseButton button = Qt::NoButton;   // the button that changed (none for a drag)
    Qt::MouseButtons buttons;  // buttons held
    Qt::KeyboardModifiers modifiers;

    QPoint POSITION() const { return position; }
    bool ISLEFTBUTTON() const { return button == Qt::LeftButton || (button == Qt::NoButton && (buttons & Qt::LeftButton)); }
    bool ISRIGHTBUTTON() const { return button == Qt::RightButton || (button == Qt::NoButton && (buttons & Qt::RightButton)); }
};

// Windows virtual-key code of a Qt key (13 Enter, 9 Tab, 38 Up, 40 Down, 'A'..'Z', ...); 0 if none.
int windowsKeyCode(int qtKey);

struct KeyEvent
{
    int qtKey = 0;
    int keyCode = 0;           // Windows virtual-key code
    QString text;              // the characters typed, if any
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;

    int KEYCODE() const { return keyCode; }
    // The character code typed, 0 when the key types none.
    int ASCIICHAR() const { return text.isEmpty() ? 0 : text.at(0).unicode(); }
};

struct ExposeEvent
{
    DrawContext &dc;           // draws on the receiver, y down like any device context
    QRect rect;                // the area to repaint, Qt coordinates
};

struct ResizeEvent
{
    QSize oldSize;
    QSize newSize;
};

// A notification from a dialog control: button click, list selection, edit change.
struct ControlEvent
{
    QWidget *control = nullptr;
    QString name;              // the control's object name, e.g. "PUSHBUTTON1"

    QWidget *CONTROL() const { return control; }
    QString NAME() const { return name; }
};

struct FocusEvent : ControlEvent
{
    bool gotFocus = false;
    bool GOTFOCUS() const { return gotFocus; }
};

} // namespace pv::gui
