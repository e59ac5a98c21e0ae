/*
 * Shows a tooltip with a child window's whole caption when its title bar cuts the caption short. A
 * title-bar style option is rebuilt to match what the frame paints, and the style is asked where
 * the caption label lies in it. The caption is measured in the bold title-bar font against that
 * label's width. An event filter on the frame uses that test and the label rectangle on each
 * tooltip event.
 */
#include "platform/gui/childframe.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolTip>

namespace pv::gui {

namespace {

// The title bar as the frame paints it.
QStyleOptionTitleBar titleBarOf(const QMdiSubWindow &frame)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(&frame);
    opt.text = frame.windowTitle();
    opt.icon = frame.windowIcon();
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    // The state and flags change where the style puts the buttons, and so how wide the label is.
    opt.titleBarFlags = frame.windowFlags();
    opt.titleBarState = int(frame.windowState());
    if (frame.isActiveWindow())
        opt.state |= QStyle::State_Active;
    const int border = frame.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &frame);
    const int height = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, &frame);
    // The bar is inset by the frame width at the left, top and right; the border is also taken off
    // the title-bar height.
    opt.rect = QRect(border, border, frame.width() - 2 * border, height - border);
    return opt;
}

QRect labelRect(const QMdiSubWindow &frame, const QStyleOptionTitleBar &opt)
{
    return frame.style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, &frame);
}

class WholeTitleTip : public QObject
{
public:
    explicit WholeTitleTip(QMdiSubWindow &frame) : QObject(&frame) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto &frame = static_cast<QMdiSubWindow &>(*watched);
        const auto *help = static_cast<QHelpEvent *>(event);
        // Returning false leaves the event to the frame's own tooltip handling.
        if (titleShownWhole(frame) || frame.isMaximized())
            return false;
        const QStyleOptionTitleBar opt = titleBarOf(frame);
        const QRect label = labelRect(frame, opt);
        if (!label.contains(help->pos()))
            return false; // a button, or not the title bar at all
        // Passing the label as the tip's rectangle makes the tip go away once the pointer leaves
        // the caption.
        QToolTip::showText(help->globalPos(), frame.windowTitle(), &frame, label);
        // Consuming the event stops any other tip from showing over it.
        return true;
    }
};

} // namespace

bool titleShownWhole(const QMdiSubWindow &frame)
{
    const QStyleOptionTitleBar opt = titleBarOf(frame);
    // Title bars commonly draw their caption bold: measured so, a caption
    // that only just fits still gets its tip.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(frame.windowTitle()) <= labelRect(frame, opt).width();
}

void showWholeTitleOnHover(QMdiSubWindow &frame)
{
    // The filter is a child of the frame, so it is deleted with the frame.
    frame.installEventFilter(new WholeTitleTip(frame));
}

} // namespace pv::gui
