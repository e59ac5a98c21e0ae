#pragma once
// The program's own pictures, drawn in code: icon, splash, toolbar strip and
// the toolbar's standard images.
#include <QIcon>
#include <QPixmap>

namespace pv::app::artwork {

// The program icon (64 x 64).
QPixmap appIcon();
// The splash picture (354 x 526).
QPixmap splashPicture();
// The bitmap strip: eight 16 x 16 images side by side (128 x 16): 1 letter F,
// 2 book, 3 letter T, 4 arrow, 5 magnifying glass, 6 letter V, 7 "TL", 8 "B9".
QPixmap stripBitmap();
// One image of the strip, 1 to 8.
QIcon stripImage(int n);

enum class Standard { Save, Print, Color, Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, Justify, Help };
QIcon standardImage(Standard which);

} // namespace pv::app::artwork
