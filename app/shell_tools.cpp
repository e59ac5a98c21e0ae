// The Utilities commands of the main window.
#include "app/shellwindow.h"

#include "tools/backup.h"
#include "tools/imagemanager.h"
#include "tools/randselect.h"

#include <QDir>
#include <QPointer>

#include <utility>

namespace pv::app {

void STANDARDSHELLWINDOW::SELECTWINNER()
{
    tools::RANDSELECT dialog(this);
    dialog.SHOW();
}

void STANDARDSHELLWINDOW::OPENIMAGES()
{
    // Kept between showings, with its list and selection, as long as the
    // main window lives. A tool window of the main window: the window
    // manager keeps it above, also while the user works in a designer.
    if (!OIMGR) {
        auto *dialog = new tools::DLGIMAGES(this);
        dialog->setWindowFlag(Qt::Tool);
        OIMGR = dialog;
    }
    // The other windows stay open to the pictures dragged out of it; a
    // second command while it is up raises and activates it.
    auto *manager = static_cast<tools::DLGIMAGES *>(OIMGR.data());
    if (manager->isWaiting()) {
        manager->SHOW();
        return;
    }
    const QPointer<STANDARDSHELLWINDOW> self(this);
    manager->SHOW();
    if (self && std::exchange(m_closeAfterManager, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool STANDARDSHELLWINDOW::SAVEDATAFILES()
{
    return tools::SAVEDATAFILES({this, QDir::currentPath(), openDesignerCount() > 0, {}, &m_lastBackupFolder});
}

bool STANDARDSHELLWINDOW::GETDATAFILES()
{
    return tools::GETDATAFILES({this, QDir::currentPath(), openDesignerCount() > 0, {}, &m_lastBackupFolder});
}

} // namespace pv::app
