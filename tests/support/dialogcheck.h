#pragma once
// A check any dialog test can run: nothing of the dialog is cut off and no
// two controls overlap.
class QWidget;

namespace pvtest {

// Shows the dialog (without a loop of its own) and checks every visible
// control: it lies inside its container, its caption fits it (labels,
// check and radio buttons, push buttons, group box titles, the column
// headings of lists, every column within its list), and it overlaps
// no other control. Group boxes and other containers may hold controls,
// zero-sized focus holders are left out, and a combo box counts at its
// closed height (its template height includes the open list). The window
// is also wide enough for a window manager to show its whole title.
// Reports through GoogleTest's EXPECT; names the dialog and the controls.
void expectDialogLaidOut(QWidget &dialog);

// Every caption placed just before an entry box on its row (a line edit
// that takes input or is greyed, a combo box, a spin box) is tied to that
// box as its buddy, so that it is greyed whenever the box takes no input,
// and its text ends a few pixels before the box. A titled group box is
// greyed exactly while none of the controls in its frame takes input.
// Names the captions that are not.
void expectCaptionsFollowTheirBoxes(QWidget &window);

} // namespace pvtest
