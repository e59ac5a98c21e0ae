#pragma once
// A data folder shared with other users and copies of the program: layouts
// added to a table file, and files copied in, as the tests set them up.
#include "tests/app/two_copies_fixture.h"

namespace sharedfx {

using namespace twofx;

// Adds a layout of that name to the table file of folder.
inline void addLayout(const QString &folder, const QString &name, const QString &file = QStringLiteral("layout.dbf"))
{
    DBSERVER t(FILESPEC(QDir(folder).filePath(file)), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
    ASSERT_TRUE(t.APPEND());
    t.FIELDPUT("FOID", kCode);
    t.FIELDPUT("LODE", name);
    t.FIELDPUT("OT1", QStringLiteral("the text of ") + name);
    ASSERT_TRUE(t.CLOSE());
}

inline void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to));
}

// The delivered layouts of an update: the user's with one more, merged at
// the next start without a question.
inline void deliverLayout(const QString &folder, const QString &name)
{
    copyFile(QDir(folder).filePath("layout.dbf"), QDir(folder).filePath("xlayout.dbf"));
    copyFile(QDir(folder).filePath("layout.dbt"), QDir(folder).filePath("xlayout.dbt"));
    addLayout(folder, name, QStringLiteral("xlayout.dbf"));
}

// A folder to restore from: the data folder's set with one layout more.
inline void backupWith(const QString &dataFolder, const QString &backupFolder, const QString &name)
{
    for (const QString &file : backupSet())
        copyFile(QDir(dataFolder).filePath(file), QDir(backupFolder).filePath(file));
    addLayout(backupFolder, name);
}

} // namespace sharedfx
