// Printing the delivered auction card to a PDF file: every card carries its
// number 26 times (its field and the 25 printed boxes), so this is the
// number-heaviest job the program prints.
#include "bench_support.h"

#include "cards/cardprint.h"
#include "platform/print/printingdevice.h"

#include <benchmark/benchmark.h>

using namespace pv::printing;

namespace {

void BM_PrintAuctionCards(benchmark::State &state)
{
    const qint64 quantity = state.range(0);
    const pvbench::DeliveredFolder folder;
    DesignerPrintData designer;
    if (!pvbench::loadDelivered(state, QStringLiteral("AU01"), folder, designer))
        return;
    pv::cards::CardJobRequest request;
    request.NCARDS = quantity;
    request.NSTART = QStringLiteral("0001");
    request.CPFX = QStringLiteral("No. ");
    const QString pdf = folder.filePath("cards.pdf");
    pvbench::PeakMemory memory;
    memory.start();
    qint64 printed = 0;
    for (auto _ : state) {
        pv::print::PrintingDevice device(pdf);
        DesignerJobValues values;
        const PrintReport report = pv::cards::printCardJob(request, designer, PrinterSettings{}, device, values);
        printed += report.tickets;
        if (report.tickets != quantity)
            state.SkipWithError("not every card was printed");
    }
    pvbench::reportJob(state, "cards_per_second", printed, memory, pdf);
}

} // namespace

BENCHMARK(BM_PrintAuctionCards)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
