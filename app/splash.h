#pragma once
// The splash SPLASHSCREEN: a borderless, topmost picture with no owner
// window. Nothing closes it by time; the main window destroys it at its
// first resize or menu highlight.
#include <QDialog>

namespace pv::app {

class SPLASHSCREEN : public QDialog
{
    Q_OBJECT
public:
    SPLASHSCREEN();
    // Shows it centred on the screen, above every window that is not topmost.
    void SHOW();
};

// Destroys the splash in OSPLASH when there is one; once destroyed, OSPLASH
// reads as null and this does nothing.
void dismissSplash();

} // namespace pv::app
