#include "platform/gui/desktop.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace pv::gui {

namespace {
DesktopOpener &opener()
{
    static DesktopOpener current;
    return current;
}
} // namespace

bool OPENWITHDESKTOP(const QUrl &url)
{
    if (const DesktopOpener &o = opener())
        return o(url);
    return QDesktopServices::openUrl(url);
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
