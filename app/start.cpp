#include "app/start.h"

#include "app/artwork.h"
#include "app/conventions.h"
#include "app/globals.h"
#include "app/printsettings.h"
#include "app/shellwindow.h"
#include "app/splash.h"
#include "platform/dbf/fileio.h"
#include "platform/gui/pasteguard.h"
#include "printing/printcommand.h"

#include <QDir>
#include <QThread>

namespace pv::app {

STANDARDSHELLWINDOW *startApplication(const StartOptions &options)
{
    applyRunConventions();
    // The toolbar's boxes are no dialog's, so the guard goes on here too.
    gui::guardEmptyPastes();
    // The print commands read the run's printer settings as they stand then.
    printing::setPrinterSettingsSource([] {
        printing::PrinterSettings s;
        s.LPSETSIZ = LPSETSIZ;
        s.LPMFEDGE = LPMFEDGE;
        s.LRITEDGE = LRITEDGE;
        s.LPJSPOOL = LPJSPOOL;
        return s;
    });
    watchFolderBeforeMainWindow();
    STANDARDSHELLWINDOW *shell = nullptr;
    {
        // The start is one user action: it waits for other copies once.
        const dbf::io::BriefWaitBudget oneWait;
        establishDataFolder(QDir::currentPath());
        // Said once here, rather than by an empty list and a missing menu.
        if (const QString unopened = dataFilesNotOpened(); !unopened.isEmpty())
            noteBeforeMainWindow(unopened);
        LEDITION = editionMarkerPresent();
        LCUSTOMFORMATS = customFormatsPresent();

        // Designer frames and dialogs show the program's icon too.
        QApplication::setWindowIcon(QIcon(artwork::appIcon()));
        shell = new STANDARDSHELLWINDOW(qApp);
    }
    if (shell->endedAtCreation()) {
        delete shell;
        return nullptr;
    }
    OSHELL = shell;
    shell->show();

    // A plain wait on purpose: the window is painted once the loop runs.
    if (options.splashDelayMs > 0)
        QThread::msleep(static_cast<unsigned long>(options.splashDelayMs));

    auto *splash = new SPLASHSCREEN();
    OSPLASH = splash;
    splash->SHOW();
    return shell;
}

int APP_START(QApplication &app, const StartOptions &options)
{
    STANDARDSHELLWINDOW *shell = startApplication(options);
    if (!shell)
        return 0;
    // The loop ends with the main window, whatever else is still open.
    shell->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(shell, &QObject::destroyed, &app, &QCoreApplication::quit);
    const int code = app.exec();
    dismissSplash();
    return code;
}

} // namespace pv::app
