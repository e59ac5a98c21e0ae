#pragma once
// The designers' context menus as data: their items, which menu a right
// press opens in which mode on which object, and the item states prepared
// before a menu shows. The window turns these into QMenus; choosing an item
// calls the designer's method of the item's name.

#include "designer/modes.h"
#include "layout/descriptor.h"

#include <QString>

#include <vector>

namespace pv::designer {

enum class MenuKind {
    None,
    Background,     // DMENU, popup "Select"
    CardBackground, // DAMENU, popup "Select"
    Picture,        // IDMENU, popup "ImageDelete"
    RichText,       // TDMENU, popup "TextDelete"
    Object,         // ODMENU, popup "ObjectDelete"
    TextField,      // DEMENU, popup "&Description"
    Number,         // NMENU, popup "Number"
    TextPicture,    // IMENU, popup "&Image"
    Preview,        // PMENU, popup "Preview functions"
    Block,          // BBTMENU, popup "Text"
};

struct MenuItem
{
    int id = 0;            // 0 for a separator
    QString caption;       // with "&" for the access key; empty for a separator
    QString method;        // designer method the item calls; empty for a popup
    QString helpText;
    std::vector<MenuItem> items; // a popup's items

    bool isSeparator() const { return id == 0 && caption.isEmpty(); }
    bool isPopup() const { return !items.empty(); }
};

struct MenuDefinition
{
    MenuKind kind;
    QString resource; // "DMenu", "IDMenu", ...
    QString title;    // the top popup's caption
    int titleId = 0;
    std::vector<MenuItem> items;
};

const MenuDefinition &menuDefinition(MenuKind kind);
// Every command id in the menu, popups' own items included, in menu order.
std::vector<int> commandIds(const MenuDefinition &menu);

// Item ids used by the preparation rules.
namespace item {
// DMENU
inline constexpr int AddImage = 28959;
inline constexpr int AddTextField = 28960;
inline constexpr int AddTextRight = 28962;
inline constexpr int AddTextLeft = 28963;
inline constexpr int AddNumber = 28965;
inline constexpr int AddNumberRight = 28966;
inline constexpr int AddNumberLeft = 28967;
inline constexpr int ReverseStub = 28981;
// DAMENU
inline constexpr int CardAddImage = 28773;
inline constexpr int CardAddTextField = 28774;
inline constexpr int CardAddStubText = 28775;
inline constexpr int CardAddTextRight = 28777;
inline constexpr int CardAddTextLeft = 28778;
inline constexpr int CardAddNumber = 28780;
inline constexpr int CardAddNumberRight = 28781;
inline constexpr int CardAddNumberLeft = 28782;
inline constexpr int CardReverseStub = 28783;
// IDMENU
inline constexpr int StretchToFit = 24475;
inline constexpr int PictureToBack = 24479;
inline constexpr int PictureToFront = 24480;
inline constexpr int LayerOver = 24481;
inline constexpr int LayerBeneath = 24482;
// NMENU
inline constexpr int ArabicRoman = 24524;
inline constexpr int RandomSequential = 24525;
// BBTMENU
inline constexpr int Undo = 30793;
inline constexpr int Cut = 30803;
inline constexpr int Copy = 30804;
inline constexpr int Delete = 30806;
inline constexpr int InsertMergeField = 30809;
} // namespace item

// The nine seat items and the three number items of DMENU.
const std::vector<int> &seatItemIds();
const std::vector<int> &numberItemIds();

// What the window learned about a right press.
struct RightPress
{
    Mode mode = Mode::Select;
    bool cardDesigner = false;
    bool backgroundButtonEnabled = true;  // 13124 enabled: not BACKGROUND mode
    bool frameExists = false;
    bool onPicture = false;     // __POINTINIMAGE
    bool onOtherObject = false; // __POINTINTEXT
    bool insideFrame = false;   // the point lies in the selection frame's box
    layout::ControlKind selectedKind = layout::ControlKind::None; // OSELEDIT
    layout::ControlKind kindUnderPoint = layout::ControlKind::None; // TEXT mode hit test
};

// Which object the chosen menu acts on.
enum class MenuTarget { Window, SelectedObject, ObjectUnderPoint };

struct MenuChoice
{
    MenuKind menu = MenuKind::None;
    MenuTarget target = MenuTarget::Window;
    bool selectsPicture = false; // OSELIMAGE := the target
    std::vector<int> removedItems;
    friend bool operator==(const MenuChoice &, const MenuChoice &) = default;
};

MenuChoice menuForRightPress(const RightPress &press);

// Item changes made before a menu shows.
struct MenuPreparation
{
    std::vector<std::pair<int, bool>> enable; // {id, enabled}
    std::vector<std::pair<int, bool>> check;  // {id, checked}
    std::vector<int> remove;

    bool isEnabled(int id, bool byDefault = true) const;
    bool isChecked(int id) const;
    bool isRemoved(int id) const;
};

// DMENU at a right press: add items greyed while out of objects; number
// items greyed on a theater layout, seat items on a raffle layout.
MenuPreparation prepareBackgroundMenu(bool outOfObjects, bool raffle, bool theater);
// DAMENU at a right press: the stub text item only on "AU44".
MenuPreparation prepareCardBackgroundMenu(bool outOfObjects, const QString &formatCode);
// IDMENU for the selected picture. `found` is false when the picture has no
// slot; the menu then shows as built.
MenuPreparation preparePictureMenu(bool found, const layout::ObjectDescriptor &descriptor,
                                   bool layoutHasBackground);
// BBTMENU before it shows on a block.
MenuPreparation prepareBlockMenu(bool hasSelection, bool canUndo);

} // namespace pv::designer
