// Two copies of the program on one data folder: while one restores, merges
// delivered updates at its start or backs up, the other saves layouts.
// Nothing the saving copy was told is saved is lost, and no set of tables
// is mixed, as the table engine and an independent reader both see it.
#include "tests/app/two_copies_fixture.h"

#include "tests/app/shell_helpers.h"

#include "app/startup_merge.h"
#include "platform/dbf/filejournal.h"
#include "platform/gui/msgbox.h"

#include "platform/gui/waitwindow.h"
#include "tests/support/readonlymount.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace two_copies_test {

using namespace twofx;

namespace {

// Restore replaces the set while the other copy saves a new layout between
// its renames of layout.dbf and layout.dbt.
TEST_F(TwoCopies, ASaveDuringARestoreLandsWholeInTheRestoredSet)
{
    const Layouts backedUp = prepareBackup();

    OtherCopy copy([] { return save("Saved during the restore", "restore", 1500); });
    char seen = 0;
    BackupContext c = context();
    c.beforeStep = [&](const QString &step) {
        if (step.startsWith("rename layout.dbt.new"))
            seen = copy.release();
        return true;
    };
    texts.clear();
    EXPECT_TRUE(GETDATAFILES(c));
    EXPECT_EQ(texts.value(0), "Restore is complete | Data files have been restored.");
    EXPECT_EQ(seen, 'w') << "the other copy waits for the restore";
    ASSERT_TRUE(copy.finish()) << "the other copy saves once the restore is done";

    Layouts expected = backedUp;
    expected[kCode + "/Saved during the restore"] = slotTexts(values("restore", 1500));
    EXPECT_TRUE(wholeLayouts(data.path(), "after the restore") == expected);
}

// The start-up merge reads the user's layouts, builds the merged table and
// renames it into place; the other copy saves a new layout after the read.
TEST_F(TwoCopies, ASaveDuringTheStartupMergeIsKeptInTheMergedTable)
{
    ASSERT_TRUE(save("Before the update", "before", 800));
    Layouts expected = deliverUpdate(data.path(), wholeLayouts(data.path(), "before the merge"));

    OtherCopy copy([] { return save("Saved during the merge", "merge", 1500); });
    char seen = 0;
    app::MergeOptions options;
    options.beforeStep = [&](const QString &step) {
        if (step.startsWith("copy nustru.dbf temp.dbf"))
            seen = copy.release();
        return true;
    };
    EXPECT_TRUE(app::runStartupMerge(data.path(), options));
    EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
    EXPECT_EQ(seen, 'w') << "the other copy waits for the merge";
    ASSERT_TRUE(copy.finish());
    EXPECT_FALSE(QFile::exists(dataFile("xlayout.dbf")));

    expected[kCode + "/Saved during the merge"] = slotTexts(values("merge", 1500));
    EXPECT_TRUE(wholeLayouts(data.path(), "after the merge") == expected);
}

// A copy that has the layouts open (a designer) keeps them: the merge of
// that table waits for a start when it is closed, and says so.
TEST_F(TwoCopies, TheMergeLeavesATableAnotherCopyHasOpenForTheNextStart)
{
    ASSERT_TRUE(QFile::copy(dataFile("layout.dbf"), dataFile("xlayout.dbf")));
    ASSERT_TRUE(QFile::copy(dataFile("layout.dbt"), dataFile("xlayout.dbt")));
    const Layouts before = wholeLayouts(data.path(), "before the merge");
    Pipe opened, done;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tables::LAYOUTS held;
        opened.send(held.STATUS().isEmpty() ? "1" : "0");
        done.receiveOne();
        ::_exit(0);
    }
    ASSERT_EQ(opened.receiveOne(), '1');
    EXPECT_TRUE(app::runStartupMerge(data.path()));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("WARNING!!! | Another copy of Pellandrovick has your layouts open"))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("the merge will be tried again at the next start"));
    EXPECT_TRUE(QFile::exists(dataFile("xlayout.dbf")));
    done.send("x");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    texts.clear();
    EXPECT_TRUE(app::runStartupMerge(data.path()));
    EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(dataFile("xlayout.dbf")));
    EXPECT_TRUE(wholeLayouts(data.path(), "after the next start") == before);
}

