/*
 * Tests the per-mode table from modeEntry and the helpers around it. These cover the editing
 * flags, the font box policy and the context menu change, the toolbar states, the status text,
 * each control's state after entry and the quick help topics. toolbarAfter turns an entry's
 * toolbar list into a map. A test can then check both whether an entry touches a button and what
 * value it sets.
 */
#include "designer/modes.h"

#include <gtest/gtest.h>

#include <map>

namespace test_modes {

using namespace pv::designer;
using pv::layout::ControlKind;

namespace {

// If an id appears twice, the later pair overwrites the earlier one. An id missing from the map is
// one the entry leaves alone.
std::map<int, bool> toolbarAfter(Mode m)
{
    std::map<int, bool> state;
    for (const auto &[id, on] : modeEntry(m).toolbar)
        state[id] = on;
    return state;
}

const Mode kModes[] = {Mode::Select, Mode::Text, Mode::Background, Mode::Preview};

} // namespace

TEST(Modes, FlagsOfEachMode)
{
    struct Case
    {
        Mode mode;
        bool layoutEditing;
        bool textEditing;
        FontBoxes fonts;
        ContextMenuChange menu;
    };
    const Case cases[] = {
        {Mode::Select, true, false, FontBoxes::Disable, ContextMenuChange::InstallBackgroundMenu},
        {Mode::Text, false, true, FontBoxes::EnableWhenTextBlock, ContextMenuChange::Remove},
        {Mode::Background, true, false, FontBoxes::Disable, ContextMenuChange::InstallBackgroundMenu},
        {Mode::Preview, false, false, FontBoxes::Disable, ContextMenuChange::Remove},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const ModeEntry e = modeEntry(c.mode);
        EXPECT_EQ(e.mode, c.mode);
        EXPECT_EQ(e.layoutEditing, c.layoutEditing);
        EXPECT_EQ(e.textEditing, c.textEditing);
        EXPECT_EQ(e.fontBoxes, c.fonts);
        EXPECT_EQ(e.contextMenu, c.menu);
    }
}

// Each entry sets all four mode buttons. Only the button of the mode being entered ends up
// disabled, and the ASSERT requires each entry to touch every one of them.
TEST(Modes, ExactlyTheCurrentModeButtonIsDisabled)
{
    const std::map<Mode, int> ownButton{{Mode::Select, cmd::SelectMode},
                                        {Mode::Text, cmd::TextMode},
                                        {Mode::Background, cmd::BackgroundMode},
                                        {Mode::Preview, cmd::PreviewMode}};
    for (Mode m : kModes) {
        SCOPED_TRACE(static_cast<int>(m));
        auto state = toolbarAfter(m);
        for (const auto &[mode, id] : ownButton) {
            ASSERT_TRUE(state.count(id));
            EXPECT_EQ(state[id], mode != m) << id;
        }
    }
}

// All eight formatting buttons are set by every entry and are enabled only in Text mode.
TEST(Modes, TextButtonsOnlyInTextMode)
{
    const int textButtons[] = {cmd::TextLeft, cmd::TextCenter, cmd::TextRight, cmd::TextJustify,
                               cmd::Bold,     cmd::Italic,     cmd::Underline, cmd::Colour};
    for (Mode m : kModes) {
        SCOPED_TRACE(static_cast<int>(m));
        auto state = toolbarAfter(m);
        for (int id : textButtons) {
            ASSERT_TRUE(state.count(id)) << id;
            EXPECT_EQ(state[id], m == Mode::Text) << id;
        }
        // Only the background entry touches "Save Changes".
        EXPECT_EQ(state.count(cmd::Save), m == Mode::Background ? 1u : 0u);
    }
    EXPECT_TRUE(toolbarAfter(Mode::Background)[cmd::Save]);
}

// The ModeButtons overload tests the buttons in the order preview, text, select, background. It
// returns the first disabled one. With all of them enabled it returns an empty string. With select
// and background both disabled, select wins because it is tested first. Disabling preview as well
// makes preview win. Passing false as the second argument gives a single space.
TEST(Modes, StatusTextFollowsTheDisabledButton)
{
    EXPECT_EQ(modeStatusText(Mode::Select), QStringLiteral("SELECT MODE - Click '?' for options"));
    EXPECT_EQ(modeStatusText(Mode::Text), QStringLiteral("TEXT MODE - Click '?' for options"));
    EXPECT_EQ(modeStatusText(Mode::Background), QStringLiteral("BACKGROUND MODE - Click '?' for options"));
    EXPECT_EQ(modeStatusText(Mode::Preview), QStringLiteral("PREVIEW MODE - Click '?' for options"));

    // Buttons are tested preview, text, select, background.
    ModeButtons b;
    EXPECT_EQ(modeStatusText(b), QString());
    b.selectEnabled = false;
    b.backgroundEnabled = false;
    EXPECT_EQ(modeStatusText(b), QStringLiteral("SELECT MODE - Click '?' for options"));
    b.previewEnabled = false;
    EXPECT_EQ(modeStatusText(b), QStringLiteral("PREVIEW MODE - Click '?' for options"));
    EXPECT_EQ(modeStatusText(b, false), QStringLiteral(" "));
}

// A ControlState holds two optional<bool> values, and an empty optional means the entry leaves
// that value unchanged. For example, Text mode on the background picture keeps the first value and
// sets the second to false. Background mode sets {false, true} for the background picture and
// keeps the first value for every other control.
TEST(Modes, ControlStatesAfterEachEntry)
{
    using S = ControlState;
    const std::optional<bool> keep;
    struct Case
    {
        Mode mode;
        ControlKind kind;
        bool background;
        ControlState state;
    };
    const Case cases[] = {
        {Mode::Select, ControlKind::Picture, true, S{false, false}},
        {Mode::Select, ControlKind::FrameImage, true, S{false, false}},
        {Mode::Select, ControlKind::Picture, false, S{false, true}},
        {Mode::Select, ControlKind::Number, false, S{false, true}},
        {Mode::Select, ControlKind::RichText, false, S{false, true}},

        {Mode::Text, ControlKind::Picture, true, S{keep, false}},
        {Mode::Text, ControlKind::Picture, false, S{false, true}},
        {Mode::Text, ControlKind::FrameImage, false, S{false, true}},
        {Mode::Text, ControlKind::Text, false, S{false, true}},
        {Mode::Text, ControlKind::Seat, false, S{false, true}},
        {Mode::Text, ControlKind::RichText, false, S{true, true}},

        {Mode::Background, ControlKind::Picture, true, S{false, true}},
        {Mode::Background, ControlKind::FrameImage, true, S{keep, false}},
        {Mode::Background, ControlKind::Picture, false, S{keep, false}},
        {Mode::Background, ControlKind::Text, false, S{keep, false}},
        {Mode::Background, ControlKind::RichText, false, S{keep, false}},

        {Mode::Preview, ControlKind::Picture, true, S{false, false}},
        {Mode::Preview, ControlKind::Picture, false, S{false, false}},
        {Mode::Preview, ControlKind::Number, false, S{false, false}},
        {Mode::Preview, ControlKind::RichText, false, S{true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 kind %2 bg %3")
                         .arg(static_cast<int>(c.mode))
                         .arg(static_cast<int>(c.kind))
                         .arg(c.background)
                         .toStdString());
        EXPECT_EQ(controlStateIn(c.mode, c.kind, c.background), c.state);
    }
}

// Topics 1 to 4 follow the mode order. Topic 0 also gives "Preview Mode".
TEST(Modes, QuickHelpTopics)
{
    EXPECT_EQ(quickHelpTopic(1), QStringLiteral("Select Mode"));
    EXPECT_EQ(quickHelpTopic(2), QStringLiteral("Text Mode"));
    EXPECT_EQ(quickHelpTopic(3), QStringLiteral("Background Mode"));
    EXPECT_EQ(quickHelpTopic(4), QStringLiteral("Preview Mode"));
    EXPECT_EQ(quickHelpTopic(0), QStringLiteral("Preview Mode"));
}

} // namespace test_modes
