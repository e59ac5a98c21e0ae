/*
 * Tests of runStartupMerge on a temporary data folder filled by the fixture helpers, with user
 * tables under their own names and the delivered updates under "x"-prefixed names. Each test
 * scripts the answers to the message boxes through a ScopedAnswerer, runs the merge, then compares
 * table snapshots, the exact file list, whole-folder hashes or the texts shown. Faults are
 * injected through MergeOptions::beforeStep, which refuses the step it is given by name and so
 * makes that step fail. Several tests run the merge a second time with no faults to check that the
 * next start finishes whatever the first one left.
 */
#include "app/startup_merge.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <memory>

#include <gtest/gtest.h>

#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/pipe.h"
#include "tests/support/tempdata.h"

#include <sys/wait.h>
#include <unistd.h>

namespace startup_merge_test {

using namespace mergefx;
using pv::gui::BoxRequest;
using pv::gui::Reply;

namespace {

// Answers boxes from a script and records each caption; an unexpected box
// answers Closed and is recorded too, so the test sees it.
struct Script
{
    // Consumed front to back, one reply per box, so the order of the list must match the order in
    // which the merge asks.
    std::vector<Reply> replies;
    // Holds the caption of every box, including the ones answered Closed after the script ran out,
    // so comparing it with an expected list catches both missing and surplus boxes.
    QStringList asked;
    // The lambda captures this and reads replies on each call, so the Script must outlive the
    // ScopedAnswerer that holds it. The tests ensure this by declaring the Script first, so it is
    // destroyed last.
    pv::gui::Answerer answerer()
    {
        return [this](const BoxRequest &r) {
            asked << r.caption;
            if (replies.empty())
                return Reply::Closed;
            const Reply reply = replies.front();
            replies.erase(replies.begin());
            return reply;
        };
    }
};

// Maps each file name in the folder to the SHA-1 of its contents. Two maps compare equal only if
// no file was added, removed or changed, which is how the tests check that a run changed nothing.
QMap<QString, QByteArray> hashes(const QString &dir)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : filesIn(dir)) {
        QFile f(at(dir, name));
        f.open(QIODevice::ReadOnly);
        out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return out;
}

// Working file names the merge may create. They are compared lowercased, so a scratch file left in
// capitals still counts. Any name ending in ".new" is rejected as well.
const QStringList kScratch = {"nustru.dbf", "nustru.dbt", "temp.dbf", "temp.dbt", "lname.ntx", "merge.jnl"};

void expectNoScratch(const QString &dir)
{
    for (const QString &name : filesIn(dir))
        EXPECT_FALSE(kScratch.contains(name.toLower()) || name.endsWith(".new")) << name.toStdString();
}

} // namespace

// With no user tables there is nothing to merge, so the delivered x-files are simply renamed to
// the user names and no box is shown. The exact file list proves that no x-file and no scratch
// file remains.
TEST(StartupMerge, FirstInstallationRenamesDeliveredTablesWithoutAsking)
{
    pvtest::TempDataFolder dir;
    writeDelivered(dir.path());
    Script script;
    pv::gui::ScopedAnswerer answer(script.answerer());

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

    EXPECT_TRUE(script.asked.isEmpty());
    // Only the layout table has a memo file; the formats and seating tables are plain .dbf files.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"formats.dbf", "layout.dbf", "layout.dbt", "seating.dbf"}));
    EXPECT_EQ(layoutsIn(dir.path()).size(), 4);
    // Layout snapshots are keyed by description and form id joined with bars, and their value is
    // the memo text. Here the memo comes from the delivered table.
    EXPECT_EQ(layoutsIn(dir.path()).value("Sample|T501|"), "delivered memo: sample layout");
    EXPECT_EQ(formatsIn(dir.path()).size(), 2);
    EXPECT_EQ(seatingIn(dir.path()).size(), 3);
}

