// A picture dragged out of the graphics manager's preview onto a designer's
// picture, with real input on a real window system: xdotool moves and
// presses the pointer, and the drag runs through the X server and the
// toolkit as a user's does. under-x.sh starts the server and a window manager.
#include "app/shellwindow.h"
#include "designer/tickets.h"
#include "drawing/picturecontrols.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"
#include "tests/app/shell_helpers.h"
#include "tests/desktop/desktop_steps.h"
#include "tools/imagemanager.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace manager_drag_test {

using namespace pv;
using namespace desktoptest;

namespace {

// Where drags over the designer's canvas were seen, in canvas widget pixels.
class DragWatch : public QObject
{
public:
    // The filter is installed on the whole application, not on the canvas, so drag events sent to
    // any child widget of the canvas reach eventFilter too; the destructor removes it again when
    // the watch goes out of scope.
    explicit DragWatch(QWidget *canvas) : m_canvas(canvas) { qApp->installEventFilter(this); }
    ~DragWatch() override { qApp->removeEventFilter(this); }
    // Empty until a DragEnter or DragMove reaches the canvas or one of its children; after that it
    // holds only the latest position.
    std::optional<QPoint> lastOver;
    int drops = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only drag events: objects being destroyed pass through here too.
        const bool over = e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove;
        if (!over && e->type() != QEvent::Drop)
            return false;
        // qobject_cast gives null for a receiver that is not a widget, and the QPointer turns null
        // once the canvas is destroyed; in either case, or for a widget outside the canvas, the
        // event passes unrecorded.
        auto *w = qobject_cast<QWidget *>(o);
        if (!m_canvas || !w || (w != m_canvas && !m_canvas->isAncestorOf(w)))
            return false;
        // The cast also holds for DragEnter, since QDragEnterEvent derives from QDragMoveEvent;
        // the position is in the receiving widget's pixels and is mapped up to the canvas. A Drop
        // is only counted.
        if (over)
            lastOver = w->mapTo(m_canvas, static_cast<QDragMoveEvent *>(e)->position().toPoint());
        else
            ++drops;
        // Always false, so the watch only looks on and every drag event still reaches its widget.
        return false;
    }

private:
    QPointer<QWidget> m_canvas;
};

} // namespace

