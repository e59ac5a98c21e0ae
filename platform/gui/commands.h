#pragma once
// Menus, toolbars and accelerators whose items carry a command id and the
// name of the method that runs the command. A command runs the Q_INVOKABLE
// method (or slot) of that name on the first target window that has it.
#include <QAction>
#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QToolBar;
class QWidget;

namespace pv::gui {

// Runs target's method of that name without arguments; false when the
// target is null or has no such invokable method.
bool dispatchCommand(QObject *target, const QByteArray &method);
bool hasCommand(const QObject *target, const QByteArray &method);

// The id and method stored on an action.
int commandId(const QAction *action);
QByteArray commandMethod(const QAction *action);
void setCommand(QAction *action, int id, const QByteArray &method);

// Finds the action of that id in a menu bar, a menu (with its sub-menus),
// a toolbar or any widget's actions; null when there is none.
QAction *findItem(const QWidget *menu, int id);
bool ENABLEITEM(QWidget *menu, int id);
bool DISABLEITEM(QWidget *menu, int id);
// Removes the item; false when there is none.
bool DELETEITEM(QWidget *menu, int id);
// False also when there is no such item.
bool ISENABLED(const QWidget *menu, int id);
// Presses or releases a checkable toolbar button.
bool CHECKITEM(QWidget *menu, int id, bool checked);

// The toolbar of a window: the one given to setToolbarOf, else the first
// direct child toolbar; null when the window has none.
QToolBar *toolbarOf(const QWidget *window);
void setToolbarOf(QWidget *window, QToolBar *toolbar);

// Decides which window runs a command: the targets are asked in order and
// the first that has the method runs it (the active designer, then the
// main window, for example).
class CommandRouter : public QObject
{
    Q_OBJECT
public:
    using Targets = std::function<QList<QObject *>()>;
    explicit CommandRouter(QObject *parent = nullptr);
    void setTargets(Targets targets) { m_targets = std::move(targets); }

    // Adds an item to a menu or toolbar that runs the command when triggered.
    QAction *addItem(QWidget *menu, int id, const QString &text, const QByteArray &method,
                     const QKeySequence &shortcut = {});
    // An accelerator of a window that runs the command with that id.
    QAction *addAccelerator(QWidget *window, int id, const QByteArray &method, const QKeySequence &keys);
    // Makes an action made elsewhere run its command when triggered.
    void bind(QAction *action);

    // Runs the method on the first target that has it; false when none has it.
    bool run(const QByteArray &method);
    bool run(const QAction *action) { return run(commandMethod(action)); }

signals:
    // A command that no target could run.
    void unhandled(int id, const QByteArray &method);

private:
    Targets m_targets;
};

} // namespace pv::gui
