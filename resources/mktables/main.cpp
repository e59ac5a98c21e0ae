// pv_mktables <datadir> <outdir>: builds the tables and folders that a new
// user's data folder starts with from the readable sources in <datadir>.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "resources/mktables/writers.h"

using namespace pv::mktables;

// Builds a new data folder's starting tables from the readable sources. It creates the output
// folder, then runs each writer in turn and stops at the first that fails, printing its message
// and returning 1; wrong arguments return 2. Formats must come first, since writeFormats fills the
// canvas sizes that writeLayouts checks every object against.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: pv_mktables <datadir> <outdir>\n";
        return 2;
    }
    // Both folders are made absolute, so every writer gets full paths for its files and messages.
    const QString data = QDir(args[1]).absolutePath();
    const QString out = QDir(args[2]).absolutePath();
    if (!QDir().mkpath(out)) {
        err << out << ": cannot be created\n";
        return 1;
    }

    QString error;
    Canvases canvases;
    const bool ok = writeFormats(data + QStringLiteral("/formats.txt"), out, canvases, error)
                    && writeLayouts(data + QStringLiteral("/layouts"), out, canvases, error)
                    && writeSeating(data + QStringLiteral("/seating.txt"), out, error)
                    && writeSeatList(out, error)
                    && writeSysset(data + QStringLiteral("/sysset.txt"), out, error)
                    && writeAssets(out, error)
                    && copyFolder(data + QStringLiteral("/qhfiles"), out + QStringLiteral("/qhfiles"), error);
    if (!ok) {
        err << "pv_mktables: " << error << "\n";
        return 1;
    }
    return 0;
}
