#pragma once
// Card geometry without a window: the quarter-inch step, the card grid of
// the design canvas, the default size of a stub text field, and the number
// boxes and stub text copies of the printed card, which the canvas shows too.
// Integer pixel arithmetic: products with the stored fractions 0.338 and
// 0.205 are cut toward zero, as are all divisions.
#include "layout/geometry.h"
#include "layout/stubguides.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace pv::cards {

// A format whose first three characters are "AU4" is a bucket-raffle format.
bool isBucketRaffle(QStringView formatCode);

// Int(n * 0.338) and Int(n * 0.205) in decimal arithmetic, so that a product
// the double holds a hair below a whole number is not cut one short.
int stubShare(int n);   // 0.338
int headerShare(int n); // 0.205

// The delivered card canvases are drawn at 100 pixels per inch; a card width
// that divides nothing uses that quarter inch.
inline constexpr int kFallbackQuarterInch = 25;

// Quarter-inch step of a card: canvas width / card width / 4, rounded half
// up; the fixed step when the card width is 0 or less.
int cardQuarterInch(int canvasWidth, double cardWidthInches);

// ---- Design canvas (origin bottom left, y up) ---------------------------

struct CanvasGrid
{
    std::vector<layout::GuideLine> lines; // in drawing order
    int offset = 0;                       // header depth e, from the top (left for "AU02")
    QSize cell;                           // cell width x row height
};

// The dotted card grid of a format. None without a quarter-inch step (a card
// width of 0 or less): the canvas then draws no grid and no boxes.
std::optional<CanvasGrid> canvasGrid(const QString &formatCode, int canvasWidth, int canvasHeight,
                                     std::optional<int> quarterInch);

// Lower-left corners of the stub text copies on a bucket-raffle canvas: a
// quarter inch from the left, one per grid row, at most ten.
std::vector<QPoint> canvasStubCopies(int canvasWidth, int canvasHeight, int quarterInch, const CanvasGrid &grid);

// Default size of a new stub text field: its height, the width used to keep
// it on the canvas, and the width it is given (half an inch less).
struct StubTextSize
{
    int height = 0;
    int placementWidth = 0;
    int width = 0;
};
StubTextSize stubTextDefaultSize(const QString &formatCode, int canvasWidth, int canvasHeight, int quarterInch);

// Lower-left corner of a new stub text field of that size at the last
// right-click (none: the top-left corner), kept 26 pixels inside the top and
// right and 22 from the low edges. With the scroll bar the point the user
// clicked lies 17 pixels above the descriptor's coordinates.
QPoint newStubTextOrigin(std::optional<QPoint> addPoint, const StubTextSize &size, int canvasWidth,
                         int canvasHeight, bool scrollBar);

// The descriptor of a new stub text field: transparent, centred, marked "S".
QString newStubTextDescriptor(QPoint origin, const StubTextSize &size);

// ---- Printed card (origin top left, y down) ------------------------------

struct PrintedBoxes
{
    QSize size;
    std::vector<QPoint> origins; // top-left corners, in drawing order
    bool oneByOne = false;       // drawn one box at a time ("AU02")
};
PrintedBoxes printedNumberBoxes(const QString &formatCode, int canvasWidth, int canvasHeight, int quarterInch);

// Lower-left canvas corners (y up) of the ten stub text copies of a printed
// bucket-raffle card, under a header of two and a quarter inches.
std::vector<QPoint> printedStubCopies(int canvasWidth, int canvasHeight, int quarterInch);

// ---- Number text ------------------------------------------------------------

// A card's number: roman figures, or digits filled with zeros to the width
// of a typed start that begins with "0"; the prefix before it unless noPrefix.
QString cardNumberText(bool roman, qint64 number, QStringView typedStart, bool noPrefix, const QString &prefix);

} // namespace pv::cards
