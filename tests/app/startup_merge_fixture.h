/*
 * Writes small layout, format and seating tables into a folder through the table engine, under
 * either the user's file names or the x-prefixed delivered names, and reads any such table back as
 * a Snapshot. The fixed user and delivered rows pair with the merged Snapshots below: a test
 * writes both sets, runs the merge, then compares what the readers return with mergedLayouts,
 * mergedFormats and mergedSeating. The Tables helpers bundle the three Snapshots of one folder so
 * that a whole folder can be compared at once. writeUserAndBackup places the delivered set in a
 * second folder under the user's file names, with formats that carry the version field.
 */
#pragma once
// Small user and delivered tables for the start-up merge tests, written with
// the table engine, and readers that show what a folder holds afterwards.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/dbf/dbserver.h"
#include "seating/tables.h"
#include "tests/support/tempdata.h"

namespace mergefx {

using pv::dbf::DBSERVER;
using pv::dbf::FieldDef;
using pv::dbf::FILESPEC;

// A row with deleted set is still written in full and only then marked, so the merged Snapshot
// below leaves out "Scrapped".
struct LayoutRow
{
    QString foid, lode, note; // note goes to the memo file
    bool deleted = false;
};
struct FormatRow
{
    QString foid, descr;
};
struct SeatRow
{
    QString theater, section, firstRow, lastRow;
    int firstSeat, lastSeat;
    QString oddEvenAll;
};

inline std::vector<FieldDef> layoutFields()
{
    // NOTE is the memo field, so each layout table also gets a .dbt companion, which is why
    // xlayout.dbt and _layout.dbt appear among the files a finished merge must remove.
    return {{"FOID", 'C', 4, 0}, {"LODE", 'C', 40, 0}, {"DSTAMP", 'C', 8, 0}, {"TSTAMP", 'C', 8, 0}, {"NOTE", 'M', 10, 0}};
}
inline std::vector<FieldDef> formatFields()
{
    return {{"FOID", 'C', 4, 0}, {"DESCR", 'C', 30, 0}, {"ADJ1", 'N', 6, 2}};
}

inline QString at(const QString &dir, const QString &name) { return dir + QLatin1Char('/') + name; }

inline void writeLayouts(const QString &dir, const QString &base, const std::vector<LayoutRow> &rows)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(at(dir, base + ".dbf")), layoutFields(), true));
    DBSERVER t(FILESPEC(at(dir, base + ".dbf")), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
    for (const LayoutRow &r : rows) {
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("FOID", r.foid);
        t.FIELDPUT("LODE", r.lode);
        // The stamps are the same on every record, and no reader here looks at them.
        t.FIELDPUT("DSTAMP", QStringLiteral("20260101"));
        t.FIELDPUT("TSTAMP", QStringLiteral("12:00:00"));
        t.FIELDPUT("NOTE", r.note);
        // DELETE comes after every FIELDPUT, so the marked record keeps its memo text.
        if (r.deleted)
            t.DELETE();
    }
    t.CLOSE();
}

inline void writeFormats(const QString &dir, const QString &base, const std::vector<FormatRow> &rows)
{
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(at(dir, base + ".dbf")), formatFields(), true));
    DBSERVER t(FILESPEC(at(dir, base + ".dbf")), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty());
    for (const FormatRow &r : rows) {
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("FOID", r.foid);
        t.FIELDPUT("DESCR", r.descr);
    }
    t.CLOSE();
}

inline void writeSeating(const QString &dir, const QString &base, const std::vector<SeatRow> &rows)
{
    // The seating table is made by its own table class rather than from a FieldDef list, so its
    // fields are whatever that class defines.
    ASSERT_TRUE(pv::seating::SEATING::CREATETABLE(FILESPEC(at(dir, base + ".dbf")), true));
    pv::seating::SEATING t(pv::seating::OpenArgs{at(dir, base + ".dbf")});
    ASSERT_TRUE(t.STATUS().isEmpty());
    for (const SeatRow &r : rows) {
        ASSERT_TRUE(t.APPEND());
        t.setTHEATER(r.theater);
        t.setSECTION(r.section);
        t.setFIRSTROW(r.firstRow);
        t.setLASTROW(r.lastRow);
        t.setFIRSTSEAT(r.firstSeat);
        t.setLASTSEAT(r.lastSeat);
        t.setODDEVENALL(r.oddEvenAll);
    }
    t.CLOSE();
}

