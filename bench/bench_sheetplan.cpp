/*
 * Times the planning of a numbered 10,000-ticket job on 4-up stock, in consecutive and in booklet
 * numbering, and a walk over every planned ticket with its rectangle. The geometry is built once
 * from a hand-filled stock sheet and feeds both the positions given to SheetPlan::numbered and the
 * rectangles read back per ticket.
 */
#include "printing/sheetgeometry.h"
#include "printing/sheetplan.h"

#include <benchmark/benchmark.h>

using namespace pv::printing;

namespace {

// Plans a job of 10,000 tickets on 4-up stock and visits every ticket with
// its rectangle, as a print pass would before drawing.
void planJob(benchmark::State &state, Numbering numbering)
{
    StockSheet stock;
    stock.formatCode = QStringLiteral("T401");
    stock.nsub = 4;
    stock.ticketWidth = 5.5;
    stock.ticketHeight = 2.125;
    for (int i = 0; i < 4; ++i)
        stock.positions[size_t(i)] = QPointF(1.0, 0.5 + 2.125 * i);
    const SheetGeometry geometry(stock, {600, 600, 6600}, 1.0, 0.0, 0.0);
    const QString start = QStringLiteral("00001");
    for (auto _ : state) {
        const SheetPlan plan = SheetPlan::numbered(geometry.positions(), 10000, start, numbering);
        qint64 sum = 0;
        for (int k = 1; k <= plan.sheetCount(); ++k) {
            for (const PlannedTicket &t : plan.sheet(k))
                sum += t.number + geometry.ticketRect(t.position).left;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_PlanConsecutive4Up(benchmark::State &state) { planJob(state, Numbering::Consecutive); }
void BM_PlanBooklet4Up(benchmark::State &state) { planJob(state, Numbering::Booklet); }

} // namespace

BENCHMARK(BM_PlanConsecutive4Up);
BENCHMARK(BM_PlanBooklet4Up);
