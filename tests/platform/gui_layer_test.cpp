/*
 * Exercises the pv::gui layer over Qt with GoogleTest. It covers a canvas whose y axis runs up
 * from the bottom edge, and controls and windows placed by their lower-left corner. It also covers
 * mouse and key events given in canvas terms, commands found by method name through menus,
 * accelerators and toolbars, and modal boxes and dialogs. The rest covers drawing contexts and
 * font records, list boxes, guarded closing, busy cursors, timers and child-frame title tips.
 * Modal boxes are answered by scoped hooks or zero-delay timers, so no test waits on a user. The
 * moc include at the end gives the Q_OBJECT classes defined here their meta-object code.
 */
#include "platform/gui/canvas.h"
#include "platform/gui/childframe.h"
#include "platform/gui/commands.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/drawcontext.h"
#include "platform/gui/listbox.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/system.h"
#include "platform/gui/widget.h"

#include <QApplication>
#include <QScreen>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPicture>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <gtest/gtest.h>

namespace gui_layer_test {

using namespace pv::gui;

TEST(GuiCanvas, ConvertsBothWays)
{
    // A canvas 300 high maps a point's y to 300 - y in both directions, so canvas (5, 120) is Qt
    // (5, 180). In every case here x is left as it is.
    const Canvas c{300};
    struct Case { QPoint canvas; QPoint qt; };
    for (const Case &k : {Case{{0, 0}, {0, 300}}, Case{{10, 300}, {10, 0}}, Case{{5, 120}, {5, 180}}}) {
        EXPECT_EQ(c.toQt(k.canvas), k.qt);
        EXPECT_EQ(c.fromQt(k.qt), k.canvas);
    }
    // A box of 40 x 20 whose lower-left corner is (10, 30) spans Qt rows 250-269.
    EXPECT_EQ(c.toQt(QPoint(10, 30), QSize(40, 20)), QRect(10, 250, 40, 20));
    // lowerLeftOf undoes the box mapping. The row just below the rect is 250 + 20 = 270, which
    // maps to 300 - 270 = 30.
    EXPECT_EQ(c.lowerLeftOf(QRect(10, 250, 40, 20)), QPoint(10, 30));
}

TEST(GuiControls, OriginIsTheLowerLeftCornerInTheOwnersCanvas)
{
    EventWidget owner;
    owner.resize(200, 100);
    EventWidget child(&owner);
    child.setSIZE(QSize(30, 10));
    child.setORIGIN(QPoint(20, 5));
    // Owner 200 high, child 10 high at origin y 5: the Qt top is 100 - 5 - 10 = 85.
    EXPECT_EQ(child.geometry(), QRect(20, 85, 30, 10));
    EXPECT_EQ(child.ORIGIN(), QPoint(20, 5));
    child.setSIZE(QSize(30, 40));   // growing keeps the top, so the origin moves down
    // The Qt top stays at 85 and the height becomes 40, so the bottom is at row 125 and the canvas
    // y is 100 - 125 = -25.
    EXPECT_EQ(child.ORIGIN(), QPoint(20, -25));

    // A plain Qt widget is placed the same way.
    QWidget plain(&owner);
    plain.resize(10, 10);
    setOriginOf(&plain, QPoint(0, 0));
    // A 10 x 10 widget at canvas (0, 0) gets Qt y 100 - 0 - 10 = 90.
    EXPECT_EQ(plain.pos(), QPoint(0, 90));
    EXPECT_EQ(originOf(&plain), QPoint(0, 0));
}

namespace {
// Reports a canvas height of 500 whatever its real size. Children are then placed against 500
// rather than the widget's height.
class CanvasOwner : public EventWidget
{
public:
    int canvasHeight() const override { return 500; }
};

// Logs the name of each handler it receives in seen. It keeps the last mouse position, the button
// flags and the key values for the tests to check.
class Recorder : public EventWidget
{
public:
    using EventWidget::EventWidget;
    QList<QString> seen;
    QPoint lastPos;
    bool left = false, right = false;
    int keyCode = 0, ascii = 0;
    void MOUSEBUTTONDOWN(MouseEvent &e) override { record("down", e); }
    void MOUSEBUTTONUP(MouseEvent &e) override { record("up", e); }
    void MOUSEDRAG(MouseEvent &e) override { record("drag", e); }
    void KEYDOWN(KeyEvent &e) override
    {
        seen << "keydown";
        keyCode = e.KEYCODE();
        ascii = e.ASCIICHAR();
    }
    void EXPOSE(ExposeEvent &e) override
    {
        seen << "expose";
        // The red fill lets KeysAndExpose check from a grab that this handler drew.
        e.dc.fillRect(rect(), Qt::red);
    }
private:
    void record(const char *what, MouseEvent &e)
    {
        seen << what;
        lastPos = e.POSITION();
        left = e.ISLEFTBUTTON();
        right = e.ISRIGHTBUTTON();
    }
};
} // namespace

TEST(GuiControls, WindowsAreOnTheScreensCanvas)
{
    // A popup owned by a window still sits on the screen, not in its owner.
    QWidget owner;
    owner.resize(300, 200);
    // Qt::Tool makes the popup a top-level window despite its parent, so it is placed against the
    // desktop.
    QWidget popup(&owner, Qt::Tool);
    popup.resize(40, 30);
    setOriginOf(&popup, QPoint(100, 500));
    // QRect::bottom is the last row, inclusive, so one is added to get the desktop height.
    const int desktop = QGuiApplication::primaryScreen()->virtualGeometry().bottom() + 1;
    // Canvas y 500 for a window 30 high puts the Qt top at desktop - 500 - 30.
    EXPECT_EQ(popup.pos(), QPoint(100, desktop - 500 - 30));
    EXPECT_EQ(originOf(&popup), QPoint(100, 500));
    Window top;
    top.resize(50, 50);
    top.setORIGIN(QPoint(10, 20));
    EXPECT_EQ(top.ORIGIN(), QPoint(10, 20));
}

TEST(GuiControls, OwnerCanvasHeightDecides)
{
    CanvasOwner owner;
    owner.resize(100, 100);
    QWidget child(&owner);
    child.resize(10, 10);
    setOriginOf(&child, QPoint(5, 480));
    // The owner is only 100 tall, yet the child's Qt y is 500 - 480 - 10 = 10, from the overridden
    // canvas height.
    EXPECT_EQ(child.pos(), QPoint(5, 10));
}

TEST(GuiEvents, MouseEventsCarryCanvasPositions)
{
    Recorder w;
    w.resize(200, 100);
    w.show();
    // On a widget 100 high, Qt (30, 10) is canvas (30, 100 - 10) = (30, 90).
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(w.lastPos, QPoint(30, 90));
    EXPECT_TRUE(w.left);
    EXPECT_FALSE(w.right);
    QTest::mouseMove(&w, QPoint(40, 20));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(w.lastPos, QPoint(40, 80));
    QTest::mousePress(&w, Qt::RightButton, {}, QPoint(1, 99));
    EXPECT_TRUE(w.right);
    // Qt (1, 99) is canvas (1, 100 - 99) = (1, 1).
    EXPECT_EQ(w.lastPos, QPoint(1, 1));
    EXPECT_TRUE(w.seen.contains("down"));
    EXPECT_TRUE(w.seen.contains("up"));
}

TEST(GuiEvents, DisabledControlPassesThePressToItsOwner)
{
    // Field controls are disabled so that the designer gets the mouse.
    Recorder owner;
    owner.resize(200, 100);
    // Parented to owner, so Qt frees it along with the owner.
    auto *control = new Recorder(&owner);
    control->setSIZE(QSize(50, 20));
    control->setORIGIN(QPoint(10, 10));
    control->DISABLE();
    owner.show();
    // Waits until the window is exposed so the synthetic clicks reach a mapped widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(control->seen.filter("down").isEmpty());
    ASSERT_TRUE(owner.seen.contains("down"));
    // The control's Qt rect is (10, 70, 50, 20), with 70 = 100 - 10 - 20. A click at (5, 5) is
    // owner Qt (15, 75), which is canvas (15, 100 - 75).
    EXPECT_EQ(owner.lastPos, QPoint(15, 25));   // in the owner's canvas
    control->ENABLE();
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
    // Once enabled, the control takes the press itself.
    EXPECT_TRUE(control->seen.contains("down"));
}

TEST(GuiEvents, KeysAndExpose)
{
    Recorder w;
    w.resize(20, 20);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyPress(&w, Qt::Key_Return);
    // Return gives key code 13. Down gives 0x28 and no character, and A gives an upper-case code
    // but a lower-case character when no modifier is held.
    EXPECT_EQ(w.keyCode, 13);
    QTest::keyPress(&w, Qt::Key_Down);
    EXPECT_EQ(w.keyCode, 0x28);
    EXPECT_EQ(w.ascii, 0);
    QTest::keyPress(&w, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(w.keyCode, 'A');
    EXPECT_EQ(w.ascii, 'a');
    // Rendering the widget runs its EXPOSE handler, and that handler's red fill is what pixel (5,
    // 5) is checked against.
    const QImage shot = w.grab().toImage();
    EXPECT_TRUE(w.seen.contains("expose"));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red));
}