// A table's visible records as key -> content; "!" marks a table that does
// not open, and a repeated key shows up as "#dup".
using Snapshot = QMap<QString, QString>;

// Each '+'-separated key field is trimmed and followed by '|': with "LODE+FOID", the user's Gala
// row becomes "Gala|T301|".
inline Snapshot readTable(const QString &path, const QString &keyFields, const QString &contentField)
{
    Snapshot s;
    DBSERVER t(FILESPEC(path), false, true);
    // If the table does not open, the Snapshot holds only "!" mapped to the status text, so any
    // comparison with expected rows fails and prints the reason.
    if (!t.STATUS().isEmpty()) {
        s.insert(QStringLiteral("!"), t.STATUS());
        return s;
    }
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
        QString key;
        for (const QString &f : keyFields.split('+'))
            key += t.FIELDGET(f).toString().trimmed() + QLatin1Char('|');
        // Keys are compared case-sensitively, so "Gala|T301|" and "gala|T301|" are separate
        // entries.
        if (s.contains(key))
            key += QStringLiteral("#dup");
        s.insert(key, t.FIELDGET(contentField).toString().trimmed());
    }
    t.CLOSE();
    return s;
}

inline Snapshot layoutsIn(const QString &dir, const QString &file = "layout.dbf")
{
    return readTable(at(dir, file), "LODE+FOID", "NOTE");
}
inline Snapshot formatsIn(const QString &dir, const QString &file = "formats.dbf")
{
    return readTable(at(dir, file), "FOID", "DESCR");
}
inline Snapshot seatingIn(const QString &dir, const QString &file = "seating.dbf")
{
    // FIRSTSEAT goes into the key as text and ODDEVENALL is part of it, so the delivered Orchestra
    // rows "…|A|1|B|" and "…|A|1|E|" stay apart.
    return readTable(at(dir, file), "THEATER+SECTION+FIRSTROW+FIRSTSEAT+ODDEVENALL", "LASTROW");
}

// ---- The standard fixture: a user with data and a delivered update.

inline std::vector<LayoutRow> userLayouts()
{
    // Gala/T301 matches a delivered row key for key, which is the conflict the merge has to
    // settle.
    return {{"T301", "Spring raffle", "user memo: spring raffle"},
            {"T301", "Gala", "user memo: gala night, the long version of this note"},
            {"T401", "Dinner", "user memo: dinner"},
            {"T401", "Scrapped", "user memo: scrapped", true}};
}
inline std::vector<LayoutRow> deliveredLayouts()
{
    return {{"T301", "Gala", "delivered memo: gala"},
            {"T301", "gala", "delivered memo: lower-case gala"},
            {"T501", "Sample", "delivered memo: sample layout"},
            {"AU01", "Auction", "delivered memo: auction"}};
}
inline std::vector<FormatRow> userFormats() { return {{"T301", "user T301 adjusted"}, {"C901", "user custom"}}; }
inline std::vector<FormatRow> deliveredFormats() { return {{"T301", "delivered T301"}, {"T401", "delivered T401"}}; }
inline std::vector<SeatRow> userSeating()
{
    return {{"Main", "Orchestra", "A", "K", 1, 20, "B"}, {"Main", "Balcony", "AA", "CC", 1, 9, "O"}};
}
inline std::vector<SeatRow> deliveredSeating()
{
    return {{"Main", "Orchestra", "A", "Z", 1, 30, "B"},
            {"Main", "Orchestra", "A", "C", 1, 30, "E"},
            {"Civic", "Stalls", "1", "12", 101, 140, "B"}};
}

