#pragma once
// What a folder's tables must be before they may replace the user's: each
// opens, reads whole and has the fields of its kind, and the layouts' memo
// file is the one their records point into. GUI-free.
#include <QString>

namespace pv::tools {

enum class TableKind { Layouts, Formats, Seating };

// Empty when the table at path may be restored; otherwise why not, naming
// the file without its folder ("layout.dbf is shorter than its record count").
QString tableFault(const QString &path, TableKind kind);

} // namespace pv::tools
