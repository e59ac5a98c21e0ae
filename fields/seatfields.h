#pragma once
// Seat fields in a designer: the descriptor of a new one and its control
// (SEATLOAD). Section, row and seat number
// are told apart by the seat code in column 74: "T", "A" (or "N" in stored
// layouts) and "S".
#include "drawing/fieldcontrols.h"
#include "layout/descriptor.h"
#include "layout/geometry.h"

#include <QPoint>
#include <QString>

#include <optional>


namespace pv::fields {

// The descriptor of a new seat field at the last add point (none: the
// default place), placed as a new unrotated number field is, whatever its
// rotation.
layout::ObjectDescriptor newSeatField(std::optional<QPoint> addPoint, layout::SeatCode code,
                                      layout::Rotation rotation, const layout::CanvasView &view);

// Font, rotation, alignment, flags and tooltip of a seat control from its descriptor.
void applySeatDescriptor(drawing::TSCONTROL &control, const layout::ObjectDescriptor &descriptor);

// SEATLOAD: a disabled seat control with the id 3000 + slot at the
// descriptor's place; none for a free descriptor.
drawing::TSCONTROL *SEATLOAD(QWidget *canvas, const layout::ObjectDescriptor &descriptor, int slot,
                             const layout::CanvasView &view);

} // namespace pv::fields
