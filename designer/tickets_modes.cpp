// The mode entries SELECT, TEXT, PREVIEW and BACKGROUND, and quick help.
#include "designer/tickets.h"

#include "platform/gui/msgbox.h"


namespace pv::designer {

namespace {

// WINSTATUS of the host: the text of the mode whose button is disabled.
QString statusOf(const DesignerHost &host)
{
    // Without the designer toolbar there is no mode button to read, so the permanent status text
    // is a single space.
    if (!host.hasDesignerToolbar())
        return QStringLiteral(" ");
    // The status text is derived from which of the four mode buttons the host reports as enabled.
    // applyMode therefore sets the toolbar items before calling this.
    ModeButtons b;
    b.selectEnabled = host.isToolbarItemEnabled(cmd::SelectMode);
    b.textEnabled = host.isToolbarItemEnabled(cmd::TextMode);
    b.previewEnabled = host.isToolbarItemEnabled(cmd::PreviewMode);
    b.backgroundEnabled = host.isToolbarItemEnabled(cmd::BackgroundMode);
    return modeStatusText(b);
}

} // namespace

void DesignerWindow::applyMode(Mode mode)
{
    // Every mode change runs through here. The entry for the mode drives the host toolbar, font
    // boxes, status texts, context menu, the LEDLAY and LTEDIT flags, and the enabled and visible
    // state of each control.
    const ModeEntry entry = modeEntry(mode);
    if (m_host) {
        for (const auto &[id, enabled] : entry.toolbar)
            m_host->enableToolbarItem(id, enabled);
        // Font boxes are only ever switched off here. EDITFORM and showToolbarOfMode switch them
        // back on when they find a shown rich-text block.
        if (entry.fontBoxes == FontBoxes::Disable)
            m_host->setFontBoxesEnabled(false);
        // This runs after the toolbar loop above, so the status reflects the buttons this mode has
        // just set.
        m_host->setStatusPermanentText(statusOf(*m_host));
        m_host->setStatusMessage(QString()); // it may still name the mode left
    }
    // Only an entry that asks for the background menu installs it; any other mode clears the
    // installed menu to None.
    m_installedMenu = entry.contextMenu == ContextMenuChange::InstallBackgroundMenu ? backgroundMenu() : MenuKind::None;
    LEDLAY = entry.layoutEditing;
    LTEDIT = entry.textEditing;
    // The mode is kept as an integer, which showToolbarOfMode and QUICKHELP read back.
    NMODE = int(mode);
    // The selection frame is dropped on every mode change; the entry decides whether its area is
    // repainted.
    removeFrame(entry.repaintFrameArea);

    for (const auto &s : ALAYOUT) {
        if (!s.control)
            continue;
        // The last argument is true when column 72 of the slot's descriptor holds 'B', the same
        // test EDITBACK uses to find background pictures.
        const ControlState st = controlStateIn(mode, kindOf(s.control), s.descriptor.column(72) == u'B');
        // An entry may leave enabled unset, which keeps the control's current enabled state.
        // Visibility is set every time.
        if (st.enabled)
            s.control->setEnabled(*st.enabled);
        s.control->setVisible(st.visible);
    }
    // A visible window only repaints its canvas. A hidden one is shown for every mode except
    // Background.
    if (isVisible())
        m_canvas->update();
    else if (mode != Mode::Background)
        show();
}

void DesignerWindow::EDITLAYOUT()
{
    applyMode(Mode::Select);
}

void DesignerWindow::EDITFORM()
{
    // applyMode runs first, so the rich-text blocks already have their Text-mode visibility when
    // the search below tests isHidden.
    applyMode(Mode::Text);
    // The first visible rich-text block takes the focus and reports its font.
    for (const auto &s : ALAYOUT) {
        if (s.control && !s.control->isHidden() && kindOf(s.control) == layout::ControlKind::RichText) {
            // This re-enables the font boxes that the Text entry may have switched off, but only
            // when a shown block exists to report its font.
            if (m_host)
                m_host->setFontBoxesEnabled(true);
            s.control->setFocus();
            // The call is made by name through Qt's meta-object system, so it does nothing unless
            // the block has an invokable FORMATNOTIFY.
            QMetaObject::invokeMethod(s.control, "FORMATNOTIFY");
            break;
        }
    }
}

void DesignerWindow::showToolbarOfMode()
{
    if (!m_host)
        return;
    m_host->showDesignerToolbar(true);
    // An NMODE outside 1 to 4 falls back to Preview; for example, 0 or 5 both give Preview.
    const Mode mode = NMODE >= 1 && NMODE <= 4 ? Mode(NMODE) : Mode::Preview;
    for (const auto &[id, enabled] : modeEntry(mode).toolbar)
        m_host->enableToolbarItem(id, enabled);
    // Background mode also turns Save on, as EDITBACK does after its applyMode.
    if (mode == Mode::Background)
        m_host->enableToolbarItem(cmd::Save, true);
    QWidget *block = nullptr;
    if (mode == Mode::Text) {
        // The block being typed in, else the one EDITFORM would choose.
        const auto isShownBlock = [this](QWidget *w) {
            return w && !w->isHidden() && __GETLAYOUTBYOBJECT(w) > 0 && kindOf(w) == layout::ControlKind::RichText;
        };
        QWidget *focused = focusWidget();
        // The walk climbs from the focus widget through its parents, so focus on a child of a
        // block still finds the block. It stops at this window.
        while (focused && !isShownBlock(focused) && focused != this)
            focused = focused->parentWidget();
        if (isShownBlock(focused))
            block = focused;
        else if (isShownBlock(OSELEDIT))
            block = OSELEDIT;
        // Last fallback: the first shown rich-text block in layout order. The !block test keeps
        // any earlier choice.
        for (const auto &s : ALAYOUT)
            if (!block && isShownBlock(s.control))
                block = s.control;
    }
    // The font boxes follow the block: they are off in every mode except Text, and in Text they
    // are off when no block is shown.
    m_host->setFontBoxesEnabled(block != nullptr);
    if (block)
        QMetaObject::invokeMethod(block, "FORMATNOTIFY");
}

void DesignerWindow::FORMVIEW()
{
    applyMode(Mode::Preview);
}

bool DesignerWindow::EDITBACK()
{
    // With a background already present, the mode is entered at once. Otherwise the user is warned
    // or asked before one is added.
    if (!__ISBACKGROUND()) {
        if (OUTOFOBJECTS()) {
            gui::WARNINGBOX(this, QStringLiteral("Background can not be selected."),
                            QStringLiteral("No image objects available."));
            return false;
        }
        const gui::Reply reply = gui::TEXTBOX(this, QStringLiteral("No background image currently selected."),
                                              QStringLiteral("Add a background image?"), gui::Buttons::YesNo,
                                              gui::Icon::Question);
        if (reply != gui::Reply::Yes)
            return false;
        // ADDBACKGROUND places the new picture at a point derived from NENDX and NTOPY and can add
        // nothing when no slot is free.
        ADDBACKGROUND();
        if (!__ISBACKGROUND())
            return false; // nothing was added: the mode stays as it was
    }
    applyMode(Mode::Background);
    if (m_host)
        m_host->enableToolbarItem(cmd::Save, true);
    // Only shown background pictures count, and the highest slot wins. For example, with such
    // pictures in slots 3 and 7, the frame goes around slot 7.
    int last = 0;
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        if (s.control && kindOf(s.control) == layout::ControlKind::Picture && s.descriptor.column(72) == u'B'
            && !s.control->isHidden())
            last = n;
    }
    // When no background picture is shown, no frame is set.
    if (last)
        SETRECT(ALAYOUT.slot(last).control);
    m_canvas->update();
    return true;
}

void DesignerWindow::QUICKHELP()
{
    if (m_host)
        m_host->showHelp(quickHelpTopic(NMODE));
}

} // namespace pv::designer
