// The undo of each writer (a restore, a table merged from copies, a delivered
// table installed, the user's tables set aside), cut short or failing at
// each of its calls, then two starts: every table reads whole, the set is
// wholly as before or wholly as after, and what each step told the user is
// what the folder holds.
#include "app/startup_merge.h"
#include "tools/backup.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/child.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace undo_faults_test {

using namespace mergefx;
using pv::gui::Reply;

namespace {

enum class Fault { Kill, NoSpace, FailOnce, FailLasting, Torn };

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::Kill: return "kill at ";
    case Fault::NoSpace: return "disk full at ";
    case Fault::FailOnce: return "I/O error once at ";
    case Fault::FailLasting: return "lasting I/O error from ";
    case Fault::Torn: return "torn write at ";
    }
    return "";
}

// A call of a run: a file step ("copy layout.dbf.prv layout.dbf.pbk"), or a
// write, sync or in-place write the engine makes to a file.
QString callName(pv::dbf::FileCall call)
{
    switch (call) {
    case pv::dbf::FileCall::Write: return QStringLiteral("write");
    case pv::dbf::FileCall::Sync: return QStringLiteral("sync");
    case pv::dbf::FileCall::InPlace: return QStringLiteral("in-place write");
    }
    return {};
}

struct Folders
{
    pvtest::TempDataFolder data;
    pvtest::TempDataFolder other;
    bool setAside = false; // answers No to the previous-version question
    QStringList texts;
    pv::gui::ScopedAnswerer boxes{[this](const pv::gui::BoxRequest &r) {
        texts << r.caption + QStringLiteral(" | ") + r.text;
        if (r.text.startsWith(QLatin1String("Data files from a previous version")))
            return setAside ? Reply::No : Reply::Yes;
        if (r.caption == QLatin1String("WARNING!!"))
            return Reply::Yes; // "Are you sure?"
        return Reply::Ok;
    }};
    pv::gui::ScopedDialogRunner dialogs{[](pv::gui::Dialog &d) { d.ENDDIALOG(1); }};
    pv::gui::ScopedFileAnswerer folders{[this](const pv::gui::FileDialogRequest &) { return other.path(); }};
};

struct Writer
{
    const char *name;
    void (*prepare)(Folders &);
    void (*run)(Folders &, const pv::dbf::FileStepHook &);
    // The step that keeps failing, so that the run is undone.
    const char *failing;
    Tables (*after)(Folders &);
    bool restore; // a start does not do it again
    bool copies;  // its undo puts back copies of old files
};

void runMerge(Folders &f, const pv::dbf::FileStepHook &hook)
{
    pv::app::MergeOptions options;
    options.beforeStep = hook;
    pv::app::runStartupMerge(f.data.path(), options);
}

void runRestore(Folders &f, const pv::dbf::FileStepHook &hook)
{
    pv::tools::GETDATAFILES({nullptr, f.data.path(), false, hook});
}

const Writer kWriters[] = {
    {"a restore",
     [](Folders &f) { writeUserAndBackup(f.data.path(), f.other.path()); },
     runRestore, "rename layout.dbt.new layout.dbt", [](Folders &f) { return tablesIn(f.other.path()); },
     true, true},
    {"a table merged from copies",
     [](Folders &f) {
         writeUser(f.data.path());
         writeDelivered(f.data.path());
     },
     runMerge, "rename temp.dbt layout.dbt",
     [](Folders &) { return Tables{mergedLayouts(), mergedFormats(), mergedSeating()}; }, false, true},
    {"a delivered table installed", [](Folders &f) { writeDelivered(f.data.path()); }, runMerge,
     "rename xlayout.dbf layout.dbf",
     [](Folders &) { return deliveredTables(); },
     false, false},
    {"the user's tables set aside",
     [](Folders &f) {
         f.setAside = true;
         writeUser(f.data.path());
         writeDelivered(f.data.path());
     },
     runMerge, "rename layout.dbt layout.olt",
     [](Folders &) { return deliveredTables(); },
     false, false},
};