// Backup copies the four files one after another; the other copy saves two
// layouts twice over between the copies of layout.dbf and layout.dbt, so
// that the blocks the first save frees are taken by the second.
TEST_F(TwoCopies, ABackupIsOneMomentsSetWhileAnotherCopySaves)
{
    ASSERT_TRUE(save("Gala", "gala 1", 900));
    ASSERT_TRUE(save("Ball", "ball 1", 900));
    const Layouts before = wholeLayouts(data.path(), "before the backup");
    chosen = other.path();

    OtherCopy copy([] {
        return save("Gala", "gala 2", 400) && save("Ball", "ball 2", 400) && save("Gala", "gala 3", 900)
               && save("Ball", "ball 3", 900);
    });
    char seen = 0;
    BackupContext c = context();
    c.beforeStep = [&](const QString &step) {
        if (step.startsWith("copy ") && step.endsWith("layout.dbt layout.dbt.new"))
            seen = copy.release();
        return true;
    };
    texts.clear();
    EXPECT_TRUE(SAVEDATAFILES(c));
    EXPECT_EQ(texts.value(0), "Backup is complete | Data files have been copied.");
    EXPECT_EQ(seen, 'w') << "the other copy waits for the backup";
    ASSERT_TRUE(copy.finish());

    EXPECT_TRUE(wholeLayouts(other.path(), "the backup") == before);
    Layouts after = before;
    after[kCode + "/Gala"] = slotTexts(values("gala 3", 900));
    after[kCode + "/Ball"] = slotTexts(values("ball 3", 900));
    EXPECT_TRUE(wholeLayouts(data.path(), "the data folder") == after);
}

// A start with nothing to do in the folder neither waits for another copy
// at work nor says anything; one with delivered printer settings waits for
// it and puts them in place only then.
TEST_F(TwoCopies, AStartWaitsForTheFolderOnlyForWorkAndPutsSettingsInPlaceUnderIt)
{
    ASSERT_TRUE(QFile::rename(dataFile("syssetnu.dbf"), dataFile("sysset.dbf")));
    ASSERT_TRUE(QFile::copy(dataFile("sysset.dbf"), other.file("syssetnu.dbf")));
    Pipe holding, done;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dbf::FolderHold hold;
        holding.send(hold.take(data.path()) ? "1" : "0");
        done.receiveOne();
        ::_exit(0);
    }
    // The other copy waits for a byte that only this process sends: sent
    // however this test ends, or the other copy never does.
    const auto letGo = qScopeGuard([&] {
        done.send("x");
        ::waitpid(child, nullptr, 0);
    });
    ASSERT_EQ(holding.receiveOne(), '1');
    QStringList waits;
    const dbf::WaitHook shown = dbf::setWaitHook([&](const QString &what) {
        waits << what;
        if (!what.isEmpty()) {
            EXPECT_TRUE(QFile::exists(dataFile("syssetnu.dbf"))) << "put in place before the folder was had";
            done.send("x"); // the other copy finishes now
        }
    });
    texts.clear();
    EXPECT_TRUE(app::runStartupMerge(data.path()));
    EXPECT_TRUE(waits.isEmpty()) << waits.join('|').toStdString();
    EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();

    ASSERT_TRUE(QFile::remove(dataFile("sysset.dbf")));
    ASSERT_TRUE(QFile::copy(other.file("syssetnu.dbf"), dataFile("syssetnu.dbf")));
    EXPECT_TRUE(app::runStartupMerge(data.path()));
    EXPECT_FALSE(waits.isEmpty());
    EXPECT_TRUE(QFile::exists(dataFile("sysset.dbf")));
    EXPECT_FALSE(QFile::exists(dataFile("syssetnu.dbf")));
    EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
    dbf::setWaitHook(shown);
    done.send("x");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

