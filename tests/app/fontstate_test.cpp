/*
 * Exercises the shell window's font, alignment and toolbar state. SETFONTINFO and SETALIGNMENT
 * push NPTS, SFACE, the bold, italic and underline flags and NALIGN out into the size and face
 * boxes and the numbered toolbar buttons. Choices made in the boxes flow back into that state.
 * They also turn into RTFSETFONT calls, which a fake designer records only when its selected
 * object is a rich-text block. Each test gets a fresh shell started in a temporary data folder and
 * shut down afterwards.
 */
#include "app/shellwindow.h"
#include "drawing/prompts.h"
#include "platform/gui/commands.h"
#include "tests/app/shell_helpers.h"

#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace fontstate_test {

using namespace pv::app;
using shellfx::FakeDesigner;

namespace {

// Each test starts its own shell in its own temporary folder. A failed ASSERT in SetUp skips the
// test body, so a null shell is never used. The toolbar is shown here so a later test can see it
// hidden again.
class FontState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
        shell->TOOLBAR()->show();
    }
    void TearDown() override { shellfx::shutDown(); }

    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = nullptr;
};

// Chooses an entry of a font box the way a user does: open the list, move
// to the entry, press Enter.
void chooseFromList(QComboBox *box, const QString &entry)
{
    box->showPopup();
    QAbstractItemView *view = box->view();
    const int row = box->findText(entry);
    view->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(FontState, SetFontInfoShowsSizeFaceAndAttributes)
{
    struct Case { int pts; const char *sizeText; bool bold, italic, underline; };
    // Sizes of 100 and up show as ** and 0 shows as 0. The face, given with blanks around it,
    // shows trimmed and then padded to 40 characters.
    const Case cases[] = {
        {8, "8", true, false, false},
        {12, "12", false, true, true},
        {99, "99", false, false, false},
        {100, "**", true, true, true},
        {0, "0", false, false, false},
    };
    MYTOOLBAR *bar = shell->TOOLBAR();
    for (const Case &c : cases) {
        shell->NPTS = c.pts;
        shell->SFACE = QStringLiteral("  Liberation Serif ");
        shell->LBOLD = c.bold;
        shell->LITALIC = c.italic;
        shell->LUNDERLINE = c.underline;
        shell->SETFONTINFO();
        EXPECT_EQ(shell->O_SIZECB->currentText(), QString::fromLatin1(c.sizeText)) << c.pts;
        EXPECT_EQ(shell->O_FACECB->currentText(), QStringLiteral("Liberation Serif").leftJustified(40));
        // 13130, 13131 and 13132 are the bold, italic and underline buttons on the second strip.
        EXPECT_EQ(bar->ISCLICKED(13130, MYTOOLBAR::kSubStrip), c.bold) << c.pts;
        EXPECT_EQ(bar->ISCLICKED(13131, MYTOOLBAR::kSubStrip), c.italic) << c.pts;
        EXPECT_EQ(bar->ISCLICKED(13132, MYTOOLBAR::kSubStrip), c.underline) << c.pts;
    }
    EXPECT_FALSE(bar->ISCLICKED(13130, MYTOOLBAR::kMainStrip)) << "the bold button lies on the second strip";
}

// The face stands padded to its list entry's width; in a box narrower than
// the padding (a small main window) the name, not the blanks after it, shows.
TEST_F(FontState, TheFaceBoxShowsTheFacesNameWhenItIsNarrowerThanThePadding)
{
    QComboBox *box = shell->O_FACECB;
    QLineEdit *edit = box->lineEdit();
    ASSERT_NE(edit, nullptr);
    // 120 pixels is narrower than the padded face, which the first ASSERT in expectNameShown
    // confirms for each face checked.
    box->setFixedWidth(120);
    shell->show();
    QCoreApplication::processEvents();
    // Only dark pixels count as ink. A few pixels at each side and the top and bottom fifths of
    // the image are skipped.
    const auto ink = [](const QImage &img, int x, int y) {
        return x > 2 && x < img.width() - 3 && y > img.height() / 5 && y < img.height() * 4 / 5
               && qGray(img.pixel(x, y)) < 160;
    };
    // Finds the leftmost and rightmost inked columns. With no ink at all, left stays at the width
    // and right at -1, which the caller's left < right check catches.
    const auto inkSpan = [&ink](const QImage &img) {
        int left = img.width(), right = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (ink(img, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    // The box drawn as it is, beside the name alone drawn from where the
    // box's text begins: as much ink across means the name shows from its
    // first letter.
    const auto expectNameShown = [&](const QString &face) {
        QCoreApplication::processEvents();
        ASSERT_GT(edit->fontMetrics().horizontalAdvance(face.leftJustified(40)), edit->width());
        const QImage shot = edit->grab().toImage();
        const auto [left, right] = inkSpan(shot);
        ASSERT_LT(left, right) << "no text shows for " << face.toStdString();
        QImage expected(shot.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setFont(edit->font());
            p.setPen(Qt::black);
            // The reference draws only the name, starting at the box's first inked column. Equal
            // spans within 4 pixels mean the box shows the whole name, not a part scrolled past or
            // trailing blanks.
            p.drawText(QPoint(left, expected.height() * 2 / 3), face);
        }
        const auto [eLeft, eRight] = inkSpan(expected);
        EXPECT_NEAR(right - left, eRight - eLeft, 4) << face.toStdString() << " is scrolled out of sight";
    };
    shell->SFACE = QStringLiteral("Liberation Serif");
    shell->SETFONTINFO();
    expectNameShown(QStringLiteral("Liberation Serif"));
    // Chosen from the list, as a user does.
    ASSERT_GT(box->count(), 1);
    // List entries are padded, so the name checked afterwards is the trimmed entry.
    const QString entry = box->itemText(box->count() - 1);
    chooseFromList(box, entry);
    expectNameShown(entry.trimmed());
}

TEST_F(FontState, SetAlignmentPressesExactlyTheMatchingButton)
{
    struct Case { int align; int pressed; };
    // Alignments 1 to 4 press 13111, 13113, 13112 and 13114 in that order, and 0 and 7 press none.
    // Every case checks all four buttons.
    const Case cases[] = {{1, 13111}, {2, 13113}, {3, 13112}, {4, 13114}, {0, 0}, {7, 0}};
    for (const Case &c : cases) {
        shell->NALIGN = c.align;
        shell->SETALIGNMENT();
        for (int id : {13111, 13112, 13113, 13114})
            EXPECT_EQ(shell->TOOLBAR()->ISCLICKED(id), id == c.pressed) << "NALIGN " << c.align << " button " << id;
    }
}

TEST_F(FontState, RebuiltToolbarStartsReleasedAndEmpty)
{
    shell->LBOLD = true;
    shell->NPTS = 14;
    shell->SETFONTINFO();
    ASSERT_TRUE(shell->TOOLBAR()->ISCLICKED(13130));
    // Rebuilding with GETLAST5(true) brings the bold button back released, the bar hidden and the
    // size box empty, while NPTS keeps its value.
    shell->GETLAST5(true);
    EXPECT_FALSE(shell->TOOLBAR()->ISCLICKED(13130));
    EXPECT_TRUE(shell->TOOLBAR()->isHidden());
    EXPECT_TRUE(shell->O_SIZECB->currentText().isEmpty());
    EXPECT_EQ(shell->NPTS, 14) << "the font state itself stays";
}

TEST_F(FontState, ToolbarLayoutAndTips)
{
    MYTOOLBAR *bar = shell->TOOLBAR();
    // Both strips are compared as whole ordered lists of ids, so adding, removing or moving a
    // button fails here.
    EXPECT_EQ(bar->stripCommands(MYTOOLBAR::kMainStrip), (QList<int>{0, 13115, 13117, 0, 13121, 13122, 13124, 13123, 0}));
    EXPECT_EQ(bar->stripCommands(MYTOOLBAR::kSubStrip),
              (QList<int>{0, 13133, 13130, 13131, 13132, 0, 13111, 13112, 13113, 13114, 13109}));
    EXPECT_EQ(bar->tipText(13117), "Print ticket");
    EXPECT_EQ(bar->tipText(13124), "Select background");
    EXPECT_EQ(bar->tipText(13109), "Quick Help");
    // The size box holds 26 entries ending at 72, and each face entry is padded to 40 characters.
    EXPECT_EQ(shell->O_SIZECB->count(), 26);
    EXPECT_EQ(shell->O_SIZECB->itemText(25), "72");
    EXPECT_EQ(shell->O_FACECB->toolTip(), "Font name");
    EXPECT_EQ(shell->O_SIZECB->toolTip(), "Font size");
    ASSERT_GT(shell->O_FACECB->count(), 0);
    EXPECT_EQ(shell->O_FACECB->itemText(0).size(), 40);
}

TEST_F(FontState, CheckFontReachesOnlyARichTextBlock)
{
    FakeDesigner *d = shellfx::openDesigner(shell);
    shellfx::MULTIRICH block;
    QObject picture;
    // A plain QObject and a null selection both get no call. Only a MULTIRICH block receives
    // RTFSETFONT, carrying the argument given to CHECKFONT.
    d->OSELEDIT = &picture;
    shell->CHECKFONT(1);
    EXPECT_TRUE(d->calls.isEmpty());
    d->OSELEDIT = nullptr;
    shell->CHECKFONT(2);
    EXPECT_TRUE(d->calls.isEmpty());
    d->OSELEDIT = &block;
    shell->CHECKFONT(5);
    EXPECT_EQ(d->calls, QStringList{"RTFSETFONT sel 5"});
}

TEST_F(FontState, ChoosingASizeReadsBothBoxesAndAppliesTheSize)
{
    FakeDesigner *d = shellfx::openDesigner(shell);
    shellfx::MULTIRICH block;
    d->OSELEDIT = &block;
    // The face box sits on entry 0 while SFACE says otherwise. This shows that choosing a size
    // also reads the face box back into SFACE, trimmed.
    const QString face = shell->O_FACECB->itemText(0);
    shell->O_FACECB->setCurrentIndex(0);
    shell->SFACE = QStringLiteral("something else");
    chooseFromList(shell->O_SIZECB, QStringLiteral("14"));
    EXPECT_EQ(shell->NPTS, 14);
    EXPECT_EQ(shell->SFACE, face.trimmed());
    // A size choice sends RTFSETFONT with 2, and a face choice sends it with 1.
    EXPECT_EQ(d->calls, QStringList{"RTFSETFONT sel 2"});

    chooseFromList(shell->O_FACECB, shell->O_FACECB->itemText(1));
    EXPECT_EQ(shell->SFACE, shell->O_FACECB->itemText(1).trimmed());
    EXPECT_EQ(d->calls.last(), "RTFSETFONT sel 1");
}

TEST_F(FontState, TypedSizeAppliesOnEnterWithinTheDialogsRangeOrTheBoxGoesBack)
{
    FakeDesigner *d = shellfx::openDesigner(shell);
    shellfx::MULTIRICH block;
    d->OSELEDIT = &block;
    struct Case
    {
        const char *typed;
        bool enter;
        int points; // NPTS afterwards
        const char *shown;
    };
    // Typed sizes up to 1638 apply on Enter. 0, 1639 and non-numbers are refused: the box goes
    // back to 10 and no call is made.
    const Case cases[] = {
        {"18", true, 18, "18"},   // not one of the list's entries
        {"24", true, 24, "24"},
        {"1638", true, 1638, "**"}, // three digits show as the box always showed them
        {"0", true, 10, "10"},
        {"1639", true, 10, "10"},
        {"abc", true, 10, "10"},
        {"30", false, 10, "10"},  // the box left without Enter
    };
    // Leaving the box takes a window that has the focus.
    shell->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell));
    QLineEdit *edit = shell->O_SIZECB->lineEdit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // State is reset to 10 before each case, so a refused or unapplied entry shows as the box
        // back at 10 with no call.
        shell->NPTS = 10;
        shell->SETFONTINFO();
        d->calls.clear();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        if (c.enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            shell->O_FACECB->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(shell->NPTS, c.points);
        EXPECT_EQ(shell->O_SIZECB->currentText().trimmed(), QString::fromLatin1(c.shown));
        EXPECT_EQ(d->calls, c.points != 10 ? QStringList{"RTFSETFONT sel 2"} : QStringList{});
    }
}

TEST_F(FontState, TypedFaceAppliesOnlyWhenInstalled)
{
    FakeDesigner *d = shellfx::openDesigner(shell);
    shellfx::MULTIRICH block;
    d->OSELEDIT = &block;
    const QString installed = shell->O_FACECB->itemText(1).trimmed();
    shell->SFACE = shell->O_FACECB->itemText(0).trimmed();
    shell->NPTS = 12;
    shell->SETFONTINFO();
    QLineEdit *edit = shell->O_FACECB->lineEdit();
    // An unknown name leaves SFACE and the box on entry 0. The upper-cased name of an installed
    // face applies and shows in the list's own spelling, so the match ignores case.
    for (const QString &typed : {QStringLiteral("No Such Face At All"), installed.toUpper()}) {
        SCOPED_TRACE(typed.toStdString());
        d->calls.clear();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        const bool applies = typed != u"No Such Face At All";
        const QString shown = applies ? installed : shell->O_FACECB->itemText(0).trimmed();
        EXPECT_EQ(shell->SFACE, shown);
        EXPECT_EQ(shell->O_FACECB->currentText().trimmed(), shown);
        EXPECT_EQ(d->calls, applies ? QStringList{"RTFSETFONT sel 1"} : QStringList{});
    }
}

TEST_F(FontState, SampleFollowsTheOpenList)
{
    shell->SFACE = QStringLiteral("Liberation Mono");
    shell->NPTS = 16;
    shell->LBOLD = true;
    shell->O_SIZECB->setCurrentIndex(shell->O_SIZECB->findText("10"));
    // Opening the size list creates the OFONTSHOW sample. It shows the state (16 points, bold),
    // not the box's current 10.
    shell->O_SIZECB->showPopup();
    ASSERT_TRUE(shell->OFONTSHOW);
    QTextCharFormat f = shell->OFONTSHOW->RICHEDIT1->textCursor().charFormat();
    QTextCursor c(shell->OFONTSHOW->RICHEDIT1->document());
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontPointSize(), 16) << "opening shows the current state";
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);

    // Highlighting another entry previews the current face at that size.
    emit shell->O_SIZECB->highlighted(shell->O_SIZECB->findText("24"));
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontPointSize(), 24);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), "Liberation Mono");

    shell->O_SIZECB->hidePopup();
    EXPECT_FALSE(shell->OFONTSHOW) << "closing the list removes the sample";
    EXPECT_EQ(shell->NPTS, 16) << "highlighting alone applies nothing";
}

