/*
 * Tests the designer's right-click menu logic, which needs no widgets. menuForRightPress turns a
 * RightPress (mode, hit flags, the selected kind or the kind under the pointer) into a MenuChoice
 * naming a menu, its target and the items to drop. The prepare* functions return enable, check and
 * remove sets for one menu. menuDefinition gives each menu's fixed item tree, and commandIds lists
 * the command ids in that tree. Most tests loop over a case table with SCOPED_TRACE, so a failure
 * reports which row broke.
 */
#include "designer/contextmenus_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace test_contextmenus {

using namespace pv::designer;
using pv::layout::ControlKind;
using pv::layout::ObjectDescriptor;

namespace {

// Every test starts a RightPress here. backgroundButtonEnabled is false only in Background mode,
// the same state that mode leaves the toolbar in. The other fields keep their defaults until a
// case sets them.
RightPress press(Mode mode)
{
    RightPress p;
    p.mode = mode;
    p.backgroundButtonEnabled = mode != Mode::Background;
    return p;
}

// Searches the tree depth-first and returns the first non-popup item whose id matches, or nullptr
// if none does. A popup never matches, even when its id equals the one sought, but its children
// are still searched.
const MenuItem *findItem(const std::vector<MenuItem> &items, int id)
{
    for (const MenuItem &m : items) {
        if (m.id == id && !m.isPopup())
            return &m;
        if (const MenuItem *inner = findItem(m.items, id))
            return inner;
    }
    return nullptr;
}

} // namespace