TEST(StartupMerge, YesKeepsUserLayoutsAndSeatingAndDeliveredFormats)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    // A single Yes answers the previous-version question. Any further box would get Closed and
    // would show up in asked.
    Script script{{Reply::Yes}};
    pv::gui::ScopedAnswerer answer(script.answerer());

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

    // Exactly one box was shown: the question itself, with no confirmation and no closing text.
    EXPECT_EQ(script.asked, QStringList({"WARNING!!!"}));
    EXPECT_EQ(layoutsIn(dir.path()), mergedLayouts());
    EXPECT_EQ(formatsIn(dir.path()), mergedFormats());
    EXPECT_EQ(seatingIn(dir.path()), mergedSeating());
    // The previous files are kept whole, memo with its table.
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({"formats.dbf", "formats.olf", "layout.dbf", "layout.dbt", "layout.olf", "layout.olt",
                           "seating.dbf", "seating.olf"}));
    expectNoScratch(dir.path());
}

TEST(StartupMerge, OldFileCopiesHoldTheUsersPreviousTables)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    // Snapshots are taken before the merge so the .olf/.olt copies written by the merge can be
    // compared against them.
    const Snapshot layouts = layoutsIn(dir.path());
    const Snapshot formats = formatsIn(dir.path());
    const Snapshot seating = seatingIn(dir.path());
    Script script{{Reply::Yes}};
    pv::gui::ScopedAnswerer answer(script.answerer());
    ASSERT_TRUE(pv::app::runStartupMerge(dir.path()));

    // Open the copies under table names to read them back.
    QFile::copy(at(dir.path(), "layout.olf"), at(dir.path(), "oldlay.dbf"));
    // The memo copy must also be renamed to .dbt under the same base name, or the copied table
    // cannot be opened.
    QFile::copy(at(dir.path(), "layout.olt"), at(dir.path(), "oldlay.dbt"));
    QFile::copy(at(dir.path(), "formats.olf"), at(dir.path(), "oldfmt.dbf"));
    QFile::copy(at(dir.path(), "seating.olf"), at(dir.path(), "oldseat.dbf"));
    EXPECT_EQ(layoutsIn(dir.path(), "oldlay.dbf"), layouts);
    EXPECT_EQ(formatsIn(dir.path(), "oldfmt.dbf"), formats);
    EXPECT_EQ(seatingIn(dir.path(), "oldseat.dbf"), seating);
}

TEST(StartupMerge, OlderLayoutTableIsMergedFirstAndErased)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    // An older layout table named "_layout" with two records that appear in neither the user's nor
    // the delivered table. Those records must be added to the merge result, and both of its files
    // erased.
    writeLayouts(dir.path(), "_layout", {{"T301", "Gala", "older memo: gala"}, {"T201", "Ancient", "older memo"}});
    Script script{{Reply::Yes}};
    pv::gui::ScopedAnswerer answer(script.answerer());

    ASSERT_TRUE(pv::app::runStartupMerge(dir.path()));

    Snapshot expected = mergedLayouts();
    // Expected result: the normal merge result plus the two older records, each with the memo it
    // had.
    expected["Gala|T301|"] = "older memo: gala";
    expected["Ancient|T201|"] = "older memo";
    EXPECT_EQ(layoutsIn(dir.path()), expected);
    EXPECT_FALSE(QFile::exists(at(dir.path(), "_layout.dbf")));
    EXPECT_FALSE(QFile::exists(at(dir.path(), "_layout.dbt")));
}

TEST(StartupMerge, NoConfirmedInstallsDeliveredTablesAndKeepsUsersAsOldCopies)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    const Snapshot userLayouts = layoutsIn(dir.path());
    const Snapshot delivered = layoutsIn(dir.path(), "xlayout.dbf");
    const Snapshot deliveredFormats = formatsIn(dir.path(), "xformats.dbf");
    const Snapshot deliveredSeating = seatingIn(dir.path(), "xseating.dbf");
    // No, then No to "Are you sure?" leaves the question open; No and Yes ends it.
    Script script{{Reply::No, Reply::No, Reply::No, Reply::Yes}};
    pv::gui::ScopedAnswerer answer(script.answerer());

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

    // "WARNING!!!" is the caption of the question and "WARNING!!" the caption of the confirmation;
    // they alternate as the script above replies.
    EXPECT_EQ(script.asked, QStringList({"WARNING!!!", "WARNING!!", "WARNING!!!", "WARNING!!"}));
    // After a confirmed No, all three tables equal the delivered ones, not a merge of the two
    // sets.
    EXPECT_EQ(layoutsIn(dir.path()), delivered);
    EXPECT_EQ(formatsIn(dir.path()), deliveredFormats);
    EXPECT_EQ(seatingIn(dir.path()), deliveredSeating);
    QFile::copy(at(dir.path(), "layout.olf"), at(dir.path(), "oldlay.dbf"));
    QFile::copy(at(dir.path(), "layout.olt"), at(dir.path(), "oldlay.dbt"));
    EXPECT_EQ(layoutsIn(dir.path(), "oldlay.dbf"), userLayouts);
    // Formats and seating have no memo, so only their .olf copies exist.
    EXPECT_TRUE(QFile::exists(at(dir.path(), "formats.olf")));
    EXPECT_TRUE(QFile::exists(at(dir.path(), "seating.olf")));
    expectNoScratch(dir.path());
}