// Injects one fault at one call of a run; with no fault, lists the calls.
struct Injector
{
    std::optional<Fault> fault;
    int at = -1;
    const char *failing = nullptr;
    QStringList calls;
    QString lasting; // the call that fails from now on
    QString journal; // when set, whether it is there at each call
    QList<bool> journalThere;

    // True when the call goes through; exits the process for a kill.
    bool pass(const QString &call, bool write)
    {
        const int k = int(calls.size());
        calls << call;
        if (!journal.isEmpty())
            journalThere << QFileInfo::exists(journal);
        if (failing && call == QLatin1String(failing))
            return false;
        if (!lasting.isEmpty() && call == lasting)
            return false;
        if (!fault || k != at)
            return true;
        switch (*fault) {
        case Fault::Kill: ::_exit(0);
        case Fault::Torn:
        case Fault::NoSpace: return !write;
        case Fault::FailOnce: return false;
        case Fault::FailLasting: lasting = call; return false;
        }
        return true;
    }
};

// Runs w with inj's hooks; where the fault ends the process, in a child.
// False when the run ended the process (a kill or a torn write).
bool runWith(const Writer &w, Folders &f, Injector &inj)
{
    const auto step = [&](const QString &s) { return inj.pass(s, false); };
    const auto file = [&](pv::dbf::FileCall call) {
        const bool write = call == pv::dbf::FileCall::Write;
        const int k = int(inj.calls.size());
        if (inj.fault == Fault::Torn && k == inj.at && write) {
            inj.calls << callName(call);
            return pv::dbf::WriteFault::Torn;
        }
        if (inj.pass(callName(call), write))
            return pv::dbf::WriteFault::None;
        return inj.fault == Fault::NoSpace ? pv::dbf::WriteFault::NoSpace : pv::dbf::WriteFault::IoError;
    };
    const bool ends = inj.fault == Fault::Kill || inj.fault == Fault::Torn;
    if (!ends) {
        const auto before = pv::dbf::setFaultHook(file);
        const auto restore = qScopeGuard([&] { pv::dbf::setFaultHook(before); });
        w.run(f, step);
        return true;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        pv::dbf::setFaultHook(file);
        w.run(f, step);
        ::_exit(3);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the run crashed";
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

// Where the undo in calls that begins at from ends: past the erasure of the
// undo's own journal, which follows the write of that journal. 0 when it
// never ends.
int undoEnd(const QStringList &calls, int from)
{
    const int written = int(calls.indexOf(QStringLiteral("write ") + pv::dbf::kJournal, from));
    if (written < 0)
        return 0;
    return int(calls.indexOf(QStringLiteral("erase ") + pv::dbf::kJournal, written)) + 1;
}

// The put-back copies in dir that no journal in force names: an undo that
// failed before its journal went in leaves none.
QStringList strayPutBacks(const QString &dir)
{
    QStringList named;
    if (const auto j = pv::dbf::readJournal(pv::dbf::FileFolder(dir)))
        for (const pv::dbf::JournalOp &op : j->ops)
            named << op.a;
    QStringList stray;
    for (const QString &name : filesIn(dir))
        if (name.endsWith(pv::dbf::kPutBack) && !named.contains(name))
            stray << name;
    return stray;
}

// A start of the program on the folder: it takes the folder, which
// finishes or undoes what a run left, and merges what is delivered.
QStringList start(Folders &f)
{
    QStringList told;
    pv::dbf::guardFolder(f.data.path());
    pv::dbf::setNoticeHook([&](const QString &t) { told << t; });
    const auto clear = qScopeGuard([] {
        pv::dbf::setNoticeHook({});
        pv::dbf::guardFolder(QString());
    });
    f.texts.clear();
    pv::app::runStartupMerge(f.data.path());
    return told + f.texts;
}

// What a text says the folder now holds of a restore: the restored set,
// the set before it, or nothing either way.
enum class Says { Nothing, Before, After };

Says restoreSays(const QStringList &texts)
{
    Says says = Says::Nothing;
    for (const QString &t : texts) {
        if (t.contains(QLatin1String("Restore is complete")) || t.contains(QLatin1String("It has now been completed")))
            says = Says::After;
        if (t.contains(QLatin1String("as they were before it")))
            says = Says::Before;
    }
    return says;
}

bool toldDamaged(const QStringList &texts)
{
    for (const QString &t : texts)
        if (t.contains(QLatin1String("damaged")) || t.contains(QLatin1String("not a plain file")))
            return true;
    return false;
}

bool toldHalfDone(const QStringList &texts)
{
    for (const QString &t : texts)
        if (t.contains(QLatin1String("neither completed nor undone")) || t.contains(QLatin1String("half replaced")))
            return true;
    return false;
}

} // namespace

TEST(UndoFaults, AnUndoCutShortOrFailingAtAnyCallLosesNothingAndTellsTheTruth)
{
    for (const Writer &w : kWriters) {
        QStringList calls;
        {
            Folders f;
            w.prepare(f);
            Injector inj;
            inj.failing = w.failing;
            runWith(w, f, inj);
            calls = inj.calls;
        }
        // The calls of the undo: from the last try of the step that keeps
        // failing to the erasure of the undo's journal. A merge goes on to
        // the next table after it.
        const int undoFrom = int(calls.lastIndexOf(QString::fromLatin1(w.failing))) + 1;
        ASSERT_GT(undoFrom, 0) << w.name << ": the failing step never came";
        const int undoTo = undoEnd(calls, undoFrom);
        ASSERT_GT(undoTo, undoFrom) << w.name << ": nothing was undone";
        for (const Fault fault : {Fault::Kill, Fault::NoSpace, Fault::FailOnce, Fault::FailLasting, Fault::Torn}) {
            for (int k = undoFrom; k < undoTo; ++k) {
                const bool write = calls.at(k) == QLatin1String("write");
                if ((fault == Fault::NoSpace || fault == Fault::Torn) && !write)
                    continue;
                const std::string where = std::string(w.name) + ": " + faultName(fault) + calls.at(k).toStdString()
                                          + " (call " + std::to_string(k) + ")";
                SCOPED_TRACE(where);
                Folders f;
                w.prepare(f);
                const Tables before = tablesIn(f.data.path());
                const Tables after = w.after(f);
                ASSERT_NE(before, after);
                Injector inj;
                inj.fault = fault;
                inj.at = k;
                inj.failing = w.failing;
                const bool ran = runWith(w, f, inj);
                const QStringList said = f.texts;
                EXPECT_FALSE(toldDamaged(said)) << said.join(u'\n').toStdString();
                if (ran)
                    EXPECT_EQ(strayPutBacks(f.data.path()), QStringList()) << said.join(u'\n').toStdString();
                const Tables now = tablesIn(f.data.path());
                if (w.restore && ran) {
                    // What the run said is what the folder holds.
                    const Says says = restoreSays(said);
                    if (says == Says::Before)
                        EXPECT_EQ(now, before) << said.join(u'\n').toStdString();
                    if (says == Says::After)
                        EXPECT_EQ(now, after) << said.join(u'\n').toStdString();
                }
                // Two starts, nothing failing.
                for (int n = 1; n <= 2; ++n) {
                    SCOPED_TRACE("start " + std::to_string(n));
                    const QStringList told = start(f);
                    EXPECT_FALSE(toldDamaged(told) || toldHalfDone(told)) << told.join(u'\n').toStdString();
                    EXPECT_FALSE(QFile::exists(at(f.data.path(), pv::dbf::kJournal)))
                        << told.join(u'\n').toStdString();
                    const Tables held = tablesIn(f.data.path());
                    if (!w.restore) {
                        // The merge is tried again and goes in.
                        EXPECT_EQ(held, after) << told.join(u'\n').toStdString();
                        continue;
                    }
                    EXPECT_TRUE(held == before || held == after) << told.join(u'\n').toStdString();
                    const Says says = restoreSays(told);
                    if (says == Says::Before)
                        EXPECT_EQ(held, before) << told.join(u'\n').toStdString();
                    if (says == Says::After)
                        EXPECT_EQ(held, after) << told.join(u'\n').toStdString();
                    if (n == 2)
                        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
                }
                // Nothing the run made for itself is left once it is over.
                for (const QString &name : filesIn(f.data.path()))
                    for (const QString &scratch : {pv::dbf::kStaged, pv::dbf::kPrevious, pv::dbf::kPutBack})
                        EXPECT_FALSE(name.endsWith(scratch)) << name.toStdString();
            }
        }
    }
}

// A power cut changes nothing here that a fault at a call can show, so the
// order of the undo's calls is what is judged: a journal is in force at
// each of them, the undo's taking the place of the one undone in one step;
// and each put-back copy is written and synced, and the folder synced,
// before the undo's journal names them.
TEST(UndoFaults, AnUndoKeepsAJournalInForceAndItsCopiesOnDiskBeforeItsJournalNamesThem)
{
    for (const Writer &w : kWriters) {
        SCOPED_TRACE(w.name);
        Folders f;
        w.prepare(f);
        Injector inj;
        inj.failing = w.failing;
        inj.journal = at(f.data.path(), pv::dbf::kJournal);
        runWith(w, f, inj);
        const QStringList &calls = inj.calls;
        const int undoFrom = int(calls.lastIndexOf(QString::fromLatin1(w.failing))) + 1;
        ASSERT_GT(undoFrom, 0) << "the failing step never came";
        const int undoTo = undoEnd(calls, undoFrom);
        ASSERT_GT(undoTo, undoFrom) << calls.mid(undoFrom).join(u'\n').toStdString();
        for (int k = undoFrom; k < undoTo; ++k)
            EXPECT_TRUE(inj.journalThere.at(k)) << "no journal at " << calls.at(k).toStdString() << " (call " << k
                                                << ")";

        // Up to the write of the undo's journal, each put-back copy, by
        // kind of call.
        const int written = int(calls.indexOf(QStringLiteral("write ") + pv::dbf::kJournal, undoFrom));
        QStringList order;
        for (int k = undoFrom; k <= written; ++k) {
            const QString &call = calls.at(k);
            order << (call.startsWith(QLatin1String("copy ")) && call.endsWith(pv::dbf::kPutBack) ? QStringLiteral("copy")
                                                                                                  : call);
        }
        const QString seen = order.join(QStringLiteral(" / "));
        if (!w.copies) {
            EXPECT_EQ(seen, QStringLiteral("write ") + pv::dbf::kJournal);
            continue;
        }
        static const QRegularExpression copiesFirst(
            QStringLiteral("^(copy( / write)+ / sync / )+sync folder / write %1$")
                .arg(QRegularExpression::escape(pv::dbf::kJournal)));
        EXPECT_TRUE(copiesFirst.match(seen).hasMatch()) << seen.toStdString();
    }
}

namespace {

// The restore's folders as a shared folder holds them: the data folder
// open to all (mode 1777, as /tmp), its files nobody's but the seating
// blocks, which are another user's, so that nobody's restore cannot
// replace them; the backup readable by all.
void shareFolders(Folders &f, const pvtest::SystemUser &user, const pvtest::SystemUser &other)
{
    const auto give = [](const QString &path, const pvtest::SystemUser &to, mode_t mode) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), to.uid, to.gid), 0) << path.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    };
    ASSERT_EQ(::chmod(QFile::encodeName(f.data.path()).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(f.other.path()).constData(), 0755), 0);
    for (const QString &name : QDir(f.data.path()).entryList(QDir::Files))
        give(at(f.data.path(), name), name == QLatin1String("seating.dbf") ? other : user, 0666);
    for (const QString &name : QDir(f.other.path()).entryList(QDir::Files))
        ASSERT_EQ(::chmod(QFile::encodeName(at(f.other.path(), name)).constData(), 0644), 0);
}

