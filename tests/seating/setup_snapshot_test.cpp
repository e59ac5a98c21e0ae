// A snapshot (cp -al) taken while the theater setup is open also names its
// copies: Cancel still rolls back to the opening copy, a save still writes
// the last-saved one, and the snapshot keeps the bytes it had.
#include "seating/setupfiles.h"
#include "seating/theatersetupdlg.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"

#include "tests/seating/blocks.h"
#include "tests/support/planted.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace setup_snapshot_test {

using namespace pv::seating;

namespace {

using pvtest::sumsOf;

} // namespace

// Sets up the opening copy and a saved copy holding "Box", then snapshots the data folder while
// both copies exist. It then writes the saved copy again with "Gallery" added and rolls back to
// the opening copy. The snapshot's sums staying equal shows that neither write went through a name
// the snapshot shares.
TEST(SetupSnapshot, CancelAfterASnapshotUndoesTheSessionAndTheSnapshotKeepsItsBytes)
{
    pvtest::TempDataFolder data;
    QTemporaryDir snaps;
    seatingtest::makeGrandSeating(data.path());
    SeatingSetupFiles files(data.path());
    ASSERT_TRUE(files.isOpen()) << files.status().toStdString();
    ASSERT_TRUE(files.writeCopy(kOpeningCopy)) << files.failure().toStdString();
    seatingtest::addBlock(files.table(), "Grand", "Box");
    ASSERT_TRUE(files.writeCopy(kSavedCopy)) << files.failure().toStdString();

    const QString snap = QDir(snaps.path()).filePath("monday");
    // cp -al makes hard links, so each file in the snapshot is another name for the same data as
    // the file in the data folder.
    ASSERT_EQ(QProcess::execute("cp", {"-al", data.path(), snap}), 0);
    const auto snapBefore = sumsOf(snap);
    // Both copies must be in the snapshot. Without them the sum comparison below would pass
    // without covering either copy.
    ASSERT_TRUE(snapBefore.count(kOpeningCopy) && snapBefore.count(kSavedCopy));

    seatingtest::addBlock(files.table(), "Grand", "Gallery");
    EXPECT_TRUE(files.writeCopy(kSavedCopy)) << files.failure().toStdString();
    EXPECT_EQ(files.rollBackTo(kOpeningCopy), SeatingSetupFiles::Rollback::Done) << files.failure().toStdString();
    // The table is closed before blocksIn opens "seating.dbf" by its own path.
    files.table().CLOSE();
    EXPECT_EQ(seatingtest::blocksIn(data.path()), QStringList({"Grand/Balcony", "Grand/Stalls"}));
    EXPECT_EQ(sumsOf(snap), snapBefore) << "a name in the snapshot changed its bytes";
    // The snapshot still holds the state it was taken in: the opening blocks plus "Box", written
    // by the session before the snapshot.
    EXPECT_EQ(seatingtest::blocksIn(snap), QStringList({"Grand/Balcony", "Grand/Box", "Grand/Stalls"}));
}

// As the user meets it: a block added, a snapshot taken, then Cancel and
// Yes to "Abandon changes made this session?": the block is gone.
TEST(SetupSnapshot, CancelInTheDialogAfterASnapshotUndoesTheSession)
{
    pvtest::TempDataFolder data;
    QTemporaryDir snaps;
    seatingtest::makeGrandSeating(data.path());
    const QString snap = QDir(snaps.path()).filePath("monday");
    std::map<QString, QByteArray> snapBefore;
    QStringList asked;
    // Every box is recorded as "caption: text". An OK-only box gets Ok, and any question gets Yes,
    // so Cancel's "Abandon changes" is accepted.
    pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
        asked << r.caption + ": " + r.text;
        return r.buttons == pv::gui::Buttons::Ok ? pv::gui::Reply::Ok : pv::gui::Reply::Yes;
    });
    bool closed = false;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        // The "Saving" note dialogs pass through the same runner and are let go without scripting.
        if (qobject_cast<SAVEMSG *>(&d))
            return;
        auto &dlg = static_cast<DLGTHEATER &>(d);
        QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
        dlg.show();
        dlg.PUSHBUTTON1->click();
        const QModelIndex cell = dlg.grid()->gridModel()->index(dlg.grid()->currentIndex().row(), ColSection);
        ASSERT_TRUE(dlg.grid()->gridModel()->setData(cell, QStringLiteral("Box"), Qt::EditRole));
        // The snapshot is taken after "Box" reached the open table and before Cancel, so the
        // roll-back runs while the folder's files have second names.
        ASSERT_EQ(QProcess::execute("cp", {"-al", data.path(), snap}), 0);
        snapBefore = sumsOf(snap);
        // Cancel.
        dlg.PUSHBUTTON5->click();
    });
    {
        // The dialog lives only in this block, so it is gone before the checks read "seating.dbf".
        DLGTHEATER dlg(nullptr, data.path());
        dlg.SHOW();
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(asked, QStringList{"Changes have been made: Abandon changes made this session?"});
    EXPECT_EQ(seatingtest::blocksIn(data.path()), QStringList({"Grand/Balcony", "Grand/Stalls"}));
    EXPECT_EQ(sumsOf(snap), snapBefore) << "a name in the snapshot changed its bytes";
}

} // namespace setup_snapshot_test
