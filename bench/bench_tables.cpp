// Table engine: appending layout records with memos, locating one, indexing.
#include "platform/dbf/dbserver.h"
#include "tables/layouts.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pv::dbf;

namespace {

// The row count of every table built here, also the items counted per iteration.
constexpr int kRecords = 10000;

// Names of the slot fields, built once: the loop measures the engine.
struct Names
{
    QStringList ob, ot, texts;
    Names()
    {
        // Slots run 1 to 42 in the field names, while fillLayouts indexes these lists from 0 to
        // 41.
        for (int i = 1; i <= 42; ++i) {
            ob << QStringLiteral("OB%1").arg(i);
            ot << QStringLiteral("OT%1").arg(i);
            texts << QStringLiteral("Text of slot %1").arg(i);
        }
    }
};

void fillLayouts(const QString &file, int count)
{
    // Static, so the names are built on the first call only and shared by every later fill.
    static const Names names;
    DBSERVER::CREATE(FILESPEC(file), pv::tables::LAYOUTS::fieldDefs(), true);
    DBSERVER db{FILESPEC(file)};
    // Every descriptor is 79 spaces and a trailing 'D', 80 characters in all.
    const QString ob = QString(79, u' ') + u'D';
    for (int r = 0; r < count; ++r) {
        db.APPEND();
        db.FIELDPUT("LODE", QStringLiteral("Layout %1").arg(r));
        db.FIELDPUT("FOID", "T301");
        for (int i = 0; i < 42; ++i) {
            db.FIELDPUT(names.ob[i], ob);
            db.FIELDPUT(names.ot[i], names.texts[i]);
        }
        // The date is 2026 followed by r padded to four digits, so record 7 gets 20260007 and each
        // of the 10,000 records has its own date; the minute is r % 60, so record 75 gets
        // 12:15:00.
        db.FIELDPUT("DSTAMP", QStringLiteral("2026%1").arg(r % 10000, 4, 10, QChar(u'0')));
        db.FIELDPUT("TSTAMP", QStringLiteral("12:%1:00").arg(r % 60, 2, 10, QChar(u'0')));
    }
    db.CLOSE();
}

void BM_AppendLayoutRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.dbf");
    // Each iteration runs CREATE on the same path and refills it, so every pass appends all 10,000
    // records into a new table.
    for (auto _ : state)
        fillLayouts(file, kRecords);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendLayoutRecords)->Unit(benchmark::kMillisecond);

void BM_LocateLayoutByName(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.dbf");
    fillLayouts(file, kRecords);
    DBSERVER db{FILESPEC(file)};
    // Layout 9990 is the eleventh record from the end, so a search from the top reads nearly the
    // whole table.
    const QString wanted = QStringLiteral("Layout %1").arg(kRecords - 10);
    for (auto _ : state) {
        // Going back to the top first makes each search start from the first record, not from
        // where the last one stopped.
        db.GOTOP();
        // The field is compared trimmed, so padding in the stored name does not prevent the match.
        const bool found = db.LOCATE([&] { return db.FIELDGET("LODE").toString().trimmed() == wanted; });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LocateLayoutByName)->Unit(benchmark::kMillisecond);

void BM_IndexLayoutsByStamp(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.dbf");
    fillLayouts(file, kRecords);
    DBSERVER db{FILESPEC(file)};
    for (auto _ : state) {
        // The key joins DSTAMP and TSTAMP, so records order by date and then by time; the same
        // index file is written again on each pass.
        const bool ok = db.CREATEINDEX(FILESPEC(dir.filePath("dt.ntx")), "DSTAMP+TSTAMP");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_IndexLayoutsByStamp)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The start-up merge copies and appends whole layout tables.
void BM_CopyLayoutTable(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.dbf");
    fillLayouts(file, kRecords);
    DBSERVER db{FILESPEC(file)};
    for (auto _ : state)
        benchmark::DoNotOptimize(db.COPYDB(FILESPEC(dir.filePath("copy.dbf"))));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CopyLayoutTable)->Unit(benchmark::kMillisecond);

void BM_AppendLayoutTable(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.dbf");
    fillLayouts(file, kRecords);
    for (auto _ : state) {
        // Creating the empty target table is kept out of the timing, so only APPENDDB is measured.
        state.PauseTiming();
        DBSERVER::CREATE(FILESPEC(dir.filePath("merged.dbf")), pv::tables::LAYOUTS::fieldDefs(), true);
        DBSERVER merged{FILESPEC(dir.filePath("merged.dbf")), false};
        state.ResumeTiming();
        benchmark::DoNotOptimize(merged.APPENDDB(FILESPEC(file)));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendLayoutTable)->Unit(benchmark::kMillisecond);

} // namespace
