#pragma once
// Small tables for the shell tests, written with the table engine into a
// temporary data folder, and an independent reader for what the shell wrote.
#include "platform/dbf/dbserver.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace shellfx {

using pv::dbf::DBSERVER;
using pv::dbf::FieldDef;
using pv::dbf::FILESPEC;

struct FormatRow
{
    QString foid;
    bool deleted = false;
};

struct LayoutRow
{
    QString foid, lode, dstamp, tstamp;
};

inline void writeFormats(const QString &path, const std::vector<FormatRow> &rows)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(path), {{"FOID", 'C', 4, 0}, {"FODE", 'C', 40, 0}}, true));
    DBSERVER t(FILESPEC(path), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
    for (const FormatRow &r : rows) {
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("FOID", r.foid);
        if (r.deleted)
            t.DELETE();
    }
    t.CLOSE();
}

inline void writeLayouts(const QString &path, const std::vector<LayoutRow> &rows)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(path),
                                 {{"LODE", 'C', 40, 0}, {"FOID", 'C', 4, 0}, {"DSTAMP", 'C', 8, 0}, {"TSTAMP", 'C', 8, 0}},
                                 true));
    DBSERVER t(FILESPEC(path), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
    for (const LayoutRow &r : rows) {
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("FOID", r.foid);
        t.FIELDPUT("LODE", r.lode);
        t.FIELDPUT("DSTAMP", r.dstamp);
        t.FIELDPUT("TSTAMP", r.tstamp);
    }
    t.CLOSE();
}

// The five settings in field order; records as written, or none.
inline void writeSysset(const QString &path, const std::vector<std::array<bool, 5>> &records)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(path),
                                 {{"LPMFEDGE", 'L', 1, 0}, {"LRITEDGE", 'L', 1, 0}, {"LPJSPOOL", 'L', 1, 0},
                                  {"LPFROT", 'L', 1, 0}, {"LPSETSIZ", 'L', 1, 0}},
                                 true));
    DBSERVER t(FILESPEC(path), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty());
    const char *names[] = {"LPMFEDGE", "LRITEDGE", "LPJSPOOL", "LPFROT", "LPSETSIZ"};
    for (const auto &rec : records) {
        ASSERT_TRUE(t.APPEND());
        for (int i = 0; i < 5; ++i)
            t.FIELDPUT(names[i], rec[i]);
    }
    t.CLOSE();
}

// The first record of a table as "T F ..." read by Python's dbfread, an
// independent reader; empty when it cannot be read.
inline QString readFirstRecordIndependently(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "rows = list(dbfread.DBF(sys.argv[1]))\n"
                            "print(' '.join('T' if v else 'F' for v in rows[0].values()) if rows else '')\n"),
             path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<unreadable: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace shellfx
