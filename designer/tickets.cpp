// Life cycle of a designer: opening, layout selection, loading and sizing,
// activation, the close question, the close and the destruction.
#include "designer/tickets.h"

#include "drawing/fieldcontrols.h"
#include "drawing/prompts.h"
#include "layout/canvasfit.h"
#include "layout/layoutrecord.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/commands.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/scrollbars.h"
#include "printing/printcommand.h"
#include "tables/formats.h"
#include "tables/layouts.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

namespace pv::designer {

// These are shared by every designer. rememberOpened sets them only after a successful open, and
// TICKETS::reopenRequest reads CLASTFORMAT to pick the selection argument.
QString CLASTFORMAT;
QString CLASTLAYOUT;

// The open id is not used here. The subclass constructor passes it to POSTINIT. The canvas sits in
// the scroll area at a fixed size that fitIntoHost sets. The frame timer fires once, one second
// after it is started.
DesignerWindow::DesignerWindow(QWidget *owner, DesignerHost *host, const QString &openId)
    : gui::Window(owner), m_host(host)
{
    Q_UNUSED(openId);
    setObjectName(QStringLiteral("DESIGNER"));
    setWindowTitle(QStringLiteral("DataWindow Caption"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setBackgroundRole(QPalette::Window);
    gui::showThumbsPlainly(m_scroll);
    m_canvas = new DesignerCanvas(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(1000);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { TIMER(); });
}

// This runs only when DESTROY never did. It does the same layout-table close and host removal, and
// m_destroyed keeps that from happening twice.
DesignerWindow::~DesignerWindow()
{
    if (!m_destroyed && m_host) {
        m_destroyed = true;
        if (m_olsv)
            m_olsv->CLOSE();
        m_host->REMOVECHILD(this);
    }
}

// Every failure path below sets m_ended, calls DESTROY and returns. So the family commands are
// disabled, the form loaded and rememberOpened called only for a designer that really opens.
void DesignerWindow::POSTINIT(const QString &openId, DesignerClass cls)
{
    m_olsv = std::make_unique<tables::LAYOUTS>();
    resetSlots();
    APRINTS = layout::StockFormatValues();
    setBackgroundRole(QPalette::Window);
    hide();

    const OpenId id = parseOpenId(openId, cls);
    CFORMAT = id.formatCode;
    CSTUB = layout::defaultStubSide(CFORMAT);
    setWindowTitle(openingCaption());
    NKEY = id.key;
    // A recent key replaces the id's format and layout with that entry's. Key 0, a Selection
    // command, starts with no layout name.
    if (NKEY >= 1 && NKEY <= 5) {
        const std::vector<RecentLayout> recent = m_host ? m_host->recentLayouts() : std::vector<RecentLayout>{};
        if (NKEY <= int(recent.size())) {
            CFORMAT = recent.at(NKEY - 1).formatCode.trimmed();
            CLAYOUT = recent.at(NKEY - 1).layoutName.trimmed();
        }
    } else if (NKEY == 0) {
        CLAYOUT.clear();
    }

    // A recent key already names the layout, so the dialog is skipped. Cancelling the dialog ends
    // the designer.
    if (!SELECTLAYOUT(true, NKEY > 0)) {
        m_ended = true;
        DESTROY();
        return;
    }

    // A stock format that is missing or has no size would leave the canvas
    // and the guides without a measure: the designer does not open.
    const std::optional<layout::StockFormatRecord> stock = layout::findStockFormat(CFORMAT);
    if (!stock) {
        gui::WARNINGBOX(nullptr, QStringLiteral("WARNING!!!"),
                        QStringLiteral("The stock format %1 is not in the stock-format file.").arg(CFORMAT));
        m_ended = true;
        DESTROY();
        return;
    }
    if (stock->canvasWidth <= 0 || stock->canvasHeight <= 0 || !(stock->values.ticketWidth() > 0.0)) {
        gui::WARNINGBOX(nullptr, QStringLiteral("WARNING!!!"),
                        QStringLiteral("The stock format %1 has no ticket size.").arg(CFORMAT));
        m_ended = true;
        DESTROY();
        return;
    }
    // A layout file that will not open would show an empty designer.
    if (!CLAYOUT.isEmpty()) {
        if (const QString why = layout::layoutFileProblem(); !why.isEmpty()) {
            gui::WARNINGBOX(nullptr, QStringLiteral("Layout not opened"), why);
            m_ended = true;
            DESTROY();
            return;
        }
        // A recent item names a layout that a restore or a delete elsewhere may have taken away.
        if (NKEY >= 1 && NKEY <= 5 && !layout::loadFormFinds(CFORMAT, CLAYOUT)) {
            gui::WARNINGBOX(nullptr, QStringLiteral("Layout not opened"),
                            QStringLiteral("The layout \"%1\" no longer exists in the layout file.").arg(CLAYOUT));
            m_ended = true;
            DESTROY();
            return;
        }
    }
    // The canvas size must be set before LOADFORM, because fitIntoHost sizes the window and canvas
    // from NENDX and NTOPY.
    NTOPY = stock->canvasHeight;
    NENDX = stock->canvasWidth;
    LEDLAY = false;

    if (m_host) {
        // These are disabled while the designer is open, and CLOSE enables them again.
        for (int cmdId : familyCommandIds())
            m_host->enableMenuItem(cmdId, false);
        m_host->showDesignerToolbar(true);
    }
    LOADFORM();
    NMARGIN = 0;

    if (CLAYOUT.isEmpty()) {
        // A new layout starts from the background menu, all items enabled,
        // shown over the canvas once the window is up (it is not yet).
        m_installedMenu = backgroundMenu();
        // The zero-delay call runs after the window is up. If the window has been hidden or closed
        // by then, no menu is shown; a chosen item's method name is dispatched as a command.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                return;
            const QByteArray method = runPopup(backgroundMenu(), openingMenu(), QPoint(10, NTOPY - 10), this);
            if (!method.isEmpty())
                gui::dispatchCommand(this, method);
        });
    }
    rememberOpened();
}

bool DesignerWindow::SELECTLAYOUT(bool opening, bool skip)
{
    // With skip the dialog is not shown and the current format and layout stand.
    if (skip)
        return true;
    layout::SELECTLAYOUT dialog(m_host ? m_host->hostWindow() : nullptr, CFORMAT, selectionCaption(),
                                CFORMAT.left(3), lastLayout());
    dialog.SHOW();
    // GETLAST5(false) runs whenever the dialog reports LRNMDEL, even when the dialog is then
    // cancelled.
    if (dialog.LRNMDEL && m_host)
        m_host->GETLAST5(false);
    if (dialog.RESULT() != 1)
        return false;
    CFORMAT = dialog.FID.trimmed();
    CLAYOUT = dialog.LDE.trimmed();
    // While opening, POSTINIT loads the form itself after its checks; otherwise the newly chosen
    // layout is loaded here.
    if (!opening)
        LOADFORM();
    return true;
}

void DesignerWindow::fitIntoHost()
{
    // Without a host the client area is taken as the canvas plus 6 by 26 pixels.
    const QSize client = m_host ? m_host->clientArea() : QSize(NENDX + 6, NTOPY + 26);
    const layout::DesignerWindowFit fit = layout::fitDesignerWindow(NENDX, NTOPY, client.width(), client.height());
    LBSBAR = fit.view.horizontalScrollBar;
    LRSBAR = fit.verticalScrollBar;
    m_scroll->setHorizontalScrollBarPolicy(LBSBAR ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(LRSBAR ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_canvas->setFixedSize(NENDX, view().surfaceHeight());
    const int inner_w = fit.width - layout::kWindowFrameWidth;
    const int inner_h = fit.height - layout::kWindowFrameHeight + 1;
    resize(std::max(inner_w, 1), std::max(inner_h, 1));
    m_scroll->setGeometry(rect());
    if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // The activation hook is connected only once, however often the window is refitted.
        if (!m_activationHooked) {
            m_activationHooked = true;
            connect(sw, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
                if ((now & Qt::WindowActive) && !(was & Qt::WindowActive))
                    ACTIVATE();
            });
        }
        const QMargins frame = sw->contentsMargins();
        QSize outer(width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom());
        // The frame drawn may be larger than the one the fit counts on: the
        // window keeps within the work area and its scroll bars reach the rest.
        const QSize over(std::max(0, outer.width() - client.width()), std::max(0, outer.height() - client.height()));
        if (!over.isNull()) {
            resize(std::max(1, width() - over.width()), std::max(1, height() - over.height()));
            m_scroll->setGeometry(rect());
            if (over.width() > 0 && !LBSBAR)
                m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            if (over.height() > 0 && !LRSBAR)
                m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            outer -= over;
        }
        sw->resize(outer);
        // The fit's place is the lower-left corner in the client area, y up.
        sw->move(fit.x, std::max(0, client.height() - fit.y - outer.height()));
    }
}

void DesignerWindow::LOADFORM()
{
    // The window is fitted and shown before the layout is loaded into it.
    fitIntoHost();
    show();
    const QString loaded = layout::_LOADFORM(*this, CFORMAT, CLAYOUT);
    if (loaded.isEmpty())
        return; // the stock format went missing meanwhile: no mode, no guides
    // The loaded format code replaces CFORMAT before the guides and caption are built from it.
    CFORMAT = loaded;
    buildGuides(false);
    setCaptionFromLayout();
}

void DesignerWindow::setCaptionFromLayout()
{
    // With no format the existing caption is kept.
    if (!CFORMAT.isEmpty())
        setWindowTitle(layout::designerCaption(captionPrefix(), APRINTS.description(), CLAYOUT));
}

void DesignerWindow::buildGuides(bool forReload)
{
    // insetFrame is cleared on every call. OLO1 and OLO are replaced only when the new guides
    // supply them, otherwise they keep their old values.
    insetFrame.reset();
    const QString code = CFORMAT.trimmed();
    const bool custom = code == u"C901" || code == u"C902";
    // The custom formats C901 and C902 get no guides when opening or reversing, only on a reload.
    if (custom && !forReload)
        return;
    const layout::StubGuides g = layout::buildStubGuides(code, CSTUB, NENDX, NTOPY,
                                                         layout::quarterInchStep(NENDX, APRINTS));
    if (g.firstLine)
        OLO1 = g.firstLine;
    if (g.line)
        OLO = g.line;
    if (g.insetFrame)
        insetFrame = g.insetFrame;
}

void DesignerWindow::REVERSESTUB()
{
    CSTUB = layout::reversedStubSide(CSTUB);
    LCHANGE = true;
    // The frame is saved because buildGuides clears it, and for C901 and C902 returns before
    // building one.
    const std::optional<layout::Box> kept = insetFrame;
    buildGuides(false);
    const QString code = CFORMAT.trimmed();
    if (kept && !insetFrame && (code == u"C901" || code == u"C902"))
        insetFrame = kept; // a reversal keeps the custom formats' frame
    m_canvas->update();
}

void DesignerWindow::UPFORMAT()
{
    tables::PrintAdjustments adj;
    // The three print adjustments are read from APRINTS and stored for the current format.
    adj.horizontal = APRINTS.at(layout::kHorizontalAdjust).toInt();
    adj.vertical = APRINTS.at(layout::kVerticalAdjust).toInt();
    adj.scale = APRINTS.at(layout::kScaleAdjust).toInt();
    tables::_UPDATEADJ(CFORMAT, adj);
}

void DesignerWindow::PRINTIT()
{
    printing::printFromDesigner(*this);
}

void DesignerWindow::ACTIVATE()
{
    if (isVisible()) {
        // When visible, the designer re-enters the mode NMODE records: 1 layout, 2 form, 3
        // background, and any other value the form view.
        switch (NMODE) {
        case 1: EDITLAYOUT(); break;
        case 2: EDITFORM(); break;
        case 3: EDITBACK(); break;
        default: FORMVIEW(); break;
        }
    }
    if (m_host) {
        m_host->designerActivated(this);
        // The status text reflects which mode buttons the host's toolbar currently has enabled.
        m_host->setStatusMessage(modeStatusText(ModeButtons{m_host->isToolbarItemEnabled(cmd::SelectMode),
                                                            m_host->isToolbarItemEnabled(cmd::TextMode),
                                                            m_host->isToolbarItemEnabled(cmd::PreviewMode),
                                                            m_host->isToolbarItemEnabled(cmd::BackgroundMode)},
                                                 m_host->hasDesignerToolbar()));
    }
}

bool DesignerWindow::QUERYCLOSE()
{
    // A designer that is printing refuses to close and only beeps.
    if (OPRNTR) {
        QApplication::beep();
        return false;
    }
    if (LCHANGE) {
        // With several designers closing at once (Exit), the question is
        // asked in front of the layout it is about, and says which one.
        bringToFront();
        // 1 saves, and a failed save keeps the designer open; 2 discards the changes; any other
        // answer cancels the close.
        switch (drawing::SAVER(nullptr, layout::saveQuestionCaption(APRINTS.description(), CLAYOUT))) {
        case 1:
            if (!SAVE())
                return false;
            break;
        case 2:
            break;
        default:
            return false;
        }
    }
    if (m_host) {
        // The status texts are cleared only when the close goes ahead.
        m_host->setStatusPermanentText(QStringLiteral(" "));
        m_host->setStatusMessage(QString());
    }
    return true;
}

void DesignerWindow::bringToFront()
{
    // Inside an MDI area the subwindow is activated through the area; otherwise the window is
    // raised on its own.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && frame->mdiArea()) {
        frame->mdiArea()->setActiveSubWindow(frame);
        return;
    }
    raise();
    activateWindow();
}

