// New layouts of particular formats: inset frames, the custom formats'
// missing band, and the BACKGROUND entry that has nothing to show.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "layout/selectlayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace tickets_modes_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

// Each message box is recorded and answered with reply, which defaults to No. Context menus are
// run as if closed with nothing chosen.
struct NewLayout : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    gui::Reply reply = gui::Reply::No;
    std::vector<gui::BoxRequest> boxes;
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return reply;
    }};
    designer::ScopedPopupRunner popups{[](QMenu &, designer::MenuKind) { return nullptr; }};

    void SetUp() override
    {
        data.enter();
        host.show();
    }

    // A new layout of the format chosen in the selection.
    TICKETS *openNew(const QString &openId, const QString &format)
    {
        // The runner selects the row whose UserRole data, trimmed, equals format and then clicks
        // PUSHBUTTON5, before openTickets shows the selection dialog.
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d);
            for (int i = 0; i < sel->LISTBOX2->count(); ++i)
                if (sel->LISTBOX2->item(i)->data(Qt::UserRole).toString().trimmed() == format)
                    sel->LISTBOX2->setCurrentRow(i);
            sel->PUSHBUTTON5->click();
        });
        return host.openTickets(openId);
    }
};

TEST_F(NewLayout, FiveUpFormatsHaveAnInsetFrameWithTheGuideInside)
{
    TICKETS *t = openNew(QStringLiteral("T5010"), QStringLiteral("T501"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->CFORMAT, u"T501");
    // 700 x 200 canvas, ticket 7 inches wide: q = 25, the frame half an inch in.
    ASSERT_TRUE(t->insetFrame);
    // Half an inch is two steps of 25, which is 50 pixels: 700 - 2*50 = 600 wide and 200 - 2*50 =
    // 100 high.
    EXPECT_EQ(*t->insetFrame, (layout::Box{50, 50, 600, 100}));
    ASSERT_TRUE(t->OLO);
    // The guide is vertical at x 250, 200 pixels into the frame, and spans the frame's height from
    // 50 to 150.
    EXPECT_EQ(t->OLO->from, QPoint(250, 50));
    EXPECT_EQ(t->OLO->to, QPoint(250, 150));
}

TEST_F(NewLayout, CustomFormatShowsNoBandAndGetsItsFrameAtTheFirstRebuild)
{
    TICKETS *t = openNew(QStringLiteral("C9010"), QStringLiteral("C901"));
    ASSERT_NE(t, nullptr);
    // A custom format opens in mode 1 with no frame, and the pixel at 5,200 is the canvas grey 192
    // rather than the band's 242.
    EXPECT_EQ(t->NMODE, 1);
    EXPECT_FALSE(t->insetFrame);
    QCoreApplication::processEvents();
    const QImage img = t->canvasWidget()->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(5, 200)), QColor(192, 192, 192)) << "no grey band on custom formats";

    // Adding a field and then moving it to the front rebuilds the layout, and that rebuild gives
    // the frame 50 pixels in from each edge of NENDX by NTOPY.
    t->ADDNUMBERFIELD();
    t->OSELEDIT = t->ALAYOUT.slot(1).control;
    t->MOVETOFRONT();
    ASSERT_TRUE(t->insetFrame);
    EXPECT_EQ(*t->insetFrame, (layout::Box{50, 50, t->NENDX - 100, t->NTOPY - 100}));
    t->REVERSESTUB();
    EXPECT_TRUE(t->insetFrame) << "a reversal keeps it";
    t->LCHANGE = false;
}

TEST_F(NewLayout, BackgroundModeNeedsABackgroundPicture)
{
    TICKETS *t = openNew(QStringLiteral("T3010"), QStringLiteral("T301"));
    ASSERT_NE(t, nullptr);
    reply = gui::Reply::No;
    // Answering No makes EDITBACK return false after exactly one question, leaving the mode and
    // the change flag untouched.
    EXPECT_FALSE(t->EDITBACK());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Add a background image?");
    EXPECT_EQ(t->NMODE, 1) << "the mode stays";
    EXPECT_FALSE(t->LCHANGE);

    // Yes adds a background 40 pixels inside the canvas and enters the mode with it selected.
    boxes.clear();
    reply = gui::Reply::Yes;
    EXPECT_TRUE(t->EDITBACK());
    // Mode 3 is the background mode that EDITBACK enters here.
    EXPECT_EQ(t->NMODE, 3);
    EXPECT_TRUE(t->LCHANGE);
    // __GETLAYOUTBYOBJECT finds the slot of the selected control, and a number above 0 means it
    // was found.
    const int n = t->__GETLAYOUTBYOBJECT(t->OSELEDIT);
    ASSERT_GT(n, 0);
    const auto &d = t->ALAYOUT.slot(n).descriptor;
    EXPECT_TRUE(d.isBackground());
    // With LBSBAR set, the bottom margin is 57 instead of 40.
    EXPECT_EQ(d.geometry(), (layout::Box{40, 40, t->NENDX - 80, t->NTOPY - (t->LBSBAR ? 97 : 80)}));
    EXPECT_TRUE(t->ORECT.has_value());
    EXPECT_TRUE(t->__ISBACKGROUND());

    // With a background there is nothing to ask.
    t->EDITLAYOUT();
    boxes.clear();
    EXPECT_TRUE(t->EDITBACK());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NewLayout, TheStatusBarsModeTextFollowsTheModeAndGoesWithTheDesigner)
{
    TICKETS *t = openNew(QStringLiteral("T4010"), QStringLiteral("T401"));
    ASSERT_NE(t, nullptr);
    t->EDITFORM();
    t->ACTIVATE();
    // In text mode the mode name goes into the message text, and SELECT MODE goes into the
    // permanent text.
    EXPECT_TRUE(host.message.startsWith(u"TEXT MODE")) << host.message.toStdString();
    t->EDITLAYOUT();
    EXPECT_FALSE(host.message.contains(u"TEXT MODE")) << host.message.toStdString();
    EXPECT_TRUE(host.permanentText.startsWith(u"SELECT MODE")) << host.permanentText.toStdString();
    t->EDITFORM();
    t->ACTIVATE();
    t->LCHANGE = false;
    // A successful close blanks both status texts, so no mode text outlives the designer.
    ASSERT_TRUE(t->close());
    EXPECT_EQ(host.message.trimmed(), QString());
    EXPECT_EQ(host.permanentText.trimmed(), QString());
}

} // namespace

} // namespace tickets_modes_test
