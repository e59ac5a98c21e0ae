#pragma once
// Readers of the delivered tables' text sources: '|'-separated tables with a
// header line of column names, and "[section]" files of "key = value" lines.
// Lines starting with '#' and blank lines are skipped in both.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace pv::mktables {

struct PipeTable
{
    QStringList columns;
    QList<QStringList> rows;
    int column(const QString &name) const { return int(columns.indexOf(name)); }
    // The trimmed cell of a row under a named column; empty when absent.
    QString value(int row, const QString &name) const;
};

// False with a message in error when the file cannot be read or a row has
// another number of cells than the header.
bool readPipeTable(const QString &path, PipeTable &table, QString &error);

struct Section
{
    QString name;
    QList<QPair<QString, QString>> entries;
    int line = 0; // where the section starts, for messages
    QString value(const QString &key) const; // first value of the key
    QStringList values(const QString &key) const; // every value, in order
    bool has(const QString &key) const;
};

bool readSections(const QString &path, QList<Section> &sections, QString &error);

} // namespace pv::mktables
