#pragma once
// The main menu STANDARDSHELLMENU with its accelerators, and the bindings of
// command ids to method names. Menu items, accelerators and toolbar buttons
// share one id space; a command id is carried out by the method its binding
// names (see commands.h).
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>

#include <optional>

namespace pv::app {

struct Binding
{
    QString method;
    QString caption;
    QString description; // shown in the status bar while the item is highlighted
    QString helpContext;
};

// Command ids of the main menu (the template) and of the designer bindings.
namespace ids {
constexpr int Selection = 30277, CustomFormats = 30288, RecentPopup = 30293, RecentPlaceholder = 30294,
              Exit = 30297, Utilities = 30298, PrinterSetup = 30299, Help = 30305, HelpIndex = 30306,
              OrderStock = 30310, KvlOrdering = 30311, About = 30316, Kvl = 30317;
constexpr int FirstRecent = 13001, LastRecent = 13005;
constexpr int QuickHelp = 13109, SelectFont = 13110, TextLeft = 13111, TextCenter = 13112, TextRight = 13113,
              TextJustify = 13114, Save = 13115, Print = 13117, EditLayout = 13121, EditForm = 13122,
              FormView = 13123, EditBack = 13124, FontBold = 13130, FontItalic = 13131,
              FontUnderline = 13132, FontColor = 13133;
constexpr int FirstSelection = 30278, LastTicketSelection = 30287, Auction = 30290, Bucket = 30291;
} // namespace ids

// The sixteen designer bindings (no menu items), in id order.
const QList<QPair<int, Binding>> &designerBindings();

class STANDARDSHELLMENU : public QMenuBar
{
    Q_OBJECT
public:
    // Builds the menu from the template with every binding of the template,
    // and the accelerators Alt+F4 (Exit) and F1 (Help Index).
    explicit STANDARDSHELLMENU(QWidget *owner = nullptr);

    void REGISTERITEM(int id, const Binding &binding);
    // Inserts a command item before the item beforeId (in that item's popup)
    // and registers its binding; false when beforeId is no item.
    bool INSERTITEM(int id, const Binding &binding, int beforeId);
    // Deletes an item, or a whole popup when id names one.
    bool DELETEITEM(int id);
    bool ENABLEITEM(int id);
    bool DISABLEITEM(int id);

    std::optional<Binding> binding(int id) const;
    QAction *item(int id) const;
    QMenu *popup(int id) const;
    bool hasItem(int id) const { return item(id) != nullptr; }
    bool isItemEnabled(int id) const;
    // Ids of the items of a popup, top to bottom; separators as 0.
    QList<int> itemIds(int popupId) const;
    // Ids of the menu-bar entries, left to right.
    QList<int> barIds() const;

signals:
    void command(int id);
    void highlighted(int id);

private:
    QMenu *addPopup(QWidget *parent, int id, const QString &method, const QString &caption);
    QAction *addCommand(QMenu *menu, int id, const Binding &b, QAction *before = nullptr);
    void wire(QAction *a, int id);

    QHash<int, Binding> m_bindings;
    QHash<int, QPointer<QAction>> m_items;
    QHash<int, QPointer<QMenu>> m_popups;
};

} // namespace pv::app
