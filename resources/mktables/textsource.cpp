/*
 * Reads the text sources line by line as UTF-8 and turns them into a pipe table or a list of
 * sections. Both readers skip blank lines and '#' lines and number lines from one in their
 * messages. Each stops at the first bad line with the message in error, leaving what it read so
 * far in its output.
 */
#include "resources/mktables/textsource.h"

#include <QFile>
#include <QTextStream>

namespace pv::mktables {

namespace {

bool readLines(const QString &path, QStringList &lines, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
        lines << in.readLine();
    return true;
}

bool skipped(const QString &line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char('#'));
}

QStringList cells(const QString &line)
{
    // Every cell is trimmed. A line without '|' is one cell, and a leading or trailing '|' adds an
    // empty cell at that end.
    QStringList out = line.split(QLatin1Char('|'));
    for (QString &c : out)
        c = c.trimmed();
    return out;
}

} // namespace

QString PipeTable::value(int row, const QString &name) const
{
    const int c = column(name);
    // A name missing from the header gives column -1, so an unknown column, or a row out of range,
    // reads as empty instead of failing.
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows[row].size())
        return QString();
    return rows[row][c];
}

bool readPipeTable(const QString &path, PipeTable &table, QString &error)
{
    QStringList lines;
    if (!readLines(path, lines, error))
        return false;
    table = PipeTable();
    for (int i = 0; i < lines.size(); ++i) {
        if (skipped(lines[i]))
            continue;
        const QStringList row = cells(lines[i]);
        // The first kept line is the header. Every later line must have the same number of cells;
        // for example, a header of five names rejects a row of four.
        if (table.columns.isEmpty()) {
            table.columns = row;
            continue;
        }
        if (row.size() != table.columns.size()) {
            error = QStringLiteral("%1:%2: %3 cells, the header names %4")
                        .arg(path).arg(i + 1).arg(row.size()).arg(table.columns.size());
            return false;
        }
        table.rows << row;
    }
    return true;
}

// The first match wins. An absent key and an empty value both give an empty string; has() tells
// them apart.
QString Section::value(const QString &key) const
{
    for (const auto &e : entries)
        if (e.first == key)
            return e.second;
    return QString();
}

QStringList Section::values(const QString &key) const
{
    QStringList out;
    for (const auto &e : entries)
        if (e.first == key)
            out << e.second;
    return out;
}

bool Section::has(const QString &key) const
{
    for (const auto &e : entries)
        if (e.first == key)
            return true;
    return false;
}

bool readSections(const QString &path, QList<Section> &sections, QString &error)
{
    QStringList lines;
    if (!readLines(path, lines, error))
        return false;
    sections.clear();
    for (int i = 0; i < lines.size(); ++i) {
        if (skipped(lines[i]))
            continue;
        const QString t = lines[i].trimmed();
        // A bracketed line opens a new section named by its trimmed inner text. A line with a
        // bracket at only one end falls through to the key test.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            Section s;
            s.name = t.mid(1, t.size() - 2).trimmed();
            s.line = i + 1;
            sections << s;
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // A line without '=', a line starting with '=', or a key line before any section is an
        // error.
        if (eq <= 0 || sections.isEmpty()) {
            error = QStringLiteral("%1:%2: expected \"key = value\" inside a section").arg(path).arg(i + 1);
            return false;
        }
        // The value keeps its inner blanks; only the blanks around '=' go.
        sections.last().entries << qMakePair(t.left(eq).trimmed(), t.mid(eq + 1).trimmed());
    }
    return true;
}

} // namespace pv::mktables