// Another copy with a table open would go on writing to a table set aside.
TEST(StartupMerge, NoConfirmedWhileAnotherCopyHasATableOpenChangesNothing)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    const auto before = hashes(dir.path());
    // Keeps seating.dbf open for the whole merge: holder is only destroyed at the end of the test.
    auto holder = std::make_unique<DBSERVER>(FILESPEC(at(dir.path(), "seating.dbf")), true, false);
    ASSERT_TRUE(holder->STATUS().isEmpty());
    // No, Yes confirms it, and Ok dismisses the third box, whose caption is "WARNING!!!" as well.
    Script script{{Reply::No, Reply::Yes, Reply::Ok}};
    pv::gui::ScopedAnswerer answer(script.answerer());

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

    EXPECT_EQ(script.asked, QStringList({"WARNING!!!", "WARNING!!", "WARNING!!!"}));
    // Identical hashes show that no table was renamed or set aside, even though the No had been
    // confirmed.
    EXPECT_EQ(hashes(dir.path()), before);
}

// Closing the question makes runStartupMerge return false, which the caller takes as the end of
// the program.
TEST(StartupMerge, ClosingTheQuestionEndsTheProgramAndChangesNothing)
{
    struct Case
    {
        const char *what;
        std::vector<Reply> replies;
    };
    const Case cases[] = {
        {"closed at once", {Reply::Closed}},
        {"closed after a withdrawn No", {Reply::No, Reply::No, Reply::Closed}},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        writeDelivered(dir.path());
        const auto before = hashes(dir.path());
        Script script{c.replies};
        pv::gui::ScopedAnswerer answer(script.answerer());

        EXPECT_FALSE(pv::app::runStartupMerge(dir.path())) << c.what;
        EXPECT_EQ(hashes(dir.path()), before) << c.what;
    }
}

// The script is empty, so any box would be recorded and answered Closed. In every case an empty
// asked list proves no question was shown.
TEST(StartupMerge, QuestionIsAskedOnlyWhenEveryDeliveredFileIsThere)
{
    struct Case
    {
        const char *missing;
        bool layoutsMerged;
    };
    // A missing xseating.dbf or seating.dbf still lets the layouts merge. A missing xlayout.dbt
    // leaves the layouts untouched.
    const Case cases[] = {
        {"xseating.dbf", true},
        {"seating.dbf", true},
        {"xlayout.dbt", false},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        writeDelivered(dir.path());
        QFile::remove(at(dir.path(), c.missing));
        Script script;
        pv::gui::ScopedAnswerer answer(script.answerer());

        EXPECT_TRUE(pv::app::runStartupMerge(dir.path())) << c.missing;
        EXPECT_TRUE(script.asked.isEmpty()) << c.missing;
        // The formats merge whichever file is missing.
        EXPECT_EQ(formatsIn(dir.path()), mergedFormats()) << c.missing;
        if (c.layoutsMerged) {
            EXPECT_EQ(layoutsIn(dir.path()), mergedLayouts()) << c.missing;
        } else {
            // A delivered table without its memo is neither merged nor installed.
            Snapshot user = layoutsIn(dir.path());
            // Three records means the user's own layouts, still in place.
            EXPECT_EQ(user.size(), 3);
            EXPECT_TRUE(QFile::exists(at(dir.path(), "xlayout.dbf")));
            // No .olf copy means the user's layout table was never set aside.
            EXPECT_FALSE(QFile::exists(at(dir.path(), "layout.olf")));
        }
    }
}

