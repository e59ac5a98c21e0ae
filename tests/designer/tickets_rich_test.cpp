// Rich-text blocks in the designer: adding, loading, formatting from the
// toolbar and the font dialog, background, alignment, edit commands, links,
// the modes, the preview, and saving the block's RTF into the layout.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/fontdialog.h"
#include "drawing/richblock.h"
#include "layout/savelayoutdlg.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/drawcontext.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/printcommand.h"
#include "printing/raffleprintdlg.h"
#include "platform/rtf/links.h"
#include "platform/rtf/rtf.h"
#include "tables/layouts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tickets_rich_test {

using namespace pv;
using drawing::MULTIRICH;
using pv::designer::TICKETS;

namespace {

// Name of the sample layout that SetUp opens for every test; the other tests open their own saved
// layouts by name through open().
const QString kRaffle = QStringLiteral("Sample raffle ticket");

// Reads the text of one slot of a stored layout straight from the layouts table, bypassing the
// designer. Both code and name are compared after trimming, and an empty string comes back when no
// record matches.
QString storedText(const QString &code, const QString &name, int slot)
{
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    QString text;
    // The scan runs to the end of the table without stopping, so when several records match, the
    // text of the last one is returned.
    for (f.GOTOP(); !f.EOF_(); f.SKIP())
        if (f.FOID().toString().trimmed() == code && f.LODE().toString().trimmed() == name)
            text = f.OT(slot).toString();
    f.CLOSE();
    return text;
}

// Each test gets its own temporary data folder and host, and starts with the sample raffle open in
// the designer.
struct Blocks : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    QStringList boxes;
    // Every message box is answered Ok and its text is appended to boxes, so a test can count the
    // refusals it caused; tests clear the list before the step they check.
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes << r.text;
        return gui::Reply::Ok;
    }};
    TICKETS *t = nullptr;

    void SetUp() override
    {
        data.enter();
        host.show();
        t = open(kRaffle);
        ASSERT_NE(t, nullptr);
    }

    // Makes the host's recent list hold a single entry under code T401 with the given name, then
    // opens it. Callers assert that the result is not null before using it.
    TICKETS *open(const QString &name)
    {
        host.recent = {{QStringLiteral("T401"), name}};
        return host.openTickets(QStringLiteral("T4011"));
    }

    // The slot's control cast to a rich block; null when the slot holds another kind of control or
    // none at all.
    MULTIRICH *blockIn(int slot) const { return qobject_cast<MULTIRICH *>(t->ALAYOUT.slot(slot).control.data()); }

    // Adds a block at a point and returns its slot.
    int addBlock(QPoint at)
    {
        // Blocks are added in SELECT mode at OADPOINT. The slot number is taken before
        // ADDRTEXTFIELD runs, so it names the slot the new block fills; callers assert that it is
        // above 0.
        t->EDITLAYOUT();
        t->OADPOINT = at;
        const int n = t->__GETOPENLAYOUTNO();
        t->ADDRTEXTFIELD();
        return n;
    }

    // Puts a block into TEXT mode with the caret in it.
    MULTIRICH *edit(int slot)
    {
        // TEXT mode enables the block. Setting OSELEDIT makes the toolbar and menu commands act on
        // this block, and tests later clear it to show what commands do when no block is selected.
        t->EDITFORM();
        MULTIRICH *b = blockIn(slot);
        b->setFocus();
        t->OSELEDIT = b;
        return b;
    }

    bool saveAs(const QString &name)
    {
        // The runner is scoped to this call, so only the save dialog opened by SAVE is filled with
        // the name and confirmed.
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto &s = static_cast<layout::SAVELAYOUT &>(d);
            s.SINGLELINEEDIT1->setText(name);
            s.PUSHBUTTON1->click();
        });
        return t->SAVE();
    }

    // Scans slots 1 to 42 in order and returns the first whose control is a MULTIRICH, or 0 when
    // none is; the sample's headline block is found this way rather than by a fixed slot number.
    int raffleBlockSlot() const
    {
        for (int n = 1; n <= 42; ++n)
            if (qobject_cast<MULTIRICH *>(t->ALAYOUT.slot(n).control.data()))
                return n;
        return 0;
    }
};