namespace {
// dispatchCommand finds Q_INVOKABLE methods by name. withArgument is here to show that a method
// with a parameter is refused.
class Target : public QObject
{
    Q_OBJECT
public:
    QStringList ran;
    Q_INVOKABLE void FILEEXIT() { ran << "FILEEXIT"; }
    Q_INVOKABLE void EDITLAYOUT() { ran << "EDITLAYOUT"; }
    Q_INVOKABLE int withArgument(int) { return 0; }
};

// Has only EDITLAYOUT, so it takes that command only while it comes before the shell in the target
// list.
class Designer : public QObject
{
    Q_OBJECT
public:
    QStringList ran;
    Q_INVOKABLE void EDITLAYOUT() { ran << "EDITLAYOUT"; }
};
} // namespace

TEST(GuiCommands, DispatchByName)
{
    Target t;
    EXPECT_TRUE(dispatchCommand(&t, "FILEEXIT"));
    EXPECT_EQ(t.ran, QStringList{"FILEEXIT"});
    EXPECT_FALSE(dispatchCommand(&t, "NOSUCHMETHOD"));
    // Refused because the method takes a parameter.
    EXPECT_FALSE(dispatchCommand(&t, "withArgument"));   // commands take no arguments
    EXPECT_FALSE(dispatchCommand(&t, ""));
    EXPECT_FALSE(dispatchCommand(nullptr, "FILEEXIT"));
    // deleteLater is an inherited QObject slot. hasCommand only looks it up; it is never run.
    EXPECT_TRUE(hasCommand(&t, "deleteLater"));   // slots are commands too
    EXPECT_EQ(t.ran, QStringList{"FILEEXIT"});
}

