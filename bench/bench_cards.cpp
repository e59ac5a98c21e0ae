// Printing the delivered auction card to a PDF file: every card carries its
// number 26 times (its field and the 25 printed boxes), so this is the
// number-heaviest job the program prints.
#include "cards/cardprint.h"
#include "platform/print/printingdevice.h"
#include "tests/printing/print_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pv::printing;

namespace {

void BM_PrintAuctionCards(benchmark::State &state)
{
    const qint64 quantity = state.range(0);
    QTemporaryDir dir;
    for (const QFileInfo &fi : QDir(QStringLiteral(PVPRO_DELIVERED_DIR)).entryInfoList(QDir::Files))
        QFile::copy(fi.filePath(), dir.filePath(fi.fileName()));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    DesignerPrintData designer;
    if (!pvtest::loadDesignerData(QStringLiteral("AU01"), designer)) {
        state.SkipWithError("the delivered auction card is missing");
        QDir::setCurrent(previous);
        return;
    }
    designer.dataFolder = dir.path();
    pv::cards::CardJobRequest request;
    request.NCARDS = quantity;
    request.NSTART = QStringLiteral("0001");
    request.CPFX = QStringLiteral("No. ");
    const QString pdf = dir.filePath("cards.pdf");
    qint64 printed = 0;
    for (auto _ : state) {
        pv::print::PrintingDevice device(pdf);
        DesignerJobValues values;
        const PrintReport report = pv::cards::printCardJob(request, designer, PrinterSettings{}, device, values);
        printed += report.tickets;
        if (report.tickets != quantity)
            state.SkipWithError("not every card was printed");
    }
    state.counters["cards_per_second"] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
    state.counters["pdf_mb"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    QDir::setCurrent(previous);
}

} // namespace

BENCHMARK(BM_PrintAuctionCards)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
