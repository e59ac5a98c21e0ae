// Every journal the program's own writers leave in a folder (the start-up
// merge from copies and by renames, a restore, a backup, the undo of each,
// and what stays when an erasure fails) is one the program reads back, and
// the next start carries it out as the user was told.
#include "app/startup_merge.h"
#include "tools/backup.h"

#include "platform/dbf/filejournal.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace journal_writers_test {

using namespace mergefx;
using pv::gui::Reply;

namespace {

struct Crash
{
};

// Crash: stops dead at the step. Lasting: the step fails each time it
// comes, so the run is undone. LastingAndErasures: every erasure fails as
// well, so what the run leaves stays for the next start.
enum class Fault { Crash, Lasting, LastingAndErasures };

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::Crash: return "crash at ";
    case Fault::Lasting: return "lasting failure of ";
    case Fault::LastingAndErasures: return "lasting failure, erasures failing too, of ";
    }
    return "";
}

// A data folder and a second folder (a backup's), with every box and
// dialog answered and what they said kept.
struct Folders
{
    pvtest::TempDataFolder data;
    pvtest::TempDataFolder other;
    Reply answer = Reply::Yes; // to the previous-version question
    QStringList texts;
    bool asked = false;
    pv::gui::ScopedAnswerer boxes{[this](const pv::gui::BoxRequest &r) {
        texts << r.text;
        if (r.text.startsWith(QLatin1String("Data files from a previous version"))) {
            asked = true;
            return answer;
        }
        if (r.caption == QLatin1String("WARNING!!"))
            return Reply::Yes; // "Are you sure?"
        return Reply::Ok;
    }};
    pv::gui::ScopedDialogRunner dialogs{[](pv::gui::Dialog &d) { d.ENDDIALOG(1); }};
    pv::gui::ScopedFileAnswerer folders{[this](const pv::gui::FileDialogRequest &) { return other.path(); }};

    pv::tools::BackupContext context(const pv::dbf::FileStepHook &hook)
    {
        return {nullptr, data.path(), false, hook};
    }
};

struct Writer
{
    const char *name;
    void (*prepare)(Folders &);
    void (*run)(Folders &, const pv::dbf::FileStepHook &);
    bool journalInOther; // a backup's journal is the backup folder's
    // What the data folder holds once the next start is over, as an
    // undisturbed run leaves it; empty for a restore, which may end
    // either way.
    std::function<Tables(Folders &)> outcome;
};

void runMerge(Folders &f, const pv::dbf::FileStepHook &hook)
{
    pv::app::MergeOptions options;
    options.beforeStep = hook;
    pv::app::runStartupMerge(f.data.path(), options);
}

Tables merged(Folders &)
{
    Snapshot layouts = mergedLayouts();
    layouts.insert("Ancient|T201|", "older memo");
    return {layouts, mergedFormats(), mergedSeating()};
}

Tables delivered(Folders &) { return deliveredTables(); }

// The user's tables in the data folder, others in the second folder.
void userAndOther(Folders &f) { writeUserAndBackup(f.data.path(), f.other.path()); }

const Writer kWriters[] = {
    {"the merge of a table from copies",
     [](Folders &f) {
         writeUser(f.data.path());
         writeDelivered(f.data.path());
         writeLayouts(f.data.path(), "_layout", {{"T201", "Ancient", "older memo"}});
     },
     runMerge, false, merged},
    {"the install of delivered tables",
     [](Folders &f) { writeDelivered(f.data.path()); },
     runMerge, false, delivered},
    {"the user's tables set aside, by renames",
     [](Folders &f) {
         f.answer = Reply::No;
         writeUser(f.data.path());
         writeDelivered(f.data.path());
     },
     runMerge, false, delivered},
    // A backup's journal renames over what the other folder held.
    {"a restore", userAndOther,
     [](Folders &f, const pv::dbf::FileStepHook &hook) { pv::tools::GETDATAFILES(f.context(hook)); }, false, {}},
    {"a backup", userAndOther,
     [](Folders &f, const pv::dbf::FileStepHook &hook) { pv::tools::SAVEDATAFILES(f.context(hook)); }, true,
     [](Folders &f) { return tablesIn(f.data.path()); }},
};

