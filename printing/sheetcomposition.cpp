#include "printing/sheetcomposition.h"

namespace pv::printing {

SheetComposition::SheetComposition(SheetPlan plan, SheetGeometry geometry)
    : m_plan(std::move(plan)), m_geometry(std::move(geometry))
{
}

SheetComposition::SheetComposition(const RaffleJob &job, const StockSheet &stock,
                                   const DeviceMetrics &device, SheetKind kind)
    : m_plan(job.plan), m_geometry(stock, device, job.scale, job.hoff, job.voff, kind)
{
}

std::vector<PlacedTicket> SheetComposition::sheet(int sheetNumber) const
{
    std::vector<PlacedTicket> placed;
    for (const PlannedTicket &t : m_plan.sheet(sheetNumber)) {
        // A plan made for more positions than the sheet has must not draw off it.
        if (t.position > m_geometry.positions())
            continue;
        placed.push_back({m_geometry.ticketRect(t.position), t});
    }
    return placed;
}

} // namespace pv::printing
