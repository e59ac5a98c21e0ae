#pragma once
// STANDARDSHELLWINDOW: the one main window, an MDI frame in which every
// designer opens as a child. It carries the menu, the designer toolbar, the
// status bar with its clock, and the state that designers and toolbar share.
#include "app/designertoolbar.h"
#include "app/shellmenu.h"
#include "app/stockpreview.h"
#include "designer/designerhost.h"
#include "drawing/fontdialog.h"
#include "drawing/toolbarfonts.h"
#include "platform/dbf/fileio.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QDialog>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace pv::gui { class Dialog; }

namespace pv::app {

// Before the main window is made, a start that opens the data files may
// wait for another copy or finish a replacement it cut short: the wait is
// shown in a window of its own, with the event loop running, and what was
// finished is told by the main window once it is made.
void watchFolderBeforeMainWindow();
// Told by the main window once it is made, as a finished replacement is.
void noteBeforeMainWindow(const QString &text);

// Designers reach the main window through DesignerHost (toolbar, menu,
// status bar, child list, recent list); commands reach them by method name
// (Q_INVOKABLE), and CHECKFONT asks the active one for RTFSETFONT(block, what)
// on its OSELEDIT property when that is a MULTIRICH block.
class STANDARDSHELLWINDOW : public QMainWindow, public drawing::FontHost, public designer::DesignerHost
{
    Q_OBJECT
public:
    // Creation, its post-initialisation included (printer settings, the
    // start-up merge, the recent list). When the previous-version question
    // was closed the program ends: endedAtCreation() is then true.
    explicit STANDARDSHELLWINDOW(QObject *owner = nullptr);
    ~STANDARDSHELLWINDOW() override;

    bool endedAtCreation() const { return m_ended; }

    // Exported members, read and written by designers and the toolbar.
    QList<QPointer<QWidget>> ACHILDWINDOWS;
    QPointer<QWidget> OIMGR;
    bool LQUITING = false;
    QPointer<drawing::CBSPECIAL> O_FACECB;
    QPointer<drawing::CBSPECIALSIZE> O_SIZECB;
    int NRED = 0, NGREEN = 0, NBLUE = 0;
    QString SFACE;
    int NPTS = 0;
    bool LITALIC = false, LBOLD = false, LUNDERLINE = false;
    int NALIGN = 0;
    // The designer activated last; null once it is destroyed.
    QPointer<QWidget> OACTIVE;
    QString CVER;
    // The font sample while it is shown; null once it is destroyed.
    QPointer<drawing::FONTSAMPLE> OFONTSHOW;

    QMdiArea *mdiArea() const { return m_mdi; }
    STANDARDSHELLMENU *MENU() const { return m_menu; }
    MYTOOLBAR *TOOLBAR() const { return m_toolbar; }
    QLabel *clockLabel() const { return m_clock; }

    // Carries out a command id: the bound method of the main window when it
    // has one, else of the active designer. False when nothing ran it.
    bool COMMAND(int id);
    // The same by method name.
    bool runCommand(const QString &method);
    // Whether a command's method is carried out by this window or by the
    // designers it can open; a command that is not says so when chosen.
    bool reachesMethod(const QString &method) const;
    // Tells the user that the command of that caption is not in this version.
    void NOTAVAILABLE(const QString &caption);
    // The designer that designer commands go to: the active MDI child.
    QWidget *activeDesigner() const;

    Q_INVOKABLE void FILEEXIT();
    Q_INVOKABLE void PRINTSET();
    Q_INVOKABLE void THEATERBLOCKS();
    Q_INVOKABLE void GETLAST5(bool disable = false) override;
    Q_INVOKABLE void OPENQUICKHELP();
    // A menu highlight: ends the splash and shows the stock picture of a
    // Selection item beside the menu (none while a designer is open).
    Q_INVOKABLE void MENUSELECT(int id);
    // The format preview now shown, or null.
    TSIZE *formatPreview() const { return m_preview; }

    // Help, manual, web pages and about box (shell_help.cpp)
    Q_INVOKABLE void HELPCONTENTS();
    Q_INVOKABLE void HELPPDF();
    Q_INVOKABLE void WEBFAQS();
    Q_INVOKABLE void WEBORDERSTOCK();
    Q_INVOKABLE void WEBAUCTIONCARDS();
    Q_INVOKABLE void WEBCUSTOM();
    Q_INVOKABLE void WEBKVLORDER();
    Q_INVOKABLE void WEBKVL1();
    Q_INVOKABLE void WEBKVL2();
    Q_INVOKABLE void HELPABOUTDIALOG();
    // Opens an http or https address in the desktop's browser; refuses, with
    // a message, any other kind of address.
    void openWebPage(const QString &address);

    // The utilities (shell_tools.cpp)
    Q_INVOKABLE void SELECTWINNER();
    Q_INVOKABLE void OPENIMAGES();
    Q_INVOKABLE bool SAVEDATAFILES();
    Q_INVOKABLE bool GETDATAFILES();

