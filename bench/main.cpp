#include "platform/print/allocator.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Benchmarks that draw or print need a QApplication; run offscreen by default.
int main(int argc, char **argv)
{
    // The program's own start-up setting, so print figures are the program's.
    pv::print::tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