const QByteArray kTextsApart = "\x1e";

} // namespace

// In a shared folder, a restore by one user cannot replace the seating
// blocks another user owns, and so it is undone; killed at any call of that
// undo, and then started twice as the same user, the data folder holds
// whole tables, wholly as before or as restored, as each text says.
TEST(UndoFaults, ARestoreUndoneInASharedFolderKilledAtAnyCallLosesNothing)
{
    const auto nobody = pvtest::systemUser("nobody");
    const auto daemon = pvtest::systemUser("daemon");
    if (!nobody || !daemon)
        GTEST_SKIP() << "needs root and two other users";
    const Writer &w = kWriters[0];
    const auto setUp = [&](Folders &f) {
        w.prepare(f);
        shareFolders(f, *nobody, *daemon);
    };
    // As nobody: the run, with inj's hooks, and what it said.
    const auto runAsNobody = [&](Folders &f, Injector &inj) {
        return pvtest::runInChild(
            [&]() -> QByteArray {
                const auto step = [&](const QString &s) { return inj.pass(s, false); };
                pv::dbf::setFaultHook([&](pv::dbf::FileCall call) {
                    return inj.pass(callName(call), call == pv::dbf::FileCall::Write) ? pv::dbf::WriteFault::None
                                                                                      : pv::dbf::WriteFault::IoError;
                });
                w.run(f, step);
                return (inj.calls.join(u'\n') + QString::fromLatin1(kTextsApart) + f.texts.join(u'\n')).toUtf8();
            },
            nobody);
    };
    QStringList calls;
    {
        Folders f;
        setUp(f);
        Injector inj;
        const pvtest::ChildOutcome out = runAsNobody(f, inj);
        ASSERT_TRUE(out.finished);
        const QList<QByteArray> parts = out.said.split(kTextsApart.at(0));
        ASSERT_EQ(parts.size(), 2) << out.said.toStdString();
        calls = QString::fromUtf8(parts[0]).split(u'\n');
        ASSERT_TRUE(QString::fromUtf8(parts[1]).contains("It has been undone")) << parts[1].toStdString();
    }
    const int undoFrom = int(calls.lastIndexOf(QStringLiteral("rename seating.dbf.new seating.dbf"))) + 1;
    ASSERT_GT(undoFrom, 0) << calls.join(u'\n').toStdString();
    const int undoTo = undoEnd(calls, undoFrom);
    ASSERT_GT(undoTo, undoFrom) << calls.join(u'\n').toStdString();
    for (int k = undoFrom; k < undoTo; ++k) {
        const std::string where = "kill at " + calls.at(k).toStdString() + " (call " + std::to_string(k) + ")";
        SCOPED_TRACE(where);
        Folders f;
        setUp(f);
        const Tables before = tablesIn(f.data.path());
        const Tables after = w.after(f);
        Injector inj;
        inj.fault = Fault::Kill;
        inj.at = k;
        ASSERT_TRUE(runAsNobody(f, inj).finished);
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE("start " + std::to_string(n));
            const pvtest::ChildOutcome out =
                pvtest::runInChild([&] { return start(f).join(u'\n').toUtf8(); }, nobody);
            ASSERT_TRUE(out.finished);
            const QStringList told = QString::fromUtf8(out.said).split(u'\n', Qt::SkipEmptyParts);
            EXPECT_FALSE(toldDamaged(told) || toldHalfDone(told)) << out.said.toStdString();
            EXPECT_FALSE(QFile::exists(at(f.data.path(), pv::dbf::kJournal))) << out.said.toStdString();
            const Tables held = tablesIn(f.data.path());
            // The seating blocks never went in: only the old set is whole.
            EXPECT_EQ(held, before) << out.said.toStdString();
            EXPECT_NE(restoreSays(told), Says::After) << out.said.toStdString();
            if (n == 2)
                EXPECT_TRUE(told.isEmpty()) << out.said.toStdString();
        }
    }
}

} // namespace undo_faults_test
