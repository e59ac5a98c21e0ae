// Printing a job of the delivered 4-up sample raffle ticket to a PDF file,
// the whole way: ticket pictures, printer pass, progress box. The full
// sample prints its numbers, texts and picture; the numbers-only layout
// keeps its two number fields alone. The theater job prints the delivered
// theater ticket over a seat list of the size asked.
#include "bench_support.h"

#include "platform/print/printingdevice.h"
#include "printing/printcommand.h"
#include "seating/seatlist.h"
#include "tests/printing/print_fixture.h"

#include <benchmark/benchmark.h>

using namespace pv::printing;

namespace {

void printJob(benchmark::State &state, bool numbersOnly)
{
    const qint64 quantity = state.range(0);
    const pvbench::DeliveredFolder folder;
    DesignerPrintData designer;
    if (!pvtest::loadDesignerData(QStringLiteral("T401"), designer)) {
        state.SkipWithError("the delivered 4-up raffle layout is missing");
        return;
    }
    designer.dataFolder = folder.path();
    if (numbersOnly) {
        std::erase_if(designer.objects, [](const pv::layout::TicketObject &o) {
            return o.descriptor.kind() != pv::layout::ObjectKind::Number;
        });
    }
    PrinterSettings settings;
    settings.LPJSPOOL = true;
    PrintJobParams params;
    params.RESULT = 1;
    params.NCARDS = quantity;
    params.NSTART = QStringLiteral("00001");
    const RaffleJob job = planRaffleJob(params, stockInfoOf("T401", designer.APRINTS, false), settings);
    const QString pdf = folder.filePath("bench.pdf");

    pvbench::PeakMemory memory;
    memory.start();
    qint64 printed = 0;
    for (auto _ : state) {
        pv::print::PrintingDevice device(pdf);
        DesignerJobValues values;
        const PrintReport report = printRaffleJob(job, params, designer, settings, device, values);
        printed += report.tickets;
        if (report.tickets != quantity)
            state.SkipWithError("not every ticket was printed");
    }
    state.counters["tickets_per_second"] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
    memory.report(state);
    state.counters["pdf_mb"] = pvbench::fileMb(pdf);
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
    if (!pvtest::loadDesignerData(QStringLiteral("T301"), designer)) {
        state.SkipWithError("the delivered theater layout is missing");
        return;
    }
    designer.dataFolder = folder.path();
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
        pv::print::PrintingDevice device(pdf);
        DesignerJobValues values;
        const PrintReport report = printRaffleJob(job, params, designer, settings, device, values);
        printed += report.tickets;
        if (report.tickets != quantity)
            state.SkipWithError("not every ticket was printed");
    }
    state.counters["tickets_per_second"] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
    memory.report(state);
    state.counters["pdf_mb"] = pvbench::fileMb(pdf);
}

} // namespace

BENCHMARK(BM_PrintTickets)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintNumbersOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintTheater)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
