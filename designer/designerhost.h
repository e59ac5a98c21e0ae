#pragma once
// What a designer window needs of the main window that holds it: toolbar,
// menu, status bar, the child list and the commands that open designers.
// The main window implements it; tests give a small stand-in.
#include "designer/openid.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace pv::designer {

// The main window's current font (SFACE, NPTS, LBOLD, LITALIC, LUNDERLINE,
// NRED/NGREEN/NBLUE), shown by the toolbar and shared by every designer.
struct FontState
{
    QString face;
    int points = 0;
    bool bold = false, italic = false, underline = false;
    QColor colour = Qt::black;
};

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

    // The font state: showing a new one updates the toolbar (SETFONTINFO);
    // showing an alignment (1-4, 0 none) presses its button (SETALIGNMENT).
    virtual FontState fontState() const { return {}; }
    virtual void showFontState(const FontState &) {}
    virtual void showAlignment(int) {}
    // CHECKFONT: the active designer's selected block takes that attribute
    // of the font state.
    virtual void checkFont(int) {}
    // The pressed state of the toolbar's toggle buttons.
    virtual bool isToolbarItemPressed(int) const { return false; }
    virtual void setToolbarItemPressed(int, bool) {}
};

} // namespace pv::designer