TEST_F(Blocks, TheSampleHeadlineLoadsIntoABlock)
{
    const int n = raffleBlockSlot();
    ASSERT_GT(n, 0);
    MULTIRICH *b = blockIn(n);
    EXPECT_TRUE(b->toPlainText().startsWith("ANNUAL RAFFLE"));
    // The character format of the first fragment of the first paragraph, which is where the
    // headline starts.
    const QTextCharFormat head = b->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(head.fontPointSize(), 18);
    EXPECT_EQ(head.fontWeight(), QFont::Bold);
    EXPECT_EQ(head.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(b->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // A block's control id is 4000 plus its slot number.
    EXPECT_EQ(b->controlId(), 4000 + n);
    EXPECT_FALSE(t->LCHANGE) << "loading is not an edit";
}

TEST_F(Blocks, AddedBlockHasItsDescriptorAndFollowsTheModes)
{
    const int n = addBlock(QPoint(100, 150));
    ASSERT_GT(n, 0);
    const layout::ObjectDescriptor d = t->ALAYOUT.slot(n).descriptor;
    // The descriptor text is ".RTF", then 47 blanks, then the x and y of the point as five digits
    // each (00100, 00150), then another pair of five-digit numbers, then "C0000000R".
    EXPECT_EQ(d.text(), QStringLiteral(".RTF") + QString(47, u' ') + "0010000150" + "0005000050" + "C0000000R");
    EXPECT_TRUE(t->ALAYOUT.slot(n).text.isEmpty());
    EXPECT_TRUE(t->LCHANGE);
    MULTIRICH *b = blockIn(n);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Text field %1").arg(n));
    EXPECT_EQ(b->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(t->boxOf(b), d.geometry());

    // Each row enters a mode and states how the block must look there: shown but disabled in
    // SELECT, enabled in TEXT, hidden in PREVIEW. The last row checks that going back to SELECT
    // disables the block again.
    struct Case { void (TICKETS::*enter)(); bool visible; bool enabled; };
    const Case cases[] = {
        {&TICKETS::EDITLAYOUT, true, false},
        {&TICKETS::EDITFORM, true, true},
        {&TICKETS::FORMVIEW, false, true},
        {&TICKETS::EDITLAYOUT, true, false},
    };
    for (const Case &c : cases) {
        (t->*c.enter)();
        // NMODE is printed with a failure so that the mode in which the check failed can be
        // identified.
        EXPECT_EQ(!b->isHidden(), c.visible) << t->NMODE;
        EXPECT_EQ(b->isEnabled(), c.enabled) << t->NMODE;
    }
}

TEST_F(Blocks, TypedAndBoldedWordIsSavedAsRtfWithItsFaceName)
{
    const int n = addBlock(QPoint(100, 100));
    // The flag is cleared after adding the block, so only the typing below can set it again.
    t->LCHANGE = false;
    MULTIRICH *b = edit(n);
    QTest::keyClicks(b, "Big news");
    EXPECT_TRUE(t->LCHANGE) << "typing marks the layout changed";
    // Select "news" and press Bold on the toolbar.
    QTextCursor c = b->textCursor();
    // Positions 4 to 8 of "Big news" select the word "news".
    c.setPosition(4);
    c.setPosition(8, QTextCursor::KeepAnchor);
    b->setTextCursor(c);
    t->FONTBOLD();
    EXPECT_TRUE(host.pressed.contains(designer::cmd::Bold));
    EXPECT_EQ(host.checked, std::vector<int>{4});
    ASSERT_TRUE(saveAs("Bold block"));

    const QString rtf = storedText("T401", "Bold block", n);
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtf, doc).ok) << rtf.toStdString();
    EXPECT_EQ(doc.toPlainText(), "Big news");
    // The raw string makes the pattern match a literal \b control word followed by a space or
    // another backslash, meaning bold is switched on in the stored RTF.
    EXPECT_TRUE(rtf.contains(QRegularExpression(R"(\\b[\\ ])"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(" Arial;")) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains("Liberation")) << rtf.toStdString();

    // Reopened, the word is bold and the rest is not.
    t->close();
    // Position 6 lies inside "news" and position 2 inside "Big".
    t = open("Bold block");
    ASSERT_NE(t, nullptr);
    MULTIRICH *again = blockIn(n);
    ASSERT_NE(again, nullptr);
    QTextCursor at(again->document());
    at.setPosition(6);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Normal);
}

TEST_F(Blocks, AnyCharacterTypedOrPastedIntoABlockIsSavedAndReadBackWhole)
{
    // The block's RTF spells what the code page lacks as \u escapes.
    const QString text = QStringLiteral("Łódź → ★ 名前, użytkownik é € œ 🎉");
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "typed");
        const QString name = pasted ? QStringLiteral("Pasted scripts") : QStringLiteral("Typed scripts");
        const int n = addBlock(QPoint(100, 100));
        MULTIRICH *b = edit(n);
        if (pasted) {
            QGuiApplication::clipboard()->setText(text);
            t->PASTE();
        } else {
            pvtest::typeText(b, text);
        }
        ASSERT_EQ(b->toPlainText(), text);
        // The list is cleared so that only message boxes raised by this save are compared against
        // an empty list.
        boxes.clear();
        ASSERT_TRUE(saveAs(name));
        EXPECT_EQ(boxes, QStringList()) << "nothing to refuse";

        const QString rtf = storedText("T401", name, n);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtf, doc).ok) << rtf.toStdString();
        EXPECT_EQ(doc.toPlainText(), text);
        t->close();
        t = open(name);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(blockIn(n), nullptr);
        EXPECT_EQ(blockIn(n)->toPlainText(), text);
    }
}