TEST(GuiCommands, MenuItemsByIdRunOnTheFirstTargetThatHasTheMethod)
{
    QMenuBar bar;
    QMenu *file = bar.addMenu("&File");
    QMenu *sub = file->addMenu("&Modes");
    Target shell;
    Designer designer;
    bool designerOpen = true;
    CommandRouter router;
    // Toggling designerOpen changes which target runs, so the router asks this function for the
    // list again on each trigger.
    router.setTargets([&] {
        QList<QObject *> l;
        if (designerOpen)
            l << &designer;
        l << &shell;
        return l;
    });
    QList<int> unhandled;
    // unhandled carries the item id and command name when no target has the method.
    QObject::connect(&router, &CommandRouter::unhandled, [&](int id, const QByteArray &) { unhandled << id; });
    router.addItem(file, 100, "E&xit", "FILEEXIT", QKeySequence("Alt+F4"));
    router.addItem(sub, 13121, "&Select", "EDITLAYOUT");
    // Neither target has EDITFORM, so this item can only end up in unhandled.
    router.addItem(sub, 13122, "&Text", "EDITFORM");

    // 13121 lives in the Modes submenu, so findItem searches nested menus as well as the bar.
    ASSERT_NE(findItem(&bar, 13121), nullptr);
    findItem(&bar, 13121)->trigger();
    EXPECT_EQ(designer.ran, QStringList{"EDITLAYOUT"});
    EXPECT_TRUE(shell.ran.isEmpty());
    // With the designer gone from the list, the same item now reaches the shell.
    designerOpen = false;
    findItem(&bar, 13121)->trigger();
    EXPECT_EQ(shell.ran, QStringList{"EDITLAYOUT"});
    findItem(&bar, 100)->trigger();
    EXPECT_EQ(shell.ran.last(), "FILEEXIT");
    findItem(&bar, 13122)->trigger();
    // Only the EDITFORM item reached no target.
    EXPECT_EQ(unhandled, QList<int>{13122});

    EXPECT_TRUE(ISENABLED(&bar, 13122));
    EXPECT_TRUE(DISABLEITEM(&bar, 13122));
    EXPECT_FALSE(ISENABLED(&bar, 13122));
    EXPECT_TRUE(ENABLEITEM(&bar, 13122));
    EXPECT_TRUE(ISENABLED(&bar, 13122));
    EXPECT_TRUE(DELETEITEM(&bar, 13122));
    EXPECT_EQ(findItem(&bar, 13122), nullptr);
    // A second delete of the same id finds nothing and returns false, as do lookups of ids never
    // added.
    EXPECT_FALSE(DELETEITEM(&bar, 13122));
    EXPECT_FALSE(ENABLEITEM(&bar, 99999));
    EXPECT_FALSE(ISENABLED(&bar, 99999));
    // Modes held Select and Text; deleting Text leaves one action.
    EXPECT_EQ(sub->actions().size(), 1);
}

