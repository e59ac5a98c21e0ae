#pragma once
// Seating blocks as the seating tests set them up.
#include "seating/tables.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace seatingtest {

// A block of rows A to C, seats 1 to 10, added and written.
inline void addBlock(pv::seating::SEATING &t, const QString &theater, const QString &section)
{
    ASSERT_TRUE(t.APPEND());
    t.setTHEATER(theater);
    t.setSECTION(section);
    t.setFIRSTROW("A");
    t.setLASTROW("C");
    t.setFIRSTSEAT(1);
    t.setLASTSEAT(10);
    t.setODDEVENALL("B");
    ASSERT_TRUE(t.COMMIT());
}

// A new seating table in folder: the Grand's Stalls and Balcony.
inline void makeGrandSeating(const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("seating.dbf"));
    ASSERT_TRUE(pv::seating::SEATING::CREATETABLE(pv::dbf::FILESPEC(file), true));
    pv::seating::OpenArgs at;
    at.file = file;
    pv::seating::SEATING t(at);
    for (const char *section : {"Stalls", "Balcony"})
        addBlock(t, QStringLiteral("Grand"), QString::fromLatin1(section));
    ASSERT_TRUE(t.CLOSE());
}

// Theater/section of every block of the seating table of folder, sorted,
// as the engine reads them; "! " and why when the table does not open.
inline QStringList blocksIn(const QString &folder)
{
    pv::seating::OpenArgs at;
    at.file = QDir(folder).filePath(QStringLiteral("seating.dbf"));
    pv::seating::SEATING t(at);
    if (!t.STATUS().isEmpty())
        return {"! " + t.STATUS()};
    QStringList out;
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        out << t.THEATER().trimmed() + "/" + t.SECTION().trimmed();
    out.sort();
    return out;
}

} // namespace seatingtest
