#pragma once
// Stub guides and inset frames: the dotted drawing aids that show where the
// stub of a ticket is torn off. Screen aids only, computed in canvas pixels
// (origin bottom left, y up) from the real canvas size; the scroll-bar band
// is the view's business.

#include "layout/geometry.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace pv::layout {

struct GuideLine
{
    QPoint from;
    QPoint to;
    friend bool operator==(const GuideLine &, const GuideLine &) = default;
};

struct StubGuides
{
    // The formats with two guides fill both; the others only `line`
    // (OLO1 and OLO).
    std::optional<GuideLine> firstLine;
    std::optional<GuideLine> line;
    std::optional<Box> insetFrame;

    bool isEmpty() const { return !firstLine && !line && !insetFrame; }
};

// The guides of a format code for a stub side on a canvas. q is the
// quarter-inch step; without it (unknown or zero ticket width) the framed
// formats get their guide across the whole canvas and no frame.
// Codes outside the table get nothing. The custom formats "C901" and "C902"
// get a frame 50 pixels inside the canvas and no guide.
StubGuides buildStubGuides(const QString &formatCode, const QString &stubSide, int canvasWidth,
                           int canvasHeight, std::optional<int> quarterInch);

// The card formats' single guide: "AU01" and "AU04" hang from the top edge
// at a fifth of the width (four fifths for stub side "R"), "AU02" runs from
// the left edge a fifth of the height from the bottom (from the top for "R").
// Other codes ("AU44") have none. The whole code decides, not the family.
std::optional<GuideLine> buildCardStubGuide(const QString &formatCode, const QString &stubSide,
                                            int canvasWidth, int canvasHeight);

// Whether the format code is one that has its own drawing aids.
bool hasStubGuides(const QString &formatCode);

// REVERSESTUB: "L" <-> "R"; "B" stays; anything else becomes "L".
QString reversedStubSide(const QString &side);
// The stub side a stored XTRA gives: "B", "R", anything else "L".
QString stubSideFromStored(const QString &xtra);
// Before a layout is read: "B" for the two-stub family "T66", else "L".
QString defaultStubSide(const QString &formatCode);

} // namespace pv::layout
