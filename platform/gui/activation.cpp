#include "platform/gui/activation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace pv::gui {

namespace {

class ActivationHandBack : public QObject
{
public:
    explicit ActivationHandBack(QObject *owner) : QObject(owner) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        // A window that is hidden loses the keyboard first; one left for
        // another program loses it with the program.
        if (event->type() == QEvent::WindowDeactivate)
            m_lastActive = QGuiApplication::applicationState() == Qt::ApplicationActive ? window : nullptr;
        if (event->type() != QEvent::Hide || !(qobject_cast<QDialog *>(window) || window->isModal()))
            return false;
        // A dialog that closes before the hand-back to it ran passes it on.
        if (window != m_lastActive && window != m_next)
            return false;
        QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        if (!owner)
            return false;
        m_next = owner;
        QMetaObject::invokeMethod(this, [this] { handBack(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void handBack()
    {
        QWidget *next = std::exchange(m_next, nullptr);
        if (!next || !next->isVisible() || QApplication::activeWindow() == next)
            return;
        // Another dialog came up meanwhile: it keeps the keyboard.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != next)
            return;
        next->activateWindow();
    }

    QPointer<QWidget> m_lastActive;
    QPointer<QWidget> m_next;
};

} // namespace

void handBackActivation(QObject *owner) { new ActivationHandBack(owner); }

} // namespace pv::gui