inline void writeUser(const QString &dir)
{
    writeLayouts(dir, "layout", userLayouts());
    writeFormats(dir, "formats", userFormats());
    writeSeating(dir, "seating", userSeating());
}
inline void writeDelivered(const QString &dir)
{
    writeLayouts(dir, "xlayout", deliveredLayouts());
    writeFormats(dir, "xformats", deliveredFormats());
    writeSeating(dir, "xseating", deliveredSeating());
}

// What the merge of the standard fixture must give.
inline Snapshot mergedLayouts()
{
    // For layouts the user's record wins on an equal key: Gala keeps the user's long memo.
    // Delivered rows with new keys, including lower-case "gala", are added, and the deleted
    // "Scrapped" does not appear.
    return {{"Spring raffle|T301|", "user memo: spring raffle"},
            {"Gala|T301|", "user memo: gala night, the long version of this note"},
            {"Dinner|T401|", "user memo: dinner"},
            {"gala|T301|", "delivered memo: lower-case gala"},
            {"Sample|T501|", "delivered memo: sample layout"},
            {"Auction|AU01|", "delivered memo: auction"}};
}
inline Snapshot mergedFormats()
{
    // For formats the delivered description replaces the user's for T301, while the user-only C901
    // is kept.
    return {{"T301|", "delivered T301"}, {"C901|", "user custom"}, {"T401|", "delivered T401"}};
}
inline Snapshot mergedSeating()
{
    // For seating the user's row keeps LASTROW "K" over the delivered "Z" on the same key, and the
    // delivered E and Civic rows are added.
    return {{"Main|Orchestra|A|1|B|", "K"},
            {"Main|Balcony|AA|1|O|", "CC"},
            {"Main|Orchestra|A|1|E|", "C"},
            {"Civic|Stalls|1|101|B|", "12"}};
}

// Stock formats as a restore takes them: with the version field.
inline void writeFormatsWithVersion(const QString &dir, const std::vector<FormatRow> &rows)
{
    auto fields = formatFields();
    // FVER comes after ADJ1, and formatsIn reads only FOID and DESCR, so the extra field does not
    // change the Snapshot.
    fields.push_back({"FVER", 'C', 8, 0});
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(at(dir, "formats.dbf")), fields, true));
    DBSERVER t(FILESPEC(at(dir, "formats.dbf")), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty());
    for (const FormatRow &r : rows) {
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("FOID", r.foid);
        t.FIELDPUT("DESCR", r.descr);
        t.FIELDPUT("FVER", QStringLiteral("1.0"));
    }
    t.CLOSE();
}

// The three tables of a data folder, as the user sees them.
struct Tables
{
    Snapshot layouts, formats, seating;
    // The defaulted == compares the three Snapshots member by member.
    bool operator==(const Tables &) const = default;
};

inline Tables tablesIn(const QString &dir) { return {layoutsIn(dir), formatsIn(dir), seatingIn(dir)}; }

// The delivered tables as they read once installed.
inline Tables deliveredTables()
{
    // The expected delivered tables come from writing the delivered set into a scratch folder and
    // reading it back, not from literals.
    pvtest::TempDataFolder probe;
    writeDelivered(probe.path());
    return {layoutsIn(probe.path(), "xlayout.dbf"), formatsIn(probe.path(), "xformats.dbf"),
            seatingIn(probe.path(), "xseating.dbf")};
}

// The user's tables in dir, and a set of the delivered ones in backup to
// restore from or to back up over.
inline void writeUserAndBackup(const QString &dir, const QString &backup)
{
    writeLayouts(dir, "layout", userLayouts());
    writeFormatsWithVersion(dir, userFormats());
    writeSeating(dir, "seating", userSeating());
    // The backup folder holds the delivered rows under the user's base names, so a restore from it
    // would replace the user's tables outright.
    writeLayouts(backup, "layout", deliveredLayouts());
    writeFormatsWithVersion(backup, deliveredFormats());
    writeSeating(backup, "seating", deliveredSeating());
}

inline QStringList filesIn(const QString &dir)
{
    // Only regular files are listed, sorted by name, so memo files and any journal left behind are
    // included.
    QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    return names;
}

} // namespace mergefx
