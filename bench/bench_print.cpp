// Printing a job of the delivered 4-up sample raffle ticket to a PDF file,
// the whole way: ticket pictures, printer pass, progress box. The full
// sample prints its numbers, texts and picture; the numbers-only layout
// keeps its two number fields alone.
// Peak memory is read from the kernel's high-water mark, reset before each
// run, so 1,000 and 10,000 tickets can be compared in one process.
#include "platform/print/printingdevice.h"
#include "printing/printcommand.h"
#include "tests/printing/print_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace pv::printing;

namespace {

// A "VmHWM" or "VmRSS" line of /proc/self/status in kilobytes; -1 when unknown.
long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Lowers the high-water mark to the present use; false where the kernel
// does not allow it.
bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

void printJob(benchmark::State &state, bool numbersOnly)
{
    const qint64 quantity = state.range(0);
    QTemporaryDir dir;
    for (const QFileInfo &fi : QDir(QStringLiteral(PVPRO_DELIVERED_DIR)).entryInfoList(QDir::Files))
        QFile::copy(fi.filePath(), dir.filePath(fi.fileName()));
    QDir().mkpath(dir.filePath("assets"));
    for (const QFileInfo &fi : QDir(QStringLiteral(PVPRO_DELIVERED_DIR "/assets")).entryInfoList(QDir::Files))
        QFile::copy(fi.filePath(), dir.filePath("assets/" + fi.fileName()));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());

    DesignerPrintData designer;
    if (!pvtest::loadDesignerData(QStringLiteral("T401"), designer)) {
        state.SkipWithError("the delivered 4-up raffle layout is missing");
        QDir::setCurrent(previous);
        return;
    }
    designer.dataFolder = dir.path();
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
    const QString pdf = dir.filePath("bench.pdf");

    const bool hwm = resetPeakRss();
    const long before = statusKb("VmRSS");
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
    if (hwm) {
        const long peak = statusKb("VmHWM");
        state.counters["peak_rss_mb"] = double(peak) / 1024.0;
        // What the job itself added on top of the program.
        state.counters["peak_growth_mb"] = double(peak - before) / 1024.0;
    }
    state.counters["pdf_mb"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    QDir::setCurrent(previous);
}

void BM_PrintTickets(benchmark::State &state)
{
    printJob(state, false);
}

void BM_PrintNumbersOnly(benchmark::State &state)
{
    printJob(state, true);
}

} // namespace

BENCHMARK(BM_PrintTickets)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintNumbersOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