TEST(StartupMerge, UserTableThatDoesNotOpenIsLeftAloneWithTheDeliveredOne)
{
    // Two ways a user table fails to open: its memo file is gone, or another handle holds it open.
    enum Cause { MemoMissing, HeldOpen };
    for (const Cause cause : {MemoMissing, HeldOpen}) {
        SCOPED_TRACE(cause == MemoMissing ? "memo missing" : "held open elsewhere");
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        writeDelivered(dir.path());
        std::unique_ptr<DBSERVER> holder;
        if (cause == MemoMissing)
            QFile::remove(at(dir.path(), "layout.dbt")); // a memo table without its memo cannot open
        else
            holder = std::make_unique<DBSERVER>(FILESPEC(at(dir.path(), "layout.dbf")), true, false);
        // The raw bytes are read before the merge so the table can be checked to be byte-identical
        // afterwards, not just equal in content.
        const QByteArray userDbf = [&] {
            QFile f(at(dir.path(), "layout.dbf"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        Script script{{Reply::Yes}};
        pv::gui::ScopedAnswerer answer(script.answerer());

        EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

        QFile f(at(dir.path(), "layout.dbf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), userDbf);
        // Both delivered layout files stay so that the next start can try again.
        EXPECT_TRUE(QFile::exists(at(dir.path(), "xlayout.dbf")));
        EXPECT_TRUE(QFile::exists(at(dir.path(), "xlayout.dbt")));
        EXPECT_FALSE(QFile::exists(at(dir.path(), "layout.olf")));
        // The other tables still merge.
        EXPECT_EQ(formatsIn(dir.path()), mergedFormats());
        EXPECT_EQ(seatingIn(dir.path()), mergedSeating());
        expectNoScratch(dir.path());
    }
}

TEST(StartupMerge, MissingUserTablesAreReplacedByRenaming)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    QFile::remove(at(dir.path(), "formats.dbf"));
    QFile::remove(at(dir.path(), "layout.dbf")); // its memo stays behind
    Script script;
    pv::gui::ScopedAnswerer answer(script.answerer());

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

    EXPECT_TRUE(script.asked.isEmpty());
    // The layout records now carry the delivered memos, showing that the delivered table was
    // renamed into place rather than merged with the user's leftover memo.
    EXPECT_EQ(layoutsIn(dir.path()).value("Gala|T301|"), "delivered memo: gala");
    EXPECT_EQ(layoutsIn(dir.path()).size(), 4);
    EXPECT_EQ(formatsIn(dir.path()).value("T301|"), "delivered T301");
    EXPECT_EQ(seatingIn(dir.path()), mergedSeating());
    // xlayout.dbt is gone as well, so the memo was moved along with its table.
    EXPECT_FALSE(QFile::exists(at(dir.path(), "xlayout.dbt")));
}

TEST(StartupMerge, UserFileNamesInCapitalsAreMergedInPlace)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    // Only the seating table is renamed to capitals. The merge must write into SEATING.DBF and
    // must not create a lowercase twin.
    QFile::rename(at(dir.path(), "seating.dbf"), at(dir.path(), "SEATING.DBF"));
    Script script{{Reply::Yes}};
    pv::gui::ScopedAnswerer answer(script.answerer());

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

    EXPECT_EQ(seatingIn(dir.path(), "SEATING.DBF"), mergedSeating());
    EXPECT_FALSE(QFile::exists(at(dir.path(), "seating.dbf")));
}

TEST(StartupMerge, DeliveredTablesMergeIntoACopyOfThemselvesUnchanged)
{
    // The program's own tables as the update of a user who has them already:
    // every key is shared, so the merge must keep each record exactly once.
    pvtest::TempDataFolder dir(true);
    if (!QFile::exists(dir.file("layout.dbf")))
        GTEST_SKIP() << "delivered tables not built";
    for (const char *name : {"layout.dbf", "layout.dbt", "formats.dbf", "seating.dbf"})
        ASSERT_TRUE(QFile::copy(dir.file(name), dir.file(QStringLiteral("x") + name)));
    // readTable reads the table at the given path, keyed by the first expression and holding the
    // second field as the value.
    const Snapshot layouts = readTable(dir.file("layout.dbf"), "LODE+FOID", "FOID");
    const Snapshot formats = readTable(dir.file("formats.dbf"), "FOID", "FODE");
    const Snapshot seating = seatingIn(dir.path());
    ASSERT_FALSE(layouts.isEmpty());
    Script script{{Reply::Yes}};
    pv::gui::ScopedAnswerer answer(script.answerer());

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));

    // Only the question is shown; a merge whose keys all match needs no closing text.
    EXPECT_EQ(script.asked.size(), 1);
    EXPECT_EQ(readTable(dir.file("layout.dbf"), "LODE+FOID", "FOID"), layouts);
    EXPECT_EQ(readTable(dir.file("formats.dbf"), "FOID", "FODE"), formats);
    EXPECT_EQ(seatingIn(dir.path()), seating);
    EXPECT_FALSE(QFile::exists(dir.file("xlayout.dbf")));
    EXPECT_FALSE(QFile::exists(dir.file("xformats.dbf")));
    EXPECT_FALSE(QFile::exists(dir.file("xseating.dbf")));
}

TEST(StartupMerge, RefusedMergedTableIsReplacedByTheUsersOldOne)
{
    pvtest::TempDataFolder dir;
    writeUser(dir.path());
    writeDelivered(dir.path());
    const Snapshot user = layoutsIn(dir.path());
    Script script{{Reply::Yes}};
    pv::gui::ScopedAnswerer answer(script.answerer());
    // beforeStep is given each step's name; returning false makes that step fail. Here only the
    // check of the merged layout.dbf in place fails.
    pv::app::MergeOptions options;
    // The merged layout table in place does not pass its check.
    options.beforeStep = [](const QString &step) { return step != QLatin1String("check layout.dbf"); };

    EXPECT_TRUE(pv::app::runStartupMerge(dir.path(), options));

    // The failed check puts the user's layouts back exactly, and the delivered files stay for
    // another try.
    EXPECT_EQ(layoutsIn(dir.path()), user);
    EXPECT_TRUE(QFile::exists(at(dir.path(), "xlayout.dbf")));
    EXPECT_TRUE(QFile::exists(at(dir.path(), "xlayout.dbt")));
    expectNoScratch(dir.path());
    // A later start merges again, and the old-file copy is still the user's.
    script.replies = {Reply::Yes};
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
    EXPECT_EQ(layoutsIn(dir.path()), mergedLayouts());
    QFile::copy(at(dir.path(), "layout.olf"), at(dir.path(), "oldlay.dbf"));
    QFile::copy(at(dir.path(), "layout.olt"), at(dir.path(), "oldlay.dbt"));
    // The second run's .olf copy is still the user's table, because the first run had restored it.
    EXPECT_EQ(layoutsIn(dir.path(), "oldlay.dbf"), user);
}

// The layouts could not be merged (another copy has them open, or a second
// layout.dbf spelled otherwise stands beside them) but the stock formats and
// the seating were: the closing text says which were merged and which were
// not, never that nothing of the user's has changed.
TEST(StartupMerge, TheClosingTextSaysWhatWasMergedAndWhatWasNot)
{
    // Twin places a copy named LAYOUT.DBF beside layout.dbf; OpenElsewhere holds layout.dbf open
    // in a child process.
    enum Why { OpenElsewhere, Twin };
    for (const Why why : {OpenElsewhere, Twin}) {
        SCOPED_TRACE(why == Twin ? "a twin" : "open in another copy");
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        writeDelivered(dir.path());
        if (why == Twin)
            ASSERT_TRUE(QFile::copy(at(dir.path(), "layout.dbf"), at(dir.path(), "LAYOUT.DBF")));
        const Snapshot layoutsBefore = layoutsIn(dir.path());
        // opened tells the parent that the child holds the table; done tells the child it may
        // exit. This keeps the table open for the whole merge.
        pvtest::Pipe opened, done;
        pid_t child = -1;
        if (why == OpenElsewhere) {
            child = ::fork();
            ASSERT_GE(child, 0);
            // In the child, the open result is reported as "1" or "0", the child blocks until
            // released, and it leaves with _exit so that no test-framework teardown or static
            // destructor runs in the forked process.
            if (child == 0) {
                DBSERVER held(FILESPEC(at(dir.path(), "layout.dbf")), true, false);
                opened.send(held.STATUS().isEmpty() ? "1" : "0");
                done.receiveOne();
                ::_exit(0);
            }
            // The merge starts only after the child has confirmed the table is open.
            ASSERT_EQ(opened.receiveOne(), '1');
        }
        QStringList said;
        pv::gui::ScopedAnswerer boxes([&](const BoxRequest &r) {
            said << r.text;
            // The first box is the question and gets Yes; every later box gets Ok.
            return said.size() == 1 ? Reply::Yes : Reply::Ok;
        });
        EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
        // The child is released only after the merge, then reaped so it does not linger.
        if (child > 0) {
            done.send("x");
            ::waitpid(child, nullptr, 0);
        }

        EXPECT_EQ(formatsIn(dir.path()), mergedFormats());
        EXPECT_EQ(seatingIn(dir.path()), mergedSeating());
        EXPECT_TRUE(QFile::exists(at(dir.path(), "formats.olf")));
        EXPECT_TRUE(QFile::exists(at(dir.path(), "seating.olf")));
        EXPECT_FALSE(QFile::exists(at(dir.path(), "layout.olf")));
        EXPECT_TRUE(QFile::exists(at(dir.path(), "xlayout.dbf"))) << "the delivered layouts wait for the next start";
        // Exactly two boxes: the question and one closing text.
        ASSERT_EQ(said.size(), 2) << said.join('\n').toStdString();
        // The opening of the closing text depends on the cause: the twin is listed among the
        // updates that could not be merged, while the open table gets a sentence of its own.
        const QString reason =
            why == Twin
                ? QStringLiteral("These delivered updates could not be merged into your data files:\n\nThe "
                                 "delivered layouts: ")
                : QStringLiteral("Another copy of Pellandrovick has your layouts open: the delivered ones were not "
                                 "merged into them.\n\n");
        EXPECT_TRUE(said[1].startsWith(reason)) << said[1].toStdString();
        if (why == Twin)
            EXPECT_TRUE(said[1].contains("LAYOUT.DBF and layout.dbf are two files in one folder whose names differ "
                                         "only in case"))
                << said[1].toStdString();
        EXPECT_TRUE(said[1].endsWith("\n\nThe delivered stock formats and seating blocks have been merged into "
                                     "yours; the merge of the layouts will be tried again at the next start."))
            << said[1].toStdString();
        EXPECT_FALSE(said[1].contains("Nothing of yours has changed")) << said[1].toStdString();
        // Only the open-elsewhere case compares the layouts afterwards.
        if (why == OpenElsewhere)
            EXPECT_EQ(layoutsIn(dir.path()), layoutsBefore);
    }
}

} // namespace startup_merge_test

