#pragma once
// Starting the shell in a temporary data folder, and stand-in designers that
// record the commands and font requests they receive.
#include "app/globals.h"
#include "app/printsettings.h"
#include "app/shellwindow.h"
#include "app/splash.h"
#include "app/start.h"
#include "platform/dbf/folderlock.h"
#include "tests/support/tempdata.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QStringList>
#include <QWidget>

namespace shellfx {

// Starts the program as a launch from that folder would, without the pause.
inline pv::app::STANDARDSHELLWINDOW *startIn(pvtest::TempDataFolder &dir)
{
    dir.enter();
    return pv::app::startApplication({0});
}

// Ends what a start left behind so the next test begins from scratch.
inline void shutDown()
{
    pv::app::dismissSplash();
    delete pv::app::OSHELL.data();
    pv::app::LEDITION = false;
    pv::app::LCUSTOMFORMATS = false;
    pv::app::ARECENT.clear();
    pv::dbf::guardFolder(QString());
}

// Shuts down at the end of the scope, however the test ends: a main window
// left open keeps its hooks on the engine and its data folder guarded for
// the tests after it.
struct ShutDownAtEnd
{
    ShutDownAtEnd() = default;
    ~ShutDownAtEnd() { shutDown(); }
    ShutDownAtEnd(const ShutDownAtEnd &) = delete;
    ShutDownAtEnd &operator=(const ShutDownAtEnd &) = delete;
};

// A rich-text block as the designers will have it.
class MULTIRICH : public QObject
{
    Q_OBJECT
};

class FakeDesigner : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject *OSELEDIT MEMBER OSELEDIT)
public:
    QStringList calls;
    QObject *OSELEDIT = nullptr;
    bool refuseClose = false;
    std::function<void()> onClose;

    Q_INVOKABLE void SAVE() { calls << QStringLiteral("SAVE"); }
    Q_INVOKABLE void PRINTIT() { calls << QStringLiteral("PRINTIT"); }
    Q_INVOKABLE void FONTBOLD() { calls << QStringLiteral("FONTBOLD"); }
    Q_INVOKABLE void QUICKHELP() { calls << QStringLiteral("QUICKHELP"); }
    // A method of the main window's name must not steal its command.
    Q_INVOKABLE void PRINTSET() { calls << QStringLiteral("PRINTSET"); }
    Q_INVOKABLE void RTFSETFONT(QObject *block, int what)
    {
        calls << QStringLiteral("RTFSETFONT %1 %2").arg(block == OSELEDIT ? "sel" : "other").arg(what);
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        calls << QStringLiteral("close");
        if (onClose)
            onClose();
        if (refuseClose)
            e->ignore();
        else
            e->accept();
    }
};

inline FakeDesigner *openDesigner(pv::app::STANDARDSHELLWINDOW *shell)
{
    auto *d = new FakeDesigner;
    QMdiSubWindow *sw = shell->mdiArea()->addSubWindow(d);
    sw->show();
    shell->mdiArea()->setActiveSubWindow(sw);
    return d;
}

} // namespace shellfx
