// A failure or a crash at each file step of the merge, followed by a normal
// start: the outcome is the one an undisturbed start gives.
#include "app/startup_merge.h"

#include <QFile>
#include <QScopeGuard>
#include <QMultiMap>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/dbfread.h"
#include "tests/support/tempdata.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"

namespace startup_merge_faults_test {

using namespace mergefx;
using pv::gui::Reply;

namespace {

struct SimulatedCrash
{
};

// Fail: the step reports failure. Crash: the merge stops dead at the step
// (open tables are still closed). Kill: the process ends at the step without
// closing or flushing anything.
enum class Fault { Fail, Crash, Kill };

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::Fail: return " failure at step ";
    case Fault::Crash: return " crash at step ";
    case Fault::Kill: return " kill at step ";
    }
    return "";
}

// Every memo text a layout of the fixtures carries, by key.
QMultiMap<QString, QString> knownNotes()
{
    QMultiMap<QString, QString> notes;
    for (const auto &rows : {userLayouts(), deliveredLayouts(), std::vector<LayoutRow>{{"T201", "Ancient", "older memo"}}})
        for (const LayoutRow &r : rows)
            notes.insert(r.lode + "|" + r.foid + "|", r.note);
    return notes;
}

struct Scenario
{
    const char *name;
    void (*prepare)(const QString &dir);
    Reply answer; // to the previous-version question, whenever it comes
    Snapshot layouts, formats, seating;
};

void userAndDelivered(const QString &dir)
{
    writeUser(dir);
    writeDelivered(dir);
    writeLayouts(dir, "_layout", {{"T201", "Ancient", "older memo"}});
}

void deliveredOnly(const QString &dir) { writeDelivered(dir); }

void userAndDeliveredWithoutOlder(const QString &dir)
{
    writeUser(dir);
    writeDelivered(dir);
}

Snapshot with(Snapshot s, const QString &key, const QString &value)
{
    s.insert(key, value);
    return s;
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> out;
    out.push_back({"merge", userAndDelivered, Reply::Yes,
                   with(mergedLayouts(), "Ancient|T201|", "older memo"), mergedFormats(), mergedSeating()});
    pvtest::TempDataFolder probe;
    writeDelivered(probe.path());
    const Snapshot layouts = layoutsIn(probe.path(), "xlayout.dbf");
    const Snapshot formats = formatsIn(probe.path(), "xformats.dbf");
    const Snapshot seating = seatingIn(probe.path(), "xseating.dbf");
    out.push_back({"install", deliveredOnly, Reply::Yes, layouts, formats, seating});
    // After a confirmed No the delivered tables stand alone; the user's data
    // must survive as the old-file copies (checked below).
    out.push_back({"discard", userAndDeliveredWithoutOlder, Reply::No, layouts, formats, seating});
    return out;
}

pv::gui::Answerer answering(Reply answer)
{
    return [answer](const pv::gui::BoxRequest &r) {
        if (r.caption == QLatin1String("WARNING!!"))
            return Reply::Yes; // "Are you sure?"
        return answer;
    };
}

QStringList stepsOf(const Scenario &s)
{
    pvtest::TempDataFolder dir;
    s.prepare(dir.path());
    QStringList steps;
    pv::gui::ScopedAnswerer answer(answering(s.answer));
    pv::app::MergeOptions options;
    options.beforeStep = [&](const QString &step) {
        steps << step;
        return true;
    };
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path(), options));
    return steps;
}

