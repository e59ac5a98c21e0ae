#include "app/shellwindow.h"

#include "app/artwork.h"
#include "app/conventions.h"
#include "app/globals.h"
#include "app/helpabout.h"
#include "app/printsetdlg.h"
#include "app/printsettings.h"
#include "app/recent.h"
#include "app/splash.h"
#include "app/startup_merge.h"
#include "designer/tickets.h"
#include "drawing/prompts.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/activation.h"
#include "platform/gui/commands.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/waitwindow.h"
#include "seating/theatersetupdlg.h"


#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QRegularExpression>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTime>

#include <utility>

namespace pv::app {

namespace {

QStringList &noticesBeforeMainWindow()
{
    static QStringList notices;
    return notices;
}

} // namespace

void watchFolderBeforeMainWindow()
{
    static QPointer<gui::WaitWindow> waiting;
    dbf::setWaitHook([](const QString &what) {
        if (what.isEmpty()) {
            delete waiting.data();
        } else if (!waiting) {
            waiting = new gui::WaitWindow(nullptr, what);
            waiting->show();
        }
    });
    dbf::setWaitPump([](int ms) { gui::keepWindowsAlive(ms); });
    dbf::setNoticeHook([](const QString &text) { noticesBeforeMainWindow() << text; });
}

void noteBeforeMainWindow(const QString &text) { noticesBeforeMainWindow() << text; }

STANDARDSHELLWINDOW::STANDARDSHELLWINDOW(QObject *owner)
    : QMainWindow(nullptr)
{
    Q_UNUSED(owner); // the application object; the window has no owner window
    setObjectName(QStringLiteral("STANDARDSHELLWINDOW"));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDICLIENT"));
    // A designer made for a larger main window stays in reach when it shrinks.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sw) {
        if (sw)
            OACTIVE = sw->widget() ? sw->widget() : sw;
    });

    CVER = productVersion();

    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("CLOCK"));
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("STATUSTEXT"));
    // The permanent text fills the message area while no message is shown,
    // so a message that repeats it (the mode text at activation) shows once.
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->addPermanentWidget(m_clock);
    auto tick = [this] { m_clock->setText(showTime(QTime::currentTime())); };
    tick();
    connect(&m_clockTimer, &QTimer::timeout, this, tick);
    m_clockTimer.start(1000);
    dbf::setWaitHook([this](const QString &what) { showWait(what); });
    dbf::setWaitPump([](int ms) { gui::keepWindowsAlive(ms); });
    dbf::setNoticeHook([this](const QString &text) { noteFolderChange(text); });
    gui::watchUserActions(this);
    gui::handBackActivation(this);
    for (const QString &text : std::exchange(noticesBeforeMainWindow(), {}))
        noteFolderChange(text);

    installMenu(new STANDARDSHELLMENU(this));
    if (!LCUSTOMFORMATS)
        m_menu->DELETEITEM(ids::CustomFormats);

    setWindowIcon(QIcon(artwork::appIcon()));

    if (!CVER.isEmpty())
        CVER = (LEDITION ? QStringLiteral(" - (KVL Version ") : QStringLiteral(" - (Version ")) + CVER + QStringLiteral(")");
    setWindowTitle(QStringLiteral("Pellandrovick Pro ") + CVER);
    resize(1024, 740);

    POSTINIT();
}

STANDARDSHELLWINDOW::~STANDARDSHELLWINDOW()
{
    // Designers report their end to this window: let them go while it is
    // still whole.
    m_shuttingDown = true;
    dbf::setWaitHook({});
    dbf::setWaitPump({});
    dbf::setNoticeHook({});
    showWait(QString());
    const QList<QPointer<QWidget>> designers = ACHILDWINDOWS;
    for (const QPointer<QWidget> &d : designers)
        delete d.data();
    qDeleteAll(m_mdi->subWindowList());
    // Hidden while still whole: a toolbar font box that loses its focus
    // asks this window for the font state.
    hide();
}

void STANDARDSHELLWINDOW::showWait(const QString &what)
{
    if (!what.isEmpty() && !m_waiting) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        statusBar()->showMessage(what);
        // Also before this window is shown: a start waits too.
        m_waitWindow = new gui::WaitWindow(isVisible() ? this : nullptr, what);
        m_waitWindow->show();
        m_waiting = true;
    } else if (what.isEmpty() && m_waiting) {
        delete m_waitWindow.data();
        QApplication::restoreOverrideCursor();
        statusBar()->clearMessage();
        m_waiting = false;
        if (!m_notices.isEmpty())
            QMetaObject::invokeMethod(this, &STANDARDSHELLWINDOW::showFolderNotices, Qt::QueuedConnection);
    }
}

