// Number fields in the designer: adding, loading and the commands of the
// number context menu (font, alignment, arabic/roman, random/sequential).
#include "designer/tickets.h"

#include "drawing/fieldcontrols.h"
#include "drawing/fonts.h"
#include "fields/numberfields.h"

namespace pv::designer {

using layout::ControlKind;

// Hands the load to the field loader with the canvas as parent and the current canvas view, so the
// control's widget position follows this designer's height and scroll-bar band.
QWidget *DesignerWindow::NUMBERLOAD(const layout::ObjectDescriptor &d, int slot)
{
    return fields::NUMBERLOAD(canvasWidget(), d, slot, view());
}

namespace {

void addNumber(DesignerWindow &w, layout::FieldRotation rotation)
{
    // A slot number of 0 means the layout table offered no open slot; nothing is added and LCHANGE
    // stays as it was.
    const int n = w.__GETOPENLAYOUTNO();
    if (n == 0)
        return;
    // The new field is placed from OADPOINT, the point of the last right press, which may be
    // empty.
    const layout::ObjectDescriptor d = fields::newNumberField(w.OADPOINT, rotation, w.view());
    auto &s = w.ALAYOUT.slot(n);
    s.descriptor = d;
    s.text.clear();
    // The loader may return null; the slot then keeps its descriptor with no control, and the
    // layout still counts as changed.
    s.control = w.NUMBERLOAD(d, n);
    if (s.control) {
        // Like every loaded control it stays disabled, so the canvas keeps the mouse; restack then
        // puts it into the print's stacking order.
        s.control->setEnabled(false);
        s.control->show();
        w.restack();
    }
    w.LCHANGE = true;
}

} // namespace

void DesignerWindow::ADDNUMBERFIELD()
{
    addNumber(*this, layout::FieldRotation::None);
}

void DesignerWindow::ADDNUMBERFIELD270()
{
    addNumber(*this, layout::FieldRotation::Right);
}

void DesignerWindow::ADDNUMBERFIELD90()
{
    addNumber(*this, layout::FieldRotation::Left);
}

bool DesignerWindow::changeSelectedField(const std::function<bool(int, QWidget *)> &change)
{
    const bool was = LCHANGE;
    // LCHANGE is set before the change runs and put back afterwards only in the two cases below,
    // so a change that does alter the descriptor leaves it true.
    LCHANGE = true;
    const int n = __GETLAYOUTBYOBJECT(OSELEDIT);
    if (n == 0) {
        LCHANGE = was;
        return false;
    }
    // Whether anything changed is judged by the descriptor's whole text before and after, not by
    // what the lambda returns.
    const QString before = ALAYOUT.slot(n).descriptor.text();
    change(n, OSELEDIT);
    // A dialog cancelled, or a choice the field already had, leaves the
    // layout as it was: nothing to save then.
    if (ALAYOUT.slot(n).descriptor.text() == before)
        LCHANGE = was;
    OSELEDIT->update();
    // The canvas paints field text under the control, so the field's box, turned into widget
    // coordinates, is repainted as well as the control.
    canvasWidget()->update(fields::widgetRectOf(boxOf(OSELEDIT), view()));
    return true;
}

namespace {

// The kinds that take the font and alignment commands; number-only commands check for Number
// alone.
bool isTextField(ControlKind k)
{
    return k == ControlKind::Number || k == ControlKind::Seat || k == ControlKind::Text;
}

} // namespace

void DesignerWindow::NUMFONT()
{
    if (!isTextField(kindOf(OSELEDIT)))
        return;
    changeSelectedField([this](int n, QWidget *control) {
        auto &s = ALAYOUT.slot(n);
        // The font dialog starts from the font the descriptor holds now.
        const QString font = drawing::FONTSELECT(s.descriptor.head(), this);
        s.descriptor = fields::withFont(s.descriptor, font);
        if (auto *f = qobject_cast<drawing::FieldControl *>(control))
            f->SETFONT(s.descriptor.head(), QString(s.descriptor.column(73)));
        return true;
    });
}

namespace {

void align(DesignerWindow &w, QChar a)
{
    if (!isTextField(w.kindOf(w.OSELEDIT)))
        return;
    // a is the stored alignment letter: 'L', 'R' or 'C', as the three commands below pass it.
    w.changeSelectedField([&w, a](int n, QWidget *control) {
        auto &s = w.ALAYOUT.slot(n);
        s.descriptor = fields::withAlignment(s.descriptor, a);
        if (auto *f = qobject_cast<drawing::FieldControl *>(control))
            f->CALIGN = QString(a);
        return true;
    });
}

} // namespace

void DesignerWindow::NUMBERLEFT()
{
    align(*this, u'L');
}

void DesignerWindow::NUMBERRIGHT()
{
    align(*this, u'R');
}

void DesignerWindow::NUMBERCENTER()
{
    align(*this, u'C');
}

void DesignerWindow::NUMCHANGE()
{
    if (kindOf(OSELEDIT) != ControlKind::Number)
        return;
    changeSelectedField([this](int n, QWidget *control) {
        auto &s = ALAYOUT.slot(n);
        // Toggles the stored numbering style; only a number control is updated from the new
        // descriptor, and other controls keep their look.
        s.descriptor = fields::withRomanToggled(s.descriptor);
        if (auto *c = qobject_cast<drawing::TNCONTROL *>(control))
            fields::applyNumberDescriptor(*c, s.descriptor);
        return true;
    });
}

void DesignerWindow::NUMCHANGER()
{
    if (kindOf(OSELEDIT) != ControlKind::Number)
        return;
    changeSelectedField([this](int n, QWidget *control) {
        auto &s = ALAYOUT.slot(n);
        // Toggles the stored numbering order between random and sequential, then updates a number
        // control from the descriptor.
        s.descriptor = fields::withRandomToggled(s.descriptor);
        if (auto *c = qobject_cast<drawing::TNCONTROL *>(control))
            fields::applyNumberDescriptor(*c, s.descriptor);
        return true;
    });
}

} // namespace pv::designer