TEST(GuiCommands, AcceleratorRunsTheCommand)
{
    QWidget window;
    Target shell;
    CommandRouter router;
    router.setTargets([&] { return QList<QObject *>{&shell}; });
    // The accelerator is bound to the window rather than to a menu item.
    router.addAccelerator(&window, 100, "FILEEXIT", QKeySequence(Qt::Key_F4 | Qt::AltModifier));
    window.show();
    // Shortcuts fire only for the active window, so the test activates it and waits before sending
    // the keys.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(shell.ran, QStringList{"FILEEXIT"});
}

TEST(GuiCommands, ToolbarButtonsByMenuItemId)
{
    QWidget window;
    auto *bar = new QToolBar(&window);
    CommandRouter router;
    // No targets are set; the toolbar only needs to hold a checkable button with the id.
    router.addItem(bar, 13130, "B", "BOLD");
    EXPECT_EQ(toolbarOf(&window), bar);
    EXPECT_TRUE(CHECKITEM(bar, 13130, true));
    EXPECT_TRUE(findItem(bar, 13130)->isChecked());
    delete bar;
    // Deleting the toolbar makes toolbarOf return null.
    EXPECT_EQ(toolbarOf(&window), nullptr);
    QWidget other;
    auto *named = new QToolBar(&other);
    // setToolbarOf links the window to a toolbar owned by a different widget.
    setToolbarOf(&window, named);
    EXPECT_EQ(toolbarOf(&window), named);
    delete named;
    EXPECT_EQ(toolbarOf(&window), nullptr);   // not a dangling pointer
}

TEST(GuiMessageBox, AnsweredByTheTest)
{
    BoxRequest asked;
    // While the answerer lives, TEXTBOX hands it the request instead of showing a box. It records
    // the request and answers Retry.
    ScopedAnswerer answer([&](const BoxRequest &r) {
        asked = r;
        return Reply::Retry;
    });
    EXPECT_EQ(TEXTBOX(nullptr, "Network lock unattainable", "Retry?", Buttons::RetryCancel), Reply::Retry);
    EXPECT_EQ(asked.caption, "Network lock unattainable");
    EXPECT_EQ(asked.buttons, Buttons::RetryCancel);
}

namespace {
// Builds named controls; findControl and the ControlEvent names use these object names.
// wireControls runs last, once all four controls exist. A button click ends the dialog with 1 for
// PUSHBUTTON1 and 0 otherwise.
class TwoButtonDialog : public Dialog
{
public:
    QStringList events;
    QLineEdit *edit;
    QListWidget *list;
    // Modal by default. The false case makes SHOW return at once with the dialog left visible.
    explicit TwoButtonDialog(bool modal = true) : Dialog(nullptr, modal)
    {
        auto *ok = new QPushButton("OK", this);
        ok->setObjectName("PUSHBUTTON1");
        auto *cancel = new QPushButton("Cancel", this);
        cancel->setObjectName("PUSHBUTTON2");
        cancel->move(0, 40);
        edit = new QLineEdit(this);
        edit->setObjectName("SINGLELINEEDIT1");
        edit->move(0, 80);
        list = new QListWidget(this);
        list->setObjectName("LISTBOX1");
        list->addItems({"a", "b"});
        list->move(0, 120);
        wireControls();
    }
    void POSTINIT() override { events << "postinit"; }
    void BUTTONCLICK(ControlEvent &e) override
    {
        events << e.NAME();
        ENDDIALOG(e.NAME() == "PUSHBUTTON1" ? 1 : 0);
    }
    void EDITCHANGE(ControlEvent &e) override { events << "change " + e.NAME(); }
    void LISTBOXSELECT(ControlEvent &e) override { events << "select " + e.NAME(); }
};
} // namespace