void expectOutcome(const Scenario &s, const QString &dir, const std::string &where)
{
    EXPECT_EQ(layoutsIn(dir), s.layouts) << where;
    EXPECT_EQ(formatsIn(dir), s.formats) << where;
    EXPECT_EQ(seatingIn(dir), s.seating) << where;
    for (const char *gone : {"xlayout.dbf", "xlayout.dbt", "xformats.dbf", "xseating.dbf", "merge.jnl", "temp.dbf",
                             "temp.dbt", "_layout.dbf", "_layout.dbt"})
        EXPECT_FALSE(QFile::exists(at(dir, gone))) << where << ": " << gone;
    if (QString(s.name) == QLatin1String("discard")) {
        QFile::copy(at(dir, "layout.olf"), at(dir, "oldlay.dbf"));
        QFile::copy(at(dir, "layout.olt"), at(dir, "oldlay.dbt"));
        QFile::copy(at(dir, "formats.olf"), at(dir, "oldfmt.dbf"));
        QFile::copy(at(dir, "seating.olf"), at(dir, "oldseat.dbf"));
        EXPECT_EQ(layoutsIn(dir, "oldlay.dbf").size(), 3) << where;
        EXPECT_EQ(layoutsIn(dir, "oldlay.dbf").value("Gala|T301|"),
                  "user memo: gala night, the long version of this note")
            << where;
        EXPECT_EQ(formatsIn(dir, "oldfmt.dbf"), Snapshot({{"T301|", "user T301 adjusted"}, {"C901|", "user custom"}}))
            << where;
        EXPECT_EQ(seatingIn(dir, "oldseat.dbf").size(), 2) << where;
    }
}

void runWithFault(const Scenario &s, int faultAt, Fault fault)
{
    const std::string where = std::string(s.name) + faultName(fault) + std::to_string(faultAt);
    pvtest::TempDataFolder dir;
    s.prepare(dir.path());
    pv::gui::ScopedAnswerer answer(answering(s.answer));
    {
        int seen = 0;
        pv::app::MergeOptions options;
        options.beforeStep = [&](const QString &) {
            if (seen++ != faultAt)
                return true;
            if (fault == Fault::Kill)
                ::_exit(0);
            if (fault == Fault::Crash)
                throw SimulatedCrash{};
            return false;
        };
        if (fault == Fault::Kill) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                pv::app::runStartupMerge(dir.path(), options);
                ::_exit(3); // the step was never reached
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << where << ": the kill step was never reached";
        } else {
            try {
                pv::app::runStartupMerge(dir.path(), options);
                EXPECT_EQ(fault, Fault::Fail) << where << ": the crash step was never reached";
            } catch (const SimulatedCrash &) {
            }
        }
    }
    // What the next start finds once the interrupted step is finished: no
    // layout table, or one whose every record reads its own memo.
    EXPECT_TRUE(pv::app::finishInterruptedMerge(dir.path())) << where;
    if (QFile::exists(at(dir.path(), "layout.dbf"))) {
        const Snapshot between = layoutsIn(dir.path());
        EXPECT_FALSE(between.contains("!")) << where << ": " << between.value("!").toStdString();
        for (auto it = between.cbegin(); it != between.cend(); ++it)
            EXPECT_TRUE(knownNotes().contains(it.key(), it.value()))
                << where << ": " << it.key().toStdString() << " reads " << it.value().toStdString();
    }

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path())) << where;
    expectOutcome(s, dir.path(), where);
}

} // namespace

TEST(StartupMergeFaults, UndisturbedRunGivesTheExpectedTables)
{
    for (const Scenario &s : scenarios()) {
        pvtest::TempDataFolder dir;
        s.prepare(dir.path());
        pv::gui::ScopedAnswerer answer(answering(s.answer));
        ASSERT_TRUE(pv::app::runStartupMerge(dir.path()));
        expectOutcome(s, dir.path(), s.name);
    }
}

TEST(StartupMergeFaults, FailureAtAnyStepThenNormalStartLosesNothing)
{
    for (const Scenario &s : scenarios()) {
        const QStringList steps = stepsOf(s);
        ASSERT_FALSE(steps.isEmpty()) << s.name;
        for (int i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps.at(i).toStdString());
            runWithFault(s, i, Fault::Fail);
        }
    }
}

TEST(StartupMergeFaults, CrashAtAnyStepThenNormalStartLosesNothing)
{
    for (const Scenario &s : scenarios()) {
        const QStringList steps = stepsOf(s);
        for (int i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps.at(i).toStdString());
            runWithFault(s, i, Fault::Crash);
        }
    }
}

TEST(StartupMergeFaults, ProcessKilledAtAnyStepThenNormalStartLosesNothing)
{
    for (const Scenario &s : scenarios()) {
        const QStringList steps = stepsOf(s);
        for (int i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps.at(i).toStdString());
            runWithFault(s, i, Fault::Kill);
        }
    }
}

