/*
 * Works out which numbers print at which positions of any one sheet. The numbers come from one of
 * three sources: a start number and quantity, a slice of the booklet map, or a typed list. Each
 * factory fixes the source, the positions per sheet (at least one) and the sheet count. sheet()
 * derives a sheet's tickets from those values alone, and spoolJobs() groups the sheets for the
 * spooler.
 */
#include "printing/sheetplan.h"

#include "layout/numbering.h"

#include <algorithm>

namespace pv::printing {

using pv::layout::textValue;

namespace {

qint64 ceilDiv(qint64 a, qint64 b)
{
    // Rounds up for a nonnegative a and a positive b: 25 tickets at 10 per sheet give 3 sheets,
    // and 0 tickets give none.
    return (a + b - 1) / b;
}

} // namespace

QString listStartPattern(const QString &entry)
{
    // An entry "0042" gives "0001"; an empty entry still gives "1".
    return QStringLiteral("1").rightJustified(std::max<qsizetype>(entry.size(), 1), QLatin1Char('0'));
}

SheetPlan SheetPlan::numbered(int positionsPerSheet, qint64 quantity, const QString &typedStart,
                              Numbering numbering)
{
    SheetPlan plan;
    plan.m_source = Source::Numbers;
    plan.m_positions = std::max(positionsPerSheet, 1);
    // A negative quantity plans no sheets.
    plan.m_quantity = std::max<qint64>(quantity, 0);
    plan.m_typedStart = typedStart;
    plan.m_startValue = textValue(typedStart);
    plan.m_numbering = numbering;
    plan.m_sheets = int(ceilDiv(plan.m_quantity, plan.m_positions));
    return plan;
}

SheetPlan SheetPlan::fromMap(int positionsPerSheet, const NumberMap &map, qint64 firstIndex,
                             qint64 positionsToPrint, qint64 quantity, const QString &typedStart)
{
    SheetPlan plan;
    plan.m_source = Source::Map;
    plan.m_positions = std::max(positionsPerSheet, 1);
    plan.m_map = map;
    plan.m_firstIndex = firstIndex;
    plan.m_quantity = quantity;
    plan.m_typedStart = typedStart;
    plan.m_startValue = textValue(typedStart);
    // Never read past the map's end; an index before its start prints nothing.
    const qint64 available = firstIndex >= 1 ? qint64(map.size()) - firstIndex + 1 : 0;
    // With 100 map entries, firstIndex 91 and 20 positions asked, only 10 remain. A firstIndex
    // beyond the map's end makes available negative, and the clamp turns it to zero.
    plan.m_slots = std::clamp<qint64>(std::min(positionsToPrint, available), 0, qint64(map.size()));
    plan.m_sheets = int(ceilDiv(plan.m_slots, plan.m_positions));
    return plan;
}

SheetPlan SheetPlan::fromList(int positionsPerSheet, const QStringList &entries)
{
    SheetPlan plan;
    plan.m_source = Source::List;
    plan.m_positions = std::max(positionsPerSheet, 1);
    plan.m_list = entries;
    plan.m_slots = entries.size();
    plan.m_sheets = int(ceilDiv(plan.m_slots, plan.m_positions));
    return plan;
}

std::vector<PlannedTicket> SheetPlan::sheet(int sheetNumber) const
{
    std::vector<PlannedTicket> tickets;
    if (sheetNumber < 1 || sheetNumber > m_sheets)
        return tickets;
    tickets.reserve(size_t(m_positions));
    const qint64 k = sheetNumber - 1;

    switch (m_source) {
    case Source::Numbers: {
        const qint64 end = m_startValue + m_quantity;
        for (int i = 1; i <= m_positions; ++i) {
            const qint64 n = m_numbering == Numbering::Consecutive
                                 ? m_startValue + k * m_positions + (i - 1)
                                 : m_startValue + k + qint64(m_sheets) * (i - 1);
            // Numbers only grow along a sheet: the first past the range ends it.
            if (n >= end)
                break;
            tickets.push_back({i, n, m_typedStart});
        }
        break;
    }
    case Source::Map: {
        const qint64 end = m_startValue + m_quantity;
        for (int i = 1; i <= m_positions; ++i) {
            const qint64 offset = k * m_positions + (i - 1);
            if (offset >= m_slots)
                break;
            const qint64 n = m_map[size_t(m_firstIndex - 1 + offset)].number;
            // Map numbers need not grow, so an out-of-range number blanks only its own position
            // and the loop goes on.
            if (n < end)
                tickets.push_back({i, n, m_typedStart});
        }
        break;
    }
    case Source::List:
        for (int i = 1; i <= m_positions; ++i) {
            const qint64 offset = k * m_positions + (i - 1);
            if (offset >= m_slots)
                break;
            const QString &entry = m_list.at(offset);
            const qint64 n = textValue(entry);
            // An entry whose value is not above zero leaves its position blank; later entries keep
            // their own positions.
            if (n > 0)
                tickets.push_back({i, n, listStartPattern(entry)});
        }
        break;
    }
    return tickets;
}

std::vector<SpoolJob> SheetPlan::spoolJobs(bool spooled) const
{
    std::vector<SpoolJob> jobs;
    if (m_sheets == 0)
        return jobs;
    if (spooled) {
        // Spooled, three sheets give one job {1, 3}; otherwise they give {1, 1}, {2, 2}, {3, 3}.
        jobs.push_back({1, m_sheets});
        return jobs;
    }
    jobs.reserve(size_t(m_sheets));
    for (int s = 1; s <= m_sheets; ++s)
        jobs.push_back({s, s});
    return jobs;
}

} // namespace pv::printing