QString journalFolder(const Writer &w, Folders &f) { return w.journalInOther ? f.other.path() : f.data.path(); }

// Every journal the folder held at any step, each once.
using Seen = std::map<QByteArray, std::string>;

void look(const QString &folder, Seen &seen, const std::string &where)
{
    QFile journal(at(folder, pv::dbf::kJournal));
    if (journal.open(QIODevice::ReadOnly))
        seen.emplace(journal.readAll(), where);
}

QStringList stepsOf(const Writer &w)
{
    Folders f;
    w.prepare(f);
    QStringList steps;
    w.run(f, [&](const QString &step) {
        steps << step;
        return true;
    });
    return steps;
}

// Whether the program reads the journal back as one of its own.
bool readBack(const QByteArray &journal)
{
    QTemporaryDir dir;
    QFile out(at(dir.path(), pv::dbf::kJournal));
    if (!out.open(QIODevice::WriteOnly) || out.write(journal) != journal.size())
        return false;
    out.close();
    return pv::dbf::readJournal(pv::dbf::FileFolder(dir.path())).has_value();
}

bool toldDamaged(const QStringList &texts)
{
    for (const QString &t : texts)
        if (t.contains(QLatin1String("damaged")) || t.contains(QLatin1String("neither completed nor undone"))
            || t.contains(QLatin1String("could not be undone either")) || t.contains(QLatin1String("not a plain file")))
            return true;
    return false;
}

// What a run said was left as it was, or put back, is so: the tables it
// names, or every table where it speaks of the data files as a whole.
void expectAsToldUnchanged(const QStringList &texts, const Tables &before, const Tables &now)
{
    const QString all = texts.join(u'\n');
    bool whole = false;
    for (const char *unchanged : {"as they were before it", "nothing has been replaced", "Nothing of yours has changed",
                                  "The data files have not been changed"})
        whole = whole || all.contains(QLatin1String(unchanged));
    const struct
    {
        const char *what;
        Snapshot Tables::*table;
    } tables[] = {{"layouts", &Tables::layouts},
                  {"stock formats", &Tables::formats},
                  {"seating blocks", &Tables::seating}};
    for (const auto &t : tables)
        if (whole || all.contains(QStringLiteral("your %1 are as they were").arg(QLatin1String(t.what))))
            EXPECT_EQ(now.*t.table, before.*t.table) << t.what << " were told unchanged:\n" << all.toStdString();
}

} // namespace

