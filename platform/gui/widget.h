#pragma once
// Base for our windows and custom controls: Qt events reach virtual methods
// of the program's own names, with positions in the y-up canvas; ORIGIN and
// SIZE place a control in its owner's canvas.
#include "platform/gui/canvas.h"
#include "platform/gui/events.h"

#include <QWidget>

namespace pv::gui {

// Canvas height of a window: its own height unless it is an EventWidget
// that says otherwise.
int canvasHeightOf(const QWidget *window);

// Lower-left corner of a control in its owner's canvas (y up); a window's
// (top-level, dialog, popup) on the screen, y up from the desktop's bottom.
QPoint originOf(const QWidget *control);
void setOriginOf(QWidget *control, QPoint lowerLeft);

// Shows the text in the status bar of the main window that holds the
// widget (or owns its dialog); nothing happens when none does.
void showStatusMessage(QWidget *widget, const QString &text);

class EventWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EventWidget(QWidget *owner = nullptr, Qt::WindowFlags flags = {});

    // The canvas this widget's own events and children use; the widget's
    // height unless a subclass draws a canvas of another height.
    virtual int canvasHeight() const { return height(); }
    Canvas canvas() const { return {canvasHeight()}; }

    QPoint ORIGIN() const { return originOf(this); }
    void setORIGIN(QPoint lowerLeft) { setOriginOf(this, lowerLeft); }
    QSize SIZE() const { return size(); }
    void setSIZE(QSize s) { resize(s); }
    void ENABLE() { setEnabled(true); }
    void DISABLE() { setEnabled(false); }
    // Deferred, so a control may destroy itself from inside one of its handlers.
    void DESTROY();
    QWidget *OWNER() const { return parentWidget(); }
    QString NAMESYM() const { return objectName(); }
    void setTOOLTIPTEXT(const QString &text) { setToolTip(text); }

    // Event methods; an override may call the base first. The bases do nothing.
    virtual void EXPOSE(ExposeEvent &) {}
    virtual void MOUSEBUTTONDOWN(MouseEvent &) {}
    virtual void MOUSEBUTTONUP(MouseEvent &) {}
    virtual void MOUSEBUTTONDOUBLECLICK(MouseEvent &) {}
    // Pointer moved with a button held.
    virtual void MOUSEDRAG(MouseEvent &) {}
    // Pointer moved without a button (only with mouse tracking on).
    virtual void MOUSEMOVE(MouseEvent &) {}
    virtual void KEYDOWN(KeyEvent &) {}
    virtual void KEYUP(KeyEvent &) {}
    virtual void RESIZE(ResizeEvent &) {}
    virtual void FOCUSCHANGE(bool /*gotFocus*/) {}

    MouseEvent mouseEvent(const QMouseEvent *e) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// A window of the program: an MDI child or a top-level window. Closing asks
// QUERYCLOSE first; a FALSE answer keeps the window open.
class Window : public EventWidget
{
    Q_OBJECT
public:
    explicit Window(QWidget *owner = nullptr, Qt::WindowFlags flags = {});

    QString CAPTION() const { return windowTitle(); }
    void setCAPTION(const QString &caption) { setWindowTitle(caption); }
    virtual bool QUERYCLOSE() { return true; }
    // Called once the close is accepted, before the window goes.
    virtual void CLOSE() {}

protected:
    void closeEvent(QCloseEvent *e) override;
};

// Key event record of a Qt key event (shared with the edit controls).
KeyEvent keyEvent(const QKeyEvent *e);

// The same mouse event as another window sees it (a control handing a press
// on to its owner): Qt position mapped across, canvas position in to's canvas.
MouseEvent mapMouseEvent(const MouseEvent &e, const QWidget *from, const QWidget *to);

} // namespace pv::gui
