// Each user action that meets another copy of the program holding the data
// folder alone (a restore, merge or backup under way there) waits for it
// once, in the wait window, and then says what happened: nothing is
// written, and a list that could not be read is not shown empty.
#include "tests/app/shell_helpers.h"
#include "tests/app/two_copies_fixture.h"

#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/dbf/fileio.h"
#include "platform/gui/waitwindow.h"
#include "seating/theatersetupdlg.h"

#include <QListWidget>

namespace one_wait_test {

using namespace twofx;
using pv::layout::SELECTLAYOUT;

namespace {

const QString kOthersAtWork = QStringLiteral("being restored, updated or backed up by another copy");

// A user action's wait, short for the test; the waits it shows.
struct ShortWaits
{
    QStringList shown;
    ShortWaits()
    {
        dbf::io::setActionWaitMs(1000);
        dbf::setWaitHook([this](const QString &what) {
            if (!what.isEmpty())
                shown << what;
        });
        dbf::setWaitPump({});
    }
    ~ShortWaits()
    {
        dbf::setWaitHook({});
        dbf::io::setActionWaitMs(0);
    }
};

struct OneWait : TwoCopies
{
    // The layout list of the family, as the user finds it before the other
    // copy takes the folder.
    std::unique_ptr<SELECTLAYOUT> layoutList()
    {
        auto sel = std::make_unique<SELECTLAYOUT>(nullptr, kCode, QString(), kCode.left(3), QStringLiteral("Gala"));
        EXPECT_GT(sel->LISTBOX1->count(), 0);
        return sel;
    }
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

TEST_F(OneWait, EachActionWaitsOnceForACopyHoldingTheFolderAndSaysWhy)
{
    ASSERT_TRUE(save("Gala", "gala", 50));
    chosen = other.path();
    struct Case
    {
        const char *what;
        // Runs the action; what it said, in its boxes or its outcome.
        std::function<QString(OneWait &)> act;
        const char *said; // what that begins with
        // The folder is held while it runs; else the action holds it
        // itself once it has found its list.
        bool held = true;
    };
    const Case cases[] = {
        {"saving a new layout",
         [](OneWait &) { return layout::writeLayoutRecord(kCode, "New", values("new", 50), {}, true).error; },
         "The layout file can not be opened."},
        {"opening Theater Setup",
         [](OneWait &t) {
             gui::ScopedDialogRunner close([](gui::Dialog &d) {
                 if (auto *setup = qobject_cast<seating::DLGTHEATER *>(&d)) {
                     EXPECT_FALSE(setup->PUSHBUTTON1->isEnabled()) << "Add Block on a table not open";
                     setup->PUSHBUTTON6->click();
                 }
             });
             seating::DLGTHEATER setup(nullptr, t.data.path());
             setup.SHOW();
             return t.texts.join('\n');
         },
         "Theater Setup | The seating table could not be opened:"},
        {"backing up",
         [](OneWait &t) {
             SAVEDATAFILES(t.context());
             return t.texts.join('\n');
         },
         "WARNING!!! | Backup FAILED!"},
        {"opening the layout list",
         [](OneWait &t) {
             SELECTLAYOUT sel(nullptr, kCode, QString(), kCode.left(3), QString());
             bool offered = false;
             gui::ScopedDialogRunner runner([&](gui::Dialog &) { offered = true; });
             EXPECT_EQ(sel.SHOW(), 0);
             EXPECT_FALSE(offered) << "lists that could not be read were offered";
             return t.texts.join('\n');
         },
         "Layouts not available | The stock formats could not be read."},
        {"deleting a layout",
         [](OneWait &t) {
             const std::unique_ptr<SELECTLAYOUT> sel = t.layoutList();
             const QStringList before = items(sel->LISTBOX1);
             {
                 FolderHeldElsewhere held(t.data.path());
                 EXPECT_TRUE(held.holds());
                 sel->PUSHBUTTON3->click();
             }
             EXPECT_EQ(items(sel->LISTBOX1), before);
             return t.texts.filter("Layout").join('\n');
         },
         "Layout not deleted | The layout file could not be read.", false},
        {"renaming a layout",
         [](OneWait &t) {
             const std::unique_ptr<SELECTLAYOUT> sel = t.layoutList();
             const QStringList before = items(sel->LISTBOX1);
             gui::ScopedDialogRunner rename([](gui::Dialog &d) {
                 if (auto *dialog = qobject_cast<layout::RENAMELAYOUT *>(&d)) {
                     dialog->SINGLELINEEDIT1->setText(QStringLiteral("Ball"));
                     dialog->PUSHBUTTON1->click();
                 }
             });
             {
                 FolderHeldElsewhere held(t.data.path());
                 EXPECT_TRUE(held.holds());
                 sel->PUSHBUTTON2->click();
             }
             EXPECT_EQ(items(sel->LISTBOX1), before);
             return t.texts.join('\n');
         },
         "Layout not renamed | The layout file can not be opened.", false},
    };
    const Layouts before = wholeLayouts(data.path(), "before");
    const QByteArray seating = bytes(dataFile("seating.dbf"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        texts.clear();
        ShortWaits waits;
        QString said;
        if (c.held) {
            FolderHeldElsewhere held(data.path());
            ASSERT_TRUE(held.holds());
            said = c.act(*this);
        } else {
            said = c.act(*this);
        }
        EXPECT_EQ(waits.shown.size(), 1) << waits.shown.join(" | ").toStdString();
        EXPECT_TRUE(said.startsWith(QLatin1String(c.said))) << said.toStdString();
        EXPECT_TRUE(said.contains(kOthersAtWork)) << said.toStdString();
        EXPECT_TRUE(wholeLayouts(data.path(), c.what) == before);
        EXPECT_EQ(bytes(dataFile("seating.dbf")), seating);
        EXPECT_FALSE(QFile::exists(otherFile("layout.dbf"))) << "backed up";
    }
}

// The main window keeps each user action to one wait, also where the
// action's own code does not: Theater Setup on a folder without a seating
// table makes the table and opens it, two waits for the data folder.
TEST(OneWaitShell, ACommandOfTheMainWindowWaitsOnceInAll)
{
    pvtest::TempDataFolder dir(true);
    ASSERT_TRUE(QFile::remove(dir.file("seating.dbf")));
    ShortWaits waits;
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    dbf::setWaitHook([&](const QString &what) {
        if (!what.isEmpty())
            waits.shown << what;
    });
    QStringList told;
    gui::ScopedAnswerer boxes([&](const gui::BoxRequest &r) {
        told << r.caption + " | " + r.text;
        return gui::Reply::Ok;
    });
    gui::ScopedDialogRunner close([](gui::Dialog &d) {
        if (auto *setup = qobject_cast<seating::DLGTHEATER *>(&d))
            setup->PUSHBUTTON6->click();
    });
    {
        FolderHeldElsewhere held(dir.path());
        ASSERT_TRUE(held.holds());
        shell->THEATERBLOCKS();
    }
    EXPECT_EQ(waits.shown.size(), 1) << waits.shown.join(" | ").toStdString();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith("Theater Setup | The seating table could not be opened:")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(kOthersAtWork)) << told[0].toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("seating.dbf")));
    shellfx::shutDown();
}

// Counts the wait windows shown while it lives.
struct WaitWindowsShown : QObject
{
    int shown = 0;
    WaitWindowsShown() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        shown += event->type() == QEvent::Show && qobject_cast<gui::WaitWindow *>(watched);
        return false;
    }
};

// A start is one user action too: it reads the stock formats before its
// main window is made, then puts the delivered printer settings in place,
// reads them and the recent layouts, and waits for the other copy once in
// all, in the wait window, before it says why it could do none of that.
TEST(OneWaitShell, AStartWaitsOnceForACopyHoldingTheFolder)
{
    pvtest::TempDataFolder dir(true);
    ASSERT_TRUE(QFile::exists(dir.file("syssetnu.dbf")));
    ShortWaits waits;
    WaitWindowsShown windows;
    QStringList told;
    gui::ScopedAnswerer boxes([&](const gui::BoxRequest &r) {
        told << r.caption + " | " + r.text;
        return gui::Reply::Ok;
    });
    FolderHeldElsewhere held(dir.path());
    ASSERT_TRUE(held.holds());
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.shown, 1);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(kOthersAtWork)) << told[0].toStdString();
    EXPECT_TRUE(QFile::exists(dir.file("syssetnu.dbf")));
    shellfx::shutDown();
}

} // namespace

} // namespace one_wait_test
