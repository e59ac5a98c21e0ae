/*
 * Turns a stock format's ticket positions, given in inches up from the sheet's bottom, into
 * device-pixel rectangles measured down from the top of the page. Each position is scaled by the
 * printer's resolution, shifted by the offsets, pulled in by the quarter-inch edge and flipped to
 * y down. On a sixteen-position ticket sheet, positions 9..16 reuse stored positions 1..8, placed
 * 8.5 inches higher.
 */
#include "printing/sheetgeometry.h"

#include <cmath>

namespace pv::printing {

namespace {

constexpr double kEdgeInches = 0.25;       // unprintable edge of a sheet
constexpr double kUpperHalfInches = 8.5;   // second half of a sixteen-position sheet
constexpr int kCanvasMargin = 0;           // designer canvas margin, 0 for every format

} // namespace

int wholePart(double v)
{
    // The nudge takes v's sign, so 2.9999999 becomes 3 and -2.9999999 becomes -3 before the cut.
    return int(std::trunc(v + std::copysign(1e-7, v)));
}

bool isSixteenPositionSheet(QStringView formatCode, SheetKind kind)
{
    return kind == SheetKind::Tickets && formatCode.trimmed() == u"T808";
}

int positionsPerSheet(int nsub, QStringView formatCode, SheetKind kind)
{
    if (isSixteenPositionSheet(formatCode, kind))
        return 16;
    // Counts outside 1..10 fall back to one, so no position indexes past the ten stored ones.
    return nsub >= 1 && nsub <= 10 ? nsub : 1;
}

SheetGeometry::SheetGeometry(const StockSheet &stock, const DeviceMetrics &device, double scale,
                             double hoffInches, double voffInches, SheetKind kind)
    : m_stock(stock), m_device(device), m_scale(scale), m_hoff(hoffInches), m_voff(voffInches),
      m_kind(kind), m_positions(positionsPerSheet(stock.nsub, stock.formatCode, kind))
{
}

double SheetGeometry::pixFactor() const
{
    const double s = m_stock.scal > 0 ? m_stock.scal : 1.8;
    // With SCAL 0 at 600 dpi and scale 1, this gives 1 * 2 * 1.8 = 3.6.
    return m_scale * (m_device.dpiY / 300.0) * s;
}

DeviceRect SheetGeometry::ticketRect(int position) const
{
    if (position < 1 || position > m_positions)
        return {};
    const int dpiX = m_device.dpiX;
    const int dpiY = m_device.dpiY;
    const bool upperHalf = position > 8 && isSixteenPositionSheet(m_stock.formatCode, m_kind);
    const QPointF at = m_stock.positions[size_t(upperHalf ? position - 9 : position - 1)];

    // The upper half of a sixteen-position sheet is not pulled in by the edge.
    const int ex = upperHalf ? wholePart(kCanvasMargin * pixFactor()) : wholePart(kEdgeInches * dpiX);
    const int ey = upperHalf ? wholePart(kCanvasMargin * pixFactor()) : wholePart(kEdgeInches * dpiY);

    DeviceRect r;
    r.left = wholePart(at.x() * dpiX) + wholePart(m_hoff * dpiX) - ex;
    int base = wholePart(at.y() * dpiY) + wholePart(m_voff * dpiY) - ey;
    if (upperHalf)
        base += wholePart(kUpperHalfInches * dpiY);
    const int w = wholePart(m_stock.ticketWidth * dpiX * m_scale);
    const int h = wholePart(m_stock.ticketHeight * dpiY * m_scale);
    // Stock y runs up from the bottom, so the top is the page height less the ticket's upper edge.
    // At 300 dpi, position (0.5, 1.0) of a 2 x 1 inch ticket on a 3300-pixel page gives left 150 -
    // 75 = 75 and base 300 - 75 = 225. That makes top 3300 - 525 = 2775, right 675 and bottom
    // 3075.
    r.top = m_device.pageHeight - (base + h);
    r.right = r.left + w;
    r.bottom = m_device.pageHeight - base;
    return r;
}

} // namespace pv::printing
