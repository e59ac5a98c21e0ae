/*
 * Holds the number-field helpers the designers share. They convert between a descriptor's y-up
 * canvas box and a widget rectangle, build a disabled TNCONTROL from a descriptor, and produce new
 * or edited descriptors. Descriptor flags are read from fixed columns: 72 is alignment, 73
 * rotation, 74 roman and 75 random. The origin of a new field comes from newOrigin, which moves
 * the add point's y into surface terms before calling layout::newNumberFieldOrigin.
 */
#include "fields/numberfields.h"


namespace pv::fields {

using layout::Box;
using layout::CanvasView;
using layout::ObjectDescriptor;
using layout::FieldRotation;
using layout::NumberFieldCodes;

Box canvasBoxOf(const QRect &r, const CanvasView &view)
{
    // The widget's y is counted from the bottom before conversion: with a surface height of 500
    // and a widget y of 100, the conversion is given 400. Subtracting the height then gives the
    // box's lower edge, as y-up boxes hold it.
    const int top = view.canvasYFromSurface(view.surfaceHeight() - r.y());
    return Box{r.x(), top - r.height(), r.width(), r.height()};
}

QRect widgetRectOf(const Box &box, const CanvasView &view)
{
    return view.widgetRectFromCanvas(box);
}

namespace {

QString rotationCode(const ObjectDescriptor &d)
{
    const QChar c = d.column(73);
    // Any character in column 73 other than R or L, a blank included, reads as C. Column 72 is
    // read the same way for the alignment below.
    return c == u'R' ? QStringLiteral("R") : c == u'L' ? QStringLiteral("L") : QStringLiteral("C");
}

} // namespace

void applyNumberDescriptor(drawing::TNCONTROL &control, const ObjectDescriptor &d)
{
    control.SETFONT(d.head(), rotationCode(d));
    const QChar a = d.column(72);
    control.CALIGN = a == u'R' ? QStringLiteral("R") : a == u'L' ? QStringLiteral("L") : QStringLiteral("C");
    // Only an R in column 74 or 75 sets the roman or random flag; any other character clears it.
    control.LROMAN = d.column(74) == u'R';
    control.LRAND = d.column(75) == u'R';
}

drawing::TNCONTROL *NUMBERLOAD(QWidget *canvas, const ObjectDescriptor &d, int slot, const CanvasView &view)
{
    if (d.isFree())
        return nullptr;
    auto *control = new drawing::TNCONTROL(canvas, 5000 + slot);
    control->setGeometry(widgetRectOf(d.geometry(), view));
    applyNumberDescriptor(*control, d);
    control->setTOOLTIPTEXT(QStringLiteral("Ticket number"));
    control->DISABLE();
    return control;
}

namespace {
// Only the y of the add point is converted, and x passes through unchanged. With no add point,
// layout::newNumberFieldOrigin chooses the default place from the view's width, surface height and
// horizontal scroll bar.
QPoint newOrigin(std::optional<QPoint> addPoint, FieldRotation rotation, const CanvasView &view)
{
    // The add point is on the surface; the descriptor leaves out the band.
    return layout::newNumberFieldOrigin(addPoint ? std::optional<QPoint>(QPoint(addPoint->x(), view.surfaceYFromCanvas(addPoint->y())))
                                                 : std::nullopt,
                                        rotation, view.width, view.surfaceHeight(), view.horizontalScrollBar);
}
} // namespace

ObjectDescriptor newNumberField(std::optional<QPoint> addPoint, FieldRotation rotation, const CanvasView &view)
{
    return ObjectDescriptor(layout::newNumberDescriptor(newOrigin(addPoint, rotation, view), rotation));
}

QPoint newObjectOrigin(std::optional<QPoint> addPoint, const CanvasView &view)
{
    return newOrigin(addPoint, FieldRotation::None, view);
}

ObjectDescriptor withFont(const ObjectDescriptor &d, const QString &font)
{
    ObjectDescriptor out = d;
    // The font text is padded with spaces, or cut, to exactly kHeadLength columns from column 1,
    // so the columns after the head keep their positions.
    out.setColumns(1, font.leftJustified(layout::kHeadLength, u' ', true));
    return out;
}

ObjectDescriptor withAlignment(const ObjectDescriptor &d, QChar align)
{
    ObjectDescriptor out = d;
    out.setColumn(72, align);
    return out;
}

ObjectDescriptor withRomanToggled(const ObjectDescriptor &d)
{
    // The toggle works on the descriptor's text and builds a new descriptor from the result,
    // leaving the input unchanged. withRandomToggled works the same way through NUMCHANGER.
    return ObjectDescriptor(layout::NUMCHANGE(d.text()));
}

ObjectDescriptor withRandomToggled(const ObjectDescriptor &d)
{
    return ObjectDescriptor(layout::NUMCHANGER(d.text()));
}

} // namespace pv::fields
