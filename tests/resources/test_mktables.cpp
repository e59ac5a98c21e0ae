// The build refuses inconsistent delivered data: the table tool stops with a
// message instead of writing a file that would misprint.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include "tests/support/tempdata.h"

namespace test_mktables {

namespace {

// Builds the tool's path from the build folder. runTool starts the tool from this path, and the
// first test checks that the file exists, so a wrong folder fails once with the path printed.
QString tool()
{
    const QByteArray env = qgetenv("PVPRO_BINARY_DIR");
    // The tests run in the build folder when the variable is not passed.
    const QString bin = env.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(env);
    return bin + "/resources/pv_mktables";
}

// Copies every file below resources/data, subfolders included, into the folder "to", keeping
// relative paths. Each case can then edit its own copy without touching the source tree.
// QFile::copy does not overwrite a file that already exists, so the target folder must be fresh.
void copySources(const QString &to)
{
    // This file lies in tests/resources of the source tree.
    const QString from = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../resources/data";
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + "/" + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(src, dst);
    }
}

// Replaces every occurrence of "from" with "to" in a UTF-8 text file. The contains check fails a
// case loudly when the delivered data no longer holds the text the case edits, instead of running
// the tool on sources that were never changed.
void replaceIn(const QString &path, const QString &from, const QString &to)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    ASSERT_TRUE(text.contains(from)) << qPrintable(from);
    text.replace(from, to);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// "code" is the tool's exit code, or -1 when the process did not end normally. "err" is everything
// the tool wrote to standard error.
struct ToolRun { int code; QString err; };

ToolRun runTool(const QString &data, const QString &out)
{
    QProcess p;
    p.start(tool(), {data, out});
    p.waitForFinished(60000);
    // A crash maps to -1, so it can never match the expected exit codes of 0 or 1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Each case copies the full data set, breaks one thing with a single text replacement, and expects
// exit code 1 plus a message naming the fault. For example, changing 'x = 680' to 'x = 760' must
// report an object leaving the 850 x 275 canvas.
TEST(TableTool, RejectsInconsistentSources)
{
    // Checked first, so a tool that was never built fails once with its path, rather than as six
    // wrong exit codes.
    ASSERT_TRUE(QFile::exists(tool())) << qPrintable(tool());
    struct Case { const char *what; const char *file; const char *from; const char *to; const char *message; };
    const Case cases[] = {
        {"tickets off the sheet", "formats.txt", "T401 | P    | 11 ", "T401 | P    | 10 ", "do not fit"},
        {"grid and count differ", "formats.txt", "| 4    | 1x4 ", "| 4    | 1x5 ", "GRID"},
        {"a code twice", "formats.txt", "T402 |", "T401 |", "unique"},
        {"unknown format", "layouts/raffle.layout", "format = T401", "format = T999", "unknown format"},
        {"object off the canvas", "layouts/raffle.layout", "x = 680", "x = 760", "leaves the 850 x 275 canvas"},
        {"unknown kind", "layouts/theater.layout", "kind = seat", "kind = sofa", "unknown kind"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TempDataFolder for each case keeps one case's edit from leaking into the next.
        pvtest::TempDataFolder temp;
        const QString data = temp.file("data");
        copySources(data);
        replaceIn(data + "/" + c.file, c.from, c.to);
        const ToolRun run = runTool(data, temp.file("out"));
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
    }
}

// Runs the tool on unmodified sources and compares each generated table with its delivered copy,
// byte for byte, except the header date.
TEST(TableTool, RebuildsTheSameTablesFromUnchangedSources)
{
    pvtest::TempDataFolder temp;
    copySources(temp.file("data"));
    const ToolRun run = runTool(temp.file("data"), temp.file("out"));
    ASSERT_EQ(run.code, 0) << qPrintable(run.err);
    for (const char *name : {"formats.dbf", "layout.dbf", "layout.dbt", "seating.dbf", "syssetnu.dbf"}) {
        SCOPED_TRACE(name);
        QFile a(temp.file(QStringLiteral("out/") + name)), b(pvtest::deliveredDir() + "/" + name);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        const QByteArray x = a.readAll(), y = b.readAll();
        // Byte 1-3 of a table header hold the date it was last written.
        EXPECT_EQ(x.size(), y.size());
        // Comparing from byte 4 onward leaves out byte 0 and the three date bytes. Together with
        // equal sizes, any other difference in header, fields or records fails here.
        EXPECT_EQ(x.mid(4), y.mid(4));
    }
}

} // namespace test_mktables
