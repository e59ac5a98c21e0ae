/*
 * Builds the main menu bar from fixed row tables and keeps three id-keyed maps: the binding of
 * each id (method name, caption, status text, help context), the action of each id, and the menu
 * of each popup id. Every popup and command passes through wire. It stores the id as the action's
 * data and tags the action with its bound method; for non-popups it also turns triggering into the
 * command signal. Hovering on the bar or in any popup emits highlighted with that id. A binding
 * has to be stored before wire runs, or the action gets no method tag and no status tip.
 */
#include "app/shellmenu.h"

#include "app/webaddresses.h"
#include "platform/gui/commands.h"

namespace pv::app {

namespace {

struct Row
{
    // Only rows with a nonzero id reach bind, so a separator row's caption and method are never
    // read.
    int id; // 0: separator
    const char *caption;
    const char *method;
};

// The constructor appends the "Recent selections" popup and Exit after these rows, so the trailing
// separator ends up above the recent popup.
const Row kSelection[] = {
    {30278, "&3-up ticket w/ 1 stub", "OPENTICKETS3"},
    {30279, "3-up ticket w/ 1 stub &Jumbo", "OPENTICKETS3L"},
    {30280, "4-up ticket w/1 stub", "OPENTICKETS4"},
    {30281, "&5-up ticket w/ 1 stub", "OPENTICKETS5"},
    {30282, "&6-up ticket w/ 1 stub", "OPENTICKETS6"},
    {30283, "6-up &ticket w/ 1 stub Jumbo", "OPENTICKETS6L"},
    {30284, "6-up ticket w/ &2 stubs", "OPENTICKETS6D"},
    {30285, "&8-up ticket w/ no stub", "OPENTICKETS8"},
    {30286, "8-up ticket w/ &1 stub", "OPENTICKETS8S"},
    {30287, "&10-up ticket w/ 1 stub", "OPENTICKETS10"},
    {30288, "&Custom formats", "OPENCUSTOM"},
    {0, nullptr, nullptr},
    {30290, "2-up Chinese &Auction Cards", "OPENAUCTION"},
    {30291, "4-up &Bucket Raffle Cards", "OPENBUCKET"},
    {0, nullptr, nullptr},
};

const Row kUtilities[] = {
    {30299, "&Printer Setup", "PRINTSET"},
    {30300, "&Graphics Manager", "OPENIMAGES"},
    {30301, "&Theater Setup", "THEATERBLOCKS"},
    {30302, "&Select Winner", "SELECTWINNER"},
    {30303, "&Backup", "SAVEDATAFILES"},
    {30304, "&Restore", "GETDATAFILES"},
};

const Row kOrder[] = {
    {30311, "&KVL Ordering", "WEBKVLORDER"},
    {30312, "&Raffle Tickets", "WEBORDERSTOCK"},
    {30313, "&Auction Cards", "WEBAUCTIONCARDS"},
    {30314, "&Custom Perforating", "WEBCUSTOM"},
};

// Description and help context stay empty; callers that need a status tip build the Binding
// themselves.
Binding bind(const Row &r)
{
    return {QString::fromLatin1(r.method), QString::fromLatin1(r.caption), {}, {}};
}

} // namespace

const QList<QPair<int, Binding>> &designerBindings()
{
    // Built once on the first call and returned by reference after that; these ids get bindings
    // but no menu items.
    static const QList<QPair<int, Binding>> list = [] {
        const Row rows[] = {
            {13109, "&Quick help", "OPENQUICKHELP"}, {13110, "&Select Font", "SELECTFONT"},
            {13111, "&Left", "TEXTLEFT"},            {13112, "&Center", "TEXTCENTER"},
            {13113, "&Right", "TEXTRIGHT"},          {13114, "&Justify", "TEXTJUSTIFY"},
            {13115, "&Save changes", "SAVE"},        {13117, "&Print", "PRINTIT"},
            {13121, "Edit &Layout", "EDITLAYOUT"},   {13122, "Edit &Form", "EDITFORM"},
            {13123, "&Preview as printed", "FORMVIEW"}, {13124, "Edit &Background", "EDITBACK"},
            {13130, "&Bold", "FONTBOLD"},            {13131, "&Italic", "FONTITALIC"},
            {13132, "&Underline", "FONTUNDERLINE"},  {13133, "&Color", "FONTCOLOR"},
        };
        QList<QPair<int, Binding>> out;
        for (const Row &r : rows)
            out.append({r.id, bind(r)});
        return out;
    }();
    return list;
}

STANDARDSHELLMENU::STANDARDSHELLMENU(QWidget *owner)
    : QMenuBar(owner)
{
    setObjectName(QStringLiteral("STANDARDSHELLMENU"));
    setNativeMenuBar(false);
    // The id comes from the data set by wire; an action without data, such as a separator, gives
    // 0.
    connect(this, &QMenuBar::hovered, this, [this](QAction *a) { emit highlighted(a->data().toInt()); });

    QMenu *selection = addPopup(this, ids::Selection, QStringLiteral("FILE"), QStringLiteral("&Selection"));
    // Set after addPopup, which stores the popup's binding with an empty help context.
    m_bindings[ids::Selection].helpContext = QStringLiteral("File");
    for (const Row &r : kSelection) {
        if (r.id)
            addCommand(selection, r.id, bind(r));
        else
            selection->addSeparator();
    }
    QMenu *recent = addPopup(selection, ids::RecentPopup, QStringLiteral("SELECTION_RECENT_SELECTIONS"),
                             QStringLiteral("&Recent selections"));
    // An anchor for the recent list: GETLAST5 inserts the recent items before it with INSERTITEM,
    // which needs an item inside a popup, and then deletes it.
    addCommand(recent, ids::RecentPlaceholder,
               {QStringLiteral("SELECTION_RECENT_SELECTIONS_SELECTIONS"), QStringLiteral("selections"), {}, {}});
    selection->addSeparator();
    QAction *exit = addCommand(selection, ids::Exit,
                               {QStringLiteral("FILEEXIT"), QStringLiteral("E&xit"),
                                QStringLiteral("End of application"), QStringLiteral("File_Exit")});
    // Only the action text gains the shortcut hint; the stored caption stays "E&xit", which is
    // what COMMAND passes to NOTAVAILABLE.
    exit->setText(QStringLiteral("E&xit\tAlt+F4"));
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    QMenu *utilities = addPopup(this, ids::Utilities, QStringLiteral("_UTILITIES"), QStringLiteral("&Utilities"));
    for (const Row &r : kUtilities)
        addCommand(utilities, r.id, bind(r));

    QMenu *help = addPopup(this, ids::Help, QStringLiteral("_HELP"), QStringLiteral("&Help"));
    QAction *index = addCommand(help, ids::HelpIndex,
                                {QStringLiteral("HELPCONTENTS"), QStringLiteral("&Help Index"),
                                 QStringLiteral("Index of Help"), QStringLiteral("Help_Contents")});
    index->setText(QStringLiteral("&Help Index\tF1"));
    index->setShortcut(QKeySequence(Qt::Key_F1));
    addCommand(help, 30307, {QStringLiteral("HELPPDF"), QStringLiteral("User &Manual"), {}, {}});
    help->addSeparator();
    addCommand(help, 30309, {QStringLiteral("WEBFAQS"), QStringLiteral("&FAQs"), {}, {}});

    QMenu *order = addPopup(this, ids::OrderStock, QStringLiteral("_ORDER_BLANK_STOCK"),
                            QStringLiteral("Order &Blank Stock"));
    for (const Row &r : kOrder)
        addCommand(order, r.id, bind(r));

    // "&About" is a command directly on the menu bar.
    const Binding about{QStringLiteral("HELPABOUTDIALOG"), QStringLiteral("&About"), {}, {}};
    // About has no popup, so it skips addCommand; its binding must go in before wire so wire finds
    // its method.
    QAction *aboutAction = addAction(about.caption);
    m_bindings.insert(ids::About, about);
    m_items.insert(ids::About, aboutAction);
    wire(aboutAction, ids::About);

    QMenu *kvl = addPopup(this, ids::Kvl, QStringLiteral("_KVL"), QStringLiteral("KVL"));
    addCommand(kvl, 30318, {QStringLiteral("WEBKVL1"), web::kKvlSite, {}, {}});
    addCommand(kvl, 30319, {QStringLiteral("WEBKVL2"), web::kKvlOrder, {}, {}});
}

QMenu *STANDARDSHELLMENU::addPopup(QWidget *parent, int id, const QString &method, const QString &caption)
{
    auto *menu = new QMenu(caption, parent);
    // Any parent that is not the bar is taken to be a QMenu.
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        bar->addMenu(menu);
    else
        static_cast<QMenu *>(parent)->addMenu(menu);
    // Both the binding and the m_popups entry go in before wire, so the popup action gets its
    // method tag and is not connected to command.
    m_bindings.insert(id, {method, caption, {}, {}});
    m_items.insert(id, menu->menuAction());
    m_popups.insert(id, menu);
    wire(menu->menuAction(), id);
    // The bar's hovered signal covers only the bar's own entries, so each popup forwards the
    // hovers of its items.
    connect(menu, &QMenu::hovered, this, [this](QAction *a) { emit highlighted(a->data().toInt()); });
    return menu;
}

QAction *STANDARDSHELLMENU::addCommand(QMenu *menu, int id, const Binding &b, QAction *before)
{
    auto *a = new QAction(b.caption, menu);
    if (before)
        menu->insertAction(before, a);
    else
        menu->addAction(a);
    // Reusing an id replaces the stored binding and action pointer for that id.
    m_bindings.insert(id, b);
    m_items.insert(id, a);
    wire(a, id);
    return a;
}

void STANDARDSHELLMENU::wire(QAction *a, int id)
{
    // Hover forwarding, itemIds and barIds all read the id back from here.
    a->setData(id);
    const auto it = m_bindings.constFind(id);
    // Tagged the common way too, so code that knows only the GUI layer finds it by id.
    gui::setCommand(a, id, it != m_bindings.constEnd() ? it->method.toLatin1() : QByteArray());
    if (it != m_bindings.constEnd() && !it->description.isEmpty())
        a->setStatusTip(it->description);
    // Opening a popup is not a command, so popup actions emit nothing.
    if (!m_popups.contains(id))
        connect(a, &QAction::triggered, this, [this, id] { emit command(id); });
}

void STANDARDSHELLMENU::REGISTERITEM(int id, const Binding &binding)
{
    m_bindings.insert(id, binding);
    // Designer bindings have no item, so only the binding is stored; an existing status tip stays
    // when the new description is empty.
    if (QAction *a = item(id); a && !binding.description.isEmpty())
        a->setStatusTip(binding.description);
}

bool STANDARDSHELLMENU::INSERTITEM(int id, const Binding &binding, int beforeId)
{
    QAction *before = item(beforeId);
    if (!before)
        return false;
    // The anchor's menu is not recorded, so each popup is searched in turn. An item sitting
    // directly on the bar, such as About, is in no popup and gives false.
    for (const auto &p : m_popups) {
        if (p && p->actions().contains(before)) {
            QAction *a = addCommand(p, id, binding, before);
            // Set unconditionally, so an empty description clears the tip.
            a->setStatusTip(binding.description);
            return true;
        }
    }
    return false;
}

bool STANDARDSHELLMENU::DELETEITEM(int id)
{
    QAction *a = item(id);
    if (!a)
        return false;
    // The child items are destroyed with the menu, so their QPointers in m_items turn null and
    // item() returns null for them.
    if (QMenu *p = popup(id)) {
        m_popups.remove(id);
        m_items.remove(id);
        delete p; // removes its action from the parent too
        return true;
    }
    // The binding is kept, so binding(id) still answers for a deleted item.
    m_items.remove(id);
    delete a;
    return true;
}

bool STANDARDSHELLMENU::ENABLEITEM(int id)
{
    QAction *a = item(id);
    if (a)
        a->setEnabled(true);
    return a != nullptr;
}

bool STANDARDSHELLMENU::DISABLEITEM(int id)
{
    QAction *a = item(id);
    if (a)
        a->setEnabled(false);
    return a != nullptr;
}

std::optional<Binding> STANDARDSHELLMENU::binding(int id) const
{
    const auto it = m_bindings.constFind(id);
    if (it == m_bindings.constEnd())
        return std::nullopt;
    return *it;
}

QAction *STANDARDSHELLMENU::item(int id) const
{
    // Null both for an unknown id and for an action that has since been destroyed.
    return m_items.value(id).data();
}

QMenu *STANDARDSHELLMENU::popup(int id) const
{
    return m_popups.value(id).data();
}

bool STANDARDSHELLMENU::isItemEnabled(int id) const
{
    QAction *a = item(id);
    return a && a->isEnabled();
}

QList<int> STANDARDSHELLMENU::itemIds(int popupId) const
{
    QList<int> out;
    if (QMenu *p = popup(popupId)) {
        for (QAction *a : p->actions())
            out.append(a->isSeparator() ? 0 : a->data().toInt());
    }
    return out;
}

QList<int> STANDARDSHELLMENU::barIds() const
{
    QList<int> out;
    // A popup's entry gives its popup id, and About gives ids::About.
    for (QAction *a : actions())
        out.append(a->data().toInt());
    return out;
}

} // namespace pv::app
