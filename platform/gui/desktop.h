#pragma once
// Hands a file or a web address to the desktop's default program (the
// browser, the PDF viewer). Everything goes through one place, so tests can
// see what would have been opened instead of starting a program.
#include <QUrl>

#include <functional>

namespace pv::gui {

// Opens the address with the desktop's default program; false when the
// desktop could not hand it on. xdg-open may start and only then find no
// program for the file: failedLater, when given, is called then, so that
// the user hears of it.
bool OPENWITHDESKTOP(const QUrl &url, std::function<void()> failedLater = {});

// Whether the desktop's file opener, xdg-open (package xdg-utils), is on the
// search path: without it most desktops open nothing for this program.
bool desktopOpenerFound();

// Tests install an opener; while one is set, every request goes to it and
// nothing is started. Returns the previous opener.
using DesktopOpener = std::function<bool(const QUrl &)>;
DesktopOpener setDesktopOpener(DesktopOpener opener);

class ScopedDesktopOpener
{
public:
    explicit ScopedDesktopOpener(DesktopOpener opener) : m_previous(setDesktopOpener(std::move(opener))) {}
    ~ScopedDesktopOpener() { setDesktopOpener(std::move(m_previous)); }
    ScopedDesktopOpener(const ScopedDesktopOpener &) = delete;
    ScopedDesktopOpener &operator=(const ScopedDesktopOpener &) = delete;

private:
    DesktopOpener m_previous;
};

} // namespace pv::gui