void DesignerWindow::CLOSE()
{
    // The host is copied locally so that it stays usable after DESTROY has removed this designer
    // from it.
    DesignerHost *host = m_host;
    if (host) {
        for (int cmdId : familyCommandIds())
            host->enableMenuItem(cmdId, true);
    }
    // The reopen request is worked out before DESTROY, while NKEY and CFORMAT still describe this
    // designer.
    const std::optional<ReopenRequest> reopen = reopenRequest();
    DESTROY();
    if (!host)
        return;
    // The count is taken after REMOVECHILD, so zero means this was the last designer.
    if (host->openDesignerCount() == 0)
        host->showDesignerToolbar(false);
    if (reopen) {
        // The next selection comes up once this close has finished.
        QWidget *hw = host->hostWindow();
        // The request is queued on the host window, or on the application when there is none, and
        // carries its own copy of the host pointer and the request.
        QMetaObject::invokeMethod(hw ? static_cast<QObject *>(hw) : qApp,
                                  [host, reopen] { host->openSelection(reopen->method, reopen->argument); },
                                  Qt::QueuedConnection);
    }
}

void DesignerWindow::DESTROY()
{
    // m_destroyed makes repeated calls, and the later destructor, do nothing.
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_frameTimer.stop();
    if (m_olsv)
        m_olsv->CLOSE();
    if (m_host)
        m_host->REMOVECHILD(this);
    // Both the MDI frame and the designer are deleted later, not at once, so the current call
    // chain can finish.
    if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sw->deleteLater();
    hide();
    deleteLater();
}

