/*
 * Checks three groups of prompt helpers. WINSTATUS builds a status text from whichever mode button
 * is disabled on the toolbar a window carries or names. The windows for those checks come from
 * windowWithModes. SAVER and SAVEIT put their save question through a ScopedAnswerer, which
 * records each BoxRequest and returns a scripted Reply, so the tests can read back the caption,
 * text, buttons and icon. _SETPAPERSIZE writes a custom size into a PrintingDevice's device mode,
 * which is checked in the mode's fields, in paperSizeMM and in the PDF that pdfinfo reads.
 */
#include "drawing/prompts.h"
#include "platform/gui/commands.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "tests/support/tempdata.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace prompts_test {

using namespace pv::drawing;
using pv::gui::BoxRequest;
using pv::gui::Reply;

namespace {
// A window whose toolbar carries the four mode buttons, those listed disabled.
std::unique_ptr<QWidget> windowWithModes(const QList<int> &disabled)
{
    auto w = std::make_unique<QWidget>();
    // Parented to the window, so the toolbar and its buttons are freed when the returned pointer
    // is destroyed.
    auto *bar = new QToolBar(w.get());
    pv::gui::CommandRouter router;
    for (const int id : {ID_EDITLAYOUT, ID_EDITFORM, ID_FORMVIEW, ID_EDITBACK})
        router.addItem(bar, id, QString::number(id), "MODE");
    // Disabling comes after all four buttons are added, so any id in the list, in any order, finds
    // its button.
    for (const int id : disabled)
        pv::gui::DISABLEITEM(bar, id);
    return w;
}
} // namespace

