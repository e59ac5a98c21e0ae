#pragma once
// The files of the theater setup: the seating table held for the dialog's
// grid, its opening copy "seatsave.dbf", its last-saved copy "seathold.dbf",
// and the roll-backs to either copy.
//
// Nothing here changes a file in place. A copy is written beside its name,
// synced and renamed over it; a roll-back builds the rolled-back table as a
// scratch file and swaps it in the same way, the seating table held all the
// while. A failure or a crash at any step leaves the seating table either as
// it was or as rolled back, never half.
#include "seating/tables.h"

#include <QString>

#include <functional>
#include <memory>

namespace pv::seating {

inline const QString kOpeningCopy = QStringLiteral("seatsave.dbf");
inline const QString kSavedCopy = QStringLiteral("seathold.dbf");

// Removes what a theater setup cut short left in the folder (empty: the data
// folder): its scratch tables and the new files of its copies. Nothing goes
// while a setup holds the seating table, as it may still need them.
void discardSetupScratch(const QString &folder = {});

// Called with a short description before each file step ("replace
// seathold.dbf"); returning false makes that step fail. Tests throw from it
// to stop dead, as a crash would.
using SetupStepHook = std::function<bool(const QString &step)>;

class SeatingSetupFiles
{
public:
    // Opens the seating table of the folder (empty: the data folder)
    // exclusively, creating an empty one when there is none, and orders it
    // by theater ("tseat.ntx").
    explicit SeatingSetupFiles(const QString &folder = {}, SetupStepHook hook = {});
    ~SeatingSetupFiles();

    // The open table; check STATUS() after construction.
    SEATING &table() { return *m_table; }
    // Closes the table and opens it anew; false when it does not open.
    bool reopen();
    bool isOpen() const;
    QString status() const;

    // Writes the table to the copy of that name. On failure the copy is
    // erased, so that no roll-back finds an older state under its name.
    bool writeCopy(const QString &copyName);

    enum class Rollback { Done, CopyMissing, Failed };
    // Puts every record of the copy in place of the table's records.
    Rollback rollBackTo(const QString &copyName);

    // Why the last copy or roll-back failed, as the system or the table
    // engine put it.
    QString failure() const { return m_failure; }

    QString folder() const { return m_folder; }
    QString tablePath() const { return m_path; }

private:
    bool step(const QString &what) const;
    // True, with the failure noted, when the step hook stops the step.
    bool refused(const QString &what);
    // Puts the bytes of scratch in place of target (name: as the steps call it).
    bool replaceWith(const QString &target, const QString &scratch, const QString &name);
    bool openTable();
    QString scratchPath(const QString &name) const;

    QString m_folder;
    QString m_path;
    SetupStepHook m_hook;
    std::unique_ptr<SEATING> m_table;
    QString m_openFailure; // why the table could not be opened and ordered
    QString m_failure;
};

} // namespace pv::seating
