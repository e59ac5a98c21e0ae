// The table classes as every designer, dialog and printer uses them: open
// the layout file and read one record, look a stock format up, keep the
// print adjustments. Each opens its file anew, so the open is what counts.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "layout/saveform.h"
#include "platform/gui/msgbox.h"
#include "tables/formats.h"
#include "tables/layouts.h"

namespace {

// A data folder holding the delivered tables, made the working folder.
struct DataFolder
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    DataFolder()
    {
        for (const char *name : {"formats.dbf", "layout.dbf", "layout.dbt"})
            QFile::copy(QStringLiteral(PVPRO_DELIVERED_DIR "/") + name, dir.filePath(name));
        QDir::setCurrent(dir.path());
    }
    ~DataFolder() { QDir::setCurrent(previous); }
};

void BM_OpenLayoutsAndReadOneRecord(benchmark::State &state)
{
    DataFolder data;
    pv::gui::ScopedAnswerer quiet([](const pv::gui::BoxRequest &) { return pv::gui::Reply::Ok; });
    for (auto _ : state) {
        pv::tables::LAYOUTS layouts;
        int chars = 0;
        for (int slot = 1; slot <= pv::tables::LAYOUTS::kSlots; ++slot)
            chars += layouts.OB(slot).toString().size() + layouts.OT(slot).toString().size();
        benchmark::DoNotOptimize(chars);
        layouts.CLOSE();
    }
}
BENCHMARK(BM_OpenLayoutsAndReadOneRecord)->Unit(benchmark::kMicrosecond);

void BM_FormatDescriptionOfTheLastCode(benchmark::State &state)
{
    DataFolder data;
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::tables::_GETFORMATDESC(QStringLiteral("AU44")));
}
BENCHMARK(BM_FormatDescriptionOfTheLastCode)->Unit(benchmark::kMicrosecond);

void BM_KeepPrintAdjustments(benchmark::State &state)
{
    DataFolder data;
    int n = 0;
    for (auto _ : state)
        pv::tables::_UPDATEADJ(QStringLiteral("T401"), pv::tables::PrintAdjustments{++n % 64, -(n % 64), n % 20});
}
BENCHMARK(BM_KeepPrintAdjustments)->Unit(benchmark::kMicrosecond);

// A layout as a designer saves it: every slot filled, with texts.
pv::layout::LayoutRecordValues savedLayout(int n)
{
    pv::layout::LayoutRecordValues v;
    for (int slot = 0; slot < pv::layout::kSlotCount; ++slot) {
        v.descriptors[slot] = QStringLiteral("save %1 slot %2").arg(n).arg(slot + 1).leftJustified(79) + u'D';
        v.texts[slot] = QStringLiteral("Text %1 of save %2").arg(slot + 1).arg(n);
    }
    v.dateStamp = QStringLiteral("20260102");
    v.timeStamp = QStringLiteral("03:04:05");
    v.stubSide = QStringLiteral("L");
    return v;
}

// Saving over a layout: the record rewritten in place, its texts anew.
void BM_SaveOverALayout(benchmark::State &state)
{
    DataFolder data;
    pv::gui::ScopedAnswerer quiet([](const pv::gui::BoxRequest &) { return pv::gui::Reply::Ok; });
    pv::layout::writeLayoutRecord(QStringLiteral("T401"), QStringLiteral("Bench"), savedLayout(0));
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pv::layout::writeLayoutRecord(QStringLiteral("T401"), QStringLiteral("Bench"), savedLayout(++n)).written);
}
BENCHMARK(BM_SaveOverALayout)->Unit(benchmark::kMicrosecond);

// Saving a layout under a new name: the record appended.
void BM_SaveANewLayout(benchmark::State &state)
{
    DataFolder data;
    pv::gui::ScopedAnswerer quiet([](const pv::gui::BoxRequest &) { return pv::gui::Reply::Ok; });
    int n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(
            pv::layout::writeLayoutRecord(QStringLiteral("T401"), QStringLiteral("Bench %1").arg(n), savedLayout(n)).written);
    }
}
BENCHMARK(BM_SaveANewLayout)->Unit(benchmark::kMicrosecond);

} // namespace
