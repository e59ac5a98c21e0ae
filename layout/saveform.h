#pragma once
// Writing a layout record (the file side of a designer's SAVE).
#include "layout/layoutrecord.h"

#include <QByteArray>
#include <QString>

namespace pv::tables {
class LAYOUTS;
}

namespace pv::layout {

struct SaveOutcome
{
    bool written = false;
    QString error; // what went wrong when nothing (or not all) was written
    // The record was saved by someone else since expectedVersion was read.
    bool changedElsewhere = false;
    // The name was to be new, but another copy saved a layout of that name
    // meanwhile; nothing was written.
    bool nameTaken = false;
    QByteArray version; // the record's version once written
};

// One saved state of the current layout record: a digest of its stamps and
// of everything a designer loads from it. Two copies of the program on one
// data folder tell by it whether the other saved in between.
QByteArray recordVersion(tables::LAYOUTS &layouts);

// Finds the record of the format code and name (trimmed, exact, as stored)
// or appends one whole, in one step no other copy's append can come
// between. An existing record is locked, written and released; a refused
// lock asks Retry/Cancel. Cancel, a failed append or a failed write is
// reported in the outcome and nothing counts as saved. With an
// expectedVersion, an existing record whose version differs is left alone
// (changedElsewhere); with newName, any existing record is (nameTaken).
SaveOutcome writeLayoutRecord(const QString &formatCode, const QString &layoutName,
                              const LayoutRecordValues &values, const QByteArray &expectedVersion = {},
                              bool newName = false);

// The trimmed name as the layout file will hold it.
QString storedLayoutName(const QString &layoutName);

// Whether the layout file holds a record of that format code and name
// (trimmed; exact or without regard to case).
bool layoutExists(const QString &formatCode, const QString &layoutName, bool ignoreCase = false);

} // namespace pv::layout