// Each writer cut short or failing at each of its steps, its undo included:
// every journal it leaves reads back as the program's own, the run that
// failed is undone or stops before its renames and says so truly, and the
// next start (for a backup, the next backup) carries out what is left, so
// the folder ends as an undisturbed run leaves it.
TEST(JournalWriters, EveryJournalAWriterLeavesIsReadBackAndCarriedOut)
{
    for (const Writer &w : kWriters) {
        const QStringList steps = stepsOf(w);
        ASSERT_FALSE(steps.isEmpty()) << w.name;
        Seen seen;
        for (const Fault fault : {Fault::Crash, Fault::Lasting, Fault::LastingAndErasures}) {
            for (int k = 0; k < steps.size(); ++k) {
                const std::string where = std::string(w.name) + ": " + faultName(fault) + steps.at(k).toStdString()
                                          + " (step " + std::to_string(k) + ")";
                SCOPED_TRACE(where);
                Folders f;
                w.prepare(f);
                const QString folder = journalFolder(w, f);
                const Tables before = tablesIn(f.data.path());
                int seenSteps = 0;
                const pv::dbf::FileStepHook hook = [&](const QString &step) {
                    look(folder, seen, where);
                    const bool at = seenSteps++ == k;
                    if (fault == Fault::Crash)
                        return at ? throw Crash{} : true;
                    if (fault == Fault::LastingAndErasures && step.startsWith(QLatin1String("erase ")))
                        return false;
                    return step != steps.at(k);
                };
                try {
                    w.run(f, hook);
                } catch (const Crash &) {
                }
                look(folder, seen, where);
                // A step that fails each time it comes leaves the run
                // undone or stopped short of its renames, never half done,
                // and no step is spared that: an undo renames back or puts
                // back only what a rename of its run replaced, never through
                // the step that failed, and what it shares with its run
                // (writing the journal, erasures) fails before anything is
                // replaced or leaves only files to remove.
                if (fault != Fault::Crash) {
                    EXPECT_FALSE(toldDamaged(f.texts)) << "the run said:\n" << f.texts.join(u'\n').toStdString();
                    expectAsToldUnchanged(f.texts, before, tablesIn(f.data.path()));
                }
                // The next start, with nothing failing.
                f.texts.clear();
                if (w.journalInOther)
                    w.run(f, {});
                else
                    pv::app::runStartupMerge(f.data.path());
                EXPECT_FALSE(toldDamaged(f.texts)) << f.texts.join(u'\n').toStdString();
                EXPECT_FALSE(QFile::exists(at(folder, pv::dbf::kJournal)));
                if (w.outcome) {
                    EXPECT_EQ(tablesIn(f.data.path()), w.outcome(f));
                    if (w.journalInOther)
                        EXPECT_EQ(tablesIn(f.other.path()), tablesIn(f.data.path()));
                }
            }
        }
        EXPECT_FALSE(seen.empty()) << w.name;
        for (const auto &[journal, where] : seen)
            EXPECT_TRUE(readBack(journal)) << where << ":\n" << journal.toStdString();
    }
}

// The merge's rename fails, so it is undone, and the erasure of its merged
// table fails once: the user is told the merge is undone and tried again at
// the next start, and so it is. The next start finishes the undo, asks the
// previous-version question again, and merges.
TEST(JournalWriters, AMergeUndoneWhoseErasureFailedIsFinishedAndAskedAgain)
{
    Folders f;
    writeUser(f.data.path());
    writeDelivered(f.data.path());
    const Tables before = tablesIn(f.data.path());
    bool erasureFailed = false;
    runMerge(f, [&](const QString &step) {
        if (step == QLatin1String("rename temp.dbf layout.dbf"))
            return false;
        if (step == QLatin1String("erase temp.dbf") && !erasureFailed) {
            erasureFailed = true;
            return false;
        }
        return true;
    });
    ASSERT_TRUE(erasureFailed);
    ASSERT_TRUE(f.asked);
    EXPECT_TRUE(f.texts.join(u'\n').contains("the merge will be tried again at the next start"))
        << f.texts.join(u'\n').toStdString();
    ASSERT_TRUE(QFile::exists(at(f.data.path(), pv::dbf::kJournal))) << "nothing stayed for the next start";
    EXPECT_EQ(layoutsIn(f.data.path()), before.layouts);

    f.texts.clear();
    f.asked = false;
    EXPECT_TRUE(pv::app::runStartupMerge(f.data.path()));
    EXPECT_FALSE(toldDamaged(f.texts)) << f.texts.join(u'\n').toStdString();
    EXPECT_TRUE(f.asked) << "the merge was not tried again";
    EXPECT_FALSE(QFile::exists(at(f.data.path(), pv::dbf::kJournal)));
    EXPECT_FALSE(QFile::exists(at(f.data.path(), "temp.dbf")));
    EXPECT_EQ(layoutsIn(f.data.path()), mergedLayouts());
    EXPECT_EQ(formatsIn(f.data.path()), mergedFormats());
}

} // namespace journal_writers_test
