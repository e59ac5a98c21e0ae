// Saving over a layout, saving a new one, deleting one and renaming one,
// with a fault at each of their file calls (a full disk, a disk that fails
// once or for good, a kill, a write torn as by a power loss): what the
// program says is what the layout file holds at the next open, the layout
// is whole, old or new, the close writes nothing the user was told had
// failed, and another copy saves as usual afterwards. The engine's
// whole-table check and dbfread judge every outcome. A save that meets
// another copy's locks waits once, for a pack too.
#include "tests/support/child.h"
#include "tests/support/dbfread.h"
#include "tests/support/pipe.h"
#include "tests/support/tempdata.h"

#include "layout/savelayoutdlg.h"
#include "layout/saveform.h"
#include "layout/selectlayoutdlg.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace save_truth_test {

using namespace pv;
using pv::dbf::FileCall;
using pv::dbf::WriteFault;
using pv::layout::SELECTLAYOUT;
using pvtest::Pipe;

namespace {

const QString kCode = QStringLiteral("T401");

layout::LayoutRecordValues tagged(char tag)
{
    layout::LayoutRecordValues v;
    for (int n = 0; n < layout::kSlotCount; ++n) {
        v.descriptors[n] = QString(80, QChar(tag));
        v.texts[n] = QString(200 + n, QChar(tag));
    }
    v.dateStamp = QStringLiteral("2030010") + QChar(tag);
    v.timeStamp = QStringLiteral("12:00:0") + QChar(tag);
    v.stubSide = QStringLiteral("L");
    return v;
}

// What the layout file holds of a layout: '-' none, its tag when every slot
// carries it, '?' when it is mixed, '2' when there are two.
char layoutNow(const QString &name)
{
    tables::LAYOUTS f;
    if (!f.STATUS().isEmpty())
        return '!';
    char found = '-';
    for (f.GOTOP(); !f.EOF_(); f.SKIP()) {
        if (f.FOID().toString().trimmed() != kCode || f.LODE().toString().trimmed() != name)
            continue;
        if (found != '-')
            return '2';
        const QString first = f.OB(1).toString();
        const QChar tag = first.isEmpty() ? QChar(u'?') : first.at(0);
        found = char(tag.unicode());
        for (int n = 1; n <= layout::kSlotCount; ++n)
            if (f.OB(n).toString() != QString(80, tag) || f.OT(n).toString() != QString(199 + n, tag))
                found = '?';
    }
    f.CLOSE();
    return found;
}

// Whether the file stands on the sample raffle ticket's record.
bool onTheSample(tables::LAYOUTS &f)
{
    f.GOTOP();
    f.LOCATE([&] { return f.LODE().toString().trimmed() == u"Sample raffle ticket"; });
    return !f.EOF_();
}

// What the layout file holds of Gala and of Ball, each as layoutNow says.
QString layoutsNow() { return QString(QChar(layoutNow("Gala"))) + QChar(layoutNow("Ball")); }

// What the program told the user of an operation.
enum class Told { Done, NotDone, MayShow };

struct Op
{
    const char *what;
    // Gala and Ball before and after it, '-' for none.
    const char *before, *after;
    std::function<Told()> run;
};

// Deletes or renames Gala in the layout selection, with the boxes it shows
// answered: what the caption of its message says, or done without one.
Told inSelection(QPushButton *SELECTLAYOUT::*button, const char *notDone, const char *mayShow)
{
    Told told = Told::Done;
    gui::ScopedAnswerer answer([&](const gui::BoxRequest &r) {
        if (r.caption == QLatin1String(notDone) || r.caption == u"Layout not found")
            told = Told::NotDone;
        if (r.caption == QLatin1String(mayShow))
            told = Told::MayShow;
        return gui::Reply::Ok;
    });
    gui::ScopedDialogRunner rename([](gui::Dialog &d) {
        if (auto *dialog = qobject_cast<layout::RENAMELAYOUT *>(&d)) {
            dialog->SINGLELINEEDIT1->setText(QStringLiteral("Ball"));
            dialog->PUSHBUTTON1->click();
        }
    });
    layout::SELECTLAYOUT sel(nullptr, kCode, QString(), QStringLiteral("T40"), QStringLiteral("Gala"));
    if (!sel.LISTBOX1->currentItem() || sel.LISTBOX1->currentItem()->text().trimmed() != u"Gala")
        return Told::NotDone;
    (sel.*button)->click();
    return told;
}

Told saved(const layout::SaveOutcome &o) { return o.written ? Told::Done : o.mayShow ? Told::MayShow : Told::NotDone; }

const Op kOps[] = {
    {"saving over a layout", "a-", "b-", [] { return saved(layout::writeLayoutRecord(kCode, "Gala", tagged('b'))); }},
    {"saving a new layout", "--", "b-", [] { return saved(layout::writeLayoutRecord(kCode, "Gala", tagged('b'))); }},
    {"deleting a layout", "a-", "--",
     [] { return inSelection(&SELECTLAYOUT::PUSHBUTTON3, "Layout not deleted", "Layout perhaps not deleted"); }},
    {"renaming a layout", "a-", "-a",
     [] { return inSelection(&SELECTLAYOUT::PUSHBUTTON2, "Layout not renamed", "Layout perhaps not renamed"); }},
};

// A disk that fails once fails one call; one that fails for good, every
// call from that one on.
enum class Fault { NoSpace, IoError, Lasting, Kill, Torn };
const char *name(Fault f)
{
    switch (f) {
    case Fault::NoSpace: return "a full disk";
    case Fault::IoError: return "a disk failing once";
    case Fault::Lasting: return "a disk failing for good";
    case Fault::Kill: return "a kill";
    case Fault::Torn: return "a torn write";
    }
    return "";
}

struct SaveTruth : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    gui::ScopedAnswerer quiet{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    void SetUp() override { data.enter(); }
    void TearDown() override
    {
        dbf::setFaultHook({});
        dbf::setWaitHook({});
        dbf::io::setActionWaitMs(0);
    }

