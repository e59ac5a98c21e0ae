#pragma once
// Gives the keyboard back to the window a dialog was opened from.
#include <QObject>

namespace pv::gui {

// While owner lives: when a dialog that has the keyboard closes, the window
// it belongs to is made active again. A window manager does that itself,
// but not always when two dialogs close at once (a question and the dialog
// that asked it): the keyboard then stays with a window that is gone, and
// the program takes no key until the user clicks into it.
void handBackActivation(QObject *owner);

} // namespace pv::gui