TEST(StartupMergeFaults, CrashWhileFinishingAnInterruptedMergeIsFinishedLater)
{
    const Scenario s = scenarios().front();
    const QStringList steps = stepsOf(s);
    // Crash right after the layout journal is written, then again at the
    // first rename of the recovery.
    const int journal = int(steps.indexOf("write merge.jnl"));
    ASSERT_GE(journal, 0);
    pvtest::TempDataFolder dir;
    s.prepare(dir.path());
    pv::gui::ScopedAnswerer answer(answering(s.answer));
    for (int crashAt : {journal + 1, 0}) {
        int seen = 0;
        pv::app::MergeOptions options;
        options.beforeStep = [&](const QString &) {
            if (seen++ == crashAt)
                throw SimulatedCrash{};
            return true;
        };
        EXPECT_THROW(pv::app::runStartupMerge(dir.path(), options), SimulatedCrash);
        EXPECT_TRUE(QFile::exists(at(dir.path(), "merge.jnl")));
    }
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
    expectOutcome(s, dir.path(), "double crash");
}

TEST(StartupMergeFaults, CrashWhilePuttingBackARefusedTableLosesNothing)
{
    const Scenario s = scenarios().front();
    // The steps of putting the old pair back, seen once without a crash.
    QStringList undoSteps;
    {
        pvtest::TempDataFolder dir;
        s.prepare(dir.path());
        pv::gui::ScopedAnswerer answer(answering(s.answer));
        bool refused = false;
        pv::app::MergeOptions options;
        options.beforeStep = [&](const QString &step) {
            if (refused)
                undoSteps << step;
            if (step == QLatin1String("check layout.dbf") && !refused) {
                refused = true;
                return false;
            }
            return true;
        };
        pv::app::runStartupMerge(dir.path(), options);
    }
    ASSERT_GE(undoSteps.size(), 3);
    for (int crashAt = 0; crashAt < undoSteps.size(); ++crashAt) {
        SCOPED_TRACE(undoSteps.at(crashAt).toStdString());
        pvtest::TempDataFolder dir;
        s.prepare(dir.path());
        pv::gui::ScopedAnswerer answer(answering(s.answer));
        int after = -1;
        pv::app::MergeOptions options;
        options.beforeStep = [&](const QString &step) {
            if (after >= 0 && after++ == crashAt)
                throw SimulatedCrash{};
            if (step == QLatin1String("check layout.dbf") && after < 0) {
                after = 0;
                return false;
            }
            return true;
        };
        EXPECT_THROW(pv::app::runStartupMerge(dir.path(), options), SimulatedCrash);
        EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
        expectOutcome(s, dir.path(), "crash while putting back");
        QFile::copy(at(dir.path(), "layout.olf"), at(dir.path(), "oldlay.dbf"));
        QFile::copy(at(dir.path(), "layout.olt"), at(dir.path(), "oldlay.dbt"));
        EXPECT_EQ(layoutsIn(dir.path(), "oldlay.dbf").size(), 3);
    }
}

} // namespace startup_merge_faults_test

