// Opening designers from the Selection commands and the recent items, the
// list of open designers, and what the designers ask of the main window.
#include "app/shellwindow.h"

#include "app/globals.h"
#include "cards/auction.h"
#include "designer/openid.h"
#include "designer/tickets.h"
#include "platform/gui/childframe.h"

#include <QMdiSubWindow>
#include <QStatusBar>

namespace pv::app {

using designer::DesignerClass;

namespace {

// The designer classes this program can open, with their command methods.
const QMetaObject *designerMetaObject(DesignerClass cls)
{
    // Tickets maps to TICKETS, and every other class value maps to AUCTION.
    return cls == DesignerClass::Tickets ? &designer::TICKETS::staticMetaObject
                                         : &cards::AUCTION::staticMetaObject;
}

bool hasInvokable(const QMetaObject *mo, const QByteArray &method)
{
    // Only no-argument methods are found: "OPENITEM1" is looked up as the normalized signature
    // "OPENITEM1()". A null meta-object gives false.
    return mo && mo->indexOfMethod(QMetaObject::normalizedSignature(method + "()").constData()) >= 0;
}

} // namespace

bool STANDARDSHELLWINDOW::reachesMethod(const QString &method) const
{
    const QByteArray name = method.toLatin1();
    // A Selection command counts as reachable when its designer class is known, without looking
    // for a method of that name.
    if (const designer::SelectionCommand *command = designer::selectionCommandByMethod(method))
        return designerMetaObject(command->cls) != nullptr;
    // Otherwise the name is looked for among this window's own methods, then among each designer
    // class's.
    if (hasInvokable(metaObject(), name))
        return true;
    for (DesignerClass cls : {DesignerClass::Tickets, DesignerClass::Auction}) {
        if (hasInvokable(designerMetaObject(cls), name))
            return true;
    }
    return false;
}

QWidget *STANDARDSHELLWINDOW::openDesigner(DesignerClass cls, const QString &openId)
{
    if (!designerMetaObject(cls)) {
        NOTAVAILABLE(cls == DesignerClass::Auction ? QStringLiteral("Auction and bucket-raffle cards") : openId);
        return nullptr;
    }
    // The designer is made inside its MDI frame, which joins the MDI area
    // only when the designer's creation (its layout selection) went through.
    auto *sw = new QMdiSubWindow;
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // Its width is the canvas's: a long layout name is cut from the title.
    gui::showWholeTitleOnHover(*sw);
    // A QPointer, so a designer destroyed while it is being created reads as null below instead of
    // dangling.
    QPointer<designer::DesignerWindow> designer;
    if (cls == DesignerClass::Auction)
        designer = new cards::AUCTION(sw, this, openId);
    else
        designer = new designer::TICKETS(sw, this, openId);
    // In either case the unused frame goes through deleteLater, and nothing joins the MDI area or
    // the child list.
    if (!designer || designer->endedAtCreation()) {
        sw->deleteLater();
        return nullptr;
    }
    sw->setWidget(designer);
    m_mdi->addSubWindow(sw);
    // CHILDFOUND, openDesignerCount and SETRECENT consult this list, and REMOVECHILD takes the
    // entry out again.
    ACHILDWINDOWS.append(designer.data());
    designer->fitIntoHost();
    sw->show();
    m_mdi->setActiveSubWindow(sw);
    return designer;
}

void STANDARDSHELLWINDOW::openSelectionCommand(const char *method, const QString &openIdArg)
{
    endPreview();
    const designer::SelectionCommand *command = designer::selectionCommandByMethod(QString::fromLatin1(method));
    if (!command)
        return;
    // An empty id argument is passed on as no id, which leaves the choice of id to
    // selectionOpenId.
    const QString openId = designer::selectionOpenId(
        *command, openIdArg.isEmpty() ? std::nullopt : std::optional<QString>(openIdArg));
    openDesigner(command->cls, openId);
}

// Each Selection command passes its own method name, and the command table is looked up by that
// name.
void STANDARDSHELLWINDOW::OPENTICKETS3(const QString &id) { openSelectionCommand("OPENTICKETS3", id); }
void STANDARDSHELLWINDOW::OPENTICKETS3L(const QString &id) { openSelectionCommand("OPENTICKETS3L", id); }
void STANDARDSHELLWINDOW::OPENTICKETS4(const QString &id) { openSelectionCommand("OPENTICKETS4", id); }
void STANDARDSHELLWINDOW::OPENTICKETS5(const QString &id) { openSelectionCommand("OPENTICKETS5", id); }
void STANDARDSHELLWINDOW::OPENTICKETS6(const QString &id) { openSelectionCommand("OPENTICKETS6", id); }
void STANDARDSHELLWINDOW::OPENTICKETS6L(const QString &id) { openSelectionCommand("OPENTICKETS6L", id); }
void STANDARDSHELLWINDOW::OPENTICKETS6D(const QString &id) { openSelectionCommand("OPENTICKETS6D", id); }
void STANDARDSHELLWINDOW::OPENTICKETS8(const QString &id) { openSelectionCommand("OPENTICKETS8", id); }
void STANDARDSHELLWINDOW::OPENTICKETS8S(const QString &id) { openSelectionCommand("OPENTICKETS8S", id); }
void STANDARDSHELLWINDOW::OPENTICKETS10(const QString &id) { openSelectionCommand("OPENTICKETS10", id); }
void STANDARDSHELLWINDOW::OPENCUSTOM(const QString &id) { openSelectionCommand("OPENCUSTOM", id); }
void STANDARDSHELLWINDOW::OPENAUCTION(const QString &id) { openSelectionCommand("OPENAUCTION", id); }
void STANDARDSHELLWINDOW::OPENBUCKET(const QString &id) { openSelectionCommand("OPENBUCKET", id); }

void STANDARDSHELLWINDOW::openRecent(int position)
{
    // Positions run from 1 to 5, as OPENITEM1 to OPENITEM5 pass them.
    const std::optional<designer::RecentOpen> open = designer::recentItemOpen(recentLayouts(), position);
    // Returns at once when the position holds no layout or the designer opened; only a refused
    // opening reads the list again.
    if (!open || openDesigner(open->cls, open->openId))
        return;
    // The designer said why it did not open (its layout gone since the list
    // was built, for one): the list is read again so that it shows what the
    // layout file holds now.
    GETLAST5();
    SETRECENT();
}

void STANDARDSHELLWINDOW::OPENITEM1() { openRecent(1); }
void STANDARDSHELLWINDOW::OPENITEM2() { openRecent(2); }
void STANDARDSHELLWINDOW::OPENITEM3() { openRecent(3); }
void STANDARDSHELLWINDOW::OPENITEM4() { openRecent(4); }
void STANDARDSHELLWINDOW::OPENITEM5() { openRecent(5); }

void STANDARDSHELLWINDOW::REMOVECHILD(QWidget *designer)
{
    // Drops every pointer to this designer, then every pointer whose widget is already destroyed,
    // so only live designers remain.
    ACHILDWINDOWS.removeAll(QPointer<QWidget>(designer));
    ACHILDWINDOWS.removeAll(QPointer<QWidget>()); // designers already gone
    // While the main window shuts down, the menu and toolbar are left as they are.
    if (m_shuttingDown)
        return;
    SETRECENT();
    if (ACHILDWINDOWS.isEmpty())
        showDesignerToolbar(false);
}

void STANDARDSHELLWINDOW::SETRECENT()
{
    // Position n is menu item FirstRecent + n - 1. With fewer than five entries only those present
    // are visited, and blank entries keep their current state.
    for (int n = 1; n <= 5 && n <= ARECENT.size(); ++n) {
        const RecentEntry &e = ARECENT.at(n - 1);
        if (e.isEmpty())
            continue;
        // An item is disabled while a designer of its kind is open: an "AU" layout while an
        // AUCTION designer is open, any other layout while a TICKETS one is.
        enableMenuItem(ids::FirstRecent + n - 1, !ISCHILDOPEN(e.foid.left(2)));
    }
}

bool STANDARDSHELLWINDOW::ISCHILDOPEN(const QString &prefix) const
{
    // Only the prefix "AU" selects AUCTION; every other prefix, including an empty one, selects
    // TICKETS.
    return CHILDFOUND(prefix == u"AU" ? QByteArrayLiteral("AUCTION") : QByteArrayLiteral("TICKETS"));
}

bool STANDARDSHELLWINDOW::CHILDFOUND(const QByteArray &className) const
{
    for (const QPointer<QWidget> &w : ACHILDWINDOWS) {
        if (!w)
            continue;
        QByteArray name = w->metaObject()->className();
        // Namespace qualifiers are cut, so "a::b::AUCTION" becomes "AUCTION"; a name without a
        // colon stays whole, since lastIndexOf gives -1 and mid(0) keeps everything.
        name = name.mid(name.lastIndexOf(':') + 1);
        if (name == className)
            return true;
    }
    return false;
}

int STANDARDSHELLWINDOW::openDesignerCount() const
{
    int n = 0;
    // Null pointers, designers destroyed but not yet removed from the list, are not counted.
    for (const QPointer<QWidget> &w : ACHILDWINDOWS)
        n += w ? 1 : 0;
    return n;
}

void STANDARDSHELLWINDOW::enableToolbarItem(int id, bool enabled)
{
    // These toolbar and menu helpers do nothing while the toolbar or menu has not been made.
    if (m_toolbar)
        enabled ? m_toolbar->ENABLEITEM(id) : m_toolbar->DISABLEITEM(id);
}

bool STANDARDSHELLWINDOW::isToolbarItemEnabled(int id) const
{
    return m_toolbar && m_toolbar->isItemEnabled(id);
}

void STANDARDSHELLWINDOW::showDesignerToolbar(bool show)
{
    if (m_toolbar)
        m_toolbar->setVisible(show);
}

void STANDARDSHELLWINDOW::setFontBoxesEnabled(bool enabled)
{
    if (O_FACECB)
        O_FACECB->setEnabled(enabled);
    if (O_SIZECB)
        O_SIZECB->setEnabled(enabled);
}

void STANDARDSHELLWINDOW::enableMenuItem(int id, bool enabled)
{
    if (m_menu)
        enabled ? m_menu->ENABLEITEM(id) : m_menu->DISABLEITEM(id);
}

void STANDARDSHELLWINDOW::setStatusPermanentText(const QString &text)
{
    if (m_statusText)
        m_statusText->setText(text);
}

void STANDARDSHELLWINDOW::setStatusMessage(const QString &text)
{
    statusBar()->showMessage(text);
}

QSize STANDARDSHELLWINDOW::clientArea() const
{
    return m_mdi->viewport()->size();
}

std::vector<designer::RecentLayout> STANDARDSHELLWINDOW::recentLayouts() const
{
    std::vector<designer::RecentLayout> out;
    for (const RecentEntry &e : ARECENT)
        out.push_back({e.foid, e.lode});
    return out;
}

void STANDARDSHELLWINDOW::openSelection(const QString &method, const std::optional<QString> &openId)
{
    // Calls the named method through Qt's meta-object system with one QString argument; no id
    // becomes an empty string, which openSelectionCommand treats as no id.
    QMetaObject::invokeMethod(this, method.toLatin1().constData(), Q_ARG(QString, openId.value_or(QString())));
}


} // namespace pv::app
