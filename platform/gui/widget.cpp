/*
 * Maps Qt widget events onto the program's own virtual handlers and places controls by their
 * lower-left corner in a y-up canvas, converting through Canvas. Free functions find a widget's
 * canvas height, translate between lower-left origins and Qt's top-left geometry, find the status
 * bar of an enclosing main window, and build key and mouse records. Each protected Qt override in
 * EventWidget builds one record and passes it to one virtual, such as MOUSEBUTTONDOWN. Window adds
 * a veto on closing through QUERYCLOSE, and calls CLOSE only after the veto passes.
 */
#include "platform/gui/widget.h"

#include "platform/gui/drawcontext.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

namespace pv::gui {

// A null window gives 0. An EventWidget is asked through its virtual canvasHeight, so a subclass
// that draws a canvas taller than itself is honoured.
int canvasHeightOf(const QWidget *window)
{
    if (!window)
        return 0;
    if (const auto *w = qobject_cast<const EventWidget *>(window))
        return w->canvasHeight();
    return window->height();
}

namespace {
// Windows (top-level, dialogs, popups) sit on the screen, whose canvas is the
// whole virtual desktop; controls sit in their owner's canvas.
Canvas ownerCanvas(const QWidget *control)
{
    // A window's canvas is the whole virtual desktop. A desktop spanning y 0 to 1079 gives a
    // height of 1080. Without any screen the height is 0.
    if (control->isWindow()) {
        const QScreen *screen = control->screen() ? control->screen() : QGuiApplication::primaryScreen();
        return {screen ? screen->virtualGeometry().bottom() + 1 : 0};
    }
    return {canvasHeightOf(control->parentWidget())};
}
} // namespace

QPoint originOf(const QWidget *control)
{
    return ownerCanvas(control).lowerLeftOf(control->geometry());
}

void setOriginOf(QWidget *control, QPoint lowerLeft)
{
    // toQt turns the lower-left corner and the size into a Qt rectangle, and move needs only its
    // top-left corner.
    control->move(ownerCanvas(control).toQt(lowerLeft, control->size()).topLeft());
}

void showStatusMessage(QWidget *widget, const QString &text)
{
    // Walks up the parent chain and stops at the first QMainWindow found.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *main = qobject_cast<QMainWindow *>(w)) {
            main->statusBar()->showMessage(text);
            return;
        }
    }
}

// Letters and digits map to their uppercase character codes. F keys are consecutive, so Key_F3
// gives 0x70 + 2 = 0x72. Keys not listed give 0.
int windowsKeyCode(int k)
{
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 0x08;
    // Backtab gets the same code as Tab; the modifiers tell the two apart.
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

KeyEvent keyEvent(const QKeyEvent *e)
{
    KeyEvent k;
    k.qtKey = e->key();
    k.keyCode = windowsKeyCode(e->key());
    k.text = e->text();
    k.modifiers = e->modifiers();
    k.autoRepeat = e->isAutoRepeat();
    return k;
}

MouseEvent mapMouseEvent(const MouseEvent &e, const QWidget *from, const QWidget *to)
{
    MouseEvent m = e;
    // Maps through the shared top-level window, so from and to must sit in the same window. The
    // canvas position is then recomputed from to's own canvas height.
    m.qtPosition = from->mapTo(to->window(), e.qtPosition);
    m.qtPosition = to->mapFrom(to->window(), m.qtPosition);
    m.position = Canvas{canvasHeightOf(to)}.fromQt(m.qtPosition);
    return m;
}

EventWidget::EventWidget(QWidget *owner, Qt::WindowFlags flags) : QWidget(owner, flags) {}

void EventWidget::DESTROY()
{
    // Hides at once but defers deletion to the event loop, so the handler that called this can
    // return through a live object.
    hide();
    deleteLater();
}

MouseEvent EventWidget::mouseEvent(const QMouseEvent *e) const
{
    MouseEvent m;
    m.qtPosition = e->position().toPoint();
    // fromQt flips y using this widget's canvasHeight, which may differ from its height.
    m.position = canvas().fromQt(m.qtPosition);
    m.button = e->button();
    m.buttons = e->buttons();
    m.modifiers = e->modifiers();
    return m;
}

void EventWidget::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    DrawContext dc(&painter);
    // The painter lives only until this method returns, so EXPOSE must finish drawing before then;
    // rect is the area Qt asks to repaint.
    ExposeEvent ev{dc, e->rect()};
    EXPOSE(ev);
}

void EventWidget::mousePressEvent(QMouseEvent *e)
{
    MouseEvent m = mouseEvent(e);
    MOUSEBUTTONDOWN(m);
}

void EventWidget::mouseReleaseEvent(QMouseEvent *e)
{
    MouseEvent m = mouseEvent(e);
    MOUSEBUTTONUP(m);
}

void EventWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    MouseEvent m = mouseEvent(e);
    MOUSEBUTTONDOUBLECLICK(m);
}

void EventWidget::mouseMoveEvent(QMouseEvent *e)
{
    MouseEvent m = mouseEvent(e);
    // buttons() is the set of buttons held during the move, so holding any button makes the move a
    // drag.
    if (e->buttons() != Qt::NoButton)
        MOUSEDRAG(m);
    else
        MOUSEMOVE(m);
}

void EventWidget::keyPressEvent(QKeyEvent *e)
{
    KeyEvent k = keyEvent(e);
    KEYDOWN(k);
}

void EventWidget::keyReleaseEvent(QKeyEvent *e)
{
    KeyEvent k = keyEvent(e);
    KEYUP(k);
}

void EventWidget::resizeEvent(QResizeEvent *e)
{
    ResizeEvent r{e->oldSize(), e->size()};
    RESIZE(r);
}

void EventWidget::focusInEvent(QFocusEvent *e)
{
    // Qt's own focus handling runs before the program's handler sees the change.
    QWidget::focusInEvent(e);
    FOCUSCHANGE(true);
}

void EventWidget::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    FOCUSCHANGE(false);
}

Window::Window(QWidget *owner, Qt::WindowFlags flags) : EventWidget(owner, flags) {}

void Window::closeEvent(QCloseEvent *e)
{
    // Ignoring the event keeps the window open. CLOSE runs only once the veto has passed, before
    // the event is accepted.
    if (!QUERYCLOSE()) {
        e->ignore();
        return;
    }
    CLOSE();
    e->accept();
}

} // namespace pv::gui
