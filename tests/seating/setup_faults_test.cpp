// The theater setup against faults and a second copy: a roll-back keeps the
// seating table held until the rolled-back file is in place, so another
// copy is never told it saved a block that the roll-back then drops; a block
// whose index does not fit on the disk is not added; and an edit, an added
// or a deleted block with a fault at any of its file calls (a full disk, a
// disk failing once or for good, a kill, a write torn as by a power loss)
// leaves every block whole and what the dialog says true of what the next
// open reads, to the engine and to dbfread alike.
#include "seating/theatersetupdlg.h"

#include "platform/dbf/dbserver.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/seating/blocks.h"
#include "tests/support/dbfread.h"
#include "tests/support/filelimit.h"
#include "tests/support/pipe.h"
#include "tests/support/tempdata.h"

namespace setup_faults_test {

using namespace pv::seating;
using pv::dbf::FileCall;
using pv::dbf::WriteFault;
using pv::gui::Reply;
using pvtest::Pipe;
using seatingtest::blocksIn;

namespace {

const QStringList kOpening{"Grand/Balcony", "Grand/Stalls"};

struct SetupFaults : ::testing::Test
{
    pvtest::TempDataFolder data;
    QStringList warnings; // caption: text of every box with only OK
    QList<Reply> replies;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        if (r.buttons == pv::gui::Buttons::Ok)
            warnings << r.caption + ": " + r.text;
        return replies.isEmpty() ? Reply::Ok : replies.takeFirst();
    }};
    void SetUp() override { seatingtest::makeGrandSeating(data.path()); }
    void TearDown() override { pv::dbf::setFaultHook({}); }

    // Runs the dialog on folder with script in place of the user.
    void run(const QString &folder, const std::function<void(DLGTHEATER &)> &script)
    {
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            if (qobject_cast<SAVEMSG *>(&d))
                return;
            auto &dlg = static_cast<DLGTHEATER &>(d);
            dlg.show();
            script(dlg);
        });
        DLGTHEATER dlg(nullptr, folder);
        dlg.SHOW();
    }
};

// Another copy opens the seating table for a theater setup of its own, adds
// a block and saves it, at the moment this setup's Cancel puts the opening
// copy in place. It is refused, or its block stays: never told it saved a
// block that is then gone.
TEST_F(SetupFaults, CancelKeepsTheTableFromAnotherCopyUntilTheOpeningCopyIsInPlace)
{
    Pipe go, told;
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        go.receiveOne();
        OpenArgs at;
        at.file = data.file("seating.dbf");
        SEATING t(at);
        bool saved = t.STATUS().isEmpty() && t.LOCKAPPEND() && t.APPEND();
        if (saved) {
            t.setTHEATER("Grand");
            t.setSECTION("Pit");
            saved = t.COMMIT();
        }
        told.send(saved ? "s" : "f");
        ::_exit(0);
    }
    char answer = 0;
    {
        SeatingSetupFiles files(data.path(), [&](const QString &step) {
            if (step == u"replace seating.dbf") {
                go.send("g");
                answer = told.receiveOne();
            }
            return true;
        });
        ASSERT_TRUE(files.isOpen()) << files.status().toStdString();
        ASSERT_TRUE(files.writeCopy(kOpeningCopy));
        SEATING &t = files.table();
        ASSERT_TRUE(t.APPEND());
        t.setTHEATER("Grand");
        t.setSECTION("Box");
        ASSERT_TRUE(t.COMMIT());
        EXPECT_EQ(files.rollBackTo(kOpeningCopy), SeatingSetupFiles::Rollback::Done) << files.failure().toStdString();
    }
    go.send("g"); // had the step not come
    ::waitpid(other, nullptr, 0);
    ASSERT_TRUE(answer == 's' || answer == 'f');
    EXPECT_EQ(blocksIn(data.path()), answer == 's' ? QStringList({"Grand/Balcony", "Grand/Pit", "Grand/Stalls"}) : kOpening)
        << (answer == 's' ? "the other copy was told it saved" : "the other copy was told it could not");
}

// The disk has room for the block but not for the index the grid orders it
// by: the block is not added, and the dialog says why.
TEST_F(SetupFaults, ABlockWhoseIndexDoesNotFitIsNotAdded)
{
    bool added = true;
    run(data.path(), [&](DLGTHEATER &dlg) {
        const int rows = dlg.grid()->gridModel()->rowCount();
        {
            // The table grows by a record; the index is two pages of 1024 bytes.
            const pvtest::FileSizeLimit room(QFileInfo(data.file("seating.dbf")).size() + 200);
            dlg.PUSHBUTTON1->click();
        }
        added = dlg.grid()->gridModel()->rowCount() > rows;
        EXPECT_EQ(dlg.LCHANGE, added);
        dlg.LCHANGE = false;
        dlg.PUSHBUTTON6->click();
    });
    EXPECT_FALSE(added);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Add Block: No block could be added")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("tseat.ntx")) << warnings[0].toStdString();
    EXPECT_EQ(blocksIn(data.path()), kOpening);
    EXPECT_EQ(pvtest::readWithDbfread(data.file("seating.dbf"), {"THEATER", "SECTION"}), QStringList({"Grand/Stalls", "Grand/Balcony"}));
}

struct Edit
{
    const char *what;
    std::function<void(DLGTHEATER &)> act;
    QStringList after; // the blocks once it is done
};