void DesignerWindow::resetSlots()
{
    // Each slot's control is scheduled for deletion before the table is replaced by an empty one.
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        if (QWidget *c = ALAYOUT.slot(n).control)
            c->deleteLater();
    }
    ALAYOUT = Table();
}

void DesignerWindow::setSlot(int slot, const layout::ObjectDescriptor &d, const QString &text)
{
    auto &s = ALAYOUT.slot(slot);
    s.descriptor = d;
    s.text = text;
    // The control pointer is cleared without deleting anything, so buildControls can create a
    // fresh control for the slot.
    s.control = nullptr;
}

void DesignerWindow::eraseCanvas()
{
    m_canvas->update();
}

void DesignerWindow::destroyControls()
{
    // The selection pointers are cleared first because their controls are among the children
    // deleted next.
    OSELEDIT = nullptr;
    OSELIMAGE = nullptr;
    // Every direct child widget of the canvas goes, not only the controls recorded in slots.
    for (QWidget *child : m_canvas->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    for (auto &s : ALAYOUT)
        s.control = nullptr;
}

void DesignerWindow::buildControls()
{
    // Controls are created in layout::creationOrder, and restack runs once all of them exist.
    // Text, rich text and pictures get their stored text; other kinds get no control.
    for (int n : layout::creationOrder(ALAYOUT)) {
        auto &s = ALAYOUT.slot(n);
        QWidget *control = nullptr;
        switch (s.descriptor.kind()) {
        case layout::ObjectKind::Text:
            control = DESCLOAD(s.descriptor, n);
            if (control)
                setLiveText(control, s.text);
            break;
        case layout::ObjectKind::Number:
            control = NUMBERLOAD(s.descriptor, n);
            break;
        case layout::ObjectKind::Seat:
            control = SEATLOAD(s.descriptor, n);
            break;
        case layout::ObjectKind::RichText:
            control = BLOCKRICH(s.descriptor, n);
            if (control)
                setLiveText(control, s.text);
            break;
        case layout::ObjectKind::Picture:
            control = IMAGELOAD(s.descriptor, n, QString());
            if (control)
                setLiveText(control, s.text);
            break;
        default:
            break;
        }
        s.control = control;
        if (control)
            control->show();
    }
    restack();
}

void DesignerWindow::__RELOAD()
{
    // Live texts are stored before the controls are destroyed, so buildControls can restore them
    // into the new controls.
    storeLiveTexts();
    destroyControls();
    eraseCanvas();
    buildControls();
    LCHANGE = true;
    EDITLAYOUT();
    // A reload builds guides for the custom formats too.
    buildGuides(true);
    setCaptionFromLayout();
}

void DesignerWindow::__REDRAW()
{
    // Only slot controls are repainted; the canvas itself is not.
    for (const auto &s : ALAYOUT)
        if (s.control)
            s.control->update();
}

TICKETS::TICKETS(QWidget *owner, DesignerHost *host, const QString &openId)
    : DesignerWindow(owner, host, openId)
{
    setObjectName(QStringLiteral("TICKETS"));
    // POSTINIT runs once the TICKETS object is fully constructed.
    POSTINIT(openId, DesignerClass::Tickets);
}

MenuPreparation TICKETS::prepareBackground() const
{
    return prepareBackgroundMenu(OUTOFOBJECTS(), __ISRAFFLE(), __ISTHEATER());
}

std::optional<ReopenRequest> TICKETS::reopenRequest() const
{
    // Without a host the designer counts as not quitting.
    return ticketReopen(host() ? host()->isQuitting() : false, CFORMAT, NKEY, CLASTFORMAT);
}

void TICKETS::rememberOpened()
{
    // This runs at the end of each successful POSTINIT, so the shared last format is that of the
    // most recently opened ticket designer.
    CLASTLAYOUT = CLAYOUT;
    CLASTFORMAT = CFORMAT;
}

} // namespace pv::designer
