#include "platform/gui/desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace pv::gui {

namespace {
DesktopOpener &opener()
{
    static DesktopOpener current;
    return current;
}
} // namespace

bool OPENWITHDESKTOP(const QUrl &url, std::function<void()> failedLater)
{
    if (const DesktopOpener &o = opener())
        return o(url);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!failedLater || xdgOpen.isEmpty())
        return QDesktopServices::openUrl(url);
    // Without a desktop session xdg-open runs the viewer and waits for it, and
    // says only by its exit code that it found none. The process is left to
    // run past the program's end: a viewer the user opened stays open.
    auto *run = new QProcess;
    QObject::connect(run, &QProcess::finished, run, [run, failedLater](int code, QProcess::ExitStatus status) {
        run->deleteLater();
        if (status == QProcess::NormalExit && code != 0)
            failedLater();
    });
    run->setProcessChannelMode(QProcess::ForwardedChannels);
    run->start(xdgOpen, {url.toString(QUrl::FullyEncoded)});
    if (run->waitForStarted())
        return true;
    delete run;
    return false;
}

bool desktopOpenerFound()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

DesktopOpener setDesktopOpener(DesktopOpener o)
{
    DesktopOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

} // namespace pv::gui
