// Whatever stands under the journal's name that is no file (a link, even
// one that leads nowhere, a named pipe, a folder) is told for what it is at
// every start and restore, with a way out that carries out nothing it leads
// to; and nothing in the data folder goes or changes while it is there. A
// start with no delivered tables to merge tells it too.
#include "app/startup_merge.h"
#include "tools/backup.h"

#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/journalname.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace journal_names_test {

using namespace mergefx;

TEST(JournalNames, ANameThatIsNoFileIsToldForWhatItIsAtEveryStartAndRestoreAndNothingGoes)
{
    for (const bool delivered : {true, false}) {
        for (const pvtest::JournalNameCase &c : pvtest::kJournalNameCases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(delivered ? "with delivered tables" : "with nothing delivered");
            pvtest::TempDataFolder top;
            const QString data = top.file("data"), outside = top.file("outside"), backup = top.file("backup");
            for (const QString &folder : {data, outside, backup})
                ASSERT_TRUE(QDir().mkpath(folder));
            writeUser(data);
            if (delivered)
                writeDelivered(data);
            // What runs cut short leave, which a start would otherwise tidy.
            writeLayouts(data, "layout.dbf.new", deliveredLayouts());
            ASSERT_TRUE(QFile::copy(at(data, "layout.dbf"), at(data, "layout.dbf.prv")));
            ASSERT_TRUE(QFile::copy(at(data, "formats.dbf"), at(data, "temp.dbf")));
            ASSERT_TRUE(QFile::copy(at(data, "formats.dbf"), at(data, "merge.jnl.new")));
            writeLayouts(backup, "layout", deliveredLayouts());
            writeFormatsWithVersion(backup, deliveredFormats());
            writeSeating(backup, "seating", deliveredSeating());
            ASSERT_TRUE(c.put(at(data, pv::dbf::kJournal), outside));
            const auto before = pvtest::namesIn(data);
            const auto outsideBefore = pvtest::namesIn(outside);

            QStringList told;
            pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
                told << r.text;
                return pv::gui::Reply::Ok;
            });
            pv::gui::ScopedDialogRunner dialogs([](pv::gui::Dialog &d) { d.ENDDIALOG(1); });
            pv::gui::ScopedFileAnswerer folders([&](const pv::gui::FileDialogRequest &) { return backup; });
            pv::dbf::guardFolder(data);
            pv::dbf::setNoticeHook([&](const QString &t) { told << t; });
            const auto clear = qScopeGuard([] {
                pv::dbf::setNoticeHook({});
                pv::dbf::guardFolder(QString());
            });
            const auto tellsWhatItIs = [&](const char *when) {
                SCOPED_TRACE(when);
                const QString all = told.join(QStringLiteral("\n--\n"));
                EXPECT_TRUE(all.contains(QStringLiteral("merge.jnl is ") + QLatin1String(c.told))) << all.toStdString();
                EXPECT_TRUE(all.contains(QLatin1String("Move it out of the data folder"))) << all.toStdString();
                EXPECT_FALSE(all.contains(QLatin1String("Replace the link"))) << all.toStdString();
                EXPECT_FALSE(all.contains(QLatin1String("another journal is in its place"))) << all.toStdString();
                EXPECT_EQ(pvtest::namesIn(data), before);
                EXPECT_EQ(pvtest::namesIn(outside), outsideBefore);
                told.clear();
            };
            for (const char *when : {"the first start", "the second start"}) {
                pv::app::runStartupMerge(data);
                tellsWhatItIs(when);
            }
            pv::tools::GETDATAFILES({nullptr, data, false, {}});
            tellsWhatItIs("a restore");
            EXPECT_EQ(layoutsIn(data), layoutsIn(data, "layout.dbf.prv"));
        }
    }
}

} // namespace journal_names_test
