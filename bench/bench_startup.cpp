// Start-up of the main window: from its creation (printer settings, the
// delivered-table merge, the recent list, menu and toolbar) to the window
// shown, in a data folder filled with the delivered tables.
#include "app/conventions.h"
#include "app/globals.h"
#include "app/shellwindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void copyDelivered(const QString &to)
{
    const QString from = QStringLiteral(PVPRO_DELIVERED_DIR);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        if (rel.startsWith(QLatin1Char('.')))
            continue;
        if (QFileInfo(src).isDir())
            QDir().mkpath(to + QLatin1Char('/') + rel);
        else
            QFile::copy(src, to + QLatin1Char('/') + rel);
    }
}

void BM_MainWindowCreatedAndShown(benchmark::State &state)
{
    const QString previous = QDir::currentPath();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        copyDelivered(dir->path());
        QDir::setCurrent(dir->path());
        pv::app::LEDITION = pv::app::editionMarkerPresent();
        pv::app::LCUSTOMFORMATS = pv::app::customFormatsPresent();
        state.ResumeTiming();

        auto shell = std::make_unique<pv::app::STANDARDSHELLWINDOW>();
        shell->show();
        benchmark::DoNotOptimize(shell->MENU());

        state.PauseTiming();
        shell.reset();
        QDir::setCurrent(previous);
        dir.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowCreatedAndShown)->Unit(benchmark::kMillisecond);

} // namespace