TEST(GuiDialog, ModalShowReturnsWhatEndDialogSet)
{
    TwoButtonDialog dlg;
    {
        // The runner is handed the shown dialog and clicks OK, so SHOW returns what ENDDIALOG set.
        ScopedDialogRunner run([](Dialog &d) { QTest::mouseClick(d.findControl("PUSHBUTTON1"), Qt::LeftButton); });
        EXPECT_EQ(dlg.SHOW(), 1);
    }
    EXPECT_EQ(dlg.RESULT(), 1);
    {
        ScopedDialogRunner run([](Dialog &d) { QTest::mouseClick(d.findControl("PUSHBUTTON2"), Qt::LeftButton); });
        EXPECT_EQ(dlg.SHOW(), 0);
    }
    {
        // Closing from the title bar raises no BUTTONCLICK and gives 0.
        ScopedDialogRunner run([](Dialog &d) { d.close(); });   // title-bar close
        EXPECT_EQ(dlg.SHOW(), 0);
    }
    // postinit appears once across three SHOW calls, and the close adds no event.
    EXPECT_EQ(dlg.events, (QStringList{"postinit", "PUSHBUTTON1", "PUSHBUTTON2"}));
}

TEST(GuiDialog, BackgroundColourShows)
{
    TwoButtonDialog dlg(false);
    dlg.resize(300, 200);
    dlg.setBACKGROUND(QColor(10, 200, 30));
    const QImage shot = dlg.grab().toImage();
    // Pixel (290, 190) lies clear of every control, so only the background paints it.
    EXPECT_EQ(shot.pixelColor(290, 190), QColor(10, 200, 30));
}

TEST(GuiDialog, ModalShowRunsItsOwnLoop)
{
    TwoButtonDialog dlg;
    // With no runner installed, the zero-delay timer fires inside the event loop that SHOW runs.
    QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.findControl("PUSHBUTTON1"), Qt::LeftButton); });
    EXPECT_EQ(dlg.SHOW(), 1);
}

TEST(GuiDialog, OnlyUserChangesRaiseEvents)
{
    TwoButtonDialog dlg(false);
    dlg.SHOW();
    EXPECT_TRUE(dlg.isVisible());
    // Changes made by the program must stay silent. setText raises no EDITCHANGE, and the list's
    // selection signal is blocked while its row is set.
    dlg.edit->setText("by the program");
    {
        const QSignalBlocker quiet(dlg.list);
        dlg.list->setCurrentRow(1);
    }
    EXPECT_EQ(dlg.events, QStringList{"postinit"});
    QTest::keyClicks(dlg.edit, "x");
    // Clicks the centre of the first item inside the list's viewport.
    QTest::mouseClick(dlg.list->viewport(), Qt::LeftButton, {}, dlg.list->visualItemRect(dlg.list->item(0)).center());
    EXPECT_TRUE(dlg.events.contains("change SINGLELINEEDIT1"));
    EXPECT_TRUE(dlg.events.contains("select LISTBOX1"));
}

namespace {
// Records every focus event. The focus leaves the edit while the widgets of a
// dialog are destroyed, when the dialog's own part is gone.
class FocusRecordingDialog : public TwoButtonDialog
{
public:
    // The log belongs to the test and must outlive the dialog, since handlers write to it.
    explicit FocusRecordingDialog(QStringList *log) : TwoButtonDialog(false), m_log(log) {}
    void EDITFOCUSCHANGE(FocusEvent &e) override { *m_log << (e.gotFocus ? "in " : "out ") + e.name; }
private:
    QStringList *m_log;
};
} // namespace