namespace startup_merge_test {

namespace {

// What the first start left of a table.
enum class Left { AsBefore, Merged, Delivered, Missing };

// One table's merge fails in a chosen way beside the others'. fails: the
// file steps that fail each time they come during the first start.
struct TextCase
{
    // Used in SCOPED_TRACE to identify the case.
    const char *name;
    Reply answer; // to the previous-version question
    // When false, no xseating file is written, so the seating has no update to merge or to
    // promise.
    bool seatingDelivered;
    // Step names that beforeStep refuses every time they come up during the first start.
    QStringList fails;
    QStringList says;  // each in some box of the first start
    QStringList never; // in no box of it
    // What each table must look like after the first start, checked by expectLeft.
    Left layouts, formats, seating;
};

// Every case lists this phrase under never, since in each case some table was merged or set aside.
const QString kUnchanged = QStringLiteral("Nothing of yours has changed");

// Six cases, each making one table's steps fail while the others go on, plus a confirmed No in the
// last one.
std::vector<TextCase> textCases()
{
    using L = Left;
    return {
        // The formats are in; only their delivered table is still there.
        {"formats merged, their delivered table not removed, beside layouts that failed",
         Reply::Yes,
         true,
         {"copy xlayout.dbf nustru.dbf", "erase xformats.dbf"},
         {"\n\nThe delivered stock formats have been merged into yours; the merge of the layouts will be tried again "
          "at the next start.",
          "The delivered stock formats have been merged into yours, but files the merge replaced could not all be "
          "removed yet:\n\nxformats.dbf: "},
         {kUnchanged},
         L::AsBefore, L::Merged, L::AsBefore},
        {"no seating delivered, formats failed, layouts merged",
         Reply::Yes,
         false,
         {"copy xformats.dbf nustru.dbf"},
         {"These delivered updates could not be merged into your data files:\n\nThe delivered stock formats: ",
          "\n\nThe delivered layouts have been merged into yours; the merge of the stock formats will be tried again "
          "at the next start."},
         {"seating", kUnchanged},
         L::Merged, L::AsBefore, L::AsBefore},
        // The journal stays: nothing else is merged while it is there.
        {"layouts merged, their journal not removed",
         Reply::Yes,
         true,
         {"erase merge.jnl"},
         {"The delivered layouts have been merged into yours, but files the merge replaced could not all be removed "
          "yet:\n\nmerge.jnl: ",
          "They are removed at the next start, and the delivered stock formats and seating blocks merged then."},
         {"another journal is in its place", kUnchanged},
         L::Merged, L::AsBefore, L::AsBefore},
        // Undone alone: the others went in, and nothing else has a box.
        {"layouts undone, the others merged",
         Reply::Yes,
         true,
         {"rename temp.dbf layout.dbf"},
         {"The delivered layouts could not be merged into yours, so the merge has been undone: your layouts are as "
          "they were.",
          "\n\nThe delivered stock formats and seating blocks have been merged into yours; the merge of the layouts "
          "will be tried again at the next start."},
         {kUnchanged},
         L::AsBefore, L::Merged, L::Merged},
        {"layouts refused and put back, the others merged",
         Reply::Yes,
         true,
         {"check layout.dbf"},
         {"The delivered layouts: the merged table did not read back whole once in place, so yours were put back as "
          "they were.",
          "\n\nThe delivered stock formats and seating blocks have been merged into yours; the merge of the layouts "
          "will be tried again at the next start."},
         {kUnchanged},
         L::AsBefore, L::Merged, L::Merged},
        // After a confirmed No the user's tables are set aside, whatever
        // becomes of the delivered ones: none is "as it was".
        {"every table set aside, the delivered layouts not put in their place",
         Reply::No,
         true,
         {"rename xlayout.dbf layout.dbf"},
         {"Your layouts have been set aside as you asked, but the delivered ones could not be put in their place, so "
          "for now there are none.",
          "\n\nYour data files have been set aside as you asked, and the delivered stock formats and seating blocks "
          "put in their place; the delivered layouts are put in place at the next start."},
         {kUnchanged, "as they were"},
         L::Missing, L::Delivered, L::Delivered},
    };
}

// Compares a table's snapshot after the first start with the snapshot its expected outcome calls
// for.
void expectLeft(const Snapshot &now, Left left, const Snapshot &before, const Snapshot &merged,
                const Snapshot &delivered, const char *what)
{
    switch (left) {
    case Left::AsBefore: EXPECT_EQ(now, before) << what; break;
    case Left::Merged: EXPECT_EQ(now, merged) << what; break;
    case Left::Delivered: EXPECT_EQ(now, delivered) << what; break;
    // Missing is judged by a "!" key in the snapshot rather than by checking whether the file
    // exists.
    case Left::Missing: EXPECT_TRUE(now.contains("!")) << what << " are still there"; break;
    }
}

} // namespace

// Each outcome of one table's merge beside the others' is told, and only
// the tables it concerns are named: a table merged is never called
// unchanged, one with no update is not promised one, an undone merge has a
// box of its own, and tables set aside are never told as they were. The
// next start merges, or puts in place, what was left.
TEST(StartupMerge, TheClosingTextTellsEachTablesOutcomeBesideTheOthers)
{
    // The delivered snapshots serve both the Delivered outcome and the check after the next start
    // in the No case.
    const Tables delivered = deliveredTables();
    for (const TextCase &c : textCases()) {
        SCOPED_TRACE(c.name);
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        // The delivered tables are written one by one rather than through writeDelivered, so the
        // seating can be left out.
        writeLayouts(dir.path(), "xlayout", deliveredLayouts());
        writeFormats(dir.path(), "xformats", deliveredFormats());
        if (c.seatingDelivered)
            writeSeating(dir.path(), "xseating", deliveredSeating());
        const Tables before = tablesIn(dir.path());
        QStringList said;
        pv::gui::ScopedAnswerer boxes([&](const BoxRequest &r) {
            // The previous-version question is recognised by its opening text and gets the case's
            // answer; a YesNo box that is not the question is the confirmation.
            if (r.text.startsWith(QLatin1String("Data files from a previous version")))
                return c.answer;
            if (r.buttons == pv::gui::Buttons::YesNo)
                return Reply::Yes; // "Are you sure?"
            // Only the texts of the other boxes are collected, so says and never are checked
            // against closing texts alone.
            said << r.text;
            return Reply::Ok;
        });
        pv::app::MergeOptions options;
        options.beforeStep = [&](const QString &step) { return !c.fails.contains(step); };
        EXPECT_TRUE(pv::app::runStartupMerge(dir.path(), options));

        // Joining with a separator means a searched text can only match across two boxes if it
        // contains the separator.
        const QString all = said.join(QStringLiteral("\n--\n"));
        EXPECT_FALSE(said.isEmpty());
        for (const QString &text : c.says)
            EXPECT_TRUE(all.contains(text)) << "not said: " << text.toStdString() << "\nsaid:\n" << all.toStdString();
        for (const QString &text : c.never)
            EXPECT_FALSE(all.contains(text)) << "said: " << text.toStdString() << "\nin:\n" << all.toStdString();
        const Tables now = tablesIn(dir.path());
        expectLeft(now.layouts, c.layouts, before.layouts, mergedLayouts(), delivered.layouts, "layouts");
        expectLeft(now.formats, c.formats, before.formats, mergedFormats(), delivered.formats, "stock formats");
        expectLeft(now.seating, c.seating, before.seating, mergedSeating(), delivered.seating, "seating blocks");

        said.clear();
        // The second start runs without options, so no step fails. The same answerer keeps
        // collecting, and an empty list shows it had nothing to report.
        EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
        EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        const Tables next = tablesIn(dir.path());
        // After a confirmed No, the next start puts the delivered layouts in place, so all three
        // tables equal the delivered set.
        if (c.answer == Reply::No) {
            EXPECT_EQ(next, delivered);
        } else {
            EXPECT_EQ(next.layouts, mergedLayouts());
            EXPECT_EQ(next.formats, mergedFormats());
            // With no delivered seating, the user's seating is never touched.
            EXPECT_EQ(next.seating, c.seatingDelivered ? mergedSeating() : before.seating);
        }
        // After the second start no delivered file and no journal remains.
        for (const char *gone : {"xlayout.dbf", "xlayout.dbt", "xformats.dbf", "xseating.dbf", "merge.jnl"})
            EXPECT_FALSE(QFile::exists(at(dir.path(), gone))) << gone;
    }
}

// An install whose journal cannot be removed once it is done holds the
// other delivered tables for the next start, saying so, rather than
// failing each on the journal still in place.
TEST(StartupMerge, AnInstallWhoseJournalStaysHoldsTheOtherTablesForTheNextStart)
{
    // With no user tables every table is installed by renaming, so no question is asked.
    pvtest::TempDataFolder dir;
    writeLayouts(dir.path(), "xlayout", deliveredLayouts());
    writeFormats(dir.path(), "xformats", deliveredFormats());
    writeSeating(dir.path(), "xseating", deliveredSeating());
    const Tables delivered = deliveredTables();
    QStringList said;
    pv::gui::ScopedAnswerer boxes([&](const BoxRequest &r) {
        said << r.text;
        return Reply::Ok;
    });
    pv::app::MergeOptions options;
    // Only the removal of the journal fails, after the layouts have been installed.
    options.beforeStep = [](const QString &step) { return step != QLatin1String("erase merge.jnl"); };
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path(), options));
    const QString all = said.join(QStringLiteral("\n--\n"));
    EXPECT_TRUE(all.contains(QLatin1String("could not all be removed yet:\n\nmerge.jnl: "))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("another journal is in its place"))) << all.toStdString();
    // The layouts are in place, while the formats have not been installed yet: they wait for the
    // next start.
    EXPECT_EQ(layoutsIn(dir.path()), delivered.layouts);
    EXPECT_FALSE(QFile::exists(at(dir.path(), "formats.dbf")));

    said.clear();
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
    EXPECT_EQ(tablesIn(dir.path()), delivered);
    // The journal, named by pv::dbf::kJournal, is gone once the second start has installed the
    // held tables.
    EXPECT_FALSE(QFile::exists(at(dir.path(), pv::dbf::kJournal)));
}

} // namespace startup_merge_test