TEST_F(FontState, ToolbarAndMenuAnswerTheGuiLayerById)
{
    using pv::drawing::WINSTATUS;
    EXPECT_EQ(WINSTATUS(shell), "");
    struct Case { int disabled; const char *status; };
    const Case cases[] = {
        {13123, "PREVIEW MODE - Click '?' for options"},
        {13122, "TEXT MODE - Click '?' for options"},
        {13121, "SELECT MODE - Click '?' for options"},
        {13124, "BACKGROUND MODE - Click '?' for options"},
    };
    // Each mode button is disabled by id through the gui layer, which sets its status text. It is
    // enabled again so that only one is ever disabled.
    for (const Case &c : cases) {
        ASSERT_TRUE(pv::gui::DISABLEITEM(pv::gui::toolbarOf(shell), c.disabled));
        EXPECT_EQ(WINSTATUS(shell), QString::fromLatin1(c.status));
        EXPECT_FALSE(shell->TOOLBAR()->isItemEnabled(c.disabled));
        pv::gui::ENABLEITEM(pv::gui::toolbarOf(shell), c.disabled);
    }
    // Buttons of the second strip and menu items are found by id as well.
    EXPECT_TRUE(pv::gui::DISABLEITEM(shell->TOOLBAR(), 13133));
    EXPECT_FALSE(shell->TOOLBAR()->isItemEnabled(13133));
    EXPECT_TRUE(pv::gui::DISABLEITEM(shell->menuBar(), 30278));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(30278));
    // commandMethod reports the method name behind a menu item or toolbar button looked up by id.
    EXPECT_EQ(pv::gui::commandMethod(shell->MENU()->item(30278)), "OPENTICKETS3");
    EXPECT_EQ(pv::gui::commandMethod(shell->TOOLBAR()->button(13115)), "SAVE");
}

} // namespace fontstate_test
