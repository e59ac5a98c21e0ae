/*
 * A scoped override cursor, the system beep, and timers built by one helper that parents each
 * timer to owner, connects fn and starts it at once.
 */
#include "platform/gui/system.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

namespace pv::gui {

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void BEEP() { QApplication::beep(); }

namespace {
QTimer *makeTimer(QObject *owner, int ms, bool single, std::function<void()> fn)
{
    auto *t = new QTimer(owner);
    t->setSingleShot(single);
    t->setInterval(ms);
    // The timer is the context object, so deleting it, or its owner, ends the calls to fn.
    QObject::connect(t, &QTimer::timeout, t, std::move(fn));
    t->start();
    return t;
}
} // namespace

QTimer *startOneShot(QObject *owner, int ms, std::function<void()> fn)
{
    return makeTimer(owner, ms, true, std::move(fn));
}

QTimer *startRepeating(QObject *owner, int ms, std::function<void()> fn)
{
    return makeTimer(owner, ms, false, std::move(fn));
}

} // namespace pv::gui