void STANDARDSHELLWINDOW::noteFolderChange(const QString &text)
{
    // Told once the command that found it is done, not in its middle.
    m_notices << text;
    QMetaObject::invokeMethod(this, &STANDARDSHELLWINDOW::showFolderNotices, Qt::QueuedConnection);
}

void STANDARDSHELLWINDOW::showFolderNotices()
{
    if (m_waiting)
        return; // the end of the wait asks again
    // Told at a start too: the splash, kept on top, would hide the box. It
    // may be in the middle of being shown, so it is deleted only later.
    if (!m_notices.isEmpty() && OSPLASH) {
        OSPLASH->hide();
        OSPLASH->deleteLater();
    }
    while (!m_notices.isEmpty())
        gui::WARNINGBOX(isVisible() ? this : nullptr, QStringLiteral("WARNING!!!"), m_notices.takeFirst());
}

void STANDARDSHELLWINDOW::POSTINIT()
{
    // The custom-format flag stays as start-up read it: nothing has touched
    // "formats.dbf" since, and a format the merge brings in counts from the
    // next start.
    // The previous-version question closed without an answer ends the program.
    if (!runStartupMerge(QDir::currentPath())) {
        m_ended = true;
        return;
    }
    loadPrinterSettings();
    GETLAST5();
}

void STANDARDSHELLWINDOW::installMenu(STANDARDSHELLMENU *menu)
{
    // The old menu goes with deleteLater: a command of it may still be running.
    setMenuBar(menu);
    m_menu = menu;
    connect(menu, &STANDARDSHELLMENU::command, this, &STANDARDSHELLWINDOW::COMMAND);
    connect(menu, &STANDARDSHELLMENU::highlighted, this, &STANDARDSHELLWINDOW::MENUSELECT);
    // The menu closing is a highlight of no item.
    if (QMenu *selection = menu->popup(ids::Selection))
        connect(selection, &QMenu::aboutToHide, this, &STANDARDSHELLWINDOW::endPreview);
}

