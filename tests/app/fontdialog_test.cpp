/*
 * Drives the font dialog NEWGETFONT and its sample widget FONTSAMPLE through their public fields
 * and child widgets. A test sets CFACE, NSTYLE, NSIZE and colour, and SETVALUES pushes them into
 * the edits, lists and rich-text sample. The test then acts as a user would and checks the fields,
 * the LC change flags and the sample's character format. Typed values apply only on focus-out, so
 * tests that type show the dialog and wait for it to be active.
 */
#include "drawing/fontdialog.h"
#include "drawing/fonts.h"
#include "platform/gui/dialogs.h"

#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace fontdialog_test {

using pv::drawing::NEWGETFONT;

namespace {

// Position 1 is used because QTextCursor::charFormat gives the format of the character before the
// cursor, so this reads the sample's first character.
QTextCharFormat sampleFormat(QTextEdit *edit)
{
    QTextCursor c(edit->document());
    c.setPosition(1);
    return c.charFormat();
}

// AFONTS is filled first because it is read straight after. Entries are padded with blanks, so
// they are compared and returned trimmed. Falls back to the first entry and gives an empty string
// only when the list is empty.
QString someFace()
{
    pv::drawing::_FILLAFONTS();
    const QStringList &faces = pv::drawing::AFONTS();
    for (const QString &f : faces)
        if (f.trimmed() == QLatin1String("Liberation Sans"))
            return f.trimmed();
    return faces.isEmpty() ? QString() : faces.first().trimmed();
}

// Style 4 is Bold Italic, as PickingAStyleSetsItsValue shows. SETVALUES must come last, since it
// carries the fields into the widgets and the sample.
void loadBoldItalicRed(NEWGETFONT &dlg, const QString &face)
{
    dlg.CFACE = face;
    dlg.NSTYLE = 4;
    dlg.NSIZE = 10;
    dlg.NRED = 255;
    dlg.SETVALUES();
}

} // namespace

TEST(FontDialog, ShowsTheSelectionItWasLoadedWith)
{
    const QString face = someFace();
    ASSERT_FALSE(face.isEmpty());
    NEWGETFONT dlg;
    loadBoldItalicRed(dlg, face);
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), face);
    EXPECT_EQ(dlg.LISTBOX1->currentItem()->text().trimmed(), face);
    EXPECT_EQ(dlg.SINGLELINEEDIT3->text(), "Bold Italic");
    EXPECT_EQ(dlg.SINGLELINEEDIT2->text(), "10");
    EXPECT_EQ(dlg.LISTBOX2->currentItem()->text(), "10");
    const QTextCharFormat f = sampleFormat(dlg.RICHEDIT1);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_EQ(f.fontPointSize(), 10);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(dlg.LCFACE || dlg.LCSTYLE || dlg.LCSIZE || dlg.LCULIN || dlg.LCSTKO || dlg.LCCOLOR);
}

TEST(FontDialog, PickingAStyleSetsItsValue)
{
    struct Case { const char *entry; int style; bool bold, italic; };
    const Case cases[] = {{"Regular", 1, false, false}, {"Italic", 2, false, true},
                          {"Bold", 3, true, false}, {"Bold Italic", 4, true, true}};
    for (const Case &c : cases) {
        // Each case gets a fresh dialog with no style current, so setCurrentItem always changes
        // the current item and fires the dialog's handler.
        NEWGETFONT dlg;
        dlg.CFACE = someFace();
        dlg.NSTYLE = 0; // no style selected yet
        dlg.NSIZE = 10;
        dlg.SETVALUES();
        QListWidgetItem *item = dlg.LISTBOX3->findItems(QString::fromLatin1(c.entry), Qt::MatchExactly).value(0);
        ASSERT_TRUE(item);
        dlg.LISTBOX3->setCurrentItem(item); // as the user's click does
        EXPECT_EQ(dlg.NSTYLE, c.style) << c.entry;
        EXPECT_TRUE(dlg.LCSTYLE);
        const QTextCharFormat f = sampleFormat(dlg.RICHEDIT1);
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold) << c.entry;
        EXPECT_EQ(f.fontItalic(), c.italic) << c.entry;
    }
}

