/*
 * Builds each designer context menu once, as a static table keyed by MenuKind, and lists each
 * menu's command ids. It also picks the menu and target for a right press, and works out item
 * states before a menu shows. menuForRightPress only names a MenuKind; the window looks that kind
 * up through menuDefinition and then applies the MenuChoice's removedItems. The prepare functions
 * return MenuPreparation lists of {id, state} pairs. Their queries let the last matching pair win,
 * so a pair appended later overrides an earlier one.
 */
#include "designer/contextmenus_logic.h"

#include <algorithm>
#include <map>

namespace pv::designer {

namespace {

using layout::ControlKind;

// Captions and help are UTF-16 literals and method names are Latin-1. Help defaults to empty.
MenuItem cmdItem(int id, const char16_t *caption, const char *method, const char16_t *help = u"")
{
    MenuItem m;
    m.id = id;
    m.caption = QString::fromUtf16(caption);
    m.method = QString::fromLatin1(method);
    m.helpText = QString::fromUtf16(help);
    return m;
}

// A non-empty item list is what makes isPopup true; method stays empty. The id defaults to 0, but
// a captioned popup is still not a separator, because isSeparator also needs an empty caption.
MenuItem popup(const char16_t *caption, std::vector<MenuItem> items, int id = 0)
{
    MenuItem m;
    m.id = id;
    m.caption = QString::fromUtf16(caption);
    m.items = std::move(items);
    return m;
}

// A default MenuItem has id 0 and an empty caption, which is exactly what isSeparator tests.
// collectIds skips it because its id is 0.
MenuItem separator()
{
    return MenuItem{};
}

// The three rotations of an add command: no rotation, right, left.
std::vector<MenuItem> rotations(int firstId, const char *method, const char16_t *rightCaption = u"Rotate &right 90 degrees")
{
    // Ids run consecutively from firstId, and the right and left items append "270" and "90" to
    // the method. For example, firstId 28965 with ADDNUMBERFIELD gives ADDNUMBERFIELD at 28965,
    // ADDNUMBERFIELD270 at 28966 and ADDNUMBERFIELD90 at 28967.
    const QString m = QString::fromLatin1(method);
    MenuItem none = cmdItem(firstId, u"&no rotation", method);
    // Built with an empty method and then given the suffixed name, because cmdItem only takes a
    // plain literal.
    MenuItem right = cmdItem(firstId + 1, rightCaption, "");
    right.method = m + QStringLiteral("270");
    MenuItem left = cmdItem(firstId + 2, u"Rotate &left 90 degrees", "");
    left.method = m + QStringLiteral("90");
    return {none, right, left};
}

// Every MenuKind enumerator gets an entry, None included, so defs.at in menuDefinition finds each
// kind.
std::map<MenuKind, MenuDefinition> buildDefinitions()
{
    std::map<MenuKind, MenuDefinition> defs;
    const char16_t *moveHelp = u"Move stub to opposite side";

    // The rotation bases here must keep matching the item constants and seatItemIds. The number
    // popup yields 28965–28967 (AddNumber, AddNumberRight, AddNumberLeft). The seat popups yield
    // 28970–28972, 28974–28976 and 28978–28980, the nine ids that prepareBackgroundMenu greys.
    defs[MenuKind::Background] = MenuDefinition{
        MenuKind::Background, QStringLiteral("DMenu"), QStringLiteral("Select"), 0,
        {
            cmdItem(item::AddImage, u"Add &image", "ADDIMAGE"),
            cmdItem(item::AddTextField, u"Add &text field", "ADDRTEXTFIELD"),
            popup(u"Add text field (&rotatable)",
                  {cmdItem(item::AddTextRight, u"Rotate &right 90 degrees", "ADDDESC270"),
                   cmdItem(item::AddTextLeft, u"Rotate &left 90 degrees", "ADDDESC90")}),
            popup(u"Add &number field", rotations(item::AddNumber, "ADDNUMBERFIELD")),
            popup(u"Add &theater seat(s)",
                  {popup(u"&Section", rotations(28970, "ADDSECTION")),
                   popup(u"&Row", rotations(28974, "ADDALPHAROW")),
                   popup(u"&Number", rotations(28978, "ADDNUMERICSEAT"))}),
            cmdItem(item::ReverseStub, u"&Reverse stub guide", "REVERSESTUB", moveHelp),
        }};

    // The title id 28772 and the popup ids 28776 and 28779 belong to popups, not commands, so
    // commandIds leaves them out. The number rotations start at CardAddNumber, so their ids are
    // 28780–28782.
    defs[MenuKind::CardBackground] = MenuDefinition{
        MenuKind::CardBackground, QStringLiteral("DAMenu"), QStringLiteral("Select"), 28772,
        {
            cmdItem(item::CardAddImage, u"Add &image", "ADDIMAGE"),
            cmdItem(item::CardAddTextField, u"Add &text field", "ADDRTEXTFIELD"),
            cmdItem(item::CardAddStubText, u"Add text field for &stub", "ADDSTUBTEXTFIELD"),
            popup(u"Add text field (&rotatable)",
                  {cmdItem(item::CardAddTextRight, u"Rotate &right 90 degrees", "ADDDESC270"),
                   cmdItem(item::CardAddTextLeft, u"Rotate &left 90 degrees", "ADDDESC90")},
                  28776),
            popup(u"Add &number field", rotations(item::CardAddNumber, "ADDNUMBERFIELD", u"Rotate &right &90 degrees"),
                  28779),
            cmdItem(item::CardReverseStub, u"&Reverse stub", "REVERSESTUB", moveHelp),
        }};

    // These ids run 24474–24482. preparePictureMenu uses the named ones to check or remove items.
    defs[MenuKind::Picture] = MenuDefinition{
        MenuKind::Picture, QStringLiteral("IDMenu"), QStringLiteral("ImageDelete"), 0,
        {
            cmdItem(24474, u"&Insert/replace image", "SELECTIMAGE"),
            cmdItem(item::StretchToFit, u"&Stretch to fit", "IMAGESTRETCH"),
            cmdItem(24476, u"&Rotate image", "IMAGEROTATE"),
            cmdItem(24477, u"&Delete image", "DELETEOBJECT"),
            cmdItem(24478, u"Scan &new image", "SCANNEW"),
            cmdItem(item::PictureToBack, u"Move to &back", "MOVETOBACK"),
            cmdItem(item::PictureToFront, u"Move to &front", "MOVETOFRONT"),
            cmdItem(item::LayerOver, u"Image &on top of background", "SETOVER"),
            cmdItem(item::LayerBeneath, u"Image &beneath background", "SETUNDER"),
        }};

    defs[MenuKind::RichText] = MenuDefinition{
        MenuKind::RichText, QStringLiteral("TDMenu"), QStringLiteral("TextDelete"), 0,
        {
            cmdItem(28136, u"&Delete text field", "DELETEOBJECT"),
            cmdItem(28137, u"Move to &back", "MOVETOBACK"),
            cmdItem(28138, u"Move to &front", "MOVETOFRONT"),
        }};

    defs[MenuKind::Object] = MenuDefinition{
        MenuKind::Object, QStringLiteral("ODMenu"), QStringLiteral("ObjectDelete"), 0,
        {
            cmdItem(6290, u"&Delete this field", "DELETEOBJECT"),
            cmdItem(6291, u"Move to &back", "MOVETOBACK"),
            cmdItem(6292, u"Move to &front", "MOVETOFRONT"),
        }};

    defs[MenuKind::TextField] = MenuDefinition{
        MenuKind::TextField, QStringLiteral("DEMenu"), QStringLiteral("&Description"), 0,
        {
            cmdItem(24560, u"&Edit field", "DESCEDIT"),
            cmdItem(24561, u"Change &font", "NUMFONT"),
            cmdItem(24562, u"&Left align", "NUMBERLEFT"),
            cmdItem(24563, u"&Right align", "NUMBERRIGHT"),
            cmdItem(24564, u"&Center", "NUMBERCENTER"),
        }};

    defs[MenuKind::Number] = MenuDefinition{
        MenuKind::Number, QStringLiteral("NMenu"), QStringLiteral("Number"), 0,
        {
            cmdItem(24523, u"Change &font", "NUMFONT"),
            cmdItem(item::ArabicRoman, u"&Arabic/Roman number", "NUMCHANGE"),
            cmdItem(item::RandomSequential, u"Random/sequential &number", "NUMCHANGER"),
            cmdItem(24526, u"&Left align", "NUMBERLEFT"),
            cmdItem(24527, u"&Right align", "NUMBERRIGHT"),
            cmdItem(24528, u"&Center", "NUMBERCENTER"),
        }};

    // The only definition besides CardBackground with a non-zero title id; its single item is a
    // command.
    defs[MenuKind::TextPicture] = MenuDefinition{
        MenuKind::TextPicture, QStringLiteral("IMenu"), QStringLiteral("&Image"), 22321,
        {cmdItem(22322, u"&Add/Replace image", "SELECTIMAGE")}};

    defs[MenuKind::Preview] = MenuDefinition{
        MenuKind::Preview, QStringLiteral("PMenu"), QStringLiteral("Preview functions"), 0,
        {
            cmdItem(30705, u"&Print this item", "PRINTIT"),
            cmdItem(30706, u"&Save this item", "SAVE"),
        }};

    // InsertMergeField has no method, and prepareBlockMenu removes it every time. The separators
    // add no ids.
    defs[MenuKind::Block] = MenuDefinition{
        MenuKind::Block, QStringLiteral("BBTMenu"), QStringLiteral("Text"), 0,
        {
            cmdItem(item::Undo, u"&Undo", "UNDO"),
            separator(),
            cmdItem(30795, u"&Font", "SELECTFONT"),
            cmdItem(30796, u"&Left align", "TEXTLEFT"),
            cmdItem(30797, u"&Center", "TEXTCENTER"),
            cmdItem(30798, u"&Right align", "TEXTRIGHT"),
            cmdItem(30799, u"&Justify text", "TEXTJUSTIFY"),
            cmdItem(30800, u"&Set background", "BGCOLOR"),
            cmdItem(30801, u"Clear &background", "BGCOLORCLEAR"),
            separator(),
            cmdItem(item::Cut, u"C&ut", "CUT"),
            cmdItem(item::Copy, u"&Copy", "COPY"),
            cmdItem(30805, u"&Paste", "PASTE"),
            cmdItem(item::Delete, u"&Delete", "CLEAR"),
            separator(),
            cmdItem(30808, u"&Select All", "ALLSELECT"),
            cmdItem(item::InsertMergeField, u"&Insert merge field", ""),
        }};

    // The empty None entry gives an empty commandIds result and a menu with no title.
    defs[MenuKind::None] = MenuDefinition{MenuKind::None, {}, {}, 0, {}};
    return defs;
}

// Depth-first in menu order. A popup adds only its children's ids, never its own, because isPopup
// is tested before the id. Separators and other id-0 items are skipped.
void collectIds(const std::vector<MenuItem> &items, std::vector<int> &ids)
{
    for (const MenuItem &m : items) {
        if (m.isPopup()) {
            collectIds(m.items, ids);
        } else if (m.id != 0) {
            ids.push_back(m.id);
        }
    }
}

} // namespace

// The static map is built on the first call, with thread-safe initialisation, and the returned
// reference lasts for the rest of the program.
const MenuDefinition &menuDefinition(MenuKind kind)
{
    static const std::map<MenuKind, MenuDefinition> defs = buildDefinitions();
    return defs.at(kind);
}

// For Background this gives 17 ids in order: 28959, 28960, 28962, 28963, 28965–28967, the nine
// seat ids, then 28981.
std::vector<int> commandIds(const MenuDefinition &menu)
{
    std::vector<int> ids;
    collectIds(menu.items, ids);
    return ids;
}

// Three rotation groups starting at 28970, 28974 and 28978. The ids 28973 and 28977 belong to no
// item.
const std::vector<int> &seatItemIds()
{
    static const std::vector<int> ids{28970, 28971, 28972, 28974, 28975, 28976, 28978, 28979, 28980};
    return ids;
}

const std::vector<int> &numberItemIds()
{
    static const std::vector<int> ids{item::AddNumber, item::AddNumberRight, item::AddNumberLeft};
    return ids;
}

// The default result is no menu and a Window target. Any path that returns it early opens nothing.
MenuChoice menuForRightPress(const RightPress &p)
{
    MenuChoice c;
    // Select and Background modes open this background menu; which one depends only on the
    // designer.
    const MenuKind background = p.cardDesigner ? MenuKind::CardBackground : MenuKind::Background;
    switch (p.mode) {
    case Mode::Select:
    case Mode::Background: {
        // A press on empty space opens the background menu only while the BACKGROUND button is
        // enabled. Otherwise it falls through to the selection-frame test.
        const bool onObject = p.onPicture || p.onOtherObject;
        if (!onObject && p.backgroundButtonEnabled) {
            c.menu = background;
            return c;
        }
        // On an object, or in BACKGROUND mode: only a press inside the
        // selection frame opens the selected object's menu.
        if (!p.frameExists || !p.insideFrame)
            return c;
        // A press outside the frame, or with no frame at all, has already returned with no menu.
        c.target = MenuTarget::SelectedObject;
        if (isPicture(p.selectedKind)) {
            c.menu = MenuKind::Picture;
            c.selectsPicture = true;
        } else if (p.selectedKind == ControlKind::RichText) {
            c.menu = MenuKind::RichText;
        } else if (p.selectedKind == ControlKind::Text || p.selectedKind == ControlKind::Number
                   || p.selectedKind == ControlKind::Seat) {
            c.menu = MenuKind::Object;
        } else {
            // A selected kind with no menu, such as None, still opens nothing, but the target is
            // set back to Window.
            c.target = MenuTarget::Window;
        }
        return c;
    }
    case Mode::Text:
        // Text mode acts on the object under the point and ignores the selection and the frame.
        c.target = MenuTarget::ObjectUnderPoint;
        switch (p.kindUnderPoint) {
        case ControlKind::Picture:
            c.menu = MenuKind::TextPicture;
            c.selectsPicture = true;
            break;
        case ControlKind::Text:
            c.menu = MenuKind::TextField;
            break;
        case ControlKind::Number:
            c.menu = MenuKind::Number;
            // Both cases use the Number menu. The card designer drops Random/sequential; a seat
            // drops both number-style items and keeps font and alignment.
            if (p.cardDesigner)
                c.removedItems = {item::RandomSequential};
            break;
        case ControlKind::Seat:
            c.menu = MenuKind::Number;
            c.removedItems = {item::ArabicRoman, item::RandomSequential};
            break;
        default:
            // Frame images open nothing; an enabled block shows its own menu.
            c.target = MenuTarget::Window;
            break;
        }
        return c;
    // Preview opens its menu wherever the press lands, with a Window target.
    case Mode::Preview:
        c.menu = MenuKind::Preview;
        return c;
    }
    // Reached only for a Mode value outside the enumerators, and then nothing opens.
    return c;
}

// All pairs are scanned and the last matching one wins; no match gives byDefault. For example,
// {(5,false),(5,true)} gives true for id 5, and id 6 gives byDefault.
bool MenuPreparation::isEnabled(int id, bool byDefault) const
{
    bool state = byDefault;
    for (const auto &[i, on] : enable) {
        if (i == id)
            state = on;
    }
    return state;
}

// Same last-match rule, but an id with no pair counts as unchecked.
bool MenuPreparation::isChecked(int id) const
{
    bool state = false;
    for (const auto &[i, on] : check) {
        if (i == id)
            state = on;
    }
    return state;
}

// A linear search, so duplicate ids make no difference.
bool MenuPreparation::isRemoved(int id) const
{
    return std::find(remove.begin(), remove.end(), id) != remove.end();
}

MenuPreparation prepareBackgroundMenu(bool outOfObjects, bool raffle, bool theater)
{
    MenuPreparation m;
    auto set = [&m](const std::vector<int> &ids, bool on) {
        for (int id : ids)
            m.enable.emplace_back(id, on);
    };
    // Out of objects, every add item is greyed whatever the layout type. ReverseStub is never
    // touched, so it keeps its default.
    if (outOfObjects) {
        set({item::AddImage}, false);
        set(numberItemIds(), false);
        set(seatItemIds(), false);
        set({item::AddTextField, item::AddTextRight, item::AddTextLeft}, false);
        return m;
    }
    set({item::AddImage}, true);
    set(numberItemIds(), !theater);
    set(seatItemIds(), !raffle);
    set({item::AddTextRight, item::AddTextLeft, item::AddTextField}, true);
    return m;
}

MenuPreparation prepareCardBackgroundMenu(bool outOfObjects, const QString &formatCode)
{
    MenuPreparation m;
    // The eight card add items are greyed only when out of objects. CardReverseStub is never
    // touched.
    if (outOfObjects) {
        for (int id : {item::CardAddImage, item::CardAddStubText, item::CardAddNumber, item::CardAddNumberRight,
                       item::CardAddNumberLeft, item::CardAddTextRight, item::CardAddTextLeft,
                       item::CardAddTextField})
            m.enable.emplace_back(id, false);
    }
    // This pair comes last, so it decides the stub text item. It is enabled only when not out of
    // objects and the code equals "AU44" exactly (case-sensitive). Out of objects, the item has
    // two false pairs and stays greyed.
    m.enable.emplace_back(item::CardAddStubText, !outOfObjects && formatCode == QLatin1String("AU44"));
    return m;
}

MenuPreparation preparePictureMenu(bool found, const layout::ObjectDescriptor &d, bool layoutHasBackground)
{
    MenuPreparation m;
    // Without a slot there are no pairs, so every item keeps its built state.
    if (!found)
        return m;
    // Stretch to fit is checked unless descriptor column 73 is 'B'.
    m.check.emplace_back(item::StretchToFit, d.column(73) != u'B');
    const QChar layer = d.column(72);
    // With a background, 'U' or 'O' in column 72 checks one layer item and unchecks the other. 'B'
    // removes both the ordering and the layer items.
    if (layoutHasBackground && layer == u'U') {
        m.check.emplace_back(item::LayerBeneath, true);
        m.check.emplace_back(item::LayerOver, false);
    } else if (layoutHasBackground && layer == u'O') {
        m.check.emplace_back(item::LayerOver, true);
        m.check.emplace_back(item::LayerBeneath, false);
    } else if (layoutHasBackground && layer == u'B') {
        m.remove = {item::PictureToBack, item::PictureToFront, item::LayerOver, item::LayerBeneath};
    } else {
        // Without a background, or for any other column-72 character, only the two layer items are
        // removed.
        m.remove = {item::LayerOver, item::LayerBeneath};
    }
    return m;
}

MenuPreparation prepareBlockMenu(bool hasSelection, bool canUndo)
{
    MenuPreparation m;
    // Cut, Copy and Delete follow the selection, and Undo follows canUndo. Paste, the font and
    // alignment items and Select All keep their default.
    m.remove = {item::InsertMergeField};
    for (int id : {item::Cut, item::Copy, item::Delete})
        m.enable.emplace_back(id, hasSelection);
    m.enable.emplace_back(item::Undo, canUndo);
    return m;
}

} // namespace pv::designer
