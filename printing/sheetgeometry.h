#pragma once
// Where each ticket of a stock format lands on the printed page, in device
// pixels. Pure arithmetic: the printer only supplies its resolution.
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringView>

#include <array>

namespace pv::printing {

// Only raffle tickets know the sixteen-position sheet ("T808"); theater
// tickets and cards print it with its stored count.
enum class SheetKind { Tickets, Theater, Cards };

// The stock-format values the printers read (APRINTS 1..27).
struct StockSheet
{
    QString formatCode;
    // Left and bottom edge of positions 1..10, inches, y up from the sheet's bottom.
    std::array<QPointF, 10> positions{};
    double ticketHeight = 0; // SUBH
    double ticketWidth = 0;  // SUBW
    int nsub = 1;            // tickets per sheet as stored
    double scal = 0;         // SCAL
};

// LOGPIXELSX, LOGPIXELSY and VERTRES of the printer's device context.
struct DeviceMetrics
{
    int dpiX = 0;
    int dpiY = 0;
    int pageHeight = 0;
};

// Whole part of v, cut toward zero. Inputs are decimal values (three
// decimals at most) times whole resolutions, so a product that the double
// holds a hair below a whole number is taken as that whole number.
int wholePart(double v);

bool isSixteenPositionSheet(QStringView formatCode, SheetKind kind = SheetKind::Tickets);

// Positions on one printed sheet: nsub when 1..10, else 1; 16 for "T808".
int positionsPerSheet(int nsub, QStringView formatCode, SheetKind kind = SheetKind::Tickets);

// A ticket rectangle; right and bottom lie just outside the ticket
// (right = left + width), as a Windows rectangle does.
struct DeviceRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    QRect toQRect() const { return QRect(left, top, width(), height()); }
    bool operator==(const DeviceRect &) const = default;
};

class SheetGeometry
{
public:
    // scale: size factor of every ticket; hoff/voff: inches, positive moves
    // right and up. The quarter inch is the printable-area edge the stock
    // positions are measured against.
    SheetGeometry(const StockSheet &stock, const DeviceMetrics &device, double scale = 1.0,
                  double hoffInches = 0.0, double voffInches = 0.0,
                  SheetKind kind = SheetKind::Tickets);

    int positions() const { return m_positions; }
    // Rectangle of position 1..positions(), origin at the top left of the
    // printable area, y down. Out-of-range positions give an empty rectangle.
    DeviceRect ticketRect(int position) const;
    // scale * dpiY / 300 * SCAL (1.8 when SCAL is 0 or less).
    double pixFactor() const;

private:
    StockSheet m_stock;
    DeviceMetrics m_device;
    double m_scale;
    double m_hoff;
    double m_voff;
    SheetKind m_kind;
    int m_positions;
};

} // namespace pv::printing