TEST(GuiDialog, FocusLeavingAnEditWhileTheDialogIsDestroyedReachesNoHandler)
{
    QStringList log;
    auto *dlg = new FocusRecordingDialog(&log);
    dlg->SHOW();
    QApplication::setActiveWindow(dlg); // offscreen windows are not activated by showing
    dlg->edit->setFocus();
    // Polls until focus has reached the edit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == dlg->edit; }));
    EXPECT_EQ(log, QStringList{"in SINGLELINEEDIT1"});
    log.clear();
    // Without sanitizers the fault shows only as a call through a half-destroyed
    // object; the sanitizer run reports it.
    delete dlg;
    // Focus leaving the edit during destruction must reach no handler at all.
    EXPECT_EQ(log, QStringList{});
}

TEST(GuiDialogs, FileAndColourDialogsAnsweredByTheTest)
{
    FileDialogRequest seen;
    ScopedFileAnswerer files([&](const FileDialogRequest &r) {
        seen = r;
        // A path comes back only for an Open request; Save As and Folder get an empty string.
        return r.kind == FileDialogKind::Open ? QString("/data/assets/logo.bmp") : QString();
    });
    FileDialogRequest r;
    r.filters = {{"All Pictures", "*.bmp;*.jpg"}};
    EXPECT_EQ(OPENDIALOG(r), "/data/assets/logo.bmp");
    EXPECT_EQ(seen.kind, FileDialogKind::Open);
    EXPECT_EQ(SAVEASDIALOG(r), "");
    EXPECT_EQ(FOLDERDIALOG(nullptr, "Backup"), "");
    // FOLDERDIALOG also goes through the file answerer, with kind Folder.
    EXPECT_EQ(seen.kind, FileDialogKind::Folder);

    ScopedColorAnswerer colours([](QWidget *, const QColor &initial) {
        // Red gets blue; any other colour is answered as cancelled with nullopt.
        return initial == Qt::red ? std::optional<QColor>(Qt::blue) : std::nullopt;
    });
    EXPECT_EQ(PALETTEDIALOG(nullptr, Qt::red), std::optional<QColor>(Qt::blue));
    EXPECT_EQ(PALETTEDIALOG(nullptr, Qt::green), std::nullopt);
}

TEST(GuiDrawContext, ResolutionPerDevice)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.setDotsPerMeterY(11811);   // 300 dpi: still a screen-like surface
    DrawContext onImage(&img);
    // Both axes report 96 even though the image's Y density is 300 dpi.
    EXPECT_EQ(onImage.LOGPIXELSX(), 96);
    EXPECT_EQ(onImage.LOGPIXELSY(), 96);
    // image() returns the QImage when drawing on an image and null on a QPicture.
    EXPECT_NE(onImage.image(), nullptr);
    QPicture pic;
    DrawContext onPicture(static_cast<QPaintDevice *>(&pic));
    EXPECT_EQ(onPicture.LOGPIXELSY(), 96);
    EXPECT_EQ(onPicture.image(), nullptr);
}

TEST(GuiDrawContext, RectangleCoversExactlyItsPixels)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        DrawContext dc(&img);
        // A width-0 pen is Qt's cosmetic one-pixel pen.
        dc.setPen(QPen(Qt::black, 0));
        dc.setBrush(Qt::red);
        // QRect(2, 3, 10, 5) covers columns 2 to 11 and rows 3 to 7. The border goes on those edge
        // pixels, with red filling the inside.
        dc.rectangle(QRect(2, 3, 10, 5));
    }
    QRect ink;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (img.pixel(x, y) != QColor(Qt::white).rgb())
                ink |= QRect(x, y, 1, 1);
    // The union of every non-white pixel must equal the rect exactly, with nothing spilling one
    // pixel right or down.
    EXPECT_EQ(ink, QRect(2, 3, 10, 5));
    EXPECT_EQ(img.pixel(2, 3), QColor(Qt::black).rgb());
    EXPECT_EQ(img.pixel(11, 7), QColor(Qt::black).rgb());
    EXPECT_EQ(img.pixel(5, 5), QColor(Qt::red).rgb());
}