    // Font state (shell_font.cpp)
    Q_INVOKABLE void SETFONTINFO();
    Q_INVOKABLE void SETALIGNMENT();
    Q_INVOKABLE void CHECKFONT(int what);
    Q_INVOKABLE void LISTBOXSELECT();
    void FONTSHOW(const QPoint &point, const QString &face, int points) override;
    QPoint fontSamplePoint(const QWidget *box) const override;
    void closeFontSample();

    // Opening designers and the child list (shell_designers.cpp)
    Q_INVOKABLE void OPENTICKETS3(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS3L(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS4(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS5(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS6(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS6L(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS6D(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS8(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS8S(const QString &openId = {});
    Q_INVOKABLE void OPENTICKETS10(const QString &openId = {});
    Q_INVOKABLE void OPENCUSTOM(const QString &openId = {});
    Q_INVOKABLE void OPENAUCTION(const QString &openId = {});
    Q_INVOKABLE void OPENBUCKET(const QString &openId = {});
    Q_INVOKABLE void OPENITEM1();
    Q_INVOKABLE void OPENITEM2();
    Q_INVOKABLE void OPENITEM3();
    Q_INVOKABLE void OPENITEM4();
    Q_INVOKABLE void OPENITEM5();
    Q_INVOKABLE void SETRECENT();
    bool ISCHILDOPEN(const QString &prefix) const;
    // TRUE when the list holds a window of that class (its own name, without
    // namespace: "TICKETS", "AUCTION").
    bool CHILDFOUND(const QByteArray &className) const;

    // DesignerHost
    QWidget *hostWindow() override { return this; }
    bool hasDesignerToolbar() const override { return m_toolbar; }
    void enableToolbarItem(int id, bool enabled) override;
    bool isToolbarItemEnabled(int id) const override;
    void showDesignerToolbar(bool show) override;
    void setFontBoxesEnabled(bool enabled) override;
    void enableMenuItem(int id, bool enabled) override;
    void setStatusPermanentText(const QString &text) override;
    void setStatusMessage(const QString &text) override;
    QSize clientArea() const override;
    bool isQuitting() const override { return LQUITING; }
    int openDesignerCount() const override;
    void designerActivated(QWidget *designer) override { OACTIVE = designer; }
    Q_INVOKABLE void REMOVECHILD(QWidget *designer) override;
    std::vector<designer::RecentLayout> recentLayouts() const override;
    void openSelection(const QString &method, const std::optional<QString> &openId) override;
    void showHelp(const QString &topic) override;
    designer::FontState fontState() const override;
    void showFontState(const designer::FontState &state) override;
    void showAlignment(int alignment) override;
    void checkFont(int what) override { CHECKFONT(what); }
    bool isToolbarItemPressed(int id) const override;
    void setToolbarItemPressed(int id, bool pressed) override;
    QLabel *statusTextLabel() const { return m_statusText; }

    QString fontFace() const override { return SFACE; }
    int fontPoints() const override { return NPTS; }
    bool fontBold() const override { return LBOLD; }
    bool fontItalic() const override { return LITALIC; }
    bool fontUnderline() const override { return LUNDERLINE; }
    QColor fontColor() const override { return QColor(NRED & 0xFF, NGREEN & 0xFF, NBLUE & 0xFF); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void POSTINIT();
    // Shows, and ends showing, a wait for another copy of the program.
    void showWait(const QString &what);
    // A replacement of the data files cut short was finished or undone:
    // the user is told once the command at hand is done.
    void noteFolderChange(const QString &text);
    void showFolderNotices();
    void installMenu(STANDARDSHELLMENU *menu);
    // Closes every designer; false when one refused.
    bool closeDesigners();
    // Closes every designer with the quitting flag set; false when one refused.
    bool endRun();
    void openSelectionCommand(const char *method, const QString &openId);
    void endPreview();
    // Keeps the focus in the designer in front as the main window is activated.
    void keepActiveDesigner();
    void openRecent(int position);
    // Creates, lists and shows a designer; null when it ended during its creation.
    QWidget *openDesigner(designer::DesignerClass cls, const QString &openId);

    QMdiArea *m_mdi = nullptr;
    QPointer<STANDARDSHELLMENU> m_menu;
    QPointer<MYTOOLBAR> m_toolbar;
    QPointer<TSIZE> m_preview; // OPREVIEW
    QLabel *m_clock = nullptr;
    QLabel *m_statusText = nullptr;
    QString m_lastBackupFolder; // where this run last backed up or restored
    QTimer m_clockTimer;
    bool m_waiting = false;
    QPointer<QDialog> m_waitWindow;
    // Each user action waits for other copies once.
    dbf::io::BriefWaitBudget m_oneWaitPerAction;
    QStringList m_notices;
    bool m_ended = false;
    bool m_shuttingDown = false;
    bool m_exiting = false;
    bool m_closingForGood = false;
    bool m_closeAfterManager = false;
    // The graphics manager's SHOW waiting further down the stack, or null.
    gui::Dialog *waitingManager() const;
};

} // namespace pv::app
