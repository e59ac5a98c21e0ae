#pragma once
// A reader of dBASE III table headers written from the published format, so
// the structure of the delivered files is checked independently of our engine.
#include <QFile>
#include <QMap>
#include <QString>

#include <vector>

namespace pvtest {

struct DbfColumn
{
    QString name;
    char type = 0;
    int width = 0;
    int decimals = 0;
};

struct DbfHeader
{
    bool ok = false;
    unsigned char version = 0;
    int records = 0;
    int headerLength = 0;
    int recordLength = 0;
    std::vector<DbfColumn> columns;
    qint64 fileSize = 0;
};

inline DbfHeader readDbfHeader(const QString &path)
{
    DbfHeader h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray b = f.readAll();
    h.fileSize = b.size();
    if (b.size() < 33)
        return h;
    auto u8 = [&](int i) { return static_cast<unsigned char>(b[i]); };
    h.version = u8(0);
    h.records = u8(4) | (u8(5) << 8) | (u8(6) << 16) | (u8(7) << 24);
    h.headerLength = u8(8) | (u8(9) << 8);
    h.recordLength = u8(10) | (u8(11) << 8);
    for (int at = 32; at + 32 <= b.size() && u8(at) != 0x0D; at += 32) {
        DbfColumn c;
        c.name = QString::fromLatin1(b.mid(at, 11).constData()); // zero-terminated
        c.type = b[at + 11];
        c.width = u8(at + 16);
        c.decimals = u8(at + 17);
        h.columns.push_back(c);
    }
    // Some writers pad the terminator with one more byte.
    h.ok = h.headerLength >= 32 + 32 * int(h.columns.size()) + 1 && h.headerLength <= 32 + 32 * int(h.columns.size()) + 2;
    return h;
}

// The raw field texts of every record, deleted ones included, by column name.
inline std::vector<QMap<QString, QByteArray>> readDbfRecords(const QString &path)
{
    std::vector<QMap<QString, QByteArray>> out;
    const DbfHeader h = readDbfHeader(path);
    QFile f(path);
    if (!h.ok || !f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray b = f.readAll();
    for (int r = 0; r < h.records; ++r) {
        const qint64 at = h.headerLength + qint64(r) * h.recordLength;
        if (at + h.recordLength > b.size())
            break;
        QMap<QString, QByteArray> rec;
        rec.insert(QStringLiteral("_deleted"), b.mid(at, 1));
        qint64 offset = at + 1;
        for (const DbfColumn &c : h.columns) {
            rec.insert(c.name, b.mid(offset, c.width));
            offset += c.width;
        }
        out.push_back(rec);
    }
    return out;
}

} // namespace pvtest