    // A data folder of the delivered tables with Gala as the op finds it.
    void prepare(const Op &op, const QString &folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char *f : {"formats.dbf", "layout.dbf", "layout.dbt"}) {
            QFile::remove(QDir(folder).filePath(f));
            ASSERT_TRUE(QFile::copy(QDir(pvtest::deliveredDir()).filePath(f), QDir(folder).filePath(f)));
        }
        QDir::setCurrent(folder);
        if (op.before[0] != '-')
            ASSERT_TRUE(layout::writeLayoutRecord(kCode, "Gala", tagged(op.before[0])).written);
    }
};

int callsOf(const Op &op)
{
    int calls = 0;
    dbf::setFaultHook([&](FileCall) {
        ++calls;
        return WriteFault::None;
    });
    EXPECT_EQ(op.run(), Told::Done) << op.what;
    dbf::setFaultHook({});
    return calls;
}

TEST_F(SaveTruth, AFaultAtAnyFileCallLeavesTheLayoutWholeAndWhatWasSaidTrue)
{
    pvtest::DbfreadSnapshots snapshots({"LODE", "OB1", "OT42"});
    int runs = 0;
    std::vector<QStringList> expected;
    const QStringList delivered = pvtest::readWithDbfread(pvtest::deliveredDir() + "/layout.dbf", {"LODE", "OB1", "OT42"});
    for (const Op &op : kOps) {
        prepare(op, data.file("count"));
        const int calls = callsOf(op);
        ASSERT_GT(calls, 0) << op.what;
        for (int at = 0; at < calls; ++at) {
            for (const Fault fault : {Fault::NoSpace, Fault::IoError, Fault::Lasting, Fault::Kill, Fault::Torn}) {
                const std::string where =
                    std::string(op.what) + ", " + name(fault) + " at call " + std::to_string(at);
                SCOPED_TRACE(where);
                const QString folder = data.file(QStringLiteral("f%1").arg(runs++));
                prepare(op, folder);
                const WriteFault injected = fault == Fault::NoSpace ? WriteFault::NoSpace
                                            : fault == Fault::Torn  ? WriteFault::Torn
                                                                    : WriteFault::IoError;
                Told told = Told::NotDone;
                bool known = true; // the program lived to say what happened
                if (fault == Fault::Kill || fault == Fault::Torn) {
                    known = false;
                    const pid_t child = ::fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        int seen = 0;
                        dbf::setFaultHook([&](FileCall) {
                            if (seen++ != at)
                                return WriteFault::None;
                            if (fault == Fault::Kill)
                                ::_exit(0);
                            return injected;
                        });
                        op.run();
                        ::_exit(3);
                    }
                    int status = 0;
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    ASSERT_TRUE(WIFEXITED(status));
                    EXPECT_EQ(WEXITSTATUS(status), 0) << "ended at the call";
                } else {
                    int seen = 0;
                    const bool lasting = fault == Fault::Lasting;
                    dbf::setFaultHook([&](FileCall) {
                        const int call = seen++;
                        return call == at || (lasting && call > at) ? injected : WriteFault::None;
                    });
                    told = op.run();
                    dbf::setFaultHook({});
                }
                // What the next start reads, in a process of its own.
                const QString now = QString::fromLatin1(pvtest::runInChild([] { return layoutsNow().toLatin1(); }).said);
                EXPECT_TRUE(now == op.before || now == op.after) << "the layouts read " << now.toStdString();
                if (known && told != Told::MayShow)
                    EXPECT_EQ(now, QLatin1String(told == Told::Done ? op.after : op.before))
                        << (told == Told::Done ? "told done" : "told not done");
                // Another copy saves as usual, and Gala and Ball stay as they are.
                const pid_t other = ::fork();
                ASSERT_GE(other, 0);
                if (other == 0)
                    ::_exit(layout::writeLayoutRecord(kCode, "Other", tagged('o')).written ? 0 : 1);
                int status = 0;
                ASSERT_EQ(::waitpid(other, &status, 0), other);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's save";
                EXPECT_EQ(layoutsNow(), now);
                EXPECT_EQ(layoutNow("Other"), 'o');
                {
                    dbf::DBSERVER t(dbf::FILESPEC(QDir(folder).filePath("layout.dbf")), true, true);
                    t.setMemoLimit(tables::LAYOUTS::kMemoLimit);
                    EXPECT_EQ(t.checkWhole().toStdString(), "");
                }
                snapshots.keep(QDir(folder).filePath("layout.dbf"));
                QStringList named = delivered;
                for (int k = 0; k < 2; ++k)
                    if (const QChar tag = now.at(k); tag != u'-')
                        named << QString::fromLatin1(k == 0 ? "Gala/" : "Ball/") + QString(80, tag) + "/"
                                     + QString(241, tag);
                named << "Other/" + QString(80, u'o') + "/" + QString(241, u'o');
                expected.push_back(named);
            }
        }
    }
    QDir::setCurrent(data.path());
    const std::vector<QStringList> read = snapshots.readAll();
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].join('\n').toStdString(), expected[i].join('\n').toStdString()) << "run " << i;
}