TEST_F(Blocks, ToolbarFontCommandsActOnTheSelectionOnly)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    QTest::keyClicks(b, "one two");
    QTextCursor c = b->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    b->setTextCursor(c);
    // host.font is what the font box reports. RTFSETFONT applies one part of it to the selection
    // "one" (positions 0 to 3): 2 for size, 1 for face, 3 for colour. Position 2 probes inside
    // "one" and position 6 inside "two", which keeps its size of 12.
    host.font = {QStringLiteral("Times New Roman"), 30, false, false, false, QColor(10, 20, 30)};
    t->RTFSETFONT(b, 2); // size only
    QTextCursor probe(b->document());
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().fontPointSize(), 30);
    EXPECT_EQ(probe.charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
    probe.setPosition(6);
    EXPECT_EQ(probe.charFormat().fontPointSize(), 12);
    t->RTFSETFONT(b, 1); // face, as the box names it
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().fontFamilies().toStringList(), QStringList{"Times New Roman"});
    t->RTFSETFONT(b, 3);
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(10, 20, 30));
    // A size outside 1-1638 is not applied.
    host.font.points = 0;
    t->RTFSETFONT(b, 2);
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().fontPointSize(), 30);
    // With no block selected a toggle changes only the button and the state.
    t->OSELEDIT = nullptr;
    t->FONTITALIC();
    EXPECT_TRUE(host.font.italic);
    EXPECT_TRUE(host.pressed.contains(designer::cmd::Italic));
    probe.setPosition(2);
    EXPECT_FALSE(probe.charFormat().fontItalic());
}

