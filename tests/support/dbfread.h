#pragma once
// Tables as Python's dbfread reads them: an independent reader that reads
// records up to the end-of-file mark, not up to the header's record count.
#include <QString>
#include <QStringList>

namespace pvtest {

// One line per record it shows (records marked deleted are not), the named
// fields' values trimmed and joined by "/"; a single "! " line with the
// reader's complaint when it cannot read the table.
QStringList readWithDbfread(const QString &path, const QStringList &fields);

// The same for each table, in one run of the reader: one list per path.
QList<QStringList> readEachWithDbfread(const QStringList &paths, const QStringList &fields);

} // namespace pvtest