TEST(WinStatus, TextOfTheDisabledModeButton)
{
    struct Case { QList<int> disabled; const char *text; };
    // With two buttons disabled, the text shows the order of lookup: preview wins over text, and
    // select wins over background. An empty list gives an empty string, not the single blank that
    // a window without a toolbar gives.
    const QList<Case> cases = {
        {{}, ""},
        {{ID_FORMVIEW}, "PREVIEW MODE - Click '?' for options"},
        {{ID_EDITFORM}, "TEXT MODE - Click '?' for options"},
        {{ID_EDITLAYOUT}, "SELECT MODE - Click '?' for options"},
        {{ID_EDITBACK}, "BACKGROUND MODE - Click '?' for options"},
        {{ID_EDITFORM, ID_FORMVIEW}, "PREVIEW MODE - Click '?' for options"},   // preview is asked first
        {{ID_EDITBACK, ID_EDITLAYOUT}, "SELECT MODE - Click '?' for options"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto w = windowWithModes(c.disabled);
        EXPECT_EQ(WINSTATUS(w.get()), QString::fromLatin1(c.text));
    }
}

TEST(WinStatus, NoToolbarGivesOneBlank)
{
    QWidget bare;
    // A window without a toolbar and a null window both give one blank, unlike the empty text of a
    // toolbar with every mode enabled.
    EXPECT_EQ(WINSTATUS(&bare), " ");
    EXPECT_EQ(WINSTATUS(nullptr), " ");
}

TEST(WinStatus, ToolbarNamedForAnotherWindow)
{
    // A designer reports the mode shown on the main window's toolbar.
    const auto main = windowWithModes({ID_EDITBACK});
    QWidget designer;
    // The designer only names the main window's toolbar. main is declared first, so it is
    // destroyed after designer and its toolbar still exists when WINSTATUS reads it.
    pv::gui::setToolbarOf(&designer, pv::gui::toolbarOf(main.get()));
    EXPECT_EQ(WINSTATUS(&designer), "BACKGROUND MODE - Click '?' for options");
}

TEST(SaveQuestion, RepliesCaptionsAndButtons)
{
    struct Case { QString caption; Reply reply; int result; const char *shown; };
    // Yes gives 1, No gives 2, and both Cancel and a closed box give 3. A null or all-blank
    // caption falls back to the default one; any other caption keeps its leading blanks and loses
    // its trailing ones, so "  Layout  " shows as "  Layout".
    const QList<Case> cases = {
        {QString(), Reply::Yes, 1, "Changes have been made."},
        {"   ", Reply::No, 2, "Changes have been made."},
        {"  Layout  ", Reply::Cancel, 3, "  Layout"},
        {"Card", Reply::Closed, 3, "Card"},
    };
    for (const Case &c : cases) {
        BoxRequest asked;
        // Made inside the loop, so each case answers with its own reply and the answerer is gone
        // before the next case sets up its own.
        pv::gui::ScopedAnswerer answer([&](const BoxRequest &r) {
            asked = r;
            return c.reply;
        });
        EXPECT_EQ(SAVER(nullptr, c.caption), c.result);
        EXPECT_EQ(asked.caption, QString::fromLatin1(c.shown));
        EXPECT_EQ(asked.text, "Save those changes?");
        EXPECT_EQ(asked.buttons, pv::gui::Buttons::YesNoCancel);
        EXPECT_EQ(asked.icon, pv::gui::Icon::Question);
    }
}

TEST(SaveQuestion, YesNoForm)
{
    BoxRequest asked;
    // Captured by reference, so setting reply to No further down changes the second answer without
    // a new answerer.
    Reply reply = Reply::Yes;
    pv::gui::ScopedAnswerer answer([&](const BoxRequest &r) {
        asked = r;
        return reply;
    });
    EXPECT_TRUE(SAVEIT());
    EXPECT_EQ(asked.buttons, pv::gui::Buttons::YesNo);
    EXPECT_EQ(asked.caption, "Changes have been made.");
    reply = Reply::No;
    EXPECT_FALSE(SAVEIT());
}

TEST(PaperSize, CustomSizeKeepsTheOtherFields)
{
    pvtest::TempDataFolder folder;
    const QString pdf = folder.file("legal.pdf");
    pv::print::PrintingDevice device(pdf);
    // Two flags set beforehand show that _SETPAPERSIZE adds its three flags to fields instead of
    // replacing them.
    device.GETDEVMODE().fields |= pv::print::DM_ORIENTATION | pv::print::DM_COPIES;
    const unsigned before = device.GETDEVMODE().fields;
    // Sizes are in tenths of a millimetre: 3556 is the 355.6 mm length and 2159 is the 215.9 mm
    // width, so paperSizeMM reads 215.9 by 355.6. A paperSize of 0 goes with the explicit length
    // and width.
    _SETPAPERSIZE(device, 3556, 2159);   // 14 by 8.5 inches
    const pv::print::DevMode &dm = device.GETDEVMODE();
    EXPECT_EQ(dm.paperSize, 0);
    EXPECT_EQ(dm.paperLength, 3556);
    EXPECT_EQ(dm.paperWidth, 2159);
    EXPECT_EQ(dm.fields, before | pv::print::DM_PAPERSIZE | pv::print::DM_PAPERLENGTH | pv::print::DM_PAPERWIDTH);
    EXPECT_NEAR(device.paperSizeMM().width(), 215.9, 0.1);
    EXPECT_NEAR(device.paperSizeMM().height(), 355.6, 0.1);
    {
        // The painter is destroyed at the end of this block, which ends painting, so the PDF is
        // complete before pdfinfo reads it.
        QPainter p(&device.printer());
        p.drawText(100, 100, "x");
    }
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // At 72 points per inch, 8.5 in is 612 pt and 14 in is 1008 pt; the optional fractions allow
    // for rounding in the PDF.
    EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+612(\\.\\d+)? x 1008(\\.\\d+)? pts"))) << out.toStdString();
}

TEST(PaperSize, LandscapeAndRefusedSizes)
{
    pvtest::TempDataFolder folder;
    pv::print::PrintingDevice device(folder.file("x.pdf"));
    device.GETDEVMODE().orientation = pv::print::DMORIENT_LANDSCAPE;
    device.GETDEVMODE().fields |= pv::print::DM_ORIENTATION;
    // Eleven by 8.5 inches in landscape: orientation stays Landscape, and the height reads the
    // 279.4 mm length, not the rotated width.
    _SETPAPERSIZE(device, 2794, 2159);
    EXPECT_EQ(device.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(device.paperSizeMM().height(), 279.4, 0.1);
    // A size of nothing is refused and leaves the paper as it was.
    device.GETDEVMODE().paperLength = 0;
    // A zero length makes UPDATEDEVMODE return false, and the 279.4 mm set before stays.
    EXPECT_FALSE(device.UPDATEDEVMODE());
    EXPECT_NEAR(device.paperSizeMM().height(), 279.4, 0.1);
}

} // namespace prompts_test
