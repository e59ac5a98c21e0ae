/*
 * Run-wide state starts empty: null window pointers, false flags, no recent layouts.
 */
#include "app/globals.h"

#include "app/shellwindow.h"

namespace pv::app {

QPointer<STANDARDSHELLWINDOW> OSHELL;
QPointer<QWidget> OSPLASH;
bool LEDITION = false;
bool LCUSTOMFORMATS = false;
QList<RecentEntry> ARECENT;

} // namespace pv::app
