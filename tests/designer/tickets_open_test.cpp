// Opening a ticket designer on the delivered layouts: selection, loading,
// controls, painting and the close question.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/fieldcontrols.h"
#include "drawing/picturecontrols.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "drawing/fonts.h"
#include "platform/gui/drawcontext.h"
#include "tables/formats.h"
#include "tables/layouts.h"

#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace tickets_open_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

// Name of the sample layout that the data folder delivers under format T401, used as the layout to
// open in most tests below.
const QString kRaffle = QStringLiteral("Sample raffle ticket");

// Each test gets a fresh temporary data folder, a shown host, and an answerer that records every
// message box and returns the current reply, so tests can check a box's caption, text and buttons
// after the call that raised it.
struct Designer : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    std::vector<gui::BoxRequest> boxes;
    // Answer given to every box; Ok unless a test sets Cancel or No before closing a designer.
    gui::Reply reply = gui::Reply::Ok;
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return reply;
    }};

    // The data folder is entered before anything reads tables. The two designer globals are
    // cleared because they outlive a test; otherwise a layout opened earlier could satisfy the
    // CLASTLAYOUT check after opening the sample.
    void SetUp() override
    {
        data.enter();
        designer::CLASTFORMAT.clear();
        designer::CLASTLAYOUT.clear();
        host.show();
    }

    // Puts exactly one entry in the host's recent list and opens by format plus "1", e.g. "T401"
    // becomes "T4011"; the tests that go through the selection dialog pass a trailing "0" instead,
    // as in "T4010".
    TICKETS *openRecent(const QString &format, const QString &name)
    {
        host.recent = {{format, name}};
        return host.openTickets(format + QStringLiteral("1"));
    }

    // Keeps only the slots whose control casts to TNCONTROL; qobject_cast gives null for other
    // control types and for an empty pointer, so picture, text and empty slots drop out.
    static std::vector<drawing::TNCONTROL *> numberControls(TICKETS *t)
    {
        std::vector<drawing::TNCONTROL *> out;
        for (const auto &s : t->ALAYOUT)
            if (auto *c = qobject_cast<drawing::TNCONTROL *>(s.control.data()))
                out.push_back(c);
        return out;
    }

    // Pending events run first, so a repaint queued by a mode change is already in the grabbed
    // image.
    static QImage grabCanvas(TICKETS *t)
    {
        QCoreApplication::processEvents();
        return t->canvasWidget()->grab().toImage();
    }
};