TEST_F(Blocks, SelectionFormatIsReportedAfterALeftReleaseAndArrowKeys)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    // \fs21 is in half points, giving 10.5 points. \cf1 picks the first colour-table entry,
    // 255,0,128, and \qr aligns right, which the host reports as 2.
    b->setVALUE(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue128;}\qr\f0\fs21\b\cf1 Red text})");
    const int before = host.fontShown;
    {
        // The popup runner chooses no item, so the right click opens and closes the menu without
        // running anything.
        designer::ScopedPopupRunner noMenu([](QMenu &, designer::MenuKind) -> QAction * { return nullptr; });
        QTest::mouseClick(b->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(host.fontShown, before) << "a right click reports nothing";
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
    ASSERT_EQ(host.fontShown, before + 1);
    EXPECT_EQ(host.font.points, 10) << "10.5 points shows as 10";
    EXPECT_TRUE(host.font.bold);
    EXPECT_EQ(host.font.colour, QColor(255, 0, 128));
    EXPECT_EQ(host.font.face, "Arial");
    EXPECT_EQ(host.alignment, 2);
    QTest::keyClick(b, Qt::Key_Right);
    EXPECT_EQ(host.fontShown, before + 2);
    QTest::keyClick(b, Qt::Key_End);
    EXPECT_EQ(host.fontShown, before + 2) << "End reports nothing";
}

TEST_F(Blocks, AlignmentCommandsMarkTheLayoutChanged)
{
    const int n = addBlock(QPoint(100, 100));
    // Each row pairs a command with the alignment it gives the paragraph and the one button that
    // must stay pressed. LCHANGE is reset before each row, so each command is shown to set it on
    // its own.
    struct Case { void (TICKETS::*command)(); Qt::Alignment align; int button; };
    const Case cases[] = {
        {&TICKETS::TEXTLEFT, Qt::AlignLeft, designer::cmd::TextLeft},
        {&TICKETS::TEXTRIGHT, Qt::AlignRight, designer::cmd::TextRight},
        {&TICKETS::TEXTJUSTIFY, Qt::AlignJustify, designer::cmd::TextJustify},
        {&TICKETS::TEXTCENTER, Qt::AlignHCenter, designer::cmd::TextCenter},
    };
    MULTIRICH *b = edit(n);
    QTest::keyClicks(b, "text");
    for (const Case &c : cases) {
        t->LCHANGE = false;
        (t->*c.command)();
        EXPECT_TRUE(t->LCHANGE) << c.button;
        EXPECT_EQ(b->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.align);
        EXPECT_EQ(host.pressed, QSet<int>{c.button});
    }
    // No block selected: only the buttons change.
    t->OSELEDIT = nullptr;
    t->LCHANGE = false;
    t->TEXTRIGHT();
    EXPECT_FALSE(t->LCHANGE);
    EXPECT_EQ(host.pressed, QSet<int>{designer::cmd::TextRight});
    t->TEXTJUSTIFY();
    EXPECT_EQ(host.alignment, 0);
}

TEST_F(Blocks, BackgroundIsSetAndClearedKeepingTheText)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    QTest::keyClicks(b, "kept");
    // Taken before the colour is set, so the comparisons below can show that only the colour
    // columns change.
    const QString before = t->ALAYOUT.slot(n).descriptor.text();
    {
        gui::ScopedColorAnswerer colour([](QWidget *, const QColor &) { return QColor(255, 0, 128); });
        t->LCHANGE = false;
        t->BGCOLOR();
    }
    const QString after = t->ALAYOUT.slot(n).descriptor.text();
    // The colour sits in nine characters starting at index 42, as three right-aligned three-digit
    // numbers: 255, "  0" and 128.
    EXPECT_EQ(after.mid(42, 9), "255  0128");
    EXPECT_EQ(after.left(42), before.left(42));
    EXPECT_EQ(after.mid(51), before.mid(51));
    EXPECT_EQ(b->BACKGROUNDCOLOR(), QColor(255, 0, 128));
    EXPECT_TRUE(t->LCHANGE);

    t->BGCOLORCLEAR();
    // The block is read from the slot again, so the checks hold for whatever control the slot
    // holds after clearing, including that it is still the selected one.
    MULTIRICH *cleared = blockIn(n);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(t->ALAYOUT.slot(n).descriptor.text().mid(42, 9), QString(9, u' '));
    EXPECT_EQ(cleared->toPlainText(), "kept");
    EXPECT_FALSE(cleared->BACKGROUNDCOLOR());
    EXPECT_TRUE(cleared->isEnabled());
    EXPECT_EQ(t->OSELEDIT.data(), cleared);
}

