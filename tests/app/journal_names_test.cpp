// Whatever stands under the journal's name that is no file (a link, even
// one that leads nowhere, a named pipe, a folder) is told for what it is at
// every start and restore, with a way out that carries out nothing it leads
// to; and nothing in the data folder goes or changes while it is there.
#include "app/startup_merge.h"
#include "tools/backup.h"

#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/planted.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace journal_names_test {

using namespace mergefx;

namespace {

struct Case
{
    const char *what;
    // Puts it under the journal's name; outside is a folder of its own.
    bool (*put)(const QString &journal, const QString &outside);
    const char *told; // what the text calls it
};

bool linkTo(const QString &journal, const QString &target)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(journal).constData()) == 0;
}

// A journal a restore would carry out, putting the staged layouts over the
// user's, were it read through the link.
const QByteArray kRestoreJournal = "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n";

bool outsideJournal(const QString &outside)
{
    QFile f(QDir(outside).filePath("journal"));
    return f.open(QIODevice::WriteOnly) && f.write(kRestoreJournal) == kRestoreJournal.size();
}

const Case kCases[] = {
    {"a link that leads nowhere",
     [](const QString &j, const QString &outside) { return linkTo(j, QDir(outside).filePath("gone")); },
     "a symbolic link to "},
    {"a link to a journal elsewhere",
     [](const QString &j, const QString &outside) {
         return outsideJournal(outside) && linkTo(j, QDir(outside).filePath("journal"));
     },
     "a symbolic link to "},
    {"a relative link to a journal elsewhere",
     [](const QString &j, const QString &outside) {
         return outsideJournal(outside)
                && linkTo(j, QStringLiteral("../") + QFileInfo(outside).fileName() + QStringLiteral("/journal"));
     },
     "a symbolic link to ../"},
    {"a named pipe", [](const QString &j, const QString &) { return ::mkfifo(QFile::encodeName(j).constData(), 0644) == 0; },
     "a named pipe"},
    {"a folder", [](const QString &j, const QString &) { return QDir().mkdir(j); }, "a folder"},
};

// Every name of the folder and what it holds; a link by where it leads.
// The lock file comes with the first copy to take the folder.
std::map<std::string, std::string> contents(const QString &folder)
{
    std::map<std::string, std::string> all;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                      | QDir::NoDotAndDotDot)) {
        if (name == pv::dbf::kFolderLockFile)
            continue;
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        std::string &holds = all[name.toStdString()];
        if (S_ISLNK(st.st_mode))
            holds = "link to " + QFileInfo(path).symLinkTarget().toStdString();
        else if (S_ISREG(st.st_mode))
            holds = pvtest::sumOf(path).toStdString();
        else
            holds = "mode " + std::to_string(st.st_mode & S_IFMT);
    }
    return all;
}

} // namespace

TEST(JournalNames, ANameThatIsNoFileIsToldForWhatItIsAtEveryStartAndRestoreAndNothingGoes)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        pvtest::TempDataFolder top;
        const QString data = top.file("data"), outside = top.file("outside"), backup = top.file("backup");
        for (const QString &folder : {data, outside, backup})
            ASSERT_TRUE(QDir().mkpath(folder));
        writeUser(data);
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
        const auto before = contents(data);
        const auto outsideBefore = contents(outside);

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
            EXPECT_EQ(contents(data), before);
            EXPECT_EQ(contents(outside), outsideBefore);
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

} // namespace journal_names_test
