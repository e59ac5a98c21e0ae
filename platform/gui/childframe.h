#pragma once
// The frame of a window inside the main window (an MDI child).
class QMdiSubWindow;

namespace pv::gui {

// A frame sized to its window can be narrower than its caption, and its
// title bar then cuts the caption short: resting the pointer on the title
// shows the whole caption as a tip. Buttons keep their own tips.
void showWholeTitleOnHover(QMdiSubWindow &frame);

// Whether the frame's title bar, at its present width, shows its caption
// whole.
bool titleShownWhole(const QMdiSubWindow &frame);

} // namespace pv::gui