TEST_F(Blocks, SelectAllThenDeleteEmptiesTheBlock)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    QTest::keyClicks(b, "gone soon");
    t->ALLSELECT();
    EXPECT_EQ(b->textCursor().selectedText(), "gone soon");
    // CLEAR deletes the selection made by ALLSELECT, and UNDO then brings the whole text back.
    t->CLEAR();
    EXPECT_TRUE(b->document()->isEmpty());
    t->UNDO();
    EXPECT_EQ(b->toPlainText(), "gone soon");
}

TEST_F(Blocks, BlockMenuItemsReachTheBlock)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    QTest::keyClicks(b, "from the menu");
    // Each pass opens the block's context menu and picks the item found by that method name. The
    // menu must be of the Block kind, and Select All followed by Delete leaves the block empty.
    for (const char *method : {"ALLSELECT", "CLEAR"}) {
        designer::ScopedPopupRunner runner([&](QMenu &menu, designer::MenuKind kind) -> QAction * {
            EXPECT_EQ(kind, designer::MenuKind::Block);
            return pvtest::findAction(menu, method);
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(b->viewport(), &e);
    }
    EXPECT_TRUE(b->document()->isEmpty());
}

TEST_F(Blocks, ContextMenuGreysCutCopyDeleteForABlankSelection)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    QTest::keyClicks(b, "a   b");
    struct Case { int from, to; bool enabled; };
    // In "a   b", 1 to 4 selects only spaces and 2 to 2 selects nothing, so Cut, Copy and Delete
    // are greyed in both cases; 0 to 2 includes "a" and enables them.
    const Case cases[] = {{1, 4, false}, {0, 2, true}, {2, 2, false}};
    for (const Case &c : cases) {
        QTextCursor cur = b->textCursor();
        cur.setPosition(c.from);
        cur.setPosition(c.to, QTextCursor::KeepAnchor);
        b->setTextCursor(cur);
        std::map<QString, bool> enabled;
        // The runner records each item's enabled state and chooses none, so opening the menu
        // changes nothing.
        designer::ScopedPopupRunner runner([&](QMenu &menu, designer::MenuKind) -> QAction * {
            for (QAction *a : menu.actions())
                enabled[a->text()] = a->isEnabled();
            return nullptr;
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(b->viewport(), &e);
        EXPECT_EQ(enabled["C&ut"], c.enabled);
        EXPECT_EQ(enabled["&Copy"], c.enabled);
        EXPECT_EQ(enabled["&Delete"], c.enabled);
        EXPECT_TRUE(enabled["&Paste"]);
        EXPECT_TRUE(enabled["&Select All"]);
        // The block menu never offers a merge field.
        EXPECT_EQ(enabled.count("&Insert merge field"), 0u);
    }
}

TEST_F(Blocks, ALinkPressOpensOnlyThatWebAddress)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    // A wide box lays the whole sentence out, so the computed points land on the words that are
    // clicked.
    t->setBoxOf(b, layout::Box{100, 50, 400, 80});
    b->setVALUE("{\\rtf1 Tickets at https://example.org/t and C:/Windows/calc.exe}");
    QStringList opened;
    const gui::ScopedDesktopOpener opener([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    // The caret rectangle just after a word's first letter is used as the point to click on that
    // word.
    auto pointAt = [&](const QString &word) {
        QTextCursor c(b->document());
        c.setPosition(int(b->toPlainText().indexOf(word)) + 1);
        return b->cursorRect(c).center();
    };
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, pointAt("example"));
    EXPECT_EQ(opened, QStringList{"https://example.org/t"});
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, pointAt("Tickets"));
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, pointAt("calc"));
    // The count stays at one: clicking plain text or a file path opens nothing.
    EXPECT_EQ(opened.size(), 1) << "plain text and paths are not opened";
}

