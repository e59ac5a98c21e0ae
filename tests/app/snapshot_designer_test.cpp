// A snapshot tool runs while the program is open: the ticket designer has
// the layouts open (its own server, and each save's), another copy of the
// program saves into the folder, and the snapshot must keep its bytes.
#include "app/globals.h"
#include "app/shellwindow.h"
#include "designer/tickets.h"
#include "drawing/fieldcontrols.h"
#include "layout/savelayoutdlg.h"
#include "layout/saveform.h"
#include "layout/selectlayoutdlg.h"
#include "platform/dbf/dbserver.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "tests/app/shell_helpers.h"
#include "tests/designer/tickets_host.h"
#include "tests/support/pipe.h"
#include "tests/support/planted.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snapshot_designer_test {

using namespace pv;

namespace {

using pvtest::sumsOf;

// Each layout's descriptors and texts, by format and name, as the engine
// reads them from the folder.
std::map<QString, QStringList> layoutsIn(const QString &folder)
{
    std::map<QString, QStringList> out;
    dbf::DBSERVER t(dbf::FILESPEC(QDir(folder).filePath("layout.dbf")), true, true);
    EXPECT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
    EXPECT_EQ(t.checkWhole().toStdString(), "");
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
        QStringList all;
        for (int pos = 1; pos <= t.FCOUNT(); ++pos)
            all << t.FIELDGET(pos).toString();
        out[t.FIELDGET("FOID").toString().trimmed() + '/' + t.FIELDGET("LODE").toString().trimmed()] = all;
    }
    return out;
}

// Another copy of the program, a process of its own, saves a layout of
// that name; whether it was written.
bool anotherCopySaves(const QString &name)
{
    pvtest::Pipe said;
    const pid_t child = ::fork();
    if (child == 0) {
        layout::LayoutRecordValues v;
        for (int n = 0; n < layout::kSlotCount; ++n) {
            v.descriptors[n] = QStringLiteral("elsewhere slot %1").arg(n + 1).leftJustified(80);
            v.texts[n] = QStringLiteral("saved by another copy %1").arg(n + 1);
        }
        v.dateStamp = QStringLiteral("20261214");
        v.timeStamp = QStringLiteral("10:00:00");
        v.stubSide = QStringLiteral("L");
        said.send(layout::writeLayoutRecord(QStringLiteral("T401"), name, v).written ? "1" : "0");
        ::_exit(0);
    }
    const bool written = child > 0 && said.receiveOne() == '1';
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return written;
}

class SnapshotDesigner : public ::testing::Test
{
protected:
    void TearDown() override { shellfx::shutDown(); }

    QString snapshot(const char *name)
    {
        const QString to = QDir(snaps.path()).filePath(QString::fromLatin1(name));
        EXPECT_EQ(QProcess::execute("cp", {"-al", dir.path(), to}), 0);
        kept[to] = sumsOf(to);
        return to;
    }

    // The number field's font made larger: a change to save.
    void changeTheNumbersFont(designer::DesignerWindow *t)
    {
        QWidget *number = nullptr;
        for (const auto &slot : t->ALAYOUT)
            if (!number && qobject_cast<drawing::TNCONTROL *>(slot.control.data()))
                number = slot.control.data();
        ASSERT_NE(number, nullptr);
        gui::ScopedDialogRunner dialogs([&](gui::Dialog &d) {
            auto *chooser = d.findChild<QFontDialog *>();
            auto *buttons = d.findChild<QDialogButtonBox *>();
            ASSERT_TRUE(chooser && buttons) << "the font dialog";
            QFont f = chooser->currentFont();
            f.setPointSize(f.pointSize() + 2);
            chooser->setCurrentFont(f);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        designer::ScopedPopupRunner popups(
            [](QMenu &menu, designer::MenuKind) { return pvtest::findAction(menu, "NUMFONT"); });
        QTest::mouseClick(t->canvasWidget(), Qt::RightButton, {}, number->geometry().center());
        ASSERT_TRUE(t->LCHANGE);
    }

    pvtest::TempDataFolder dir{true};
    QTemporaryDir snaps;
    std::map<QString, std::map<QString, QByteArray>> kept;
};

// The layout, saved under its own name, is written over; any question
// about it is answered Yes and told.
gui::ScopedDialogRunner savesUnderItsName()
{
    return gui::ScopedDialogRunner([](gui::Dialog &d) {
        if (auto *s = qobject_cast<layout::SAVELAYOUT *>(&d))
            s->PUSHBUTTON1->click();
        else if (auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d))
            sel->reject();
    });
}

} // namespace

