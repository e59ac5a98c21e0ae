/*
 * Wrappers over a QListWidget that turn its zero-based rows into the 1-based item numbers of the
 * header, with 0 for none and for a null list. The setters block the list's signals while they
 * change it.
 */
#include "platform/gui/listbox.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace pv::gui {

int ITEMCOUNT(const QListWidget *list) { return list ? list->count() : 0; }

int CURRENTITEMNO(const QListWidget *list)
{
    // An item that is current but not selected counts as none, so a list whose selection was
    // cleared reports 0 even though Qt still holds a current row.
    if (!list || !list->currentItem() || !list->currentItem()->isSelected())
        return 0;
    return list->currentRow() + 1;
}

void setCURRENTITEMNO(QListWidget *list, int n)
{
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    if (n >= 1 && n <= list->count()) {
        list->setCurrentRow(n - 1);
    } else {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

QString CURRENTITEM(const QListWidget *list)
{
    const int n = CURRENTITEMNO(list);
    return n ? list->item(n - 1)->text() : QString();
}

void FILLUSING(QListWidget *list, const QStringList &items)
{
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(items);
}

int FINDITEM(const QListWidget *list, const QString &text)
{
    if (!list)
        return 0;
    // A prefix match in any case: with text "ab", items "Cab" and "Abc" give 2.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive))
            return i + 1;
    return 0;
}

} // namespace pv::gui
