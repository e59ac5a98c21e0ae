// Printing a job of the delivered 4-up sample raffle ticket to a PDF file,
// the whole way: ticket pictures, printer pass, progress box. The full
// sample prints its numbers, texts and picture; the numbers-only layout
// keeps its two number fields alone. The theater job prints the delivered
// theater ticket over a seat list of the size asked.
#include "bench_support.h"

#include "platform/print/printingdevice.h"
#include "printing/printcommand.h"
#include "seating/seatlist.h"

#include <benchmark/benchmark.h>

using namespace pv::printing;

namespace {

// One job through the real print path into the PDF file; every planned
// ticket must come out.
qint64 printToFile(benchmark::State &state, const RaffleJob &job, const PrintJobParams &params,
                   const DesignerPrintData &designer, const PrinterSettings &settings, const QString &pdf)
{
    pv::print::PrintingDevice device(pdf);
    DesignerJobValues values;
    const PrintReport report = printRaffleJob(job, params, designer, settings, device, values);
    if (report.tickets != job.NCARDS)
        state.SkipWithError("not every ticket was printed");
    return report.tickets;
}

void printJob(benchmark::State &state, bool numbersOnly)
{
    const qint64 quantity = state.range(0);
    const pvbench::DeliveredFolder folder;
    DesignerPrintData designer;
    if (!pvbench::loadDelivered(state, QStringLiteral("T401"), folder, designer))
        return;
    if (numbersOnly) {
        std::erase_if(designer.objects, [](const pv::layout::TicketObject &o) {
            return o.descriptor.kind() != pv::layout::ObjectKind::Number;
        });
    }
    PrinterSettings settings;
    PrintJobParams params;
    const RaffleJob job = pvbench::raffleJobOf(designer, quantity, params, settings);
    const QString pdf = folder.filePath("bench.pdf");

    pvbench::PeakMemory memory;
    memory.start();
    qint64 printed = 0;
    for (auto _ : state) {
        printed += printToFile(state, job, params, designer, settings, pdf);
    }
    pvbench::reportJob(state, "tickets_per_second", printed, memory, pdf);
}

void BM_PrintTickets(benchmark::State &state)
{
    printJob(state, false);
}

void BM_PrintNumbersOnly(benchmark::State &state)
{
    printJob(state, true);
}

// The seat list is built from blocks of 1,000 seats a row, as the print
// command builds it, and read back by the job.
void BM_PrintTheater(benchmark::State &state)
{
    const qint64 quantity = state.range(0);
    const pvbench::DeliveredFolder folder;
    DesignerPrintData designer;
    if (!pvbench::loadDelivered(state, QStringLiteral("T301"), folder, designer))
        return;
    designer.isTheater = true;
    constexpr int SeatsPerRow = 1000;
    const std::vector<pv::seating::SeatingBlock> blocks{
        {QStringLiteral("Stalls"), QStringLiteral("1"), QString::number(quantity / SeatsPerRow), 1, SeatsPerRow,
         QStringLiteral("B"), false}};
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    PrintJobParams params;
    params.RESULT = 1;
    const QString pdf = folder.filePath("theater.pdf");

    pvbench::PeakMemory memory;
    memory.start();
    qint64 printed = 0;
    for (auto _ : state) {
        const pv::seating::SeatListResult built = pv::seating::buildSeatList(blocks, folder.path());
        if (built.outcome != pv::seating::SeatListOutcome::Built || built.count != quantity) {
            state.SkipWithError("the seat list was not built");
            break;
        }
        const RaffleJob job = planTheaterJob(built.count, params, stockInfoOf("T301", designer.APRINTS, false),
                                             settings);
        printed += printToFile(state, job, params, designer, settings, pdf);
    }
    pvbench::reportJob(state, "tickets_per_second", printed, memory, pdf);
}

} // namespace

BENCHMARK(BM_PrintTickets)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintNumbersOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintTheater)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
