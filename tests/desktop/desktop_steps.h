#pragma once
// Real input on the real window system of under-x.sh: xdotool moves and
// presses the pointer and types, and a user's steps run one after the other
// from a timer, so that they go on while a command runs an event loop of
// its own (a modal dialog, a drag).
#include "tests/app/shell_helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

#include <csignal>
#include <sys/types.h>

namespace desktoptest {

// One xdotool command; the pointer commands wait (--sync) until the server
// has moved the pointer.
inline bool xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool pointerTo(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                    QString::number(global.y())});
}

inline QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

// A left click at a point of the screen.
inline bool clickAt(QPoint global)
{
    return pointerTo(global) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

inline bool exposed(const QWidget *w)
{
    return w && w->isVisible() && w->window()->windowHandle() && w->window()->windowHandle()->isExposed();
}

// The program started in the folder, its splash gone, its main window on
// the screen; null when it did not come up.
inline pv::app::STANDARDSHELLWINDOW *startShown(pvtest::TempDataFolder &dir)
{
    pv::app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    if (!shell)
        return nullptr;
    pv::app::dismissSplash();
    return QTest::qWaitForWindowExposed(shell, 120000) ? shell : nullptr;
}

// The X windows of the window manager's clients, bottom first, as it
// stacks them.
inline QList<WId> stackingOrder()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!p.waitForFinished(120000))
        return {};
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    QList<WId> ids;
    for (const QString &part : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// The window the window manager takes as active.
inline WId activeWindowId()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    if (!p.waitForFinished(120000))
        return 0;
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    return out.section(QLatin1Char('#'), 1).section(QLatin1Char(','), 0, 0).trimmed().toULongLong(nullptr, 16);
}

// Stops or resumes the window manager of under-x.sh, as a loaded machine
// keeps it from running a while; false when there is none to stop.
inline bool setWindowManagerPaused(bool paused)
{
    const pid_t wm = qEnvironmentVariableIntValue("PVPRO_DESKTOP_WM_PID");
    return wm > 0 && ::kill(wm, paused ? SIGSTOP : SIGCONT) == 0;
}

// The user's steps, one after the other from a timer: each acts once and is
// done when what it waits for has happened. A step that waits in vain is
// noted and ends the steps; finished() then runs all the same. run() starts
// them and, when given a command, runs it (it may run an event loop of its
// own while the steps go on) and then waits until the steps are over.
class Steps : public QObject
{
public:
    struct Step
    {
        const char *what;
        std::function<void()> act;
        std::function<bool()> done;
        int limitMs = 120000;
    };
    std::vector<Step> steps;
    QStringList missed;
    std::function<void()> finished;

    void start()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &Steps::tick);
        m_timer.start();
    }
    bool over() const { return m_over; }

    // Starts the steps, runs the command, and returns once every step is done
    // or one waited in vain.
    void run(const std::function<void()> &command = {})
    {
        start();
        if (command)
            command();
        QElapsedTimer since;
        since.start();
        while (!m_over && since.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

private:
    QTimer m_timer;
    std::size_t m_at = 0;
    bool m_acted = false;
    bool m_busy = false;
    bool m_over = false;
    QElapsedTimer m_since;

    void tick()
    {
        if (m_busy || m_over)
            return;
        m_busy = true;
        if (m_at == steps.size()) {
            m_timer.stop();
            m_over = true;
            if (finished)
                finished();
        } else {
            Step &s = steps[m_at];
            if (!m_acted) {
                m_acted = true;
                m_since.start();
                if (s.act)
                    s.act();
            }
            if (s.done()) {
                ++m_at;
                m_acted = false;
            } else if (m_since.elapsed() > s.limitMs) {
                missed << QString::fromLatin1(s.what);
                m_at = steps.size();
            }
        }
        m_busy = false;
    }
};

} // namespace desktoptest