namespace startup_merge_faults_test {

// The merge of the layouts has put every file in place, but its journal
// cannot be written down to its erasures, nor one delivered file removed,
// start after start. Meanwhile the user deletes layouts and adds
// one, each open of the table finishing the journal again: the merge is
// never undone, whatever the table now holds, and what the user did stays.
// The message names only the file that was tried and could not go.
TEST(StartupMergeFaults, AMergePastItsRenamesIsOnlyFinishedWhateverIsSavedSince)
{
    pvtest::TempDataFolder dir;
    userAndDeliveredWithoutOlder(dir.path());
    pv::dbf::guardFolder(dir.path());
    QStringList told;
    // Every hook set here is cleared however the test ends, so that one
    // failure does not spread to the tests after it.
    const auto clear = qScopeGuard([] {
        pv::dbf::setNoticeHook({});
        pv::dbf::guardFolder(QString());
    });
    // As for a user who may write the tables but not make files in the folder.
    const auto stuck = [](const QString &step) {
        return step != QLatin1String("erase xlayout.dbf") && step != QLatin1String("write merge.jnl");
    };
    const pv::dbf::FileStepHook before = pv::dbf::setFolderStepHook(stuck);
    const auto restore = qScopeGuard([&] { pv::dbf::setFolderStepHook(before); });
    QStringList said;
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        if (r.caption == QLatin1String("WARNING!!!") && !r.text.contains("INCLUDE ANY UNIQUE RECORDS"))
            said << r.text;
        return Reply::Yes;
    });
    pv::dbf::setNoticeHook([&](const QString &t) { told << t; });
    int journals = 0;
    pv::app::MergeOptions options;
    options.beforeStep = [&](const QString &step) {
        // The first is the merge's own; the next, its rewrite down to the
        // erasures, fails as every later one does.
        if (step == QLatin1String("write merge.jnl") && ++journals == 1)
            return true;
        return stuck(step);
    };
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path(), options));
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].startsWith("The delivered layouts have been merged into yours, but files the merge replaced "
                                   "could not all be removed yet:\n\nxlayout.dbf: "))
        << said[0].toStdString();
    EXPECT_FALSE(said[0].contains("xlayout.dbt")) << said[0].toStdString();
    const auto journal = pv::dbf::readJournal(pv::dbf::FileFolder(dir.path()));
    ASSERT_TRUE(journal);
    ASSERT_TRUE(std::any_of(journal->ops.begin(), journal->ops.end(),
                            [](const pv::dbf::JournalOp &op) { return op.kind == pv::dbf::JournalOp::Check; }))
        << "the journal was written down to its erasures after all";

    Snapshot expected = mergedLayouts();
    for (const QString &gone : {"Dinner", "Sample"}) {
        DBSERVER t(FILESPEC(at(dir.path(), "layout.dbf")), true, false);
        ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
        for (t.GOTOP(); !t.EOF_() && t.FIELDGET("LODE").toString().trimmed() != gone; t.SKIP(1)) {
        }
        ASSERT_FALSE(t.EOF_()) << gone.toStdString();
        EXPECT_TRUE(t.RLOCK() && t.DELETE() && t.COMMIT()) << t.STATUS().toStdString();
        t.CLOSE();
        expected.remove(gone + (gone == QLatin1String("Dinner") ? "|T401|" : "|T501|"));
    }
    {
        DBSERVER t(FILESPEC(at(dir.path(), "layout.dbf")), true, false);
        ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("FOID", QStringLiteral("T601"));
        t.FIELDPUT("LODE", QStringLiteral("Added since"));
        t.FIELDPUT("NOTE", QStringLiteral("added memo"));
        EXPECT_TRUE(t.COMMIT()) << t.STATUS().toStdString();
        t.CLOSE();
        expected.insert("Added since|T601|", "added memo");
    }
    said.clear();
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
    EXPECT_TRUE(QFile::exists(at(dir.path(), "merge.jnl")));
    EXPECT_EQ(layoutsIn(dir.path()), expected);

    // Once the file can go, the journal goes with it.
    pv::dbf::setFolderStepHook(before);
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
    pv::dbf::setNoticeHook({});
    for (const QString &text : said + told)
        EXPECT_FALSE(text.contains("undone")) << text.toStdString();
    EXPECT_FALSE(QFile::exists(at(dir.path(), "merge.jnl")));
    EXPECT_FALSE(QFile::exists(at(dir.path(), "xlayout.dbf")));
    EXPECT_EQ(layoutsIn(dir.path()), expected);
    {
        DBSERVER t(FILESPEC(at(dir.path(), "layout.dbf")), true, true);
        EXPECT_EQ(t.checkWhole(), QString());
    }
    QStringList independent = pvtest::readWithDbfread(at(dir.path(), "layout.dbf"), {"LODE", "FOID", "NOTE"});
    QStringList engine;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        engine << QString(it.key()).replace('|', '/') + it.value();
    independent.sort();
    engine.sort();
    EXPECT_EQ(independent, engine);
}

} // namespace startup_merge_faults_test