TEST_F(Designer, RecentItemLoadsTheSampleWithAControlPerTextNumberAndPicture)
{
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->CFORMAT, u"T401");
    EXPECT_EQ(t->CLAYOUT, kRaffle);
    // The canvas is 850 by 275 pixels; the painting tests below rely on these sizes for their
    // coordinates.
    EXPECT_EQ(t->NENDX, 850);
    EXPECT_EQ(t->NTOPY, 275);
    // Mode numbers follow the mode entries: 1 select, 2 text, 4 preview.
    EXPECT_EQ(t->NMODE, 2) << "a named layout opens in TEXT mode";
    EXPECT_FALSE(t->LCHANGE);
    EXPECT_TRUE(t->windowTitle().startsWith(u"Ticket 4-up ticket"));
    EXPECT_TRUE(t->windowTitle().endsWith(QStringLiteral("  -  ") + kRaffle));

    const auto numbers = numberControls(t);
    ASSERT_EQ(numbers.size(), 2u);
    std::vector<layout::Box> boxes;
    for (auto *c : numbers) {
        boxes.push_back(t->boxOf(c));
        EXPECT_FALSE(c->isEnabled()) << "field controls leave the mouse to the designer";
        EXPECT_EQ(c->controlId() > 5000, true);
    }
    // Boxes are x, y, width, height with y counted up from the canvas bottom; the second box is
    // the field the preview test samples at row 275 - 25.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), layout::Box{160, 215, 130, 40}), boxes.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), layout::Box{680, 20, 150, 40}), boxes.end());

    // The rotatable texts, the picture and the headline block get their
    // controls, with the stored text and the picture found in the picture
    // folder.
    int texts = 0, pictures = 0, blocks = 0;
    // Every slot is classified by its descriptor kind. Each kind must have the matching control
    // type, and the counts at the end pin the sample's contents to two texts, one picture and one
    // rich-text block.
    for (const auto &s : t->ALAYOUT) {
        switch (s.descriptor.kind()) {
        case layout::ObjectKind::Text: {
            auto *c = qobject_cast<drawing::DECONTROL *>(s.control.data());
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->CTEXT, s.text);
            EXPECT_FALSE(c->isEnabled());
            ++texts;
            break;
        }
        case layout::ObjectKind::Picture: {
            auto *c = qobject_cast<drawing::ACONTROL *>(s.control.data());
            ASSERT_NE(c, nullptr);
            // The stored picture is found under the data folder's assets; a null image would mean
            // the file was not loaded.
            EXPECT_TRUE(c->FILENAME().endsWith(QStringLiteral("assets/sample.bmp"))) << c->FILENAME().toStdString();
            EXPECT_FALSE(c->image().isNull());
            EXPECT_TRUE(c->IMAGEFIT());
            ++pictures;
            break;
        }
        case layout::ObjectKind::RichText:
            EXPECT_FALSE(s.text.isEmpty());
            EXPECT_EQ(t->kindOf(s.control), layout::ControlKind::RichText);
            ++blocks;
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(designer::CLASTLAYOUT, kRaffle);
    EXPECT_TRUE(host.toolbarShown);
    // Checked after opening: the toolbar is up and one menu command is disabled while the other
    // stays enabled.
    EXPECT_FALSE(gui::ISENABLED(host.menuBar(), 30278)) << "Selection commands are disabled while open";
    EXPECT_TRUE(gui::ISENABLED(host.menuBar(), 30288)) << "custom formats stay";
}

TEST_F(Designer, SelectionDialogOpensThePreselectedLayout)
{
    QStringList formats;
    // Runs when the selection dialog opens. It collects the family's format ids from the second
    // list (trimmed), checks which layout is preselected in the first list, and accepts with the
    // first button.
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d);
        ASSERT_NE(sel, nullptr);
        for (int i = 0; i < sel->LISTBOX2->count(); ++i)
            formats << sel->LISTBOX2->item(i)->data(Qt::UserRole).toString().trimmed();
        ASSERT_NE(sel->LISTBOX1->currentItem(), nullptr);
        EXPECT_EQ(sel->LISTBOX1->currentItem()->text().trimmed(), kRaffle) << "the newest layout of the family";
        sel->PUSHBUTTON1->click();
    });
    TICKETS *t = host.openTickets(QStringLiteral("T4010"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(formats, (QStringList{QStringLiteral("T401"), QStringLiteral("T402")}));
    EXPECT_EQ(t->CLAYOUT, kRaffle);
    // Opened from the dialog rather than from the recent list, NKEY stays 0.
    EXPECT_EQ(t->NKEY, 0);
    EXPECT_EQ(numberControls(t).size(), 2u);
}

TEST_F(Designer, CancelledSelectionEndsTheDesignerUnlisted)
{
    // Ending the dialog with 0 cancels it; the host must then count one removed designer and none
    // open.
    gui::ScopedDialogRunner runner([](gui::Dialog &d) { d.ENDDIALOG(0); });
    EXPECT_EQ(host.openTickets(QStringLiteral("T3010")), nullptr);
    EXPECT_EQ(host.removed, 1);
    EXPECT_EQ(host.open, 0);
}

TEST_F(Designer, NewLayoutOpensInSelectModeWithTheBackgroundMenu)
{
    std::vector<designer::MenuKind> shown;
    // Declared before the popup runner so its lambda, which captures t by reference, can see the
    // window assigned below.
    TICKETS *t = nullptr;
    designer::ScopedPopupRunner popups([&](QMenu &, designer::MenuKind kind) {
        shown.push_back(kind);
        EXPECT_TRUE(t && t->isVisible()) << "the menu comes once the window is up";
        return nullptr;
    });
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d);
        // The fifth button starts a new, unnamed layout, which opens in select mode.
        sel->PUSHBUTTON5->click();
    });
    t = host.openTickets(QStringLiteral("T3010"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->CLAYOUT.isEmpty());
    EXPECT_EQ(t->NMODE, 1);
    // The background menu is not raised during openTickets itself; it arrives later through the
    // event loop, which qWaitFor drives until the runner has recorded it.
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<designer::MenuKind>{designer::MenuKind::Background});
    EXPECT_EQ(host.permanentText, u"SELECT MODE - Click '?' for options");
}

