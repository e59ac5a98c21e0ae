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
    // Another copy kept the file locked past the wait; nothing was written.
    bool busy = false;
    // Not written, but what was begun could not be taken back either: the
    // save may still show when the layout file is next opened.
    bool mayShow = false;
    QByteArray version; // the record's version once written, or as found when changedElsewhere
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

enum class RenameResult {
    Renamed,
    NameTaken, // a layout of the format has the new name, in any letter case
    NotFound,  // no layout of the format has the old name (any more)
    Locked,    // someone holds the layout's record; nothing was written
    Busy,      // another copy kept the file locked past the wait; nothing was written
    Failed,    // the file could not be opened or written; see error
};

struct RenameOutcome
{
    RenameResult result = RenameResult::Failed;
    QString error;
    bool mayShow = false; // Failed, yet the new name may still show (see SaveOutcome)
};

// Said of a change to the layout file that failed and could not be taken
// back: it may still show.
QString mayStillShow();

// Gives the layout of the format code and old name (trimmed, exact) the new
// name, unless a layout of that format already has the new name without
// regard to case. The check and the write are one step that no other
// copy's rename or new layout can come between.
RenameOutcome renameLayoutRecord(const QString &formatCode, const QString &oldName, const QString &newName);

} // namespace pv::layout
