#pragma once
// A sheet as the printer draws it: each ticket's number with its rectangle.
// Any sheet can be composed directly, without the sheets before it.
#include "printing/jobparams.h"
#include "printing/sheetgeometry.h"
#include "printing/sheetplan.h"

#include <vector>

namespace pv::printing {

struct PlacedTicket
{
    DeviceRect rect;
    PlannedTicket ticket;
};

class SheetComposition
{
public:
    SheetComposition(SheetPlan plan, SheetGeometry geometry);
    // The job's plan on a printer, with its scale and offsets.
    SheetComposition(const RaffleJob &job, const StockSheet &stock, const DeviceMetrics &device,
                     SheetKind kind = SheetKind::Tickets);

    int sheetCount() const { return m_plan.sheetCount(); }
    std::vector<PlacedTicket> sheet(int sheetNumber) const;
    std::vector<SpoolJob> spoolJobs(bool spooled) const { return m_plan.spoolJobs(spooled); }
    const SheetPlan &plan() const { return m_plan; }
    const SheetGeometry &geometry() const { return m_geometry; }

private:
    SheetPlan m_plan;
    SheetGeometry m_geometry;
};

} // namespace pv::printing