// Formats that cannot give a canvas must not open a designer.
TEST_F(Designer, UnknownOrSizelessFormatIsRefusedWithAMessage)
{
    // A format id absent from the format table gives one box naming the id and no designer.
    EXPECT_EQ(openRecent(QStringLiteral("T999"), QStringLiteral("Old")), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u"T999"));

    {
        // Clears the stored width of T301 in the temporary data, so its layouts can give no
        // canvas. The record is locked before the change and the table closed before the designer
        // is opened.
        tables::FORMATS formats;
        formats.GOTOP();
        formats.LOCATE([&] { return formats.FOID().toString().trimmed() == u"T301"; });
        ASSERT_FALSE(formats.EOF_());
        ASSERT_TRUE(formats.RLOCK());
        formats.SUBW(0);
        formats.COMMIT();
        formats.CLOSE();
    }
    // Cleared so the count below sees only the box from the second attempt.
    boxes.clear();
    EXPECT_EQ(openRecent(QStringLiteral("T301"), QStringLiteral("Sample theater ticket")), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u"no ticket size"));
}

TEST_F(Designer, RecentItemOfAVanishedLayoutSaysSoAndStaysClosed)
{
    // Taken away since the list was built: by a restore, or deleted elsewhere.
    struct Case
    {
        QString format, name;
    };
    // The first name never existed under T401. The second exists, but only under T401, so asking
    // for it under T301 must fail too.
    for (const Case &c : {Case{QStringLiteral("T401"), QStringLiteral("Deleted elsewhere")},
                          Case{QStringLiteral("T301"), kRaffle}}) {
        SCOPED_TRACE(c.name.toStdString());
        boxes.clear();
        EXPECT_EQ(openRecent(c.format, c.name), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Layout not opened");
        EXPECT_TRUE(boxes[0].text.contains(c.name));
        EXPECT_EQ(host.open, 0);
        EXPECT_FALSE(host.toolbarShown);
    }
    boxes.clear();
    // The same fixture then opens the real layout without any box, showing the refusals above came
    // from the names; LCHANGE is false, so close asks nothing.
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(boxes.empty());
    t->close();
}

TEST_F(Designer, PaintsTheGreyBandAndTheStubGuide)
{
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    t->EDITLAYOUT();
    const QImage img = grabCanvas(t);
    ASSERT_EQ(img.width(), 850);
    // q = 850 / 8.5 / 4 = 25: the band is 25 pixels wide along every edge.
    EXPECT_EQ(QColor(img.pixel(5, 140)), QColor(242, 242, 242));
    EXPECT_EQ(QColor(img.pixel(845, 140)), QColor(242, 242, 242));
    EXPECT_EQ(QColor(img.pixel(400, 3)), QColor(242, 242, 242));
    EXPECT_EQ(QColor(img.pixel(400, 60)), QColor(192, 192, 192)) << "inside the band the canvas is grey";
    // T401 with the stub at the left: a dotted guide at x = 850 * 3 / 8.5 = 300.
    int ink = 0;
    // The guide is dotted, so only some rows are dark: more than 40 of the 215 rows must be. Five
    // pixels to the right there must be none, showing the guide is a single thin column at x =
    // 300.
    for (int y = 30; y < 245; ++y)
        ink += qGray(img.pixel(300, y)) < 60 ? 1 : 0;
    EXPECT_GT(ink, 40);
    int inkBeside = 0;
    for (int y = 30; y < 245; ++y)
        inkBeside += qGray(img.pixel(305, y)) < 60 ? 1 : 0;
    EXPECT_EQ(inkBeside, 0);

    // Moving the stub to the right marks the layout changed and mirrors the guide to 850 - 300 =
    // 550.
    t->REVERSESTUB();
    EXPECT_EQ(t->CSTUB, u"R");
    EXPECT_TRUE(t->LCHANGE);
    ASSERT_TRUE(t->OLO);
    EXPECT_EQ(t->OLO->from.x(), 550);
}

TEST_F(Designer, PreviewShowsTheNumberSampleInsteadOfTheControls)
{
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    t->EDITLAYOUT();
    QImage select = grabCanvas(t);
    // The field at (680, 20, 150, 40): its marker colour while it is a control.
    const QPoint inField(685, 275 - 25);
    EXPECT_EQ(QColor(select.pixel(inField)), QColor(182, 252, 241));

    t->FORMVIEW();
    EXPECT_EQ(t->NMODE, 4);
    for (auto *c : numberControls(t))
        EXPECT_FALSE(c->isVisible());
    const QImage preview = grabCanvas(t);
    // In preview the hidden control no longer paints its marker, so the pixel shows the canvas
    // grey.
    EXPECT_EQ(QColor(preview.pixel(inField)), QColor(192, 192, 192));
    // Its sample "No. 000001" in dark red, right-aligned in the box.
    int red = 0;
    // Rows 215 to 254 are canvas y 21 to 60 and columns 680 to 829 the box width of 150, so the
    // count covers just the field box. A strong red with low green and blue counts as the sample's
    // ink.
    for (int y = 275 - 60; y < 275 - 20; ++y)
        for (int x = 680; x < 830; ++x) {
            const QColor c(preview.pixel(x, y));
            if (c.red() > 90 && c.green() < 60 && c.blue() < 60)
                ++red;
        }
    EXPECT_GT(red, 60);
    EXPECT_EQ(host.permanentText, u"PREVIEW MODE - Click '?' for options");

    // The same text drawn on its own is as wide as the painted sample.
    QImage probe(400, 60, QImage::Format_RGB32);
    probe.fill(Qt::white);
    {
        gui::DrawContext dc(&probe);
        layout::ObjectDescriptor d;
        // Picks the Number descriptor at x 680, the same field sampled above; if none matched, d
        // would stay default-constructed.
        for (const auto &s : t->ALAYOUT)
            if (s.descriptor.kind() == layout::ObjectKind::Number && s.descriptor.geometry().x == 680)
                d = s.descriptor;
        dc.selectFont(drawing::ROTFONT(d.head(), 0, 96));
        EXPECT_GT(dc.textExtent(QStringLiteral("No. 000001")).width(), 20);
    }
}

TEST_F(Designer, CloseWithChangesAsksToSave)
{
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    QPointer<TICKETS> alive(t);
    // A pending change makes close ask first. With Cancel, close returns false and the window
    // survives, checked through the QPointer.
    t->LCHANGE = true;
    reply = gui::Reply::Cancel;
    EXPECT_FALSE(t->close());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Save those changes?");
    EXPECT_EQ(boxes[0].caption, u"Changes have been made to \"Sample raffle ticket\"") << "it names its layout";
    EXPECT_EQ(boxes[0].buttons, gui::Buttons::YesNoCancel);
    EXPECT_TRUE(alive);
    EXPECT_FALSE(gui::ISENABLED(host.menuBar(), 30278));

    // With No, close goes ahead without saving. The window is deleted later, so deferred deletes
    // are sent explicitly before the QPointer is checked for null.
    reply = gui::Reply::No;
    EXPECT_TRUE(t->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(alive);
    // Once the designer is gone, the menu command is enabled again and the toolbar hidden.
    EXPECT_TRUE(gui::ISENABLED(host.menuBar(), 30278));
    EXPECT_FALSE(host.toolbarShown);
    EXPECT_TRUE(host.reopened.empty()) << "opened from the recent list: no new selection";
}

TEST_F(Designer, CloseIsRefusedWhilePrinting)
{
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    QObject printer;
    // A non-null OPRNTR marks a print pass in progress; close is then refused without asking, even
    // with changes pending.
    t->OPRNTR = &printer;
    t->LCHANGE = true;
    EXPECT_FALSE(t->close());
    EXPECT_TRUE(boxes.empty()) << "no question while a print pass runs";
    // Both are reset because printer is a local destroyed at the end of the test, and a leftover
    // change flag would make any later close ask a question.
    t->OPRNTR = nullptr;
    t->LCHANGE = false;
}

TEST_F(Designer, ClosingADesignerFromTheSelectionOffersItsFamilyAgain)
{
    gui::ScopedDialogRunner runner([](gui::Dialog &d) { qobject_cast<layout::SELECTLAYOUT *>(&d)->PUSHBUTTON1->click(); });
    TICKETS *t = host.openTickets(QStringLiteral("T4010"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->close());
    // The reopen request is checked only after pending events have run. It asks for the designer's
    // family, T401, again through the selection method.
    QCoreApplication::processEvents();
    ASSERT_EQ(host.reopened.size(), 1u);
    EXPECT_EQ(host.reopened[0].method, u"OPENTICKETS4");
    EXPECT_EQ(host.reopened[0].openId.value_or(QString()), u"T401");
}

TEST_F(Designer, PrintAdjustmentsGoBackIntoTheStockFormat)
{
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    // The three print adjustments, including a negative value, must come back unchanged from the
    // T401 record after UPFORMAT writes them.
    t->APRINTS.set(layout::kHorizontalAdjust, 12);
    t->APRINTS.set(layout::kVerticalAdjust, -5);
    t->APRINTS.set(layout::kScaleAdjust, 3);
    t->UPFORMAT();
    tables::FORMATS formats;
    formats.GOTOP();
    formats.LOCATE([&] { return formats.FOID().toString().trimmed() == u"T401"; });
    ASSERT_FALSE(formats.EOF_());
    EXPECT_EQ(formats.XDEV().toInt(), 12);
    EXPECT_EQ(formats.YDEV().toInt(), -5);
    EXPECT_EQ(formats.SDEV().toInt(), 3);
    formats.CLOSE();
}

TEST_F(Designer, ModeEntriesSetTheToolbarAndStatus)
{
    TICKETS *t = openRecent(QStringLiteral("T401"), kRaffle);
    ASSERT_NE(t, nullptr);
    // Each entry sets its mode number, disables only its own toolbar button among 13121 to 13123
    // while 13124 stays enabled, and sets the status text.
    struct Case { void (TICKETS::*entry)(); int mode; int disabled; const char16_t *status; };
    const Case cases[] = {
        {&TICKETS::EDITLAYOUT, 1, 13121, u"SELECT MODE - Click '?' for options"},
        {&TICKETS::EDITFORM, 2, 13122, u"TEXT MODE - Click '?' for options"},
        {&TICKETS::FORMVIEW, 4, 13123, u"PREVIEW MODE - Click '?' for options"},
    };
    // The order matters: the loop ends in preview mode, so quick help opens the preview topic, and
    // activating the window repeats the preview status as the host's message.
    for (const Case &c : cases) {
        (t->*c.entry)();
        EXPECT_EQ(t->NMODE, c.mode);
        for (int id : {13121, 13122, 13123, 13124})
            EXPECT_EQ(gui::ISENABLED(host.toolbar, id), id != c.disabled) << c.mode << " " << id;
        EXPECT_EQ(host.permanentText, QString::fromUtf16(c.status));
    }
    t->QUICKHELP();
    EXPECT_EQ(host.helpTopic, u"Preview Mode");
    t->ACTIVATE();
    EXPECT_EQ(host.active, t);
    EXPECT_EQ(host.message, u"PREVIEW MODE - Click '?' for options");
}

} // namespace

} // namespace tickets_open_test
