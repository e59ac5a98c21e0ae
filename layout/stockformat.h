#pragma once
// APRINTS: the 32 values a designer takes from its stock-format record, in
// their fixed order. Indices are 1-based like the rest of the program.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>

namespace pv::layout {

inline constexpr int kStockFormatValueCount = 32;

// Named indices of the values that code reads by meaning.
enum StockFormatIndex : int {
    kOrientation = 21, // FORI
    kSheetHeight = 22, // FHIG
    kSheetWidth = 23,  // FWID
    kTicketHeight = 24, // SUBH
    kTicketWidth = 25,  // SUBW
    kTicketsPerSheet = 26, // NSUB
    kScale = 27,       // SCAL
    kHorizontalAdjust = 28, // XDEV
    kVerticalAdjust = 29,   // YDEV
    kScaleAdjust = 30,      // SDEV
    kDescription = 31,      // FODE
    kFurtherScale = 32,     // FSCL
};

class StockFormatValues
{
public:
    // Field names in value order: X1UP, Y1UP ... X10UP, Y10UP, FORI ... FSCL.
    static const QStringList &fieldOrder();

    // Empty (every value NIL) until a stock format is loaded.
    StockFormatValues() = default;
    // Takes each field by name from a stock-format record (field name ->
    // value as the table engine returns it); a missing field stays NIL.
    static StockFormatValues fromRecord(const QVariantMap &record);

    bool isLoaded() const;
    QVariant at(int index) const;          // NIL outside 1..32
    void set(int index, const QVariant &value);

    double number(int index) const;        // 0 for NIL or text
    QString text(int index) const;         // as stored, trailing blanks kept

    // Position of ticket i (1..10) on the sheet, inches from the left and bottom.
    QPointF ticketPosition(int i) const;
    double ticketWidth() const { return number(kTicketWidth); }
    double ticketHeight() const { return number(kTicketHeight); }
    QString description() const { return text(kDescription); }

private:
    std::array<QVariant, kStockFormatValueCount> m_values{};
};

// Canvas pixels per quarter inch of ticket width: canvas width / SUBW / 4,
// rounded half up. None when the ticket width is unknown or not positive.
std::optional<int> quarterInchStep(int canvasWidth, double ticketWidthInches);
std::optional<int> quarterInchStep(int canvasWidth, const StockFormatValues &values);

// Rounds half away from zero: a quarter inch of exactly 12.5 pixels takes 13.
int roundHalfUp(double v);

} // namespace pv::layout
