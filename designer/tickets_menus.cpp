// The context menus: built from their definitions, prepared, shown at a
// right press and dispatched to the designer's method of the item's name.
#include "designer/tickets.h"

#include "platform/gui/commands.h"

#include <QMenu>

namespace pv::designer {

namespace {

PopupRunner &popupRunner()
{
    // One runner for the whole process; while it is empty, runPopup shows the real menu.
    static PopupRunner runner;
    return runner;
}

void addItems(QMenu *menu, const std::vector<MenuItem> &items, const MenuPreparation &prep)
{
    // Builds the menu recursively: separators are always kept, removed ids drop an item or a whole
    // submenu, and a submenu with a nonzero id carries it in its action's data.
    for (const MenuItem &it : items) {
        if (it.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (prep.isRemoved(it.id))
            continue;
        if (it.isPopup()) {
            QMenu *sub = menu->addMenu(it.caption);
            if (it.id)
                sub->menuAction()->setData(it.id);
            addItems(sub, it.items, prep);
            continue;
        }
        QAction *a = menu->addAction(it.caption);
        gui::setCommand(a, it.id, it.method.toLatin1());
        a->setStatusTip(it.helpText);
        a->setEnabled(prep.isEnabled(it.id));
        // An item listed in prep.check becomes checkable; if its id is listed more than once, the
        // last entry decides its state.
        for (const auto &[id, checked] : prep.check) {
            if (id == it.id) {
                a->setCheckable(true);
                a->setChecked(checked);
            }
        }
    }
}

} // namespace

// The runner in place is saved and restored on destruction, so nested scopes unwind in reverse
// order.
ScopedPopupRunner::ScopedPopupRunner(PopupRunner runner) : m_previous(std::move(popupRunner()))
{
    popupRunner() = std::move(runner);
}

ScopedPopupRunner::~ScopedPopupRunner()
{
    popupRunner() = std::move(m_previous);
}

QByteArray DesignerWindow::runPopup(MenuKind kind, const MenuPreparation &prep, QPoint canvasPoint, QWidget *target)
{
    const MenuDefinition &def = menuDefinition(kind);
    QMenu menu(this);
    menu.setObjectName(def.resource);
    menu.setTitle(def.title);
    addItems(&menu, def.items, prep);
    Q_UNUSED(target);
    QAction *chosen = nullptr;
    if (popupRunner())
        chosen = popupRunner()(menu, kind);
    else
        chosen = menu.exec(m_canvas->mapToGlobal(view().widgetFromCanvas(canvasPoint)));
    // An action chosen while disabled is dropped, including one a runner returns.
    return chosen && chosen->isEnabled() ? gui::commandMethod(chosen) : QByteArray();
}

void DesignerWindow::rightPress(QPoint point)
{
    // The press is described as plain state, and the menu chosen for it comes from
    // menuForRightPress.
    RightPress p;
    p.mode = static_cast<Mode>(NMODE);
    p.cardDesigner = backgroundMenu() == MenuKind::CardBackground;
    p.backgroundButtonEnabled = NMODE != int(Mode::Background);
    p.frameExists = ORECT.has_value();
    p.onPicture = __POINTINIMAGE();
    p.onOtherObject = __POINTINTEXT();
    p.insideFrame = ORECT && ORECT->frame.contains(point);
    p.selectedKind = kindOf(OSELEDIT);
    QWidget *under = __GETOBJECTBYPOINT(point);
    p.kindUnderPoint = kindOf(under);

    const MenuChoice choice = menuForRightPress(p);
    if (choice.menu == MenuKind::None)
        return;
    // The selection moves to the object under the point before the menu is prepared, so the
    // preparation and the dispatched command both see that object; a selected picture is enabled.
    if (choice.target == MenuTarget::ObjectUnderPoint && under) {
        OSELEDIT = under;
        if (choice.selectsPicture) {
            OSELIMAGE = under;
            under->setEnabled(true);
        }
    } else if (choice.selectsPicture) {
        OSELIMAGE = OSELEDIT;
    }

    MenuPreparation prep;
    if (choice.menu == backgroundMenu()) {
        prep = prepareBackground();
    } else if (choice.menu == MenuKind::Picture) {
        const int n = __GETLAYOUTBYOBJECT(OSELEDIT);
        // With no slot for the selection, the picture menu is prepared from an empty descriptor.
        prep = preparePictureMenu(n > 0, n > 0 ? ALAYOUT.slot(n).descriptor : layout::ObjectDescriptor(),
                                  __ISBACKGROUND());
    }
    for (int id : choice.removedItems)
        prep.remove.push_back(id);

    const QByteArray method =
        runPopup(choice.menu, prep, point, choice.target == MenuTarget::ObjectUnderPoint ? under : this);
    // The chosen item's method name is called on this designer.
    if (!method.isEmpty())
        gui::dispatchCommand(this, method);
}

} // namespace pv::designer
