// libFuzzer target: the input is read as rich text, written back and read
// again; the second reading must succeed, since the writer's output is ours.
#include "platform/rtf/rtf.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics are already gone.
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Half of the inputs get the header, so the fuzzer need not find it first.
    QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size > 0 && (data[0] & 1))
        in.prepend("{\\rtf1\\ansi ");
    QTextDocument doc;
    if (!pv::rtf::read(in, doc).ok)
        return 0;
    const QByteArray out = pv::rtf::write(doc);
    QTextDocument again;
    if (!pv::rtf::read(out, again).ok || again.toPlainText() != doc.toPlainText())
        std::abort();
    return 0;
}