// A name changed by one letter, and a deletion mark, are one byte of the
// record: they too are on the disk before they are told done (the delete
// here is not packed, as a designer has the layouts open), and a fault at
// any of their calls leaves what was told true.
TEST_F(SaveTruth, AOneByteChangeIsOnTheDiskBeforeItIsToldDone)
{
    struct Case
    {
        const char *what;
        char gala, gale; // after it
        std::function<Told()> run;
    };
    const Case cases[] = {
        {"renaming Gala to Gale", '-', 'a',
         [] {
             const layout::RenameOutcome o = layout::renameLayoutRecord(kCode, "Gala", "Gale");
             return o.result == layout::RenameResult::Renamed ? Told::Done
                    : o.mayShow                                  ? Told::MayShow
                                                                 : Told::NotDone;
         }},
        {"deleting Gala", '-', '-',
         [] {
             const tables::LAYOUTS designer;
             return inSelection(&SELECTLAYOUT::PUSHBUTTON3, "Layout not deleted", "Layout perhaps not deleted");
         }},
    };
    int runs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prepare(kOps[0], data.file(QStringLiteral("count%1").arg(runs++)));
        std::vector<FileCall> calls;
        dbf::setFaultHook([&](FileCall call) {
            calls.push_back(call);
            return WriteFault::None;
        });
        ASSERT_EQ(c.run(), Told::Done);
        dbf::setFaultHook({});
        EXPECT_NE(std::find(calls.begin(), calls.end(), FileCall::Sync), calls.end()) << "told done unsynced";
        for (size_t at = 0; at < calls.size(); ++at) {
            SCOPED_TRACE("a failing disk at call " + std::to_string(at));
            prepare(kOps[0], data.file(QStringLiteral("f%1").arg(runs++)));
            size_t seen = 0;
            dbf::setFaultHook([&](FileCall) { return seen++ == at ? WriteFault::IoError : WriteFault::None; });
            const Told told = c.run();
            dbf::setFaultHook({});
            ASSERT_NE(told, Told::MayShow);
            const QByteArray now = pvtest::runInChild([] { return QByteArray(1, layoutNow("Gala")) + layoutNow("Gale"); }).said;
            const QByteArray after = QByteArray(1, c.gala) + c.gale;
            EXPECT_EQ(now, told == Told::Done ? after : QByteArray("a-"));
        }
    }
}