// A data folder on a read-only file system (a share mounted read-only):
// no copy can write in it, so nothing is locked; a start with nothing to
// merge says nothing, and a backup copies the set.
TEST_F(TwoCopies, AReadOnlyDataFolderIsBackedUpAndItsStartSaysNothing)
{
    ASSERT_TRUE(QFile::rename(dataFile("syssetnu.dbf"), dataFile("sysset.dbf")));
    chosen = other.path();
    const auto said = pvtest::onReadOnlyMount(data.path(), [&] {
        texts.clear();
        app::runStartupMerge(data.path());
        texts << "--";
        SAVEDATAFILES(context());
        return texts.join('\n').toUtf8();
    });
    if (!said)
        GTEST_SKIP() << "no read-only mount here: it needs root or a user namespace of this user's own";
    EXPECT_EQ(*said, "--\nBackup is complete | Data files have been copied.");
    for (const QString &name : backupSet())
        EXPECT_EQ(bytes(otherFile(name)), bytes(dataFile(name))) << name.toStdString();
    EXPECT_FALSE(QFile::exists(dataFile("pvpro.lck")));
}

// The same folder holding delivered updates and a lock file, read-only or
// only not writable for this user: the start asks nothing it could not
// carry out and says that nothing was merged.
TEST_F(TwoCopies, AReadOnlyDataFolderWithUpdatesSaysTheyWereNotMerged)
{
    for (const char *user : {"layout", "formats", "seating"}) {
        const QString name = QString::fromLatin1(user);
        ASSERT_TRUE(QFile::copy(dataFile(name + ".dbf"), dataFile("x" + name + ".dbf")));
    }
    ASSERT_TRUE(QFile::copy(dataFile("layout.dbt"), dataFile("xlayout.dbt")));
    {
        QFile lock(dataFile(dbf::kFolderLockFile));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    const auto report = pvtest::onUnwritableFolder(data.path(), [&] {
        QStringList told;
        gui::ScopedAnswerer yes([&](const gui::BoxRequest &r) {
            told << r.caption + " | " + r.text;
            return gui::Reply::Yes;
        });
        app::runStartupMerge(data.path());
        return told.join('\n').toUtf8();
    });
    if (!report)
        GTEST_SKIP() << "this user writes in any folder and may not mount one read-only";
    const QString said = QString::fromUtf8(*report);
    EXPECT_TRUE(said.startsWith("WARNING!!! | The data folder cannot be written")) << said.toStdString();
    EXPECT_TRUE(said.contains("the delivered updates were not merged")) << said.toStdString();
    EXPECT_FALSE(said.contains('\n')) << "one message, and no question: " << said.toStdString();
}

// Once the wait window is up (looked for until two minutes have passed):
// notes that the event loop ran and what the wait window says, does what
// else is given, then lets the other copy finish. The look stops with the
// timer returned.
std::unique_ptr<QTimer> lookDuringTheWait(bool &ran, QString &shown, const Pipe &done,
                                          std::function<void()> also = {})
{
    auto poll = std::make_unique<QTimer>();
    QElapsedTimer since;
    since.start();
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, since, &ran, &shown, &done, also] {
        auto *w = qobject_cast<gui::WaitWindow *>(QApplication::activeModalWidget());
        if (!w && since.elapsed() < 120000)
            return;
        timer->stop();
        if (w) {
            ran = true;
            shown = w->text();
            if (also)
                also();
        }
        done.send("x"); // the other copy finishes now
    });
    poll->start(20);
    return poll;
}