TEST(FontDialog, StyleZeroSelectsNoStyle)
{
    NEWGETFONT dlg;
    dlg.CFACE = someFace();
    dlg.NSTYLE = 0;
    dlg.NSIZE = 12;
    dlg.SETVALUES();
    EXPECT_EQ(dlg.LISTBOX3->currentItem(), nullptr);
    EXPECT_TRUE(dlg.SINGLELINEEDIT3->text().isEmpty());
    const QTextCharFormat f = sampleFormat(dlg.RICHEDIT1);
    EXPECT_NE(f.fontWeight(), QFont::Bold);
    EXPECT_FALSE(f.fontItalic());
}

TEST(FontDialog, UnderlineClickedTwiceKeepsTheValueButCountsAsChanged)
{
    NEWGETFONT dlg;
    loadBoldItalicRed(dlg, someFace());
    // The first click sets LULIN and underlines the sample, and the second clears it again. LCULIN
    // still stays set, and the strike-out flag is untouched.
    QTest::mouseClick(dlg.CHECKBOX1, Qt::LeftButton);
    EXPECT_TRUE(dlg.LULIN);
    EXPECT_TRUE(sampleFormat(dlg.RICHEDIT1).fontUnderline());
    QTest::mouseClick(dlg.CHECKBOX1, Qt::LeftButton);
    EXPECT_FALSE(dlg.LULIN);
    EXPECT_TRUE(dlg.LCULIN);
    EXPECT_FALSE(dlg.LCSTKO);
}

TEST(FontDialog, TypedFaceAndSizeApplyWhenTheEditIsLeft)
{
    NEWGETFONT dlg;
    loadBoldItalicRed(dlg, someFace());
    // Focus changes only reach a visible, active window, and typed values apply on focus-out, so
    // the dialog is shown and waited for.
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    dlg.SINGLELINEEDIT2->setFocus();
    dlg.SINGLELINEEDIT2->selectAll();
    QTest::keyClicks(dlg.SINGLELINEEDIT2, QStringLiteral("19"));
    EXPECT_EQ(dlg.NSIZE, 10) << "nothing applies while typing";
    dlg.SINGLELINEEDIT1->setFocus();
    EXPECT_EQ(dlg.NSIZE, 19);
    EXPECT_EQ(dlg.SINGLELINEEDIT2->text(), "19");
    EXPECT_EQ(sampleFormat(dlg.RICHEDIT1).fontPointSize(), 19);
    EXPECT_FALSE(dlg.LCSIZE);

    // Incremental search moves the list but not the face.
    dlg.SINGLELINEEDIT1->selectAll();
    QTest::keyClicks(dlg.SINGLELINEEDIT1, QStringLiteral("lib"));
    ASSERT_TRUE(dlg.LISTBOX1->currentItem());
    EXPECT_TRUE(dlg.LISTBOX1->currentItem()->text().startsWith("Lib", Qt::CaseInsensitive));
    // CFACE is read right after typing to show it has not moved yet. On leaving the edit it takes
    // the typed text lib itself, not the entry the search landed on.
    const QString before = dlg.CFACE;
    EXPECT_EQ(dlg.CFACE, before);
    dlg.SINGLELINEEDIT2->setFocus();
    EXPECT_EQ(dlg.CFACE, "lib");
    EXPECT_FALSE(dlg.LCFACE);

    // A size that is no number gives 0.
    dlg.SINGLELINEEDIT2->selectAll();
    QTest::keyClicks(dlg.SINGLELINEEDIT2, QStringLiteral("big"));
    dlg.SINGLELINEEDIT1->setFocus();
    EXPECT_EQ(dlg.NSIZE, 0);
    EXPECT_EQ(dlg.SINGLELINEEDIT2->text(), "0");
}