// A designer open on the sample raffle ticket when a snapshot is taken
// saves, and "Save those changes?" answered Yes saves and closes it;
// another copy of the program saves meanwhile; every snapshot keeps its
// bytes.
TEST_F(SnapshotDesigner, ADesignerOpenWhenASnapshotIsTakenSavesAndClosesWhileAnotherCopySaves)
{
    QStringList told;
    gui::ScopedAnswerer answers([&](const gui::BoxRequest &r) {
        told << r.caption + " | " + r.text;
        return r.buttons == gui::Buttons::OkCancel ? gui::Reply::Ok : gui::Reply::Yes;
    });
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(app::ARECENT.at(3).lode.trimmed(), "Sample raffle ticket");
    ASSERT_TRUE(shell->COMMAND(13004));
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    auto *t = qobject_cast<designer::DesignerWindow *>(shell->ACHILDWINDOWS.first().data());
    ASSERT_NE(t, nullptr);
    const QString raffle = QStringLiteral("T401/Sample raffle ticket");
    const auto opened = layoutsIn(dir.path());
    ASSERT_TRUE(opened.count(raffle));

    // A snapshot, then the designer's save: this copy makes the layouts
    // its own, its open server included.
    snapshot("monday");
    changeTheNumbersFont(t);
    {
        const auto runner = savesUnderItsName();
        ASSERT_TRUE(t->SAVE()) << told.join('\n').toStdString();
    }
    EXPECT_FALSE(t->LCHANGE);
    const auto firstSave = layoutsIn(dir.path());
    EXPECT_NE(firstSave.at(raffle), opened.at(raffle));
    EXPECT_TRUE(anotherCopySaves("From another copy"));

    // Another snapshot, and this time the other copy writes first: the
    // designer's own server is left on the snapshot's file, and its save
    // goes into the folder's all the same.
    snapshot("tuesday");
    EXPECT_TRUE(anotherCopySaves("From another copy, later"));
    changeTheNumbersFont(t);
    told.clear();
    {
        const auto runner = savesUnderItsName();
        QMdiSubWindow *frame = shell->mdiArea()->subWindowList().value(0);
        ASSERT_NE(frame, nullptr);
        frame->close();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty()) << "the designer stayed open: " << told.join('\n').toStdString();
    EXPECT_TRUE(told.contains("Changes have been made to \"Sample raffle ticket\" | Save those changes?"))
        << told.join('\n').toStdString();
    for (const QString &box : told)
        EXPECT_FALSE(box.contains("not saved", Qt::CaseInsensitive) || box.contains("other names"))
            << box.toStdString();

    const auto last = layoutsIn(dir.path());
    EXPECT_NE(last.at(raffle), firstSave.at(raffle));
    EXPECT_TRUE(last.count("T401/From another copy"));
    EXPECT_TRUE(last.count("T401/From another copy, later"));
    for (const auto &[snap, sums] : kept) {
        EXPECT_EQ(sumsOf(snap), sums) << snap.toStdString() << " changed";
        EXPECT_EQ(layoutsIn(snap).count("T401/From another copy, later"), 0u);
    }
    EXPECT_EQ(layoutsIn(QDir(snaps.path()).filePath("monday")).at(raffle), opened.at(raffle));
}

} // namespace snapshot_designer_test