// A save that has to wait for another copy shows the busy cursor and says in
// the status bar what it waits for, until the wait is over.
TEST(TwoCopiesShell, AWaitForAnotherCopyIsShownUntilItEnds)
{
    pvtest::TempDataFolder dir(true);
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    Pipe done;
    const pid_t child = holdFolderElsewhere(dir.path(), done);
    ASSERT_GT(child, 0);
    const auto letGo = qScopeGuard([&] {
        done.send("x");
        ::waitpid(child, nullptr, 0);
    });
    QStringList seen;
    dbf::WaitHook shown = dbf::setWaitHook({});
    ASSERT_TRUE(shown);
    dbf::setWaitHook([&](const QString &what) {
        shown(what);
        const QCursor *cursor = QApplication::overrideCursor();
        seen << shell->statusBar()->currentMessage() + " | "
                    + (cursor && cursor->shape() == Qt::WaitCursor ? "waiting" : "normal");
        if (!what.isEmpty())
            done.send("x"); // the other copy finishes now
    });
    EXPECT_TRUE(save("Saved after a wait", "wait", 100));
    dbf::setWaitHook(shown);
    done.send("x"); // in case it was not waited for
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(seen.size(), 2) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen[0].startsWith("Waiting for another copy of Pellandrovick")) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].endsWith(" | waiting")) << seen[0].toStdString();
    EXPECT_EQ(seen[1], " | normal");
    shellfx::shutDown();
}

} // namespace

namespace {

// While a save waits for another copy the event loop runs: a wait window
// says what is waited for, and a click on a window that was open meanwhile
// starts nothing; once the wait is over the same click works.
TEST(TwoCopiesShell, AWaitKeepsTheWindowsAliveAndTakesNoInput)
{
    pvtest::TempDataFolder dir(true);
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    QPushButton button(QStringLiteral("Save"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    Pipe done;
    const pid_t child = holdFolderElsewhere(dir.path(), done);
    ASSERT_GT(child, 0);
    bool ran = false;
    QString shown;
    const auto look = lookDuringTheWait(ran, shown, done, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    EXPECT_TRUE(save("Saved after a wait", "wait", 100));
    done.send("x"); // in case the timer never ran
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(ran) << "the event loop did not run during the wait";
    EXPECT_TRUE(shown.startsWith("Waiting for another copy of Pellandrovick")) << shown.toStdString();
    EXPECT_EQ(clicks, 0) << "a click during the wait reached its window";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the wait window stays";
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    shellfx::shutDown();
}

} // namespace

namespace {

// A start opens the data files before its main window is made. While
// another copy has the folder alone it waits as any wait does: in a wait
// window, with the event loop running; and a restore it finds cut short it
// finishes and tells the user, as any other copy would.
TEST(TwoCopiesShell, AStartThatWaitsShowsItsWaitWindow)
{
    pvtest::TempDataFolder dir(true);
    Pipe done;
    const pid_t child = holdFolderElsewhere(dir.path(), done);
    ASSERT_GT(child, 0);
    bool ran = false;
    QString shown;
    const auto look = lookDuringTheWait(ran, shown, done);
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    done.send("x"); // in case the timer never ran
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(ran) << "the event loop did not run while the start waited";
    EXPECT_TRUE(shown.startsWith("Waiting for another copy of Pellandrovick")) << shown.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the wait window stays";
    shellfx::shutDown();
}

TEST(TwoCopiesShell, AStartThatFinishesARestoreCutShortSaysSo)
{
    pvtest::TempDataFolder dir(true);
    const dbf::FileFolder f(dir.path());
    ASSERT_TRUE(f.copy("layout.dbf", "layout.dbf.new"));
    ASSERT_TRUE(f.copy("layout.dbf", "layout.dbf.prv"));
    ASSERT_TRUE(dbf::writeJournal(f,
                                  {{dbf::JournalOp::Rename, "layout.dbf.new", "layout.dbf"},
                                   {dbf::JournalOp::Undo, "layout.dbf.prv", "layout.dbf"},
                                   {dbf::JournalOp::Erase, "layout.dbf.prv"}},
                                  dbf::JournalKind::Restore));
    QStringList told;
    gui::ScopedAnswerer answer([&](const gui::BoxRequest &r) {
        told << r.text;
        return gui::Reply::Ok;
    });
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.exists("merge.jnl"));
    EXPECT_FALSE(f.exists("layout.dbf.prv"));
    EXPECT_EQ(told.filter("A restore of the data files was cut short. It has now been completed.").size(), 1)
        << told.join('\n').toStdString();
    EXPECT_TRUE(!app::OSPLASH || !app::OSPLASH->isVisible()) << "the splash, kept on top, hides the box";
    shellfx::shutDown();
}

} // namespace

} // namespace two_copies_test
