#pragma once
// Start-up merge of the delivered update tables ("xlayout", "xformats",
// "xseating") into the user's tables, one record per key, GUI-free apart from
// the previous-version question, which goes through pv::gui::TEXTBOX.
//
// Every replacement is staged in the data folder, synced to disk and renamed
// into place under a journal ("merge.jnl"), so a start after a crash finishes
// the interrupted replacement: a table is never left with another table's
// memo, and no record of the user's or the delivered tables is lost.
#include "platform/dbf/filejournal.h"

#include <QString>
#include <QStringList>

namespace pv::app {

using MergeStepHook = pv::dbf::FileStepHook;

struct MergeOptions
{
    MergeStepHook beforeStep;
};

// The previous-version question: 2 Yes (merge), 1 No confirmed a second time
// (the delivered tables replace the user's), 0 closed without an answer.
int SETFILES();

// The folder part of the main window's post-initialisation: finishes or
// undoes a replacement cut short, puts a delivered "syssetnu.dbf" in place as
// "sysset.dbf" (erased when there is one), asks the previous-version
// question when the user has data and every delivered file is there, then
// merges or installs layouts, stock formats and seating blocks. It waits for
// the folder only when there is such work; otherwise it tidies what runs cut
// short left, and only while it can have the folder alone at once. Returns
// false when the question was closed and the program must end.
bool runStartupMerge(const QString &dataFolder, const MergeOptions &options = {});

// Completes a replacement left half-done by a crash. Returns false when a
// journal was found but could not be carried out completely.
bool finishInterruptedMerge(const QString &dataFolder, const MergeOptions &options = {});

// The merge key of each table, as the engine's key expression spells it.
QString layoutKeyExpression();
QString formatKeyExpression();
QString seatingKeyExpression();

} // namespace pv::app
