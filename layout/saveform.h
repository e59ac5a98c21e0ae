#pragma once
// Writing a layout record (the file side of a designer's SAVE).
#include "layout/layoutrecord.h"

#include <QString>

namespace pv::layout {

struct SaveOutcome
{
    bool written = false;
    QString error; // what went wrong when nothing (or not all) was written
};

// Finds the record of the format code and name (trimmed, exact) or appends
// one, locks it, writes the values and releases it. A refused lock asks
// Retry/Cancel; Cancel, a failed append or a failed write is reported in
// the outcome and nothing counts as saved.
SaveOutcome writeLayoutRecord(const QString &formatCode, const QString &layoutName,
                              const LayoutRecordValues &values);

// Whether the layout file holds a record of that format code and name
// (trimmed; exact or without regard to case).
bool layoutExists(const QString &formatCode, const QString &layoutName, bool ignoreCase = false);

} // namespace pv::layout