// Another copy holds the memo file's lock while this one saves over Gala,
// and lets it go once this one has given up: one wait is shown, the save
// says it was not made, and nothing makes it afterwards.
TEST_F(SaveTruth, ASaveThatGaveUpWaitingWaitsOnceAndWritesNothingLater)
{
    prepare(kOps[0], data.file("held"));
    Pipe holding, go, gone;
    const pid_t peer = ::fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) {
        const int fd = ::open("layout.dbt", O_RDWR);
        holding.send(dbf::io::setLock(fd, F_WRLCK, dbf::io::kMemoAllocByte, 1) ? "1" : "0");
        go.receiveOne();
        ::close(fd);
        gone.send("x");
        ::_exit(0);
    }
    ASSERT_EQ(holding.receiveOne(), '1');
    QStringList waits;
    dbf::setWaitHook([&](const QString &what) {
        waits << what;
        if (what.isEmpty() && waits.size() == 2) {
            go.send("g");
            gone.receiveOne();
        }
    });
    // A short wait, not the user's fifteen seconds.
    dbf::io::setActionWaitMs(1500);
    const layout::SaveOutcome outcome = layout::writeLayoutRecord(kCode, "Gala", tagged('b'));
    dbf::setWaitHook({});
    go.send("g"); // had it not been waited for
    ::waitpid(peer, nullptr, 0);
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.error.contains(u"locked by another user")) << outcome.error.toStdString();
    EXPECT_EQ(waits.size(), 2) << "one wait begun and ended: " << waits.join(" | ").toStdString();
    EXPECT_EQ(layoutNow("Gala"), 'a');
    EXPECT_TRUE(layout::writeLayoutRecord(kCode, "Gala", tagged('c')).written);
    EXPECT_EQ(layoutNow("Gala"), 'c');
}