TEST(RealDesktop, APictureDraggedFromTheGraphicsManagerLandsOnTheDesignersPicture)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through under-x.sh";
    pvtest::TempDataFolder dir(true);
    // Every message box request the program makes during the test is given the reply No.
    gui::ScopedAnswerer answers([](const gui::BoxRequest &) { return gui::Reply::No; });
    // Writes a 90 x 90 picture of one colour into the folder's assets; a failed save is reported,
    // but the test goes on.
    auto solid = [&](const char *name, QColor c) {
        QImage img(90, 90, QImage::Format_ARGB32);
        img.fill(c);
        EXPECT_TRUE(image::save(img, dir.file(QStringLiteral("assets/") + QLatin1String(name))));
    };
    solid("sample.bmp", Qt::red);        // the sample layout's picture
    solid("dropped.bmp", Qt::darkGreen); // listed first, so previewed
    // The full path of the green picture, which is the value the designer's picture must hold
    // after the drop.
    const QString dropped = QDir(dir.file(QStringLiteral("assets"))).filePath(QStringLiteral("dropped.bmp"));

    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    // Unlike startShown, nothing here waits for the window to be exposed; the first step waits for
    // the manager and the picture instead.
    app::dismissSplash();
    const QRect screen = shell->screen()->availableGeometry();
    // Side by side, as a user arranges them to drag from one to the other.
    shell->setGeometry(screen.x(), screen.y() + 30, screen.width() * 2 / 3, screen.height() - 60);
    ASSERT_TRUE(shell->COMMAND(13004)) << "the recent sample raffle ticket";
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    auto *designer = qobject_cast<designer::TICKETS *>(shell->ACHILDWINDOWS.first().data());
    ASSERT_NE(designer, nullptr);
    // qobject_cast gives null when the slot's control is of another type.
    auto *target = qobject_cast<drawing::ACONTROL *>(designer->ALAYOUT.slot(6).control.data());
    ASSERT_NE(target, nullptr) << "the sample's picture";
    const QString before = target->FILENAME();
    // The two must differ, or the final check would pass without any drop.
    ASSERT_NE(before.toStdString(), dropped.toStdString());
    designer->EDITLAYOUT();
    // Created before any step runs, so every drag event over the canvas is seen.
    DragWatch watch(designer->canvasWidget());

    tools::DLGIMAGES *manager = nullptr;
    tools::PicturePreview *preview = nullptr;
    QPoint over; // the designer's picture on the screen
    bool openImagesReturned = false;
    bool waitingAtDrop = false;
    Steps user;
    user.steps = {
        {"the manager and the designer on the screen",
         [&] {},
         [&] {
             // Read on every tick, because the manager exists only once OPENIMAGES has made it.
             manager = qobject_cast<tools::DLGIMAGES *>(shell->OIMGR.data());
             if (!manager || !exposed(manager) || !exposed(target))
                 return false;
             preview = manager->TWAINIMG;
             // If the manager's frame covers any part of the picture's screen rectangle, it moves
             // to the right edge, 40 pixels down; since done is asked on every tick, this repeats
             // until the window manager has moved it.
             if (manager->frameGeometry().intersects(QRect(target->mapToGlobal(QPoint(0, 0)), target->size())))
                 manager->move(screen.right() - manager->frameGeometry().width(), screen.y() + 40);
             over = centreOf(target);
             // Done only when the picture's centre, the later drop point, lies outside the
             // manager's frame.
             return !manager->frameGeometry().contains(over);
         }},
        {"the pointer over the preview", [&] { pointerTo(centreOf(preview)); }, [&] { return preview->underMouse(); }},
        {"the press on the preview", [&] { xdotool({"mousedown", "1"}); }, [&] { return !preview->dragList().isEmpty(); }},
        {"a drag out of the preview",
         [&] { pointerTo(centreOf(preview) + QPoint(12, 12)); },
         [&] { return preview->isDragging(); }},
        {"the drag over the designer's picture",
         [&] {
             // The drag begins where the previous step left the pointer, 12 pixels right of and
             // below the preview's centre.
             const QPoint from = centreOf(preview) + QPoint(12, 12);
             // Ten synced moves instead of one jump, so the toolkit sees drag motion along the
             // way; e.g. from (100, 100) to (600, 300) the first move goes to (150, 120).
             for (int i = 1; i <= 10; ++i)
                 pointerTo(from + (over - from) * i / 10);
         },
         [&] {
             // Done when the last drag position, in canvas pixels, falls inside the picture's
             // geometry, which is in its parent's pixels, and the drop point still maps inside the
             // picture.
             const QPoint at = target->mapFromGlobal(over);
             return watch.lastOver && target->geometry().contains(*watch.lastOver) && target->rect().contains(at);
         },
         60000},
        {"the drop",
         [&] {
             // Read before the button is released: true only if the manager reports it is waiting
             // and OPENIMAGES has not yet returned.
             waitingAtDrop = manager->isWaiting() && !openImagesReturned;
             xdotool({"mouseup", "1"});
         },
         [&] { return !preview->isDragging(); }},
        {"the manager left with its Cancel button",
         [&] {
             pointerTo(centreOf(manager->PUSHBUTTON3));
             xdotool({"click", "1"});
         },
         [&] { return !manager->isVisible(); }},
    };
    user.finished = [&] {
        // So that the test ends even when a step went wrong.
        if (!user.missed.isEmpty())
            xdotool({"mouseup", "1"});
        // Ending the dialog with 0 lets OPENIMAGES return when the Cancel step never closed it.
        if (manager && manager->isVisible())
            manager->ENDDIALOG(0);
    };
    // start, not run: OPENIMAGES is called directly so that openImagesReturned can be set right
    // after it, while the steps go on from the timer.
    user.start();
    shell->OPENIMAGES();
    openImagesReturned = true;

    EXPECT_TRUE(user.missed.isEmpty()) << "waited in vain for: " << user.missed.join(", ").toStdString();
    EXPECT_TRUE(waitingAtDrop) << "the manager was up while the picture was dropped";
    // Exactly one Drop reached the canvas or one of its children.
    EXPECT_EQ(watch.drops, 1);
    EXPECT_EQ(target->FILENAME().toStdString(), dropped.toStdString()) << "the designer's picture took the dropped file";
    EXPECT_TRUE(designer->LCHANGE);
    EXPECT_FALSE(manager && manager->isVisible());

    // Cleared so that shutDown does not find the designer marked as changed by the drop.
    designer->LCHANGE = false;
    shellfx::shutDown();
}

} // namespace manager_drag_test
