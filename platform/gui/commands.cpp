/*
 * Stores a command id and a method name on each action as dynamic properties, and runs commands by
 * looking that name up in a target's meta-object. Item lookups search a widget's actions depth
 * first, going into sub-menus. CommandRouter connects each bound action's triggered signal to
 * run(). That asks the targets function for its list and dispatches to the first target that has
 * the method. When none can run it, unhandled() is emitted.
 */
#include "platform/gui/commands.h"

#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMetaObject>
#include <QToolBar>
#include <QWidget>

namespace pv::gui {

namespace {
constexpr const char *IdProperty = "pvCommandId";
constexpr const char *MethodProperty = "pvCommandMethod";

int methodIndex(const QObject *target, const QByteArray &method)
{
    if (!target || method.isEmpty())
        return -1;
    // Only methods without arguments match: "save" is looked up as the signature "save()". The
    // result is -1 when there is none.
    return target->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(method + "()").constData());
}

QAction *findIn(const QList<QAction *> &actions, int id)
{
    for (QAction *a : actions) {
        // An action without the property also reads as id 0, so the validity check keeps id 0 from
        // matching plain actions and separators.
        if (commandId(a) == id && a->property(IdProperty).isValid())
            return a;
        // A sub-menu is searched right after its own item, so the first match in menu order wins.
        if (QMenu *sub = a->menu())
            if (QAction *found = findIn(sub->actions(), id))
                return found;
    }
    return nullptr;
}
} // namespace

bool hasCommand(const QObject *target, const QByteArray &method)
{
    const int index = methodIndex(target, method);
    if (index < 0)
        return false;
    const QMetaMethod m = target->metaObject()->method(index);
    // Signals and constructors found under the name do not count as commands.
    return m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot;
}

bool dispatchCommand(QObject *target, const QByteArray &method)
{
    if (!hasCommand(target, method))
        return false;
    const QMetaMethod m = target->metaObject()->method(methodIndex(target, method));
    // The method runs at once, in the caller's thread. The result says whether it could be
    // invoked, not what the method returned.
    return m.invoke(target, Qt::DirectConnection);
}

int commandId(const QAction *action)
{
    return action ? action->property(IdProperty).toInt() : 0;
}

QByteArray commandMethod(const QAction *action)
{
    return action ? action->property(MethodProperty).toByteArray() : QByteArray();
}

void setCommand(QAction *action, int id, const QByteArray &method)
{
    action->setProperty(IdProperty, id);
    action->setProperty(MethodProperty, method);
}

QAction *findItem(const QWidget *menu, int id)
{
    return menu ? findIn(menu->actions(), id) : nullptr;
}

bool ENABLEITEM(QWidget *menu, int id)
{
    QAction *a = findItem(menu, id);
    if (a)
        a->setEnabled(true);
    // Converts to whether the item was found.
    return a;
}

bool DISABLEITEM(QWidget *menu, int id)
{
    QAction *a = findItem(menu, id);
    if (a)
        a->setEnabled(false);
    return a;
}

bool DELETEITEM(QWidget *menu, int id)
{
    QAction *a = findItem(menu, id);
    if (!a)
        return false;
    // The action may sit in a sub-menu: remove it from every widget showing it.
    for (QObject *w : a->associatedObjects())
        if (auto *widget = qobject_cast<QWidget *>(w))
            widget->removeAction(a);
    // Deletion waits for the event loop, so an action removed inside its own triggered handler
    // lives until that handler returns.
    a->deleteLater();
    return true;
}

bool ISENABLED(const QWidget *menu, int id)
{
    const QAction *a = findItem(menu, id);
    return a && a->isEnabled();
}

bool CHECKITEM(QWidget *menu, int id, bool checked)
{
    QAction *a = findItem(menu, id);
    if (!a)
        return false;
    // Made checkable first, since setChecked does nothing on a plain action.
    a->setCheckable(true);
    a->setChecked(checked);
    return true;
}

QToolBar *toolbarOf(const QWidget *window)
{
    if (!window)
        return nullptr;
    const QVariant v = window->property("pvToolBar");
    // A property set to null still counts: after its toolbar is destroyed, the window reports none
    // rather than searching its children.
    if (v.isValid())
        return qobject_cast<QToolBar *>(v.value<QObject *>());
    return window->findChild<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
}

void setToolbarOf(QWidget *window, QToolBar *toolbar)
{
    window->setProperty("pvToolBar", QVariant::fromValue<QObject *>(toolbar));
    // The connection's context is the window, so the reset is skipped if the window goes first.
    if (toolbar)   // never leave a dangling pointer behind
        QObject::connect(toolbar, &QObject::destroyed, window,
                         [window] { window->setProperty("pvToolBar", QVariant::fromValue<QObject *>(nullptr)); });
}

CommandRouter::CommandRouter(QObject *parent) : QObject(parent) {}

QAction *CommandRouter::addItem(QWidget *menu, int id, const QString &text, const QByteArray &method,
                                const QKeySequence &shortcut)
{
    auto *a = new QAction(text, menu);
    setCommand(a, id, method);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    menu->addAction(a);
    bind(a);
    return a;
}

QAction *CommandRouter::addAccelerator(QWidget *window, int id, const QByteArray &method, const QKeySequence &keys)
{
    auto *a = new QAction(window);
    setCommand(a, id, method);
    a->setShortcut(keys);
    // Fires only while this window, not just the application, is active.
    a->setShortcutContext(Qt::WindowShortcut);
    window->addAction(a);
    bind(a);
    return a;
}

void CommandRouter::bind(QAction *action)
{
    connect(action, &QAction::triggered, this, [this, action] {
        // The method is read when triggered, so a later setCommand changes what runs. A failed
        // invocation also counts as unhandled.
        if (!run(commandMethod(action)))
            emit unhandled(commandId(action), commandMethod(action));
    });
}

bool CommandRouter::run(const QByteArray &method)
{
    if (!m_targets)
        return false;
    // Null targets are skipped. Only the first target with the method is tried, even when its
    // invocation fails.
    for (QObject *t : m_targets())
        if (t && hasCommand(t, method))
            return dispatchCommand(t, method);
    return false;
}

} // namespace pv::gui
