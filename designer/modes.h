#pragma once
// The designer's four modes as a state table: what each mode entry does to
// the toolbar, the font boxes, the context menu, the field controls and the
// designer's flags. The window applies it; the card designer uses it with
// its own background menu.

#include "layout/descriptor.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace pv::designer {

enum class Mode { Select = 1, Text = 2, Background = 3, Preview = 4 };

// Toolbar command ids of the designer.
namespace cmd {
inline constexpr int QuickHelp = 13109;
inline constexpr int SelectFont = 13110;
inline constexpr int TextLeft = 13111;
inline constexpr int TextCenter = 13112;
inline constexpr int TextRight = 13113;
inline constexpr int TextJustify = 13114;
inline constexpr int Save = 13115;
inline constexpr int Print = 13117;
inline constexpr int SelectMode = 13121;     // EDITLAYOUT
inline constexpr int TextMode = 13122;       // EDITFORM
inline constexpr int PreviewMode = 13123;    // FORMVIEW
inline constexpr int BackgroundMode = 13124; // EDITBACK
inline constexpr int Bold = 13130;
inline constexpr int Italic = 13131;
inline constexpr int Underline = 13132;
inline constexpr int Colour = 13133;
} // namespace cmd

enum class FontBoxes { Disable, EnableWhenTextBlock };
enum class ContextMenuChange { InstallBackgroundMenu, Remove };

struct ModeEntry
{
    Mode mode;
    bool layoutEditing; // LEDLAY
    bool textEditing;   // LTEDIT
    // Toolbar buttons in the order the entry sets them: {id, enabled}.
    std::vector<std::pair<int, bool>> toolbar;
    FontBoxes fontBoxes;
    ContextMenuChange contextMenu;
    // Whether removing the selection frame repaints the area it covered.
    bool repaintFrameArea;
};

ModeEntry modeEntry(Mode mode);

// State a control is left in; an empty `enabled` leaves it as it was.
struct ControlState
{
    std::optional<bool> enabled;
    bool visible;
    friend bool operator==(const ControlState &, const ControlState &) = default;
};

// What a mode entry does to one field control. `background` is layer "B"
// in the control's descriptor.
ControlState controlStateIn(Mode mode, layout::ControlKind kind, bool background);

// WINSTATUS: the status text chosen by which mode button is disabled,
// tested in the order preview, text, select, background.
struct ModeButtons
{
    bool selectEnabled = true;
    bool textEnabled = true;
    bool previewEnabled = true;
    bool backgroundEnabled = true;
};
QString modeStatusText(const ModeButtons &buttons, bool hasToolbar = true);
ModeButtons modeButtonsAfter(Mode mode);
QString modeStatusText(Mode mode);

// QUICKHELP: the help topic of a mode number; unknown numbers give preview's.
QString quickHelpTopic(int modeNumber);

} // namespace pv::designer
