#pragma once
// Scroll bars whose thumb reads as the thumb.

class QAbstractScrollArea;

namespace pv::gui {

// Draws the area's scroll bars with the thumb darker than its track. The
// default style draws it lighter: when it covers most of the track, as over
// a canvas a little taller than its window, the rest of the track looks like
// the thumb, at the other end, and the bar seems to run backwards.
void showThumbsPlainly(QAbstractScrollArea *area);

} // namespace pv::gui
