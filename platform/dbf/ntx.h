#pragma once
// NTX index files (Clipper layout: 1024-byte pages, B-tree of key/record
// items) and the key expressions the program indexes on. The index is held
// in memory as a sorted list and written out whole.
#include "platform/dbf/dbserver.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace pv::dbf {

struct Field
{
    FieldDef def;
    int offset = 0; // in the record, after the deletion flag
};

// A key expression: fields joined with '+', STR(), UPPER(), TRIM(), DTOS().
class KeyExpr
{
public:
    struct Node
    {
        enum Kind { FieldRef, Str, Upper, Trim, Dtos, Concat } kind = FieldRef;
        int field = -1;
        int width = 0;
        int decimals = 0;
        std::vector<Node> kids;
    };

    bool parse(const QString &text, const std::vector<Field> &fields, QString *error);
    QByteArray eval(const char *record) const;
    int size() const { return m_size; }
    QString text() const { return m_text; }

private:
    const std::vector<Field> *m_fields = nullptr;
    Node m_root;
    int m_size = 0;
    QString m_text;
};

struct NtxEntry
{
    QByteArray key;
    quint32 recno = 0;
};

// Older versions wrote an index beside its file under this suffix, then
// renamed it; what a crash left of that is theirs to clean.
inline constexpr char kIndexTemp[] = ".tmp";

class NtxIndex
{
public:
    QString path;
    KeyExpr expr;
    bool unique = false;
    bool dirty = false;
    std::vector<NtxEntry> entries; // sorted by key, then record number

    static std::unique_ptr<NtxIndex> load(const QString &path, const std::vector<Field> &fields,
                                          quint32 recCount, QString *error);
    bool save(QString *error) const;

    // Position of the entry, -1 when absent.
    qsizetype find(const QByteArray &key, quint32 recno) const;
    // First position whose entry is not before (key, recno).
    qsizetype lowerBound(const QByteArray &key, quint32 recno) const;
    bool hasKey(const QByteArray &key) const;
    // False when a unique index already holds the key.
    bool insert(const QByteArray &key, quint32 recno);
    void remove(const QByteArray &key, quint32 recno);
    // Sorts by key, keeping the first record of each key when unique.
    void finishBuild();
};

// Key bytes of a number as STR(value, width, decimals) gives them.
QByteArray formatNumber(double value, int width, int decimals, bool *fits);

} // namespace pv::dbf
