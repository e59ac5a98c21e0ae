#pragma once
// A restore of a backup's layout files cut short before its renames, as
// another copy of the program leaves it in the data folder: staged and old
// copies beside the tables, and its journal in place.
#include "platform/dbf/filejournal.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace pvtest {

inline void restoreLayoutsCutShort(const QString &dataFolder, const QString &backupFolder)
{
    namespace dbf = pv::dbf;
    const dbf::FileFolder f(dataFolder);
    const QStringList names{QStringLiteral("layout.dbf"), QStringLiteral("layout.dbt")};
    std::vector<dbf::JournalOp> ops;
    for (const QString &name : names) {
        EXPECT_TRUE(f.copy(QDir(backupFolder).filePath(name), name + dbf::kStaged));
        EXPECT_TRUE(f.copy(name, name + dbf::kPrevious));
        ops.push_back({dbf::JournalOp::Rename, name + dbf::kStaged, name});
    }
    for (const QString &name : names)
        ops.push_back({dbf::JournalOp::Undo, name + dbf::kPrevious, name});
    for (const QString &name : names)
        ops.push_back({dbf::JournalOp::Erase, name + dbf::kPrevious});
    EXPECT_TRUE(dbf::writeJournal(f, ops, dbf::JournalKind::Restore)) << f.lastError().toStdString();
}

} // namespace pvtest
