/*
 * Builds seat-field descriptors and their disabled TSCONTROLs. A new seat takes its position from
 * the descriptor of an unrotated number field placed at the same add point. applySeatDescriptor
 * reads the rotation, alignment and seat code from columns 73, 72 and 74.
 */
#include "fields/seatfields.h"

#include "fields/numberfields.h"

namespace pv::fields {

using layout::ObjectDescriptor;
using layout::FieldRotation;

ObjectDescriptor newSeatField(std::optional<QPoint> addPoint, layout::SeatCode code, layout::Rotation rotation,
                              const layout::CanvasView &view)
{
    // Only the x and y of this number descriptor are used; the seat's own rotation goes straight
    // to newSeat.
    const ObjectDescriptor placed = newNumberField(addPoint, FieldRotation::None, view);
    const layout::Box at = placed.geometry();
    return ObjectDescriptor::newSeat(QPoint(at.x, at.y), code, rotation);
}

void applySeatDescriptor(drawing::TSCONTROL &control, const ObjectDescriptor &d)
{
    const QChar rot = d.column(73);
    control.SETFONT(d.head(), rot == u'R' ? QStringLiteral("R") : rot == u'L' ? QStringLiteral("L") : QStringLiteral("C"));
    const QChar a = d.column(72);
    control.CALIGN = a == u'R' ? QStringLiteral("R") : a == u'L' ? QStringLiteral("L") : QStringLiteral("C");
    const QChar code = d.column(74);
    // T and A set LALPHA, while A and N set LROW. N therefore gives a row without LALPHA, and S
    // sets neither flag.
    control.LALPHA = code == u'A' || code == u'T';
    control.LROW = code == u'A' || code == u'N';
    // A row (A or N) is checked first, then T for a section. S or any other code gets the
    // seat-number tooltip.
    control.setTOOLTIPTEXT(control.LROW      ? QStringLiteral("Theater row")
                           : code == u'T'    ? QStringLiteral("Theater section")
                                             : QStringLiteral("Seat number"));
}

drawing::TSCONTROL *SEATLOAD(QWidget *canvas, const ObjectDescriptor &d, int slot, const layout::CanvasView &view)
{
    if (d.isFree())
        return nullptr;
    auto *control = new drawing::TSCONTROL(canvas, 3000 + slot);
    control->setGeometry(widgetRectOf(d.geometry(), view));
    applySeatDescriptor(*control, d);
    control->DISABLE();
    return control;
}

} // namespace pv::fields
