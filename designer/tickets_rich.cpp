// Rich-text blocks in the designer: adding and loading them, their
// background, paragraph alignment, character format from the toolbar and the
// font dialog, their edit commands and links, and their preview painting.
#include "designer/tickets.h"

#include "drawing/fontdialog.h"
#include "drawing/richblock.h"
#include "fields/numberfields.h"
#include "layout/richblock.h"
#include "platform/gui/commands.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/drawcontext.h"
#include "platform/rtf/links.h"
#include "platform/rtf/richpaint.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>

namespace pv::designer {

using drawing::MULTIRICH;
using layout::ControlKind;

namespace {

// Returns null for any object that is not a MULTIRICH, null included, so callers use a non-null
// result as the test that a control is a rich-text block.
MULTIRICH *asBlock(QObject *o)
{
    return qobject_cast<MULTIRICH *>(o);
}

// Toolbar attribute codes of RTFSETFONT.
enum Attribute { Face = 1, Size = 2, Colour = 3, Bold = 4, Italic = 5, Underline = 6 };

} // namespace

// Builds the rich-text control for a layout slot, or returns nullptr when the descriptor is free;
// the control's id is 4000 plus the slot, so slot 7 gives 4007.
QWidget *DesignerWindow::BLOCKRICH(const layout::ObjectDescriptor &d, int slot)
{
    if (d.isFree())
        return nullptr;
    auto *block = new MULTIRICH(canvasWidget(), 4000 + slot);
    block->setProperty("pvControlKind", int(ControlKind::RichText));
    setBoxOf(block, d.geometry());
    // Column 72 of the descriptor holds the alignment letter: 'R' sets alignment 2 and 'C' sets 3,
    // the same codes alignBlock uses for right and centre; any other letter leaves the block's own
    // alignment.
    const QChar a = d.column(72);
    if (a == u'R' || a == u'C')
        block->setALIGNMENT(a == u'R' ? 2 : 3);
    block->setToolTip(QStringLiteral("Text field %1").arg(slot));
    block->setBACKGROUNDCOLOR(d.colourValue());
    block->SETFONT();
    // The undo stacks are cleared after the colour and font are set, so none of this setup can be
    // undone by the user.
    block->document()->clearUndoRedoStacks();

    // Any edit in the block marks the layout as changed.
    connect(block, &MULTIRICH::edited, this, [this] { LCHANGE = true; });
    connect(block, &MULTIRICH::pressed, this, [this, block] {
        // A press in TEXT mode gives the block the focus: it is the one edited.
        if (!LEDLAY && LTEDIT)
            OSELEDIT = block;
        // The redraw runs on every press, whatever the mode.
        __REDRAW();
    });
    // The selection's format is mirrored to the host's font and alignment toolbar; without a host
    // it is dropped.
    connect(block, &MULTIRICH::formatReported, this, [this](const drawing::SelectionFormat &f) {
        if (!m_host)
            return;
        m_host->showFontState({f.face, f.points, f.bold, f.italic, f.underline, f.colour});
        m_host->showAlignment(f.alignment);
    });
    connect(block, &MULTIRICH::focusChanged, this, [this, block](bool gained) {
        if (gained && block->isVisible() && !LEDLAY && LTEDIT)
            OSELEDIT = block;
        // Without a background colour the block shows what lies beneath,
        // except while it is being typed in.
        if (!block->BACKGROUNDCOLOR()) {
            // While focused, the viewport fills with a white base; on losing focus, the base turns
            // transparent again.
            block->viewport()->setAutoFillBackground(gained);
            QPalette p = block->palette();
            p.setColor(QPalette::Base, gained ? QColor(Qt::white) : QColor(Qt::transparent));
            block->setPalette(p);
        }
    });
    connect(block, &rtf::RICHEDIT20::linkPressed, this, [this](const QString &link) { rtf::openLink(this, link); });
    // A right-click first makes this block the selected one, so the command chosen from the menu
    // acts on it.
    connect(block, &MULTIRICH::contextMenuWanted, this, [this, block](QPoint globalPos) {
        OSELEDIT = block;
        // The menu is told whether the selection holds text and whether an undo is possible.
        MenuPreparation prep = prepareBlockMenu(!block->selectionIsBlank(), block->CANUNDO());
        // The global point goes to block coordinates, then to the canvas widget, then through the
        // view to canvas coordinates, where the popup is placed.
        const QPoint local = block->mapTo(canvasWidget(), block->mapFromGlobal(globalPos));
        const QPoint at = view().canvasFromWidget(local);
        const QByteArray method = runPopup(MenuKind::Block, prep, at, block);
        // An empty method name means no item was chosen, so nothing is dispatched.
        if (!method.isEmpty())
            gui::dispatchCommand(this, method);
    });
    return block;
}

// Copies the current text of each control into its slot; when liveText returns nothing for a
// control, that slot keeps its stored text.
void DesignerWindow::storeLiveTexts()
{
    for (auto &s : ALAYOUT)
        if (s.control)
            if (const std::optional<QString> text = liveText(s.control))
                s.text = *text;
}

// A slot number of 0 means there is no open slot; then nothing is added.
void DesignerWindow::ADDRTEXTFIELD()
{
    const int n = __GETOPENLAYOUTNO();
    if (n != 0) {
        // A block goes where a plain number field would.
        const QPoint at =
            fields::newNumberField(OADPOINT, layout::FieldRotation::None, view()).geometry().origin();
        auto &s = ALAYOUT.slot(n);
        s.descriptor = layout::ObjectDescriptor::newRichText(at);
        s.text.clear();
        s.control = BLOCKRICH(s.descriptor, n);
        if (s.control) {
            s.control->show();
            // The new block is shown but disabled, in the same way as a new seat field.
            s.control->setEnabled(false);
            restack();
        }
    }
    LCHANGE = true;
}

// Returns the first visible rich-text block in table order, or null when there is none.
QWidget *DesignerWindow::__GETFIRSTTEXTOBJECT() const
{
    for (const auto &s : ALAYOUT)
        if (s.control && !s.control->isHidden() && asBlock(s.control))
            return s.control;
    return nullptr;
}

void DesignerWindow::BGCOLOR()
{
    // The colour dialog opens before the selection is checked; on cancel, or when no block is
    // selected, nothing changes.
    const std::optional<QColor> colour = gui::PALETTEDIALOG(this, QColor());
    MULTIRICH *block = asBlock(OSELEDIT);
    if (!colour || !block)
        return;
    // The colour is stored in both the control and the slot's descriptor, but only when the block
    // is found in the layout.
    if (const int n = __GETLAYOUTBYOBJECT(block)) {
        LCHANGE = true;
        block->setBACKGROUNDCOLOR(*colour);
        ALAYOUT.slot(n).descriptor.setBackgroundColour(*colour);
    }
    canvasWidget()->update();
}

// Clearing the colour rebuilds the block from its descriptor instead of resetting it, so
// BLOCKRICH's setup runs again with no background colour.
void DesignerWindow::BGCOLORCLEAR()
{
    MULTIRICH *old = asBlock(OSELEDIT);
    if (!old)
        return;
    if (const int n = __GETLAYOUTBYOBJECT(old)) {
        LCHANGE = true;
        auto &s = ALAYOUT.slot(n);
        s.descriptor.setBackgroundColour(std::nullopt);
        // The text is read before the old block is hidden and then given to the new block.
        const QString text = old->VALUE();
        old->hide();
        // deleteLater defers deletion until control returns to the event loop, so the old block is
        // not destroyed during this call.
        old->deleteLater();
        auto *block = asBlock(BLOCKRICH(s.descriptor, n));
        s.control = block;
        setLiveText(block, text);
        block->show();
        restack();
        block->setEnabled(true);
        block->setFocus();
        // The selection is pointed at the new block, because the old one is being deleted.
        OSELEDIT = block;
    }
    canvasWidget()->update();
}

namespace {

// Sets alignment code 1 left, 2 right, 3 centre or 4 justify. The toolbar buttons are updated even
// when no block is selected; for example, code 3 presses buttons[2], TextCenter, and releases the
// other three.
void alignBlock(DesignerWindow &w, DesignerHost *host, int alignment)
{
    static const int buttons[] = {cmd::TextLeft, cmd::TextRight, cmd::TextCenter, cmd::TextJustify}; // 1..4
    if (host)
        for (int i = 0; i < 4; ++i)
            host->setToolbarItemPressed(buttons[i], i + 1 == alignment);
    MULTIRICH *block = asBlock(w.OSELEDIT);
    if (!block)
        return;
    w.LCHANGE = true;
    block->setALIGNMENT(alignment);
    block->setFocus();
}

} // namespace

void DesignerWindow::TEXTLEFT()
{
    alignBlock(*this, m_host, 1);
}

void DesignerWindow::TEXTCENTER()
{
    alignBlock(*this, m_host, 3);
}

void DesignerWindow::TEXTRIGHT()
{
    alignBlock(*this, m_host, 2);
}

void DesignerWindow::TEXTJUSTIFY()
{
    // Justify marks the layout changed like the other alignments.
    alignBlock(*this, m_host, 4);
    // Justify also reports its alignment to the host: 4 when a block is selected, else 0.
    if (m_host)
        m_host->showAlignment(asBlock(OSELEDIT) ? 4 : 0);
}

// Applies only the one attribute named by what, taken from the host's current font state; any
// other code applies nothing.
void DesignerWindow::RTFSETFONT(QObject *target, int what)
{
    MULTIRICH *block = asBlock(target);
    if (!block || !m_host)
        return;
    const FontState st = m_host->fontState();
    QTextCharFormat f;
    switch (what) {
    case Face:
        // The face as the box names it; drawing substitutes, storing does not.
        f.setFontFamilies({st.face.trimmed()});
        break;
    case Size:
        // Sizes outside 1 to 1638 are ignored, so 0 or 2000 change nothing.
        if (st.points < 1 || st.points > 1638)
            return;
        f.setFontPointSize(st.points);
        break;
    case Colour: f.setForeground(st.colour); break;
    case Bold: f.setFontWeight(st.bold ? QFont::Bold : QFont::Normal); break;
    case Italic: f.setFontItalic(st.italic); break;
    case Underline: f.setFontUnderline(st.underline); break;
    default: return;
    }
    // Every toolbar command also clears strike-out.
    f.setFontStrikeOut(false);
    // The block's text from before the change is kept in CTEXT.
    block->CTEXT = block->VALUE();
    block->applyToSelection(f);
}

void DesignerWindow::SELECTFONT()
{
    if (MULTIRICH *block = asBlock(OSELEDIT))
        RTFSELECTFONT(block);
}

void DesignerWindow::RTFSELECTFONT(QWidget *target)
{
    MULTIRICH *block = asBlock(target);
    if (!block)
        return;
    const drawing::SelectionFormat now = block->selectionFormat();
    drawing::NEWGETFONT dlg(this);
    dlg.CFACE = now.face;
    dlg.NSIZE = now.points;
    // Dialog style codes are 1 regular, 2 italic, 3 bold and 4 bold italic; for example, a bold,
    // non-italic selection gives 3.
    dlg.NSTYLE = now.bold && now.italic ? 4 : now.bold ? 3 : now.italic ? 2 : 1;
    dlg.LULIN = now.underline;
    dlg.LSTKO = now.strikeOut;
    dlg.NRED = now.colour.red();
    dlg.NGREEN = now.colour.green();
    dlg.NBLUE = now.colour.blue();
    dlg.SETVALUES();
    dlg.SHOW();
    if (dlg.RESULT() != 1)
        return;

    // Only what the user changed is applied, so a mixed selection keeps the
    // attributes that were not touched.
    QTextCharFormat f;
    // The face counts as changed when the dialog flags it or a non-blank face differs from the
    // current one; a blank face is never applied.
    const bool faceTyped = !dlg.CFACE.trimmed().isEmpty() && dlg.CFACE.trimmed() != now.face;
    const bool sizeTyped = dlg.NSIZE != now.points;
    if ((dlg.LCFACE && !dlg.CFACE.trimmed().isEmpty()) || faceTyped)
        f.setFontFamilies({dlg.CFACE.trimmed()});
    // The size is applied when it is flagged or differs from the current size, and only when it
    // lies within 1 to 1638.
    if ((dlg.LCSIZE || sizeTyped) && dlg.NSIZE >= 1 && dlg.NSIZE <= 1638)
        f.setFontPointSize(dlg.NSIZE);
    if (dlg.LCSTYLE) {
        f.setFontWeight(dlg.NSTYLE == 3 || dlg.NSTYLE == 4 ? QFont::Bold : QFont::Normal);
        f.setFontItalic(dlg.NSTYLE == 2 || dlg.NSTYLE == 4);
    }
    if (dlg.LCULIN)
        f.setFontUnderline(dlg.LULIN);
    if (dlg.LCSTKO)
        f.setFontStrikeOut(dlg.LSTKO);
    if (dlg.LCCOLOR)
        f.setForeground(QColor(dlg.NRED, dlg.NGREEN, dlg.NBLUE));
    block->CTEXT = block->VALUE();
    // An empty format applies nothing, but CTEXT is still updated.
    if (!f.properties().isEmpty())
        block->applyToSelection(f);
    if (m_host) {
        // The toolbar shows the format read back from the block after the change.
        const drawing::SelectionFormat after = block->selectionFormat();
        m_host->showFontState({after.face, after.points, after.bold, after.italic, after.underline, after.colour});
    }
    block->setFocus();
}

namespace {

// Flips the button's pressed state, writes the new value into the named FontState member and asks
// the host to apply the attribute code; for example, an unpressed Bold button becomes pressed and
// sets st.bold to true.
void toggle(DesignerHost *host, int button, bool FontState::*member, int code)
{
    if (!host)
        return;
    const bool on = !host->isToolbarItemPressed(button);
    host->setToolbarItemPressed(button, on);
    FontState st = host->fontState();
    st.*member = on;
    host->showFontState(st);
    host->checkFont(code);
}

} // namespace

void DesignerWindow::FONTBOLD()
{
    toggle(m_host, cmd::Bold, &FontState::bold, Bold);
}

void DesignerWindow::FONTITALIC()
{
    toggle(m_host, cmd::Italic, &FontState::italic, Italic);
}

void DesignerWindow::FONTUNDERLINE()
{
    toggle(m_host, cmd::Underline, &FontState::underline, Underline);
}

void DesignerWindow::FONTCOLOR()
{
    if (!m_host)
        return;
    // The colour button is disabled while the dialog is open and enabled again whether or not a
    // colour is chosen.
    m_host->enableToolbarItem(cmd::Colour, false);
    FontState st = m_host->fontState();
    if (const std::optional<QColor> c = gui::PALETTEDIALOG(this, st.colour)) {
        st.colour = *c;
        m_host->showFontState(st);
        m_host->checkFont(Colour);
    }
    m_host->enableToolbarItem(cmd::Colour, true);
}

namespace {

// The block an edit command acts on: the one being edited.
MULTIRICH *editTarget(const ControlRef &selected)
{
    // Returns null when the selection is not a rich-text block, so each edit command then does
    // nothing.
    return asBlock(selected);
}

} // namespace

void DesignerWindow::UNDO()
{
    if (MULTIRICH *b = editTarget(OSELEDIT))
        b->UNDO();
}

void DesignerWindow::CUT()
{
    if (MULTIRICH *b = editTarget(OSELEDIT))
        b->cut();
}

void DesignerWindow::COPY()
{
    if (MULTIRICH *b = editTarget(OSELEDIT))
        b->copy();
}

void DesignerWindow::PASTE()
{
    if (MULTIRICH *b = editTarget(OSELEDIT))
        b->paste();
}

void DesignerWindow::CLEAR()
{
    if (MULTIRICH *b = editTarget(OSELEDIT))
        b->textCursor().removeSelectedText();
}

void DesignerWindow::ALLSELECT()
{
    if (MULTIRICH *b = editTarget(OSELEDIT))
        b->selectAll();
}

// Does nothing without a block, with an empty document or with no boxes; otherwise the text is
// laid out once at the first box's width and painted into every box.
void DesignerWindow::RICHSHOW(gui::DrawContext &dc, QWidget *control, const std::vector<layout::Box> &boxes)
{
    MULTIRICH *block = asBlock(control);
    if (!block || block->document()->isEmpty() || boxes.empty())
        return;
    const rtf::PreparedText text(*block->document(), layout::richTextWidth(boxes.front().width));
    for (const layout::Box &box : boxes)
        layout::METARICH(*dc.painter(), text, view().widgetRectFromCanvas(box), block->BACKGROUNDCOLOR());
}

} // namespace pv::designer
