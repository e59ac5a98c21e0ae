#pragma once
// Helpers shared by the table engine tests.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/journalsteps.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace dbftest {

using pv::dbf::FieldDef;

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The names the start-up merge gives the journal's reader, for the engine's
// tests of its journals, which are built without the merge.
inline void useMergeNames()
{
    pv::dbf::setMergeNames({QStringLiteral("temp"),
                            QStringLiteral("x"),
                            QStringLiteral(".olf"),
                            QStringLiteral(".olt"),
                            {{QStringLiteral("layout"), true, QStringLiteral("_layout")},
                             {QStringLiteral("formats"), false, {}},
                             {QStringLiteral("seating"), false, {}}}});
}

// The 92-field layout record: LODE, FOID, XTRA, OB1..OB42, OT1..OT42, sizes, stamps.
inline std::vector<FieldDef> layoutFields()
{
    std::vector<FieldDef> f{{"LODE", 'C', 40, 0}, {"FOID", 'C', 4, 0}, {"XTRA", 'C', 1, 0}};
    for (int i = 1; i <= 42; ++i)
        f.push_back({QStringLiteral("OB%1").arg(i), 'C', 80, 0});
    for (int i = 1; i <= 42; ++i)
        f.push_back({QStringLiteral("OT%1").arg(i), 'M', 10, 0});
    f.push_back({"XSIZ", 'N', 5, 0});
    f.push_back({"YSIZ", 'N', 5, 0});
    f.push_back({"MSIZ", 'N', 6, 3});
    f.push_back({"DSTAMP", 'C', 8, 0});
    f.push_back({"TSTAMP", 'C', 8, 0});
    return f;
}

// Appends one record per name to a table with C fields NAME (10) and N (5).
inline void appendNames(pv::dbf::DBSERVER &db, const QStringList &names)
{
    int n = 0;
    for (const QString &name : names) {
        db.APPEND();
        db.FIELDPUT("NAME", name);
        db.FIELDPUT("N", ++n);
    }
    db.COMMIT();
}

inline QStringList namesInOrder(pv::dbf::DBSERVER &db)
{
    QStringList out;
    for (db.GOTOP(); !db.EOF_(); db.SKIP())
        out << db.FIELDGET("NAME").toString().trimmed();
    return out;
}

} // namespace dbftest
