#include "tests/support/dbfread.h"

#include <QProcess>

namespace pvtest {

QStringList readWithDbfread(const QString &path, const QStringList &fields)
{
    // Debian's interpreter: its modules live there, not in a user's Python.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "names = sys.argv[2].split(',')\n"
                            "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                            "    print('/'.join(str(r[n] if r[n] is not None else '').strip() for n in names))\n"),
             path, fields.join(QLatin1Char(','))});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
        return {QStringLiteral("! ") + lines.last()};
    }
    QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last newline
    return lines;
}

} // namespace pvtest
