#pragma once
// What a designer window needs of the main window that holds it: toolbar,
// menu, status bar, the child list and the commands that open designers.
// The main window implements it; tests give a small stand-in.
#include "designer/openid.h"

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace pv::designer {

class DesignerHost
{
public:
    virtual ~DesignerHost() = default;

    virtual QWidget *hostWindow() = 0;
    // The designer toolbar's buttons by command id; none when it has no toolbar.
    virtual bool hasDesignerToolbar() const = 0;
    virtual void enableToolbarItem(int id, bool enabled) = 0;
    virtual bool isToolbarItemEnabled(int id) const = 0;
    virtual void showDesignerToolbar(bool show) = 0;
    virtual void setFontBoxesEnabled(bool enabled) = 0;
    // Items of the main menu by command id (the Selection commands).
    virtual void enableMenuItem(int id, bool enabled) = 0;
    virtual void setStatusPermanentText(const QString &text) = 0;
    virtual void setStatusMessage(const QString &text) = 0;
    // The size of the area that holds the designer windows.
    virtual QSize clientArea() const = 0;

    virtual bool isQuitting() const = 0;               // LQUITING
    virtual int openDesignerCount() const = 0;         // ACHILDWINDOWS
    virtual void designerActivated(QWidget *designer) = 0; // OACTIVE
    virtual void REMOVECHILD(QWidget *designer) = 0;
    virtual void GETLAST5(bool disable) = 0;
    virtual std::vector<RecentLayout> recentLayouts() const = 0; // ARECENT
    // Runs a Selection command with an optional open id.
    virtual void openSelection(const QString &method, const std::optional<QString> &openId) = 0;
    // Shows a help topic of the help file.
    virtual void showHelp(const QString &topic) = 0;
};

} // namespace pv::designer