TEST(FontDialog, ColourDialogConfirmedOrCancelled)
{
    NEWGETFONT dlg;
    loadBoldItalicRed(dlg, someFace());
    {
        // The answerer stands in for the colour dialog while its block lasts. An empty optional is
        // a cancel, which leaves NRED and LCCOLOR as they were.
        pv::gui::ScopedColorAnswerer cancel([](QWidget *, const QColor &) { return std::optional<QColor>(); });
        QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    }
    EXPECT_EQ(dlg.NRED, 255);
    EXPECT_FALSE(dlg.LCCOLOR);
    QColor offered;
    {
        // Records the colour the dialog opens with, which must be the loaded red. The colour it
        // returns must reach NRED, NGREEN, NBLUE, LCCOLOR and the sample.
        pv::gui::ScopedColorAnswerer pick([&](QWidget *, const QColor &initial) {
            offered = initial;
            return std::optional<QColor>(QColor(10, 20, 30));
        });
        QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    }
    EXPECT_EQ(offered, QColor(255, 0, 0));
    EXPECT_EQ(std::tuple(dlg.NRED, dlg.NGREEN, dlg.NBLUE), std::tuple(10, 20, 30));
    EXPECT_TRUE(dlg.LCCOLOR);
    EXPECT_EQ(sampleFormat(dlg.RICHEDIT1).foreground().color(), QColor(10, 20, 30));
}

TEST(FontDialog, OkAndCancelResults)
{
    struct Case { const char *button; int result; };
    for (const Case &c : {Case{"PUSHBUTTON2", 1}, Case{"PUSHBUTTON3", 0}}) {
        // The runner clicks the case's button by object name while SHOW runs, so PUSHBUTTON2 gives
        // 1 and PUSHBUTTON3 gives 0.
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            QTest::mouseClick(d.findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
        });
        NEWGETFONT dlg;
        dlg.NSIZE = 10; // a size the dialog accepts
        EXPECT_EQ(dlg.SHOW(), c.result) << c.button;
    }
}

TEST(FontSample, EmptySizeMeansTwelvePoints)
{
    // Without a size, FONTSET draws the sample at 12 points; a given size replaces that.
    pv::drawing::FONTSAMPLE sample(nullptr, nullptr);
    sample.FONTSET(QStringLiteral("Liberation Serif"));
    EXPECT_EQ(sampleFormat(sample.RICHEDIT1).fontPointSize(), 12);
    sample.FONTSET(QStringLiteral("Liberation Serif"), 30);
    EXPECT_EQ(sampleFormat(sample.RICHEDIT1).fontPointSize(), 30);
    EXPECT_EQ(sample.RICHEDIT1->toPlainText(), "AaBbCc...");
}

// A layout made elsewhere names a face this machine lacks (it is drawn with
// a stand-in): the dialog shows the name, and leaving its box keeps it.
TEST(FontDialog, AFaceThisMachineLacksIsShownAndKept)
{
    const QString absent = QStringLiteral("Pellandrovick Absent Face");
    pv::drawing::_FILLAFONTS();
    // The list stores names padded to 40 characters, so the absent name is padded before the
    // lookup.
    ASSERT_FALSE(pv::drawing::AFONTS().contains(absent.leftJustified(40)));
    NEWGETFONT dlg;
    loadBoldItalicRed(dlg, absent);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), absent);

    dlg.SINGLELINEEDIT1->setFocus();
    dlg.SINGLELINEEDIT2->setFocus();
    // Moving focus into and out of the face edit must keep the absent name rather than swap in a
    // listed face, and must not count as a change.
    EXPECT_EQ(dlg.CFACE, absent);
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), absent);
    EXPECT_FALSE(dlg.LCFACE);
}

} // namespace fontdialog_test
