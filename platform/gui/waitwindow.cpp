/*
 * An unclosable wait dialog and two application-wide event filters. keepWindowsAlive records the
 * visible top-level windows and runs a nested event loop for ms milliseconds. Meanwhile InputBlock
 * drops user input and close requests that the window system sends to those windows, while
 * painting, timers and windows opened later go on. ActionWatch reports presses, keys and drops to
 * dbf::io::newUserAction while its owner lives.
 */
#include "platform/gui/waitwindow.h"

#include "platform/dbf/fileio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace pv::gui {

WaitWindow::WaitWindow(QWidget *owner, const QString &text)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WaitWindow"));
    setWindowTitle(QStringLiteral("Please wait"));
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    // A width of about 48 average characters keeps a short text from making a narrow box; longer
    // texts wrap.
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 48);
    layout->addWidget(m_text);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0); // no end known
    bar->setTextVisible(false);
    layout->addWidget(bar);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString WaitWindow::text() const { return m_text->text(); }

// Ignored, so neither the window manager nor a close() call shuts the dialog.
void WaitWindow::closeEvent(QCloseEvent *event) { event->ignore(); }

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

class InputBlock : public QObject
{
public:
    InputBlock()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_open.insert(w);
        qApp->installEventFilter(this);
    }
    ~InputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Shortcut) {
            // Shortcuts go to actions, not windows: judged by the window
            // that has the keyboard.
            const QWidget *focus = QApplication::activeWindow();
            // Dropped when no window is active or the active one was open when the pause began.
            return !focus || m_open.contains(focus);
        }
        // Only spontaneous events, those from the window system, are blocked; events the program
        // sends itself still get through.
        if (!event->spontaneous() || !(isUserInput(type) || type == QEvent::Close))
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Judged by the top-level window, so the child widgets of a recorded window are blocked
        // too.
        return widget && m_open.contains(widget->window());
    }

private:
    QSet<const QWidget *> m_open;
};

class ActionWatch : public QObject
{
public:
    explicit ActionWatch(QObject *owner) : QObject(owner) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Drop:
            dbf::io::newUserAction();
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void watchUserActions(QObject *owner) { new ActionWatch(owner); }

void keepWindowsAlive(int ms)
{
    // The filter is removed when the block goes at the end of the pause.
    InputBlock block;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace pv::gui
