#pragma once
// List box access as the program's dialogs use it: item numbers count from
// 1 and 0 means none. Changes made here raise no selection event.
#include <QString>
#include <QStringList>

class QListWidget;

namespace pv::gui {

int ITEMCOUNT(const QListWidget *list);
// Number of the current item, 0 when none.
int CURRENTITEMNO(const QListWidget *list);
// Makes item n current and selected; 0 (or a number out of range) selects none.
void setCURRENTITEMNO(QListWidget *list, int n);
// Text of the current item, empty when none.
QString CURRENTITEM(const QListWidget *list);
// Replaces the items.
void FILLUSING(QListWidget *list, const QStringList &items);
// Number of the first item that begins with the text, in any case; 0 when none.
int FINDITEM(const QListWidget *list, const QString &text);

} // namespace pv::gui