TEST(GuiDrawContext, WindowsFacesResolveToMetricCompatibleOnes)
{
    struct Case { const char *windows; const char *here; };
    // Lookup ignores case and surrounding spaces, and an empty name resolves to the sans face. A
    // name with no mapping comes back as it is.
    const QList<Case> cases = {
        {"Arial", "Liberation Sans"}, {" arial ", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"Arial Narrow", "Liberation Sans Narrow"}, {"", "Liberation Sans"}, {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(resolveFace(c.windows), c.here) << c.windows;
        LogFont lf;
        lf.faceName = c.windows;
        lf.height = -20;
        // Only Liberation targets are checked against the family that the font system picks.
        if (QString(c.here).startsWith("Liberation"))
            EXPECT_EQ(QFontInfo(toQFont(lf)).family(), c.here);
    }
}

TEST(GuiDrawContext, FontRecordBecomesAQtFont)
{
    LogFont lf;
    lf.faceName = "Arial";
    // A negative height is a character height, so -13 becomes pixel size 13.
    lf.height = -13;
    lf.weight = 700;
    // 255 for italic and 1 for underline both read as set.
    lf.italic = 255;
    lf.underline = 1;
    const QFont f = toQFont(lf);
    EXPECT_EQ(f.pixelSize(), 13);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    lf.height = 20;   // a cell height: the character height is smaller
    EXPECT_LT(toQFont(lf).pixelSize(), 20);
    EXPECT_GT(toQFont(lf).pixelSize(), 14);
    EXPECT_GT(toQFont(LogFont{}).pixelSize(), 0);   // the all-zero record still draws
}

TEST(GuiEvents, PressHandedOnToTheOwnerInItsCanvas)
{
    EventWidget owner;
    owner.resize(200, 100);
    EventWidget control(&owner);
    control.setSIZE(QSize(50, 20));
    control.setORIGIN(QPoint(10, 10));   // Qt rect (10, 70, 50, 20)
    MouseEvent e;
    e.qtPosition = QPoint(5, 5);
    // The control is 20 high, so Qt (5, 5) is canvas (5, 15) in its own canvas.
    e.position = control.canvas().fromQt(e.qtPosition);
    e.button = Qt::LeftButton;
    // The control sits at Qt (10, 70) in the owner, so (5, 5) becomes (15, 75) there, and canvas y
    // is 100 - 75 = 25.
    const MouseEvent m = mapMouseEvent(e, &control, &owner);
    EXPECT_EQ(m.qtPosition, QPoint(15, 75));
    EXPECT_EQ(m.POSITION(), QPoint(15, 25));
    EXPECT_TRUE(m.ISLEFTBUTTON());
}

TEST(GuiListBox, NumbersFromOneAndQuietChanges)
{
    QListWidget list;
    QSignalSpy spy(&list, &QListWidget::itemSelectionChanged);
    // The spy shows that neither filling nor setting the current row emits a selection signal.
    FILLUSING(&list, {"Main Hall", "Balcony", "main stage"});
    EXPECT_EQ(ITEMCOUNT(&list), 3);
    // Items are numbered from 1; 0 means no current item, and CURRENTITEM is then empty.
    EXPECT_EQ(CURRENTITEMNO(&list), 0);
    EXPECT_EQ(CURRENTITEM(&list), "");
    setCURRENTITEMNO(&list, 2);
    EXPECT_EQ(CURRENTITEMNO(&list), 2);
    EXPECT_EQ(CURRENTITEM(&list), "Balcony");
    // An out-of-range number such as 9 leaves no item current.
    setCURRENTITEMNO(&list, 9);
    EXPECT_EQ(CURRENTITEMNO(&list), 0);
    EXPECT_EQ(spy.count(), 0);
    // Matching is by case-insensitive prefix. "MAIN" first matches item 1 and "main s" item 3,
    // while "Stage" starts no item and gives 0.
    EXPECT_EQ(FINDITEM(&list, "MAIN"), 1);
    EXPECT_EQ(FINDITEM(&list, "main s"), 3);
    EXPECT_EQ(FINDITEM(&list, "Stage"), 0);
    // A null list counts as empty.
    EXPECT_EQ(ITEMCOUNT(nullptr), 0);
}

namespace {
// QUERYCLOSE decides whether a close goes ahead, and CLOSE counts the closes that did.
class Guarded : public Window
{
public:
    bool allow = false;
    int closed = 0;
    bool QUERYCLOSE() override { return allow; }
    void CLOSE() override { ++closed; }
};
} // namespace

TEST(GuiWindow, QueryCloseCanKeepTheWindowOpen)
{
    Guarded w;
    w.setCAPTION("Pellandrovick Pro ");
    w.show();
    // A refused close returns false, keeps the window shown and never calls CLOSE.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.closed, 0);
    w.allow = true;
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.closed, 1);
    // The trailing space in the caption survives the round trip.
    EXPECT_EQ(w.CAPTION(), "Pellandrovick Pro ");
}