// The Stalls block's row of the grid.
int stallsRow(DLGTHEATER &dlg)
{
    SeatingGridModel *m = dlg.grid()->gridModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, ColSection).data().toString().trimmed() == u"Stalls")
            return r;
    return -1;
}

const Edit kEdits[] = {
    {"a section typed", // the field lies across the middle of the record
     [](DLGTHEATER &dlg) {
         dlg.grid()->gridModel()->setData(dlg.grid()->gridModel()->index(stallsRow(dlg), ColSection),
                                          QStringLiteral("Dress circle"), Qt::EditRole);
     },
     {"Grand/Balcony", "Grand/Dress circle"}},
    {"a block added", [](DLGTHEATER &dlg) { dlg.PUSHBUTTON1->click(); }, {"Grand/", "Grand/Balcony", "Grand/Stalls"}},
    {"a block deleted",
     [](DLGTHEATER &dlg) {
         dlg.grid()->setCurrentIndex(dlg.grid()->gridModel()->index(stallsRow(dlg), ColSection));
         dlg.PUSHBUTTON2->click();
     },
     {"Grand/Balcony"}},
};

// A disk that fails for good fails every call from the given one on.
enum class Fault { NoSpace, IoError, Lasting, Kill, Torn };

TEST_F(SetupFaults, AFaultAtAnyFileCallOfAnEditLeavesEveryBlockWholeAndWhatIsSaidTrue)
{
    pvtest::DbfreadSnapshots snapshots({"THEATER", "SECTION"});
    int runs = 0;
    std::vector<QStringList> expected;
    for (const Edit &e : kEdits) {
        int calls = 0;
        const QString counted = data.file("count");
        QDir().mkpath(counted);
        seatingtest::makeGrandSeating(counted);
        run(counted, [&](DLGTHEATER &dlg) {
            pv::dbf::setFaultHook([&](FileCall) {
                ++calls;
                return WriteFault::None;
            });
            e.act(dlg);
            pv::dbf::setFaultHook({});
            dlg.LCHANGE = false;
            dlg.PUSHBUTTON6->click();
        });
        ASSERT_GT(calls, 0) << e.what;
        ASSERT_EQ(blocksIn(counted), e.after) << e.what;
        for (int at = 0; at < calls; ++at) {
            for (const Fault fault : {Fault::NoSpace, Fault::IoError, Fault::Lasting, Fault::Kill, Fault::Torn}) {
                const std::string where = std::string(e.what) + ", fault " + std::to_string(int(fault)) + " at call "
                                          + std::to_string(at);
                SCOPED_TRACE(where);
                const QString folder = data.file(QStringLiteral("f%1").arg(runs++));
                QDir().mkpath(folder);
                seatingtest::makeGrandSeating(folder);
                const WriteFault injected = fault == Fault::NoSpace ? WriteFault::NoSpace
                                            : fault == Fault::Torn  ? WriteFault::Torn
                                                                    : WriteFault::IoError;
                warnings.clear();
                bool changed = false;
                const bool inChild = fault == Fault::Kill || fault == Fault::Torn;
                auto act = [&](DLGTHEATER &dlg) {
                    int seen = 0;
                    pv::dbf::setFaultHook([&](FileCall) {
                        const int call = seen++;
                        if (fault == Fault::Lasting && call > at)
                            return injected;
                        if (call != at)
                            return WriteFault::None;
                        if (fault == Fault::Kill)
                            ::_exit(0);
                        return injected;
                    });
                    replies = {Reply::Ok}; // the delete question
                    e.act(dlg);
                    pv::dbf::setFaultHook({});
                    if (inChild)
                        ::_exit(3);
                    changed = dlg.LCHANGE;
                    dlg.LCHANGE = false;
                    dlg.PUSHBUTTON6->click();
                };
                if (inChild) {
                    const pid_t child = ::fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        run(folder, act);
                        ::_exit(4);
                    }
                    int status = 0;
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    ASSERT_TRUE(WIFEXITED(status));
                    EXPECT_EQ(WEXITSTATUS(status), 0) << "ended at the call";
                } else {
                    run(folder, act);
                }
                const QStringList stored = blocksIn(folder);
                EXPECT_TRUE(stored == kOpening || stored == e.after) << stored.join(", ").toStdString();
                // Told that it may still show: either may be read, and the
                // dialog counts it as a change.
                const bool mayShow = !warnings.isEmpty() && warnings[0].contains("for certain");
                if (mayShow) {
                    EXPECT_TRUE(changed);
                    EXPECT_TRUE(warnings[0].contains("may still show")) << warnings[0].toStdString();
                } else if (!inChild) {
                    // Told that it failed exactly when it did; a delete that
                    // could only not pack is done.
                    EXPECT_EQ(changed, stored == e.after) << warnings.join(" | ").toStdString();
                    EXPECT_EQ(!warnings.isEmpty(), stored == kOpening) << warnings.join(" | ").toStdString();
                }
                {
                    pv::dbf::DBSERVER t(pv::dbf::FILESPEC(QDir(folder).filePath("seating.dbf")), true, true);
                    EXPECT_EQ(t.checkWhole(), "");
                }
                snapshots.keep(QDir(folder).filePath("seating.dbf"));
                expected.push_back(stored);
            }
        }
    }
    std::vector<QStringList> read = snapshots.readAll();
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        read[i].sort();
        EXPECT_EQ(read[i], expected[i]) << "run " << i;
    }
}

} // namespace

} // namespace setup_faults_test
