/*
 * Reads dBASE tables with Python's dbfread by running a small script under /usr/bin/python3. The
 * script prints one JSON list per table, each holding the records rendered as the requested
 * fields, trimmed and joined by slashes. readTables starts one interpreter for a whole batch of
 * paths, and readWithDbfread uses it for a single table. DbfreadSnapshots copies tables and their
 * .dbt memo files into a temporary folder under numbered names, so that one run reads them all
 * later. If the script fails or returns the wrong number of tables, every table gets the same
 * single "! " line.
 */
#include "tests/support/dbfread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace pvtest {

namespace {

// Each table's lines, or its reader's complaint, as one JSON list.
const char kReader[] = R"PY(
import json, sys, dbfread
names = sys.argv[1].split(',')
out = []
for path in sys.argv[2:]:
    try:
        out.append([ '/'.join(str(r[n] if r[n] is not None else '').strip() for n in names)
                     for r in dbfread.DBF(path, encoding='cp1252') ])
    except Exception as e:
        out.append(['! %s: %s' % (type(e).__name__, e)])
print(json.dumps(out))
)PY";

std::vector<QStringList> readTables(const QStringList &paths, const QStringList &fields)
{
    // Empty input returns an empty vector without starting Python.
    if (paths.isEmpty())
        return {};
    // Debian's interpreter: its modules live there, not in a user's Python.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"), QString::fromLatin1(kReader), fields.join(QLatin1Char(','))} + paths);
    // Waits up to 300000 ms, which is five minutes. A timeout, a crash or a nonzero exit all count
    // as failure.
    const bool ran = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QJsonArray tables = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    // A table the script cannot read still yields an entry (its "! " line). So a count mismatch
    // means the output as a whole could not be used, for example because unparseable JSON gives an
    // empty array.
    if (!ran || tables.size() != paths.size()) {
        const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
        // With empty stderr, split yields one empty string, so last() still exists and the line is
        // just "! ".
        return std::vector<QStringList>(size_t(paths.size()), QStringList{QStringLiteral("! ") + lines.last()});
    }
    std::vector<QStringList> out;
    for (const QJsonValue &table : tables) {
        QStringList lines;
        for (const QJsonValue &line : table.toArray())
            lines << line.toString();
        out.push_back(lines);
    }
    return out;
}

} // namespace

QStringList readWithDbfread(const QString &path, const QStringList &fields)
{
    // readTables returns one entry per path on both branches, so front always exists here.
    return readTables({path}, fields).front();
}

int DbfreadSnapshots::keep(const QString &path)
{
    const int n = int(m_kept.size());
    const QFileInfo table(path);
    // n is the number kept so far, so the first copy is s0.dbf with index 0. The memo copy gets
    // the matching base name, s0.dbt.
    const QString copy = QDir(m_dir.path()).filePath(QStringLiteral("s%1.dbf").arg(n));
    QFile::copy(path, copy);
    // The memo sits in the same folder under the same complete base name: /x/layout.dbf pairs with
    // /x/layout.dbt.
    const QString memo = table.dir().filePath(table.completeBaseName() + QStringLiteral(".dbt"));
    if (QFileInfo::exists(memo))
        QFile::copy(memo, QDir(m_dir.path()).filePath(QStringLiteral("s%1.dbt").arg(n)));
    m_kept << copy;
    return n;
}

std::vector<QStringList> DbfreadSnapshots::readAll() const
{
    // One interpreter run reads every copy, in the order kept, with the field list given to the
    // constructor.
    return readTables(m_kept, m_fields);
}

} // namespace pvtest
