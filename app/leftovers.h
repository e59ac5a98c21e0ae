#pragma once
// What the program's own runs cut short leave in the data folder: staged and
// old copies of its tables, half-written replacements and indexes, and the
// theater setup's scratch tables. Only the program's own names are looked
// at, so a user's file that merely looks alike is never touched.
#include "platform/dbf/filejournal.h"

namespace pv::app {

// Once no journal names them; what a table open in a server may still need
// stays.
void discardDataFolderLeftovers(const pv::dbf::FileFolder &dataFolder);

} // namespace pv::app
