#pragma once
// The designer toolbar MYTOOLBAR: the main button strip, the font-face and
// font-size boxes and the second strip with the text-format buttons. Its
// buttons deliver command ids to the main window; its pressed states are
// set only through CLICKITEM/UNCLICKITEM.
#include "drawing/toolbarfonts.h"

#include <QHash>
#include <QPointer>
#include <QToolBar>

namespace pv::app {

class STANDARDSHELLWINDOW;

class MYTOOLBAR : public QToolBar
{
    Q_OBJECT
public:
    // The strip names of the two button strips.
    static inline const QString kMainStrip = QStringLiteral("MAINTOOLBAR");
    static inline const QString kSubStrip = QStringLiteral("SUBTOOLBAR");

    explicit MYTOOLBAR(STANDARDSHELLWINDOW *owner);

    // Button operations by command id; false when there is no such button.
    bool ENABLEITEM(int command);
    bool DISABLEITEM(int command);
    bool CLICKITEM(int command, const QString &strip = {});
    bool UNCLICKITEM(int command, const QString &strip = {});
    bool ISCLICKED(int command, const QString &strip = {}) const;
    bool isItemEnabled(int command) const;

    QAction *button(int command) const;
    QString tipText(int command) const;
    // Command ids of a strip's buttons, in order; separators as 0.
    QList<int> stripCommands(const QString &strip) const;

    drawing::CBSPECIAL *faceBox() const { return m_face; }
    drawing::CBSPECIALSIZE *sizeBox() const { return m_size; }

signals:
    void command(int id);

private:
    void addButton(QToolBar *strip, int command, const QIcon &icon, const QString &tip);
    QAction *addSeparator();
    void chosen(drawing::CBSPECIAL *box);
    void typed(drawing::CBSPECIAL *box);

    STANDARDSHELLWINDOW *m_owner;
    QString m_current; // the strip that buttons and separators now join
    QPointer<drawing::CBSPECIAL> m_face;
    QPointer<drawing::CBSPECIALSIZE> m_size;
    QHash<int, QAction *> m_buttons;
    QHash<QAction *, QString> m_stripOf;
};

} // namespace pv::app
