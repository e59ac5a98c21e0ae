#pragma once
// Tables as Python's dbfread reads them: an independent reader that reads
// records up to the end-of-file mark, not up to the header's record count.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace pvtest {

// One line per record it shows (records marked deleted are not), the named
// fields' values trimmed and joined by "/"; a single "! " line with the
// reader's complaint when it cannot read the table.
QStringList readWithDbfread(const QString &path, const QStringList &fields);

// Copies of tables kept as they were at chosen moments (after each kill of
// a fault test, say) and read by one run of dbfread at the end: starting the
// reader costs far more than reading a small table.
class DbfreadSnapshots
{
public:
    explicit DbfreadSnapshots(QStringList fields) : m_fields(std::move(fields)) {}
    // Keeps the table and its memo file as they are now; the index of its
    // reading in readAll().
    int keep(const QString &path);
    // What readWithDbfread would have read of each copy, in the order kept.
    std::vector<QStringList> readAll() const;

private:
    QTemporaryDir m_dir;
    QStringList m_fields;
    QStringList m_kept;
};

} // namespace pvtest
