#pragma once
// The save prompt, the mode status text and the custom paper size.
#include <QString>

class QWidget;

namespace pv::print { class PrintingDevice; }

namespace pv::drawing {

// Menu item ids of the designer's mode buttons.
inline constexpr int ID_EDITLAYOUT = 13121;   // select mode
inline constexpr int ID_EDITFORM = 13122;     // text mode
inline constexpr int ID_FORMVIEW = 13123;     // preview mode
inline constexpr int ID_EDITBACK = 13124;     // background mode

// The status text of the mode whose toolbar button is disabled; " " for a
// window without toolbar, "" when every mode button is enabled.
QString WINSTATUS(const QWidget *window);

// "Save those changes?" with Yes, No and Cancel: 1 save, 2 discard, 3 cancel.
int SAVER(QWidget *owner = nullptr, const QString &caption = {});
// The Yes/No form: true for Yes.
bool SAVEIT(QWidget *owner = nullptr);

// A custom paper size of length x width tenths of a millimetre on the device.
void _SETPAPERSIZE(pv::print::PrintingDevice &device, int length, int width);

} // namespace pv::drawing