// The columns set frameExists, onPicture, onOtherObject and insideFrame, then the selected kind.
// Compare "selected number" with "another object outside the frame": only insideFrame differs, and
// the menu goes from Object to None. In Background mode a press inside the frame gives the Picture
// menu and selects the picture even on empty canvas.
TEST(RightPressMenu, SelectAndBackgroundModes)
{
    struct Case
    {
        const char *name;
        Mode mode;
        bool frame;
        bool onPicture;
        bool onOther;
        bool inside;
        ControlKind selected;
        MenuKind menu;
        bool selectsPicture;
    };
    const Case cases[] = {
        {"empty canvas, nothing selected", Mode::Select, false, false, false, false, ControlKind::None,
         MenuKind::Background, false},
        {"object, nothing selected", Mode::Select, false, false, true, false, ControlKind::None, MenuKind::None,
         false},
        {"picture, nothing selected", Mode::Select, false, true, false, false, ControlKind::None, MenuKind::None,
         false},
        {"empty canvas beside a selection", Mode::Select, true, false, false, false, ControlKind::Number,
         MenuKind::Background, false},
        {"selected picture", Mode::Select, true, true, false, true, ControlKind::Picture, MenuKind::Picture, true},
        {"selected frame image", Mode::Select, true, true, false, true, ControlKind::FrameImage, MenuKind::Picture,
         true},
        {"selected block", Mode::Select, true, false, true, true, ControlKind::RichText, MenuKind::RichText, false},
        {"selected text", Mode::Select, true, false, true, true, ControlKind::Text, MenuKind::Object, false},
        {"selected number", Mode::Select, true, false, true, true, ControlKind::Number, MenuKind::Object, false},
        {"selected seat", Mode::Select, true, false, true, true, ControlKind::Seat, MenuKind::Object, false},
        {"another object outside the frame", Mode::Select, true, false, true, false, ControlKind::Number,
         MenuKind::None, false},
        {"background picture selected", Mode::Background, true, true, false, true, ControlKind::Picture,
         MenuKind::Picture, true},
        {"background mode, frame, empty canvas inside", Mode::Background, true, false, false, true,
         ControlKind::Picture, MenuKind::Picture, true},
        {"background mode, outside the frame", Mode::Background, true, false, false, false, ControlKind::Picture,
         MenuKind::None, false},
        {"background mode, no frame", Mode::Background, false, false, false, false, ControlKind::None,
         MenuKind::None, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RightPress p = press(c.mode);
        p.frameExists = c.frame;
        p.onPicture = c.onPicture;
        p.onOtherObject = c.onOther;
        p.insideFrame = c.inside;
        p.selectedKind = c.selected;
        const MenuChoice m = menuForRightPress(p);
        EXPECT_EQ(m.menu, c.menu);
        EXPECT_EQ(m.selectsPicture, c.selectsPicture);
        // Removals come only from Text mode. Neither Select nor Background mode drops any item.
        EXPECT_TRUE(m.removedItems.empty());
        // The target is checked only for menus that act on an object. For Background and None the
        // target is left unchecked.
        if (m.menu == MenuKind::Picture || m.menu == MenuKind::RichText || m.menu == MenuKind::Object)
            EXPECT_EQ(m.target, MenuTarget::SelectedObject);
    }
}

// The default flags mean no frame and a press on empty canvas. In Select mode with cardDesigner
// set, that press gives CardBackground instead of Background.
TEST(RightPressMenu, CardDesignerUsesItsOwnBackgroundMenu)
{
    RightPress p = press(Mode::Select);
    p.cardDesigner = true;
    EXPECT_EQ(menuForRightPress(p).menu, MenuKind::CardBackground);
}

// Text mode chooses by kindUnderPoint and ignores the selection. A seat loses ArabicRoman and
// RandomSequential in both designers. A number loses RandomSequential only in the card designer.
// FrameImage, RichText and None get no menu.
TEST(RightPressMenu, TextModeByTheObjectUnderThePointer)
{
    struct Case
    {
        ControlKind kind;
        bool card;
        MenuKind menu;
        std::vector<int> removed;
    };
    const Case cases[] = {
        {ControlKind::Picture, false, MenuKind::TextPicture, {}},
        {ControlKind::FrameImage, false, MenuKind::None, {}},
        {ControlKind::Text, false, MenuKind::TextField, {}},
        {ControlKind::Number, false, MenuKind::Number, {}},
        {ControlKind::Seat, false, MenuKind::Number, {item::ArabicRoman, item::RandomSequential}},
        {ControlKind::RichText, false, MenuKind::None, {}},
        {ControlKind::None, false, MenuKind::None, {}},
        {ControlKind::Number, true, MenuKind::Number, {item::RandomSequential}},
        {ControlKind::Seat, true, MenuKind::Number, {item::ArabicRoman, item::RandomSequential}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RightPress p = press(Mode::Text);
        p.cardDesigner = c.card;
        p.kindUnderPoint = c.kind;
        const MenuChoice m = menuForRightPress(p);
        EXPECT_EQ(m.menu, c.menu);
        EXPECT_EQ(m.removedItems, c.removed);
        // selectsPicture follows the pointed kind alone. A FrameImage under the pointer does not
        // select the picture.
        EXPECT_EQ(m.selectsPicture, c.kind == ControlKind::Picture);
        if (m.menu != MenuKind::None)
            EXPECT_EQ(m.target, MenuTarget::ObjectUnderPoint);
    }
    // A seat field's number menu keeps four items, a number field's six.
    const auto all = commandIds(menuDefinition(MenuKind::Number));
    // Tracing the count: the Number menu has 6 commands, a seat removes 2, so 4 are left.
    EXPECT_EQ(all.size(), 6u);
    RightPress seat = press(Mode::Text);
    seat.kindUnderPoint = ControlKind::Seat;
    EXPECT_EQ(all.size() - menuForRightPress(seat).removedItems.size(), 4u);
}

// In Preview mode the kind under the pointer, the selection and the frame all make no difference.
TEST(RightPressMenu, PreviewAlwaysOffersPreviewFunctions)
{
    for (ControlKind k : {ControlKind::None, ControlKind::Picture, ControlKind::RichText}) {
        RightPress p = press(Mode::Preview);
        p.kindUnderPoint = k;
        p.selectedKind = k;
        p.frameExists = true;
        EXPECT_EQ(menuForRightPress(p).menu, MenuKind::Preview);
    }
    EXPECT_EQ(menuDefinition(MenuKind::Preview).title, QStringLiteral("Preview functions"));
}

// The arguments are the out-of-objects, raffle and theater flags, in that order. A raffle layout
// disables the seat items, and a theater layout disables the number items. Running out of objects
// disables every add item. ReverseStub stays enabled in every row, and nothing is ever removed.
TEST(BackgroundMenu, AddItemsFollowTheLayout)
{
    const std::vector<int> always{item::AddImage, item::AddTextField, item::AddTextRight, item::AddTextLeft};
    struct Case
    {
        const char *name;
        bool out;
        bool raffle;
        bool theater;
        bool numbers;
        bool seats;
        bool others;
    };
    const Case cases[] = {
        {"empty layout", false, false, false, true, true, true},
        {"raffle layout", false, true, false, true, false, true},
        {"theater layout", false, false, true, false, true, true},
        {"both", false, true, true, false, false, true},
        {"out of objects", true, false, false, false, false, false},
        {"out of objects, raffle", true, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MenuPreparation m = prepareBackgroundMenu(c.out, c.raffle, c.theater);
        for (int id : numberItemIds())
            EXPECT_EQ(m.isEnabled(id), c.numbers) << id;
        for (int id : seatItemIds())
            EXPECT_EQ(m.isEnabled(id), c.seats) << id;
        for (int id : always)
            EXPECT_EQ(m.isEnabled(id), c.others) << id;
        EXPECT_TRUE(m.isEnabled(item::ReverseStub));
        EXPECT_TRUE(m.remove.empty());
    }
    // Every item the preparation names is in the menu.
    const auto ids = commandIds(menuDefinition(MenuKind::Background));
    // This catches an enable entry for an id the Background menu does not have. The out-of-objects
    // preparation is used because it names the most items.
    for (const auto &[id, on] : prepareBackgroundMenu(true, false, false).enable)
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

// The stub text item is enabled only for the code "AU44" while objects remain. The four add items
// depend only on the out flag, and CardReverseStub is enabled in every case.
TEST(BackgroundMenu, CardMenuOffersTheStubTextOnAU44Only)
{
    struct Case
    {
        const char *code;
        bool out;
        bool stub;
        bool adds;
    };
    const Case cases[] = {
        {"AU44", false, true, true},  {"AU01", false, false, true}, {"AU02", false, false, true},
        {"AU04", false, false, true}, {"AU44", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code).arg(c.out).toStdString());
        const MenuPreparation m = prepareCardBackgroundMenu(c.out, c.code);
        EXPECT_EQ(m.isEnabled(item::CardAddStubText), c.stub);
        for (int id : {item::CardAddImage, item::CardAddTextField, item::CardAddNumber, item::CardAddTextLeft})
            EXPECT_EQ(m.isEnabled(id), c.adds) << id;
        EXPECT_TRUE(m.isEnabled(item::CardReverseStub));
    }
}

TEST(PictureMenu, FitCheckAndLayerItems)
{
    // Builds a new picture with column 72 set to the layer code and column 73 to the fit code, as
    // the lambda's parameters name them.
    auto picture = [](QChar layer, QChar fit) {
        ObjectDescriptor d = ObjectDescriptor::newPicture({0, 0});
        d.setColumn(72, layer);
        d.setColumn(73, fit);
        return d;
    };
    struct Case
    {
        const char *name;
        QChar layer;
        QChar fit;
        bool background;
        bool stretchChecked;
        bool overChecked;
        bool beneathChecked;
        std::vector<int> removed;
    };
    // Fit 'S' checks StretchToFit. The background picture itself (layer 'B') is also checked even
    // though its fit code is blank. Layer 'O' or 'U' checks the matching layer item only when a
    // background exists. Otherwise the two layer items are removed. The background picture also
    // loses the to-back and to-front items.
    const Case cases[] = {
        {"over, with background", u'O', u'B', true, false, true, false, {}},
        {"beneath, with background", u'U', u'S', true, true, false, true, {}},
        {"over, no background", u'O', u'B', false, false, false, false, {item::LayerOver, item::LayerBeneath}},
        {"the background itself", u'B', u' ', true, true, false, false,
         {item::PictureToBack, item::PictureToFront, item::LayerOver, item::LayerBeneath}},
        {"blank layer", u' ', u'B', true, false, false, false, {item::LayerOver, item::LayerBeneath}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MenuPreparation m = preparePictureMenu(true, picture(c.layer, c.fit), c.background);
        EXPECT_EQ(m.isChecked(item::StretchToFit), c.stretchChecked);
        EXPECT_EQ(m.isChecked(item::LayerOver), c.overChecked);
        EXPECT_EQ(m.isChecked(item::LayerBeneath), c.beneathChecked);
        EXPECT_EQ(m.remove, c.removed);
    }
    // When the first argument is false, the preparation is empty whatever the descriptor and
    // background flag say.
    const MenuPreparation unfound = preparePictureMenu(false, picture(u'O', u'B'), true);
    EXPECT_TRUE(unfound.enable.empty() && unfound.check.empty() && unfound.remove.empty());
}

// Cut, Copy and Delete follow the selection flag and Undo follows the undo flag. Paste stays
// enabled in all four combinations, and InsertMergeField is removed in all four.
TEST(BlockMenu, EditItemsNeedASelection)
{
    for (bool selection : {false, true}) {
        for (bool undo : {false, true}) {
            const MenuPreparation m = prepareBlockMenu(selection, undo);
            EXPECT_EQ(m.isEnabled(item::Cut), selection);
            EXPECT_EQ(m.isEnabled(item::Copy), selection);
            EXPECT_EQ(m.isEnabled(item::Delete), selection);
            EXPECT_TRUE(m.isEnabled(30805)); // paste
            EXPECT_EQ(m.isEnabled(item::Undo), undo);
            EXPECT_TRUE(m.isRemoved(item::InsertMergeField));
        }
    }
}

// The id, not the caption, picks the method. Several rotation entries share a caption such as
// "Rotate &right 90 degrees" but call different methods. Captions keep their '&' accelerator
// marks.
TEST(MenuDefinitions, ItemsCallTheirMethods)
{
    struct Case
    {
        MenuKind menu;
        int id;
        const char *caption;
        const char *method;
    };
    const Case cases[] = {
        {MenuKind::Background, 28959, "Add &image", "ADDIMAGE"},
        {MenuKind::Background, 28966, "Rotate &right 90 degrees", "ADDNUMBERFIELD270"},
        {MenuKind::Background, 28972, "Rotate &left 90 degrees", "ADDSECTION90"},
        {MenuKind::Background, 28974, "&no rotation", "ADDALPHAROW"},
        {MenuKind::Background, 28979, "Rotate &right 90 degrees", "ADDNUMERICSEAT270"},
        {MenuKind::Background, 28981, "&Reverse stub guide", "REVERSESTUB"},
        {MenuKind::CardBackground, 28775, "Add text field for &stub", "ADDSTUBTEXTFIELD"},
        {MenuKind::CardBackground, 28781, "Rotate &right &90 degrees", "ADDNUMBERFIELD270"},
        {MenuKind::CardBackground, 28783, "&Reverse stub", "REVERSESTUB"},
        {MenuKind::Picture, 24477, "&Delete image", "DELETEOBJECT"},
        {MenuKind::Picture, 24482, "Image &beneath background", "SETUNDER"},
        {MenuKind::RichText, 28138, "Move to &front", "MOVETOFRONT"},
        {MenuKind::Object, 6290, "&Delete this field", "DELETEOBJECT"},
        {MenuKind::TextField, 24560, "&Edit field", "DESCEDIT"},
        {MenuKind::Number, 24525, "Random/sequential &number", "NUMCHANGER"},
        {MenuKind::TextPicture, 22322, "&Add/Replace image", "SELECTIMAGE"},
        {MenuKind::Preview, 30706, "&Save this item", "SAVE"},
        {MenuKind::Block, 30806, "&Delete", "CLEAR"},
        {MenuKind::Block, 30808, "&Select All", "ALLSELECT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const MenuItem *m = findItem(menuDefinition(c.menu).items, c.id);
        // ASSERT ends the row when the id is missing, so m is never dereferenced as null.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(m->method, QLatin1String(c.method));
    }
    EXPECT_EQ(findItem(menuDefinition(MenuKind::Background).items, item::ReverseStub)->helpText,
              QStringLiteral("Move stub to opposite side"));
}

// Checks each menu's resource name and its number of command ids. Converting the ids to a std::set
// drops duplicates, so equal sizes prove no id appears twice.
TEST(MenuDefinitions, ShapeOfEachMenu)
{
    struct Case
    {
        MenuKind menu;
        const char *resource;
        size_t commands;
    };
    const Case cases[] = {
        {MenuKind::Background, "DMenu", 17},  {MenuKind::CardBackground, "DAMenu", 9},
        {MenuKind::Picture, "IDMenu", 9},     {MenuKind::RichText, "TDMenu", 3},
        {MenuKind::Object, "ODMenu", 3},      {MenuKind::TextField, "DEMenu", 5},
        {MenuKind::Number, "NMenu", 6},       {MenuKind::TextPicture, "IMenu", 1},
        {MenuKind::Preview, "PMenu", 2},      {MenuKind::Block, "BBTMenu", 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resource);
        const MenuDefinition &d = menuDefinition(c.menu);
        EXPECT_EQ(d.resource, QLatin1String(c.resource));
        const auto ids = commandIds(d);
        EXPECT_EQ(ids.size(), c.commands);
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()); // no id twice
    }
    // The block menu's separators follow "&Undo", "Clear &background" and "&Delete".
    const auto &block = menuDefinition(MenuKind::Block).items;
    std::vector<int> beforeSeparators;
    // The loop starts at 1 so block[i - 1] always exists. A separator in first place would go
    // unchecked.
    for (size_t i = 1; i < block.size(); ++i) {
        if (block[i].isSeparator())
            beforeSeparators.push_back(block[i - 1].id);
    }
    EXPECT_EQ(beforeSeparators, (std::vector<int>{item::Undo, 30801, item::Delete}));
    // The seat branch of DMENU is three popups of three.
    const auto &theater = menuDefinition(MenuKind::Background).items[4];
    EXPECT_EQ(theater.caption, QStringLiteral("Add &theater seat(s)"));
    ASSERT_EQ(theater.items.size(), 3u);
    EXPECT_EQ(theater.items[1].caption, QStringLiteral("&Row"));
}

} // namespace test_contextmenus
