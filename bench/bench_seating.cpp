// Seat-list expansion and the start-up merge over tables of a realistic size.
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app/startup_merge.h"
#include "platform/dbf/dbserver.h"
#include "seating/expansion.h"

namespace {

void BM_ExpandLargestBlock(benchmark::State &state)
{
    // One number row range by the whole seat range: the biggest block there is.
    for (auto _ : state) {
        const QStringList rows = pv::seating::GETROWS("1", "999");
        const QStringList seats = pv::seating::GETSEATS("1", "9999", "O");
        benchmark::DoNotOptimize(rows.size() * seats.size());
    }
}
BENCHMARK(BM_ExpandLargestBlock);

void writeLayouts(const QString &path, int from, int count)
{
    using pv::dbf::DBSERVER;
    DBSERVER::CREATE(path, {{"FOID", 'C', 4, 0}, {"LODE", 'C', 40, 0}, {"NOTE", 'M', 10, 0}}, true);
    DBSERVER t(path, false, false);
    for (int i = from; i < from + count; ++i) {
        t.APPEND();
        t.FIELDPUT("FOID", QStringLiteral("T301"));
        t.FIELDPUT("LODE", QStringLiteral("Layout %1").arg(i));
        t.FIELDPUT("NOTE", QString(400, QLatin1Char('x')));
    }
    t.CLOSE();
}

// Merges a delivered layout table into a user's one of the given size, half
// of the keys shared.
void BM_MergeLayouts(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        writeLayouts(dir.filePath("layout.dbf"), 0, n);
        writeLayouts(dir.filePath("xlayout.dbf"), n / 2, n);
        state.ResumeTiming();
        pv::app::runStartupMerge(dir.path());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_MergeLayouts)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
