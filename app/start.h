#pragma once
// The start-up sequence: run-wide conventions, the data folder, the two
// flags, the main window, the splash and the message loop.
#include <QApplication>

namespace pv::app {

class STANDARDSHELLWINDOW;

struct StartOptions
{
    // The plain pause between showing the main window and the splash; no
    // event is handled meanwhile.
    int splashDelayMs = 500;
};

// Everything up to the message loop. Returns the shown main window (also in
// OSHELL), or null when its creation ended the program.
STANDARDSHELLWINDOW *startApplication(const StartOptions &options = {});

// The whole run: start, then the message loop until the main window has
// gone. Returns the process's exit code.
int APP_START(QApplication &app, const StartOptions &options = {});

} // namespace pv::app
