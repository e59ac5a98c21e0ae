#pragma once
// What the print benchmarks share: a fresh copy of the delivered data folder
// to print from, and the kernel's figures for the memory a job takes.
// Peak memory is read from the kernel's high-water mark, reset before each
// run, so jobs of different sizes can be compared in one process.
#include "printing/printcommand.h"
#include "tests/printing/print_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace pvbench {

// A "VmHWM" or "VmRSS" line of /proc/self/status in kilobytes; -1 when unknown.
inline long statusKb(const char *key)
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
inline bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

// Peak memory of what runs between start() and report(): the process's peak
// and what the job added on top of the program.
class PeakMemory
{
public:
    void start()
    {
        m_hwm = resetPeakRss();
        m_before = statusKb("VmRSS");
    }
    void report(benchmark::State &state) const
    {
        if (!m_hwm)
            return;
        const long peak = statusKb("VmHWM");
        state.counters["peak_rss_mb"] = double(peak) / 1024.0;
        state.counters["peak_growth_mb"] = double(peak - m_before) / 1024.0;
    }

private:
    bool m_hwm = false;
    long m_before = 0;
};

// A copy of the delivered data folder (tables and assets), made the working
// folder for the object's lifetime.
class DeliveredFolder
{
public:
    DeliveredFolder() : m_previous(QDir::currentPath())
    {
        copyFiles(QStringLiteral(PVPRO_DELIVERED_DIR), m_dir.path());
        QDir().mkpath(m_dir.filePath("assets"));
        copyFiles(QStringLiteral(PVPRO_DELIVERED_DIR "/assets"), m_dir.filePath("assets"));
        QDir::setCurrent(m_dir.path());
    }
    ~DeliveredFolder() { QDir::setCurrent(m_previous); }
    DeliveredFolder(const DeliveredFolder &) = delete;
    DeliveredFolder &operator=(const DeliveredFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    static void copyFiles(const QString &from, const QString &to)
    {
        for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files))
            QFile::copy(fi.filePath(), QDir(to).filePath(fi.fileName()));
    }
    QTemporaryDir m_dir;
    QString m_previous;
};

// The delivered layout of a format code, its pictures found in the folder;
// false (and the benchmark skipped) where it is missing.
inline bool loadDelivered(benchmark::State &state, const QString &formatCode, const DeliveredFolder &folder,
                          pv::printing::DesignerPrintData &designer)
{
    if (!pvtest::loadDesignerData(formatCode, designer)) {
        const std::string message = ("the delivered layout " + formatCode + " is missing").toStdString();
        state.SkipWithError(message.c_str());
        return false;
    }
    designer.dataFolder = folder.path();
    return true;
}

// The print benchmarks' raffle job: quantity tickets from 00001 of the
// delivered 4-up layout, one file.
inline pv::printing::RaffleJob raffleJobOf(const pv::printing::DesignerPrintData &designer, qint64 quantity,
                                           pv::printing::PrintJobParams &params,
                                           pv::printing::PrinterSettings &settings)
{
    settings.LPJSPOOL = true;
    params.RESULT = 1;
    params.NCARDS = quantity;
    params.NSTART = QStringLiteral("00001");
    return pv::printing::planRaffleJob(params, pv::printing::stockInfoOf(designer.CFORMAT, designer.APRINTS, false),
                                       settings);
}

// What every print benchmark reports: its rate (rateName per second), peak
// memory and the size of the file written.
inline void reportJob(benchmark::State &state, const char *rateName, qint64 printed, const PeakMemory &memory,
                      const QString &pdf)
{
    state.counters[rateName] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
    memory.report(state);
    state.counters["pdf_mb"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
}

} // namespace pvbench
