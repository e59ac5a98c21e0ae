/*
 * Keeps the 32 stock-format values in a fixed array, addressed by the same 1-based indices as
 * fieldOrder's names. fromRecord copies each named field from a table record; number and text read
 * a slot only when its stored type fits. quarterInchStep turns the ticket width into canvas pixels
 * per quarter inch.
 */
#include "layout/stockformat.h"

#include <algorithm>
#include <cmath>

namespace pv::layout {

const QStringList &StockFormatValues::fieldOrder()
{
    // Built once: 20 position names followed by 12 others, 32 in all; for example index 1 is X1UP,
    // 2 is Y1UP and 21 is FORI.
    static const QStringList order = [] {
        QStringList names;
        for (int i = 1; i <= 10; ++i) {
            names << QStringLiteral("X%1UP").arg(i) << QStringLiteral("Y%1UP").arg(i);
        }
        names << QStringLiteral("FORI") << QStringLiteral("FHIG") << QStringLiteral("FWID")
              << QStringLiteral("SUBH") << QStringLiteral("SUBW") << QStringLiteral("NSUB")
              << QStringLiteral("SCAL") << QStringLiteral("XDEV") << QStringLiteral("YDEV")
              << QStringLiteral("SDEV") << QStringLiteral("FODE") << QStringLiteral("FSCL");
        return names;
    }();
    return order;
}

StockFormatValues StockFormatValues::fromRecord(const QVariantMap &record)
{
    StockFormatValues values;
    const QStringList &names = fieldOrder();
    for (int i = 0; i < kStockFormatValueCount; ++i) {
        auto it = record.constFind(names.at(i));
        // An exact key is tried first; failing that, the first key in map order that matches
        // case-insensitively is used.
        if (it == record.cend()) {
            // Field names in a record are upper case, but do not insist.
            for (auto j = record.cbegin(); j != record.cend(); ++j) {
                if (j.key().compare(names.at(i), Qt::CaseInsensitive) == 0) {
                    it = j;
                    break;
                }
            }
        }
        if (it != record.cend())
            values.m_values[i] = it.value();
    }
    return values;
}

bool StockFormatValues::isLoaded() const
{
    for (const QVariant &v : m_values) {
        if (v.isValid())
            return true;
    }
    return false;
}

QVariant StockFormatValues::at(int index) const
{
    if (index < 1 || index > kStockFormatValueCount)
        return {};
    return m_values[index - 1];
}

void StockFormatValues::set(int index, const QVariant &value)
{
    if (index >= 1 && index <= kStockFormatValueCount)
        m_values[index - 1] = value;
}

double StockFormatValues::number(int index) const
{
    const QVariant v = at(index);
    // Text never counts as a number: a value stored as the string "5" reads as 0.
    if (!v.isValid() || v.typeId() == QMetaType::QString)
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QString StockFormatValues::text(int index) const
{
    const QVariant v = at(index);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QPointF StockFormatValues::ticketPosition(int i) const
{
    if (i < 1 || i > 10)
        return {};
    // Ticket i uses slots 2i-1 and 2i, so ticket 3 reads X3UP at 5 and Y3UP at 6.
    return {number(2 * i - 1), number(2 * i)};
}

int roundHalfUp(double v)
{
    // Both halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

std::optional<int> quarterInchStep(int canvasWidth, double ticketWidthInches)
{
    // Also rejects NaN, since every comparison with NaN is false.
    if (!(ticketWidthInches > 0.0))
        return std::nullopt;
    // A ticket width near zero must not overflow the step.
    return roundHalfUp(std::min(canvasWidth / ticketWidthInches / 4.0, 1.0e6));
}

std::optional<int> quarterInchStep(int canvasWidth, const StockFormatValues &values)
{
    return quarterInchStep(canvasWidth, values.ticketWidth());
}

} // namespace pv::layout