TEST_F(Blocks, FontDialogAppliesWhatWasChangedAndRefusesImpossibleSizes)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    b->setVALUE(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs20 small\fs40 big})");
    b->selectAll();
    // First a size of 0 (refused, the dialog stays), then 14 and OK.
    int refusals = 0;
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        auto &f = static_cast<drawing::NEWGETFONT &>(d);
        f.NSIZE = 0;
        f.PUSHBUTTON2->click();
        refusals = f.RESULT() == 1 ? 0 : 1;
        f.NSIZE = 14;
        f.LCSIZE = true;
        f.PUSHBUTTON2->click();
    });
    t->LCHANGE = false;
    t->SELECTFONT();
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(boxes.size(), 1);
    QTextCursor probe(b->document());
    // Position 2 lies in "small" (10 points) and position 8 after "big" (20 points). Both become
    // 14 and keep Arial, because only the size was marked changed.
    for (int pos : {2, 8}) {
        probe.setPosition(pos);
        EXPECT_EQ(probe.charFormat().fontPointSize(), 14) << pos;
        EXPECT_EQ(probe.charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
    }
    EXPECT_TRUE(t->LCHANGE);
    EXPECT_EQ(host.font.points, 14);
}

TEST_F(Blocks, PreviewPaintsTheTextInsideTheBlockOnly)
{
    const int n = addBlock(QPoint(100, 100));
    MULTIRICH *b = edit(n);
    t->FORMVIEW();
    // Paints the whole canvas into a white image through a DrawContext, the way the preview is
    // drawn.
    auto paint = [&] {
        QImage img(t->canvasWidget()->size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        gui::DrawContext dc(&img);
        t->paintCanvas(dc);
        return img;
    };
    const QImage without = paint();
    // Five lines of 20-point text are more than the block's height holds, so any overflow would
    // show as changed pixels below the block.
    b->setVALUE(R"({\rtf1{\fonttbl{\f0 Arial;}}\qc\f0\fs40 WWW\par WWW\par WWW\par WWW\par WWW})");
    const QImage with = paint();
    // What the text adds lies inside the block; the lines that do not fit
    // are not painted below it.
    const QRect r = t->view().widgetRectFromCanvas(t->boxOf(b));
    // Only pixels that the text changed are counted, split by whether they fall inside the block's
    // rectangle on the widget.
    int inside = 0, outside = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ++(r.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);
}

TEST_F(Blocks, TheHeadlineAsEditedPrintsFromTheDesignerAsText)
{
    // The block's text as it shows now is printed, not the text it was loaded with.
    MULTIRICH *b = edit(raffleBlockSlot());
    QTextCursor c(b->document());
    // From the start of the document, the cursor selects the first word, which is then replaced in
    // place without saving.
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    ASSERT_EQ(c.selectedText(), "ANNUAL");
    c.insertText("SPRING");
    const QString pdf = data.file("raffle.pdf");
    pv::print::PrintingDevice device(pdf);
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        // Dialogs of other kinds are left unanswered; only the print dialog is given a count of 4
        // and confirmed.
        if (auto *dlg = qobject_cast<printing::TKPRINTDLG *>(&d)) {
            dlg->SINGLELINEEDIT1->setText("4");
            dlg->PUSHBUTTON1->click();
        }
    });
    const printing::PrintReport report = printing::printFromDesigner(*t, device);
    ASSERT_EQ(report.files, QStringList{pdf});
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    // pdftotext is given up to a minute, and its output is the PDF's text.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Each of the four tickets carries the edited headline and none carries the old word, while
    // the other text is unchanged.
    EXPECT_EQ(text.count("SPRING RAFFLE"), 4) << text.toStdString();
    EXPECT_EQ(text.count("ANNUAL"), 0);
    EXPECT_EQ(text.count("Drawing on the last Saturday of the month"), 4);
}

} // namespace

} // namespace tickets_rich_test