// Another copy is in the middle of a rewrite of the layout file, holding its
// log. Saving over Gala, renaming it and deleting it each meet that twice,
// as the file is opened and as Gala is written: each waits once, shown in
// one wait window, and then says the file is busy; Gala stays as it was.
TEST_F(SaveTruth, AnActionThatMeetsAnotherCopysRewriteWaitsOnce)
{
    struct Case
    {
        const char *what;
        std::function<QString()> act; // what it said
    };
    std::unique_ptr<SELECTLAYOUT> list;
    QStringList said;
    gui::ScopedAnswerer answers([&](const gui::BoxRequest &r) {
        said << r.caption + " | " + r.text;
        return gui::Reply::Ok;
    });
    const Case cases[] = {
        {"saving over Gala", [] { return layout::writeLayoutRecord(kCode, "Gala", tagged('b')).error; }},
        {"renaming Gala", [] { return layout::renameLayoutRecord(kCode, "Gala", "Ball").error; }},
        {"deleting Gala",
         [&] {
             list->PUSHBUTTON3->click();
             return said.filter("Layout not deleted").join('\n');
         }},
    };
    int runs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prepare(kOps[0], data.file(QStringLiteral("r%1").arg(runs++)));
        list = std::make_unique<SELECTLAYOUT>(nullptr, kCode, QString(), QStringLiteral("T40"), QStringLiteral("Gala"));
        said.clear();
        Pipe holding, done;
        const pid_t peer = ::fork();
        ASSERT_GE(peer, 0);
        if (peer == 0) {
            // A rewrite logged and made, its log not yet emptied, and the
            // log held as for the next one.
            tables::LAYOUTS f;
            const bool rewritten = onTheSample(f) && f.FIELDPUT("XTRA", "R").isValid() && f.COMMIT();
            const int fd = ::open("layout.dbf", O_RDWR);
            holding.send(rewritten && dbf::io::setLock(fd, F_WRLCK, dbf::io::kJournalByte, 1) ? "1" : "0");
            done.receiveOne();
            ::_exit(0);
        }
        ASSERT_EQ(holding.receiveOne(), '1');
        int waits = 0;
        dbf::setWaitHook([&](const QString &what) { waits += !what.isEmpty(); });
        dbf::io::setActionWaitMs(1000);
        const QString told = c.act();
        dbf::io::setActionWaitMs(0);
        dbf::setWaitHook({});
        done.send("x");
        ::waitpid(peer, nullptr, 0);
        EXPECT_EQ(waits, 1);
        EXPECT_TRUE(told.contains(u"another user keeps writing to it")) << told.toStdString();
        EXPECT_EQ(layoutsNow(), QLatin1String("a-"));
    }
}

// Another copy deletes a layout and packs the file while this one saves:
// the save waits for the pack and is made.
TEST_F(SaveTruth, ASaveWaitsForAPackOfAnotherCopy)
{
    prepare(kOps[0], data.file("packed"));
    Pipe packing, go, done;
    const pid_t peer = ::fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) {
        tables::LAYOUTS f;
        const bool deleted = onTheSample(f) && f.RLOCK() && f.DELETE() && f.COMMIT();
        f.UNLOCK();
        bool paused = false;
        dbf::setFaultHook([&](FileCall) {
            if (!paused) {
                paused = true;
                packing.send("p");
                go.receiveOne();
            }
            return WriteFault::None;
        });
        done.send(deleted && f.PACK() ? "1" : "0");
        ::_exit(0);
    }
    ASSERT_EQ(packing.receiveOne(), 'p');
    int waits = 0;
    dbf::setWaitHook([&](const QString &what) {
        if (!what.isEmpty() && waits++ == 0)
            go.send("g");
    });
    const layout::SaveOutcome outcome = layout::writeLayoutRecord(kCode, "Gala", tagged('b'));
    dbf::setWaitHook({});
    go.send("g"); // had it not been waited for
    EXPECT_EQ(done.receiveOne(), '1') << "the other copy packed";
    ::waitpid(peer, nullptr, 0);
    EXPECT_TRUE(outcome.written) << outcome.error.toStdString();
    EXPECT_GE(waits, 1);
    EXPECT_EQ(layoutNow("Gala"), 'b');
    EXPECT_EQ(layoutNow("Sample raffle ticket"), '-');
}

} // namespace

} // namespace save_truth_test
