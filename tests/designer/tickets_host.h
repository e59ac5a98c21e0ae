#pragma once
// A stand-in main window for designer tests: toolbar, menu and status bar
// as the designer uses them, and a record of what it was asked.
#include "designer/designerhost.h"
#include "designer/modes.h"
#include "designer/tickets.h"
#include "drawing/fonts.h"
#include "platform/gui/commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <memory>

namespace pvtest {

// Types text into a widget as a keyboard layout of its script would: one key
// per character, whatever the character (QTest's key clicks know ASCII
// only), with the key symbol X gives it and the text Qt's X plugin makes of
// that (with fromUcs4(), which drops a zero-width no-break space).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const char32_t u : text.toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        const quint32 keysym = u < 0x100 ? u : 0x1000000 + u;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, 0, keysym, 0, c);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, 0, keysym, 0, c);
        QApplication::sendEvent(widget, &release);
    }
}

// A font dialog answered with a face, then cancelled each time it is shown
// again; asked counts the showings.
inline pv::drawing::FontAnswerer faceThenCancel(const QString &face, int &asked)
{
    return [face, &asked](const pv::gui::LogFont &, QColor) -> std::optional<pv::drawing::FontChoice> {
        if (asked++ > 0)
            return std::nullopt;
        pv::drawing::FontChoice c;
        c.face = face;
        c.pointSizeTenths = 140;
        return c;
    };
}

// The action of a context menu (popups searched too) that calls a method.
inline QAction *findAction(QMenu &menu, const QByteArray &method)
{
    for (QAction *a : menu.actions()) {
        if (a->menu()) {
            if (QAction *inner = findAction(*a->menu(), method))
                return inner;
        } else if (pv::gui::commandMethod(a) == method) {
            return a;
        }
    }
    return nullptr;
}

class TestHost : public QMainWindow, public pv::designer::DesignerHost
{
public:
    TestHost()
    {
        resize(1024, 740);
        toolbar = addToolBar(QStringLiteral("designer"));
        using namespace pv::designer::cmd;
        for (int id : {QuickHelp, TextLeft, TextCenter, TextRight, TextJustify, Save, Print, SelectMode, TextMode,
                       PreviewMode, BackgroundMode, Bold, Italic, Underline, Colour}) {
            QAction *a = toolbar->addAction(QString::number(id));
            pv::gui::setCommand(a, id, QByteArray());
        }
        QMenu *selection = menuBar()->addMenu(QStringLiteral("&Selection"));
        for (const auto &c : pv::designer::selectionCommands()) {
            QAction *a = selection->addAction(QString::fromUtf16(c.caption));
            pv::gui::setCommand(a, c.id, c.method);
        }
        toolbar->hide();
    }

    // Designers tell their host when they go: they must go while it is whole.
    ~TestHost() override { qDeleteAll(findChildren<pv::designer::DesignerWindow *>()); }

    QWidget *hostWindow() override { return this; }
    bool hasDesignerToolbar() const override { return true; }
    void enableToolbarItem(int id, bool on) override
    {
        on ? pv::gui::ENABLEITEM(toolbar, id) : pv::gui::DISABLEITEM(toolbar, id);
    }
    bool isToolbarItemEnabled(int id) const override { return pv::gui::ISENABLED(toolbar, id); }
    void enableMenuItem(int id, bool on) override
    {
        on ? pv::gui::ENABLEITEM(menuBar(), id) : pv::gui::DISABLEITEM(menuBar(), id);
    }
    void showDesignerToolbar(bool show) override { toolbarShown = show; }
    void setFontBoxesEnabled(bool enabled) override { fontBoxes = enabled; }
    void setStatusPermanentText(const QString &text) override { permanentText = text; }
    void setStatusMessage(const QString &text) override { message = text; }
    QSize clientArea() const override { return client; }
    bool isQuitting() const override { return quitting; }
    int openDesignerCount() const override { return open; }
    void designerActivated(QWidget *d) override { active = d; }
    void REMOVECHILD(QWidget *) override
    {
        ++removed;
        open = std::max(0, open - 1);
    }
    void GETLAST5(bool disable) override { last5Calls.push_back(disable); }
    std::vector<pv::designer::RecentLayout> recentLayouts() const override { return recent; }
    void openSelection(const QString &method, const std::optional<QString> &openId) override
    {
        reopened.push_back({method, openId});
    }
    void showHelp(const QString &topic) override { helpTopic = topic; }
    pv::designer::FontState fontState() const override { return font; }
    void showFontState(const pv::designer::FontState &state) override
    {
        font = state;
        ++fontShown;
    }
    void showAlignment(int a) override { alignment = a; }
    // As the main window does: the designer's selected block takes it.
    void checkFont(int what) override
    {
        checked.push_back(what);
        auto *d = qobject_cast<pv::designer::DesignerWindow *>(active ? active : lastOpened.data());
        if (d && d->OSELEDIT)
            d->RTFSETFONT(d->OSELEDIT, what);
    }
    bool isToolbarItemPressed(int id) const override { return pressed.contains(id); }
    void setToolbarItemPressed(int id, bool on) override
    {
        if (on)
            pressed.insert(id);
        else
            pressed.remove(id);
    }

    // The delivered sample raffle ticket, opened from the recent list.
    pv::designer::TICKETS *openSampleRaffle()
    {
        recent = {{QStringLiteral("T401"), QStringLiteral("Sample raffle ticket")}};
        return openTickets(QStringLiteral("T4011"));
    }

    // Opens a designer as the main window's opening commands do.
    pv::designer::TICKETS *openTickets(const QString &openId)
    {
        auto *t = new pv::designer::TICKETS(this, this, openId);
        if (t->endedAtCreation())
            return nullptr;
        ++open;
        lastOpened = t;
        t->setParent(this, Qt::Window);
        t->fitIntoHost();
        t->show();
        return t;
    }

    QToolBar *toolbar = nullptr;
    bool toolbarShown = false;
    bool fontBoxes = false;
    QString permanentText;
    QString message;
    QSize client{1000, 700};
    bool quitting = false;
    int open = 0;
    int removed = 0;
    QWidget *active = nullptr;
    std::vector<bool> last5Calls;
    std::vector<pv::designer::RecentLayout> recent;
    struct Reopen { QString method; std::optional<QString> openId; };
    std::vector<Reopen> reopened;
    QString helpTopic;
    pv::designer::FontState font;
    int fontShown = 0;
    int alignment = -1;
    std::vector<int> checked;
    QSet<int> pressed;
    QPointer<QWidget> lastOpened;
};

} // namespace pvtest
