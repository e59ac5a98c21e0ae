/*
 * Describes each designer mode as data: what entering it does to the toolbar, flags, font boxes,
 * context menu and each field control. modeButtonsAfter reads the mode buttons back from
 * modeEntry's toolbar list, so the status text always matches the entry. quickHelpTopic maps a
 * mode number to a help topic.
 */
#include "designer/modes.h"

namespace pv::designer {

namespace {

using layout::ControlKind;

// Appends the eight formatting buttons with one state. Each entry calls it after its mode buttons,
// so they come later in the list.
void setTextButtons(std::vector<std::pair<int, bool>> &toolbar, bool enabled)
{
    for (int id : {cmd::TextLeft, cmd::TextCenter, cmd::TextRight, cmd::TextJustify, cmd::Bold, cmd::Italic,
                   cmd::Underline, cmd::Colour})
        toolbar.emplace_back(id, enabled);
}

} // namespace

ModeEntry modeEntry(Mode mode)
{
    // Starts with no editing flags, an empty toolbar, disabled font boxes, a removed context menu
    // and no repaint; each case overrides only what it needs. Preview keeps every default except
    // the toolbar and repaint.
    ModeEntry e{mode, false, false, {}, FontBoxes::Disable, ContextMenuChange::Remove, false};
    switch (mode) {
    case Mode::Select:
        e.layoutEditing = true;
        e.toolbar = {{cmd::TextMode, true}, {cmd::SelectMode, false}, {cmd::PreviewMode, true},
                     {cmd::BackgroundMode, true}};
        setTextButtons(e.toolbar, false);
        e.contextMenu = ContextMenuChange::InstallBackgroundMenu;
        e.repaintFrameArea = true;
        break;
    case Mode::Text:
        e.textEditing = true;
        e.toolbar = {{cmd::SelectMode, true}, {cmd::TextMode, false}, {cmd::PreviewMode, true},
                     {cmd::BackgroundMode, true}};
        setTextButtons(e.toolbar, true);
        e.fontBoxes = FontBoxes::EnableWhenTextBlock;
        break;
    case Mode::Background:
        // Background is the only entry that touches Save, and it enables it.
        e.layoutEditing = true;
        e.toolbar = {{cmd::SelectMode, true}, {cmd::TextMode, true}, {cmd::PreviewMode, true},
                     {cmd::Save, true}, {cmd::BackgroundMode, false}};
        setTextButtons(e.toolbar, false);
        e.contextMenu = ContextMenuChange::InstallBackgroundMenu;
        break;
    case Mode::Preview:
        e.toolbar = {{cmd::SelectMode, true}, {cmd::PreviewMode, false}, {cmd::TextMode, true},
                     {cmd::BackgroundMode, true}};
        setTextButtons(e.toolbar, false);
        e.repaintFrameArea = true;
        break;
    }
    return e;
}

ControlState controlStateIn(Mode mode, ControlKind kind, bool background)
{
    // A None kind leaves enabled as it was and hides the control, in every mode.
    if (kind == ControlKind::None)
        return {std::nullopt, false};
    switch (mode) {
    case Mode::Select:
        // In Select, a background picture is disabled and hidden; every other control is disabled
        // but visible.
        if (isPicture(kind) && background)
            return {false, false};
        return {false, true};
    case Mode::Text:
        if (kind == ControlKind::RichText)
            return {true, true};
        if (isPicture(kind) && background)
            return {std::nullopt, false};
        return {false, true};
    case Mode::Background:
        // Only the plain Picture kind on layer B stays visible here, not every picture kind; all
        // others are hidden.
        if (kind == ControlKind::Picture && background)
            return {false, true};
        return {std::nullopt, false};
    case Mode::Preview:
        // Rich-text blocks stay enabled, hidden, so their text is kept live.
        return {kind == ControlKind::RichText, false};
    }
    return {std::nullopt, false};
}

QString modeStatusText(const ModeButtons &b, bool hasToolbar)
{
    // The first disabled mode button decides the text. With all four enabled the text is empty,
    // and without a toolbar it is a single space.
    if (!hasToolbar)
        return QStringLiteral(" ");
    if (!b.previewEnabled)
        return QStringLiteral("PREVIEW MODE - Click '?' for options");
    if (!b.textEnabled)
        return QStringLiteral("TEXT MODE - Click '?' for options");
    if (!b.selectEnabled)
        return QStringLiteral("SELECT MODE - Click '?' for options");
    if (!b.backgroundEnabled)
        return QStringLiteral("BACKGROUND MODE - Click '?' for options");
    return {};
}

ModeButtons modeButtonsAfter(Mode mode)
{
    ModeButtons b;
    // Save and the formatting buttons are ignored. For example, entering Text disables only
    // TextMode, so textEnabled is false and the status reads "TEXT MODE".
    for (const auto &[id, enabled] : modeEntry(mode).toolbar) {
        switch (id) {
        case cmd::SelectMode: b.selectEnabled = enabled; break;
        case cmd::TextMode: b.textEnabled = enabled; break;
        case cmd::PreviewMode: b.previewEnabled = enabled; break;
        case cmd::BackgroundMode: b.backgroundEnabled = enabled; break;
        default: break;
        }
    }
    return b;
}

QString modeStatusText(Mode mode)
{
    // Always assumes a toolbar is present.
    return modeStatusText(modeButtonsAfter(mode));
}

QString quickHelpTopic(int modeNumber)
{
    switch (modeNumber) {
    case 1: return QStringLiteral("Select Mode");
    case 2: return QStringLiteral("Text Mode");
    case 3: return QStringLiteral("Background Mode");
    // Covers 4 and every unlisted number, including 0 and negatives.
    default: return QStringLiteral("Preview Mode");
    }
}

} // namespace pv::designer
