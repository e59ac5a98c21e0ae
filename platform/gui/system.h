#pragma once
// Cursors, beeps and timers.
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace pv::gui {

// Shows the busy cursor ("IDC_BUSYL") for the object's lifetime.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

void BEEP();

// A timer owned by owner that calls fn once after ms milliseconds; stopping
// or deleting the returned timer cancels it.
QTimer *startOneShot(QObject *owner, int ms, std::function<void()> fn);
// A timer that calls fn every ms milliseconds until stopped.
QTimer *startRepeating(QObject *owner, int ms, std::function<void()> fn);

} // namespace pv::gui
