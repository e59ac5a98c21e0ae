// Seat fields in the designer: the nine add commands, loading a seat
// descriptor into its control.
#include "designer/tickets.h"

#include "drawing/fieldcontrols.h"
#include "fields/seatfields.h"

namespace pv::designer {

// Builds the seat control by delegating to fields::SEATLOAD on the canvas, with this window's
// view.
QWidget *DesignerWindow::SEATLOAD(const layout::ObjectDescriptor &d, int slot)
{
    return fields::SEATLOAD(canvasWidget(), d, slot, view());
}

// Only the second character (rotation) and third character (part) of the code are read; missing
// ones default to 'C' and 'S'. For example, "CRT" gives a right-rotated section field and "CLA" a
// left-rotated row field, and unknown letters give no rotation and a seat number.
void DesignerWindow::ADDSEATFIELD(const QString &code)
{
    const int n = __GETOPENLAYOUTNO();
    // With no open slot, the command returns without marking the layout as changed.
    if (n == 0)
        return;
    const QChar rot = code.size() > 1 ? code.at(1) : u'C';
    const QChar part = code.size() > 2 ? code.at(2) : u'S';
    const layout::Rotation rotation = rot == u'R' ? layout::Rotation::Right : rot == u'L' ? layout::Rotation::Left : layout::Rotation::None;
    const layout::SeatCode seat = part == u'T' ? layout::SeatCode::Section : part == u'A' ? layout::SeatCode::Row : layout::SeatCode::Seat;
    const layout::ObjectDescriptor d = fields::newSeatField(OADPOINT, seat, rotation, view());
    auto &s = ALAYOUT.slot(n);
    s.descriptor = d;
    s.text.clear();
    s.control = SEATLOAD(d, n);
    if (s.control) {
        s.control->setEnabled(false);
        s.control->show();
        restack();
    }
    LCHANGE = true;
}

// The commands ending in 270 pass rotation 'R' and those ending in 90 pass 'L'.
void DesignerWindow::ADDSECTION() { ADDSEATFIELD(QStringLiteral("CCT")); }
void DesignerWindow::ADDSECTION270() { ADDSEATFIELD(QStringLiteral("CRT")); }
void DesignerWindow::ADDSECTION90() { ADDSEATFIELD(QStringLiteral("CLT")); }
void DesignerWindow::ADDALPHAROW() { ADDSEATFIELD(QStringLiteral("CCA")); }
void DesignerWindow::ADDALPHAROW270() { ADDSEATFIELD(QStringLiteral("CRA")); }
void DesignerWindow::ADDALPHAROW90() { ADDSEATFIELD(QStringLiteral("CLA")); }
void DesignerWindow::ADDNUMERICSEAT() { ADDSEATFIELD(QStringLiteral("CCS")); }
void DesignerWindow::ADDNUMERICSEAT270() { ADDSEATFIELD(QStringLiteral("CRS")); }
void DesignerWindow::ADDNUMERICSEAT90() { ADDSEATFIELD(QStringLiteral("CLS")); }

} // namespace pv::designer