TEST(GuiSystem, BusyCursorForItsLifetime)
{
    // No override cursor may be set beforehand, so whatever appears comes from BusyCursor.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
    // Leaving the scope removes the override again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(GuiSystem, OneShotFiresOnceAndStoppingCancels)
{
    QObject owner;
    int fired = 0, cancelled = 0, repeated = 0;
    // Both timers belong to owner and fire after 1 ms.
    startOneShot(&owner, 1, [&] { ++fired; });
    QTimer *never = startOneShot(&owner, 1, [&] { ++cancelled; });
    // Stopping the returned timer before the event loop runs means its callback never fires.
    never->stop();
    QTimer *again = startRepeating(&owner, 1, [&] { ++repeated; });
    // Polls in 10 ms steps, at most 1000 times, until the one-shot has fired and the repeater has
    // run at least three times.
    for (int i = 0; i < 1000 && !(fired == 1 && repeated >= 3); ++i)
        QTest::qWait(10);
    EXPECT_GE(repeated, 3);
    again->stop();
    // After the repeater stops, the extra wait gives the one-shot time to fire again; it must
    // still show 1.
    QTest::qWait(20);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
}

// A child window's frame as narrow as its canvas cuts a long caption; the
// pointer resting on the title shows it whole, and nowhere else.
TEST(GuiChildFrame, ACutTitleShowsWholeWhereThePointerRestsOnIt)
{
    // Too long to fit in a 236-pixel frame.
    const QString longTitle =
        QStringLiteral("Bucket Raffle sheet 4-up bucket raffle card, 2.125 x 11  -  Sample bucket raffle card");
    enum class At { Title, CloseButton };
    struct Case
    {
        const char *what;
        QString title;
        int width;
        bool maximized; // filling an area of that width: no title bar of its own
        bool whole;     // the title bar shows the title whole
        At at;          // where the pointer rests
        bool tip;       // the whole title comes up
    };
    const Case cases[] = {
        {"cut title", longTitle, 236, false, false, At::Title, true},
        {"close button of a cut title", longTitle, 236, false, false, At::CloseButton, false},
        {"title shown whole", QStringLiteral("Ticket"), 236, false, true, At::Title, false},
        {"wide frame", longTitle, 1000, false, true, At::Title, false},
        {"maximized in a narrow area", longTitle, 236, true, false, At::Title, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QMdiArea area;
        // In maximized cases the area itself is c.width wide. The others use 1200 so the frame's
        // own width decides.
        area.resize(c.maximized ? c.width : 1200, 600);
        QMdiSubWindow *frame = area.addSubWindow(new QWidget);
        frame->setWindowTitle(c.title);
        showWholeTitleOnHover(*frame);
        area.show();
        if (c.maximized) {
            frame->showMaximized();
        } else {
            frame->show();
            frame->resize(c.width, 300);
        }
        // Lets pending show and resize events settle before the title is inspected.
        QCoreApplication::processEvents();
        EXPECT_EQ(titleShownWhole(*frame), c.whole);
        // Aims at mid title-bar height: a third of the way across for the title, or 12 pixels from
        // the right edge for the close button.
        const int barHeight = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
        const QPoint at(c.at == At::CloseButton ? frame->width() - 12 : frame->width() / 3, barHeight / 2);
        QToolTip::hideText();
        // A ToolTip help event at that point stands in for the pointer resting there.
        QHelpEvent help(QEvent::ToolTip, at, frame->mapToGlobal(at));
        QCoreApplication::sendEvent(frame, &help);
        // A tip counts only if it shows the whole title.
        const bool shown = QToolTip::isVisible() && QToolTip::text() == c.title;
        EXPECT_EQ(shown, c.tip) << "tip \"" << QToolTip::text().toStdString() << '"';
        QToolTip::hideText();
    }
}

} // namespace gui_layer_test

#include "gui_layer_test.moc"
