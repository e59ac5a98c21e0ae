#pragma once
// The number-field commands of a designer as helpers on a descriptor and its
// control: building the control (NUMBERLOAD), the descriptor of a new field
// and the font, alignment and arabic/roman changes. Both designers call them with their own canvas.
#include "drawing/fieldcontrols.h"
#include "layout/numberfield.h"
#include "layout/numbering.h"
#include "layout/descriptor.h"
#include "layout/geometry.h"

#include <QPoint>
#include <QRect>

#include <optional>


namespace pv::fields {

// The canvas box (y up, as descriptors hold it) of a control placed on a
// surface of that view, and the widget rectangle of a canvas box.
layout::Box canvasBoxOf(const QRect &widgetRect, const layout::CanvasView &view);
QRect widgetRectOf(const layout::Box &box, const layout::CanvasView &view);

// Sets a number control's font, rotation, alignment and flags from a descriptor.
void applyNumberDescriptor(drawing::TNCONTROL &control, const layout::ObjectDescriptor &descriptor);

// NUMBERLOAD: a disabled number control with the id 5000 + slot on the
// canvas at the descriptor's place; none for a free descriptor.
drawing::TNCONTROL *NUMBERLOAD(QWidget *canvas, const layout::ObjectDescriptor &descriptor, int slot,
                               const layout::CanvasView &view);

// The descriptor of a new number field at the last add point (none: the
// default place) on the canvas of that view.
layout::ObjectDescriptor newNumberField(std::optional<QPoint> addPoint, layout::FieldRotation rotation,
                                        const layout::CanvasView &view);

// Where a text field or a picture added at the last add point goes: the
// rule of a plain number field.
QPoint newObjectOrigin(std::optional<QPoint> addPoint, const layout::CanvasView &view);

// Descriptor edits of the shared field commands.
layout::ObjectDescriptor withFont(const layout::ObjectDescriptor &descriptor, const QString &fontDescription);
layout::ObjectDescriptor withAlignment(const layout::ObjectDescriptor &descriptor, QChar align);
// NUMCHANGE: arabic <-> roman; roman turns random off.
layout::ObjectDescriptor withRomanToggled(const layout::ObjectDescriptor &descriptor);
// NUMCHANGER: random <-> sequential; random turns roman off.
layout::ObjectDescriptor withRandomToggled(const layout::ObjectDescriptor &descriptor);

} // namespace pv::fields
