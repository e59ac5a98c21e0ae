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

QList<QStringList> readEachWithDbfread(const QStringList &paths, const QStringList &fields)
{
    // A line of its own before each table; a table's complaint ends its list.
    QProcess p;
    p.setProgram(QStringLiteral("/usr/bin/python3"));
    p.setArguments(QStringList{QStringLiteral("-c"),
                               QStringLiteral("import sys, dbfread\n"
                                              "names = sys.argv[1].split(',')\n"
                                              "for path in sys.argv[2:]:\n"
                                              "    print('=== table')\n"
                                              "    try:\n"
                                              "        for r in dbfread.DBF(path, encoding='cp1252'):\n"
                                              "            print('/'.join(str(r[n] if r[n] is not None else '').strip() "
                                              "for n in names))\n"
                                              "    except Exception as e:\n"
                                              "        print('! ' + str(e).replace('\\n', ' '))\n"),
                               fields.join(QLatin1Char(','))}
                   + paths);
    p.start();
    QList<QStringList> out;
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        for (qsizetype i = 0; i < paths.size(); ++i)
            out << QStringList{QStringLiteral("! ") + why};
        return out;
    }
    QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last newline
    for (const QString &line : lines) {
        if (line == QLatin1String("=== table"))
            out << QStringList{};
        else if (!out.isEmpty())
            out.last() << line;
    }
    return out;
}

} // namespace pvtest