void STANDARDSHELLWINDOW::GETLAST5(bool disable)
{
    ARECENT = readLast5();

    auto *menu = new STANDARDSHELLMENU(this);
    for (const auto &[id, binding] : designerBindings())
        menu->REGISTERITEM(id, binding);
    for (int n = 1; n <= 5; ++n) {
        const QString caption = recentCaption(ARECENT.at(n - 1));
        if (caption.isEmpty())
            continue;
        const Binding b{QStringLiteral("OPENITEM%1").arg(n), caption, caption, {}};
        menu->INSERTITEM(ids::FirstRecent + n - 1, b, ids::RecentPlaceholder);
    }
    menu->DELETEITEM(ids::RecentPlaceholder);
    if (disable) {
        for (int id = ids::FirstRecent; id <= ids::LastRecent; ++id)
            menu->DISABLEITEM(id);
    }
    if (!LEDITION) {
        menu->DELETEITEM(ids::KvlOrdering);
        menu->DELETEITEM(ids::Kvl);
    }
    installMenu(menu);

    if (m_toolbar) {
        removeToolBar(m_toolbar);
        m_toolbar->deleteLater();
    }
    m_toolbar = new MYTOOLBAR(this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    gui::setToolbarOf(this, m_toolbar);
    m_toolbar->hide();
    O_FACECB = m_toolbar->faceBox();
    O_SIZECB = m_toolbar->sizeBox();
    connect(m_toolbar, &MYTOOLBAR::command, this, &STANDARDSHELLWINDOW::COMMAND);
    // Made hidden; a rebuild while designers stay open (a rename or delete
    // in another designer's layout selection) shows it as the mode of the
    // active one has it.
    if (auto *active = qobject_cast<designer::DesignerWindow *>(activeDesigner()))
        active->showToolbarOfMode();

    if (!LCUSTOMFORMATS)
        m_menu->DELETEITEM(ids::CustomFormats);
}

QWidget *STANDARDSHELLWINDOW::activeDesigner() const
{
    QMdiSubWindow *sw = m_mdi->currentSubWindow();
    if (!sw)
        return nullptr;
    return sw->widget() ? sw->widget() : sw;
}

bool STANDARDSHELLWINDOW::COMMAND(int id)
{
    const auto binding = m_menu ? m_menu->binding(id) : std::nullopt;
    if (!binding)
        return false;
    if (runCommand(binding->method))
        return true;
    // A menu item or button never does nothing silently.
    NOTAVAILABLE(binding->caption);
    return false;
}

void STANDARDSHELLWINDOW::NOTAVAILABLE(const QString &caption)
{
    QString name = caption;
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.section(QLatin1Char('\t'), 0, 0).trimmed();
    gui::INFOBOX(this, QStringLiteral("Pellandrovick Pro"),
                 QStringLiteral("\u201C%1\u201D is not available in this version of Pellandrovick Pro.").arg(name));
}

bool STANDARDSHELLWINDOW::runCommand(const QString &method)
{
    const QByteArray name = method.toLatin1();
    if (gui::hasCommand(this, name))
        return gui::dispatchCommand(this, name);
    QWidget *designer = activeDesigner();
    if (designer && gui::hasCommand(designer, name))
        return gui::dispatchCommand(designer, name);
    // A designer made as its own subwindow class
    QMdiSubWindow *sw = m_mdi->currentSubWindow();
    if (sw && sw != designer && gui::hasCommand(sw, name))
        return gui::dispatchCommand(sw, name);
    return false;
}

void STANDARDSHELLWINDOW::OPENQUICKHELP()
{
    if (QWidget *d = OACTIVE; d && gui::hasCommand(d, "QUICKHELP"))
        gui::dispatchCommand(d, "QUICKHELP");
}

void STANDARDSHELLWINDOW::MENUSELECT(int id)
{
    dismissSplash();
    if (m_toolbar && !m_toolbar->isHidden())
        return; // a designer is open
    endPreview();
    const StockPicture *picture = stockPictureFor(id);
    if (!picture)
        return;
    m_preview = new TSIZE(this, QString::fromLatin1(picture->resource));
    m_preview->move(m_mdi->mapTo(this, QPoint(0, 0)) + QPoint(280, 19));
    m_preview->show();
    m_preview->raise();
}

void STANDARDSHELLWINDOW::endPreview()
{
    delete m_preview.data();
}

void STANDARDSHELLWINDOW::PRINTSET()
{
    PRINTSETDLG dialog(this);
    dialog.SHOW();
}

void STANDARDSHELLWINDOW::THEATERBLOCKS()
{
    seating::DLGTHEATER dialog(this);
    dialog.setStatusBar([this](const QString &text) { setStatusMessage(text); },
                        [this] { return drawing::WINSTATUS(this); });
    dialog.SHOW();
}

bool STANDARDSHELLWINDOW::closeDesigners()
{
    for (QMdiSubWindow *sw : m_mdi->subWindowList()) {
        // Each designer runs its own close query and may refuse; a refusal
        // (Cancel or Escape at its question) stops the exit there, so no
        // other designer is asked.
        if (!sw->close())
            return false;
    }
    return true;
}

void STANDARDSHELLWINDOW::FILEEXIT()
{
    if (m_exiting || m_closingForGood)
        return;
    if (!endRun())
        return;
    dismissSplash();
    close();
}

bool STANDARDSHELLWINDOW::endRun()
{
    m_exiting = true;
    LQUITING = true;
    const bool closed = closeDesigners();
    m_exiting = false;
    if (!closed) {
        // A designer kept its changes open: the program stays.
        LQUITING = false;
        return false;
    }
    m_closingForGood = true;
    return true;
}

void STANDARDSHELLWINDOW::closeEvent(QCloseEvent *event)
{
    if (!m_closingForGood) {
        if (m_exiting) {
            // Exit is already closing the designers; it ends the window itself.
            event->ignore();
            return;
        }
        if (!endRun()) {
            event->ignore();
            return;
        }
        dismissSplash();
    }
    if (gui::Dialog *manager = waitingManager()) {
        // Its SHOW waits inside this window's command: the manager ends
        // first, and the window closes once that command has returned.
        m_closeAfterManager = true;
        manager->ENDDIALOG(0);
        event->ignore();
        return;
    }
    event->accept();
}

gui::Dialog *STANDARDSHELLWINDOW::waitingManager() const
{
    auto *manager = qobject_cast<gui::Dialog *>(OIMGR.data());
    return manager && manager->isWaiting() ? manager : nullptr;
}

void STANDARDSHELLWINDOW::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The first layout when the window appears is no resize by the user.
    if (event->oldSize().isValid() && event->oldSize() != event->size())
        dismissSplash();
}

void STANDARDSHELLWINDOW::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        dismissSplash();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        keepActiveDesigner();
}

void STANDARDSHELLWINDOW::keepActiveDesigner()
{
    // Back from a dialog (or another program) the focus returns to the
    // control that had it. When that one can no longer take it (gone, as
    // after a modeless box of a designer, or hidden or disabled by a mode),
    // the first control that can would get it, maybe in another designer,
    // which would come to the front. The designer in front keeps it.
    const QWidget *focused = focusWidget();
    if (focused && focused->isEnabled() && focused->isVisible())
        return;
    if (QMdiSubWindow *front = m_mdi->currentSubWindow())
        front->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace pv::app
