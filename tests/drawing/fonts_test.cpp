/*
 * Checks the font layer of pv::drawing. ROTFONT turns a fixed-width font descriptor string into a
 * LogFont carrying an angle, GETTXLEN and GETTXHGT measure text through a DrawContext, and textOut
 * is checked by drawing into white QImages and taking the bounding box of the ink. FONTSELECT is
 * driven two ways: ScopedFontAnswerer answers the font dialog with a lambda, and
 * ScopedDialogRunner drives the real dialog with simulated clicks and keys; on Cancel it must hand
 * back its input unchanged. The FONTOBJECT family builds scaled QFonts, and _FILLAFONTS with
 * AFONTS builds the padded face list. Several expectations rely on Liberation Sans and Liberation
 * Serif being installed.
 */
#include "drawing/fonts.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace fonts_test {

using namespace pv::drawing;
using pv::gui::DrawContext;
using pv::gui::LogFont;

namespace {
// The descriptor given to new objects; the RotFont test shows it resolves to bold, 13-pixel Arial
// in black.
QString arialDefault() { return defaultObjectFont(); }

// Bounding box of every pixel that is not white.
QRect inkBox(const QImage &img)
{
    // A default QRect is null, and uniting a null rectangle with a 1×1 cell gives that cell, so
    // the box grows from the first non-white pixel; an all-white image leaves it null, which the
    // callers assert against.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage whiteImage(int w, int h)
{
    // RGB32 keeps pixel values free of a meaningful alpha, and the white fill gives inkBox a blank
    // ground.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
} // namespace

TEST(RotFont, FillsTheRecordForEachAngle)
{
    // Angles are in tenths of a degree: 900 is a quarter turn and 2700 three quarters, while 0
    // checks that the record is filled the same way when nothing is rotated.
    for (const int angle : {0, 900, 2700}) {
        SCOPED_TRACE(angle);
        const LogFont lf = ROTFONT(arialDefault(), angle);
        EXPECT_EQ(lf.faceName, "Arial");
        EXPECT_EQ(lf.height, -13);
        EXPECT_EQ(lf.weight, 700);
        EXPECT_EQ(lf.italic, 0);
        EXPECT_EQ(lf.underline, 0);
        // Escapement and orientation both take the angle, so each glyph turns with its baseline
        // instead of standing upright along a rotated run.
        EXPECT_EQ(lf.escapement, angle);
        EXPECT_EQ(lf.orientation, angle);
        EXPECT_EQ(lf.clipPrecision, pv::gui::CLIP_LH_ANGLES);
        EXPECT_EQ(lf.width, 0);
        EXPECT_EQ(lf.strikeOut, 0);
        EXPECT_EQ(lf.charSet, 0);
    }
    // The colour is held in the descriptor rather than in the LogFont, so it is read back through
    // FontDesc::parse; black packs to 0.
    const FontDesc d = FontDesc::parse(arialDefault());
    EXPECT_EQ(RGBCOLOR(d.red, d.green, d.blue), 0);
}

TEST(RotFont, PointSizeUsesTheResolution)
{
    // The descriptor is built from a ten-character head, a face padded to 32 and nine trailing
    // characters, 51 in all. The expected heights follow points × resolution / 72: 12 × 600 / 72 =
    // 100 with 600 passed, and 16 with the default, which matches 96.
    const QString twelve = "!  12400" "00" + QString("Arial").leftJustified(32) + "000000000";
    EXPECT_EQ(ROTFONT(twelve, 0).height, -16);
    EXPECT_EQ(ROTFONT(twelve, 0, 600).height, -100);
}

TEST(RotFont, BlankFaceStaysUnrotated)
{
    // Both a face field of 32 blanks and an empty descriptor must give an all-zero record even
    // though an angle is asked for.
    const QString blank = "10-1370000" + QString(32, u' ') + "000000000";
    EXPECT_TRUE(ROTFONT(blank, 900).isZero());
    EXPECT_TRUE(ROTFONT(QString(), 2700).isZero());
}

TEST(TextExtent, NullContextGivesZero)
{
    // A null context has no font to measure with, so both extents come back as 0 instead of
    // failing.
    EXPECT_EQ(GETTXLEN(nullptr, "Hello"), 0);
    EXPECT_EQ(GETTXHGT(nullptr, "Hello"), 0);
}

TEST(TextExtent, MeasuresInTheSelectedFont)
{
    QImage img = whiteImage(50, 50);
    DrawContext dc(&img);
    dc.selectFont(ROTFONT(arialDefault(), 0));
    // 'W' is among the widest glyphs and 'i' among the narrowest, so wide > narrow holds only if
    // the proportional advances of the selected font are used.
    const int wide = GETTXLEN(&dc, "WWWW");
    const int narrow = GETTXLEN(&dc, "iiii");
    EXPECT_GT(wide, narrow);
    EXPECT_GT(narrow, 0);
    // Cell height of a 13-pixel Arial: ascent plus descent, about 15.
    EXPECT_GE(GETTXHGT(&dc, "Hg"), 13);
    EXPECT_LE(GETTXHGT(&dc, "Hg"), 17);
    // Empty text measures 0, not the width of a single cell.
    EXPECT_EQ(GETTXLEN(&dc, ""), 0);
    // The same text in a larger font is wider.
    dc.selectFont(ROTFONT("!  24700" "00" + QString("Arial").leftJustified(32) + "000000000", 0));
    // The larger descriptor must widen the same four letters, which shows that selectFont replaces
    // the font chosen earlier.
    EXPECT_GT(GETTXLEN(&dc, "WWWW"), wide);
}

TEST(TextExtent, ArialResolvesToAMetricCompatibleFace)
{
    // Layouts made with Arial keep their widths: Liberation Sans has Arial's advances.
    EXPECT_EQ(QFontInfo(pv::gui::toQFont(ROTFONT(arialDefault(), 0))).family(), "Liberation Sans");
    QImage img = whiteImage(10, 10);
    DrawContext dc(&img);
    // Only the face and the height are set; a negative height asks for that em size in pixels, 100
    // here, which makes the advance check precise enough for a tolerance of 3.
    LogFont lf;
    lf.faceName = "Arial";
    lf.height = -100;
    dc.selectFont(lf);
    // Arial's "0" advances 1139 of 2048 units: 55.6 pixels at a 100-pixel em.
    EXPECT_NEAR(GETTXLEN(&dc, "0000000000"), 556, 3);
}

// Pairs an angle with the label that SCOPED_TRACE prints when one of the three runs fails.
struct RotationCase
{
    int angle;
    const char *name;
};

TEST(RotatedText, ReadsInTheDirectionOfTheAngle)
{
    const QString text = "HELLO WORLD";
    const QPoint at(100, 100);
    for (const RotationCase c : {RotationCase{0, "along"}, RotationCase{900, "upward"}, RotationCase{2700, "downward"}}) {
        SCOPED_TRACE(c.name);
        QImage img = whiteImage(200, 200);
        int len = 0, hgt = 0;
        {
            // The block destroys the context before inkBox reads the image, so the drawing has
            // ended when the pixels are examined.
            DrawContext dc(&img);
            // Transparent mode keeps the text cell from being painted, so inkBox sees glyph pixels
            // only.
            dc.setBkMode(pv::gui::BkMode::Transparent);
            dc.selectFont(ROTFONT(arialDefault(), c.angle));
            len = GETTXLEN(&dc, text);
            hgt = GETTXHGT(&dc, text);
            dc.textOut(at.x(), at.y(), text);
        }
        const QRect ink = inkBox(img);
        ASSERT_FALSE(ink.isNull());
        // Requiring len > 3 × hgt makes the run clearly longer than the cell is tall, so comparing
        // the ink's width with its height tells the direction reliably.
        ASSERT_GT(len, 3 * hgt);
        switch (c.angle) {
        case 0:   // runs right, cell below the reference point
            // The one-pixel slack in these bounds lets antialiased edges stray just past the
            // reference point.
            EXPECT_GE(ink.left(), at.x() - 1);
            EXPECT_GT(ink.width(), ink.height());
            EXPECT_GE(ink.top(), at.y() - 1);
            break;
        case 900:   // runs up from the point, the cell to its right (letters' tops face left)
            EXPECT_GT(ink.height(), ink.width());
            EXPECT_LE(ink.bottom(), at.y() + 1);
            // With the run going up, its far end lies len pixels above the point, so the ink must
            // stay between at.y() − len and at.y().
            EXPECT_GE(ink.top(), at.y() - len - 1);
            EXPECT_GE(ink.left(), at.x() - 1);
            EXPECT_LE(ink.right(), at.x() + hgt + 1);
            break;
        case 2700:   // runs down from the point, the cell to its left
            EXPECT_GT(ink.height(), ink.width());
            EXPECT_GE(ink.top(), at.y() - 1);
            EXPECT_LE(ink.bottom(), at.y() + len + 1);
            EXPECT_LE(ink.right(), at.x() + 1);
            // Turned the other way, the cell falls to the left of the point, so the ink reaches at
            // most hgt pixels leftward.
            EXPECT_GE(ink.left(), at.x() - hgt - 1);
            break;
        }
    }
}

TEST(RotatedText, FirstLetterSitsAtTheStartOfTheRun)
{
    // "L" then blanks: the ink is at the start of the run, which tells up from down.
    const QString text = "I         ";
    // A bounding box cannot tell a run drawn backwards from one drawn forwards; a lone glyph
    // followed by blanks can, because its ink has to lie next to the point.
    for (const int angle : {900, 2700}) {
        SCOPED_TRACE(angle);
        QImage img = whiteImage(200, 200);
        {
            DrawContext dc(&img);
            dc.setBkMode(pv::gui::BkMode::Transparent);
            dc.selectFont(ROTFONT(arialDefault(), angle));
            dc.textOut(100, 100, text);
        }
        const QRect ink = inkBox(img);
        ASSERT_FALSE(ink.isNull());
        // A 13-pixel glyph spans well under 20 pixels along the run, so ink within 20 pixels of
        // (100, 100) on the expected side shows that the run starts at the point.
        if (angle == 900)
            EXPECT_GT(ink.top(), 80);     // just above the point
        else
            EXPECT_LT(ink.bottom(), 120); // just below the point
    }
}

TEST(OpaqueText, FillsTheCellWithTheBackgroundColour)
{
    QImage img = whiteImage(100, 40);
    {
        DrawContext dc(&img);
        dc.selectFont(ROTFONT(arialDefault(), 0));
        dc.setBkMode(pv::gui::BkMode::Opaque);
        dc.setBkColor(Qt::green);
        dc.setTextColor(Qt::red);
        dc.textOut(10, 10, "ii");
    }
    // The test expects (11, 11), one pixel into the cell of the narrow "ii", to be pure background
    // green, which shows that opaque mode fills the cell.
    EXPECT_EQ(img.pixel(11, 11), QColor(Qt::green).rgb());
    bool red = false;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            red = red || QColor(img.pixel(x, y)).red() > 200 && QColor(img.pixel(x, y)).green() < 60;
    EXPECT_TRUE(red);
    // (60, 35) lies beyond the two-letter cell, so the fill must not reach it.
    EXPECT_EQ(img.pixel(60, 35), QColor(Qt::white).rgb());
}

TEST(FaceList, SortedPaddedAndRebuiltAsAWhole)
{
    ASSERT_TRUE(_FILLAFONTS());
    const QStringList first = AFONTS();
    ASSERT_FALSE(first.isEmpty());
    // Each entry is padded to at least 40 characters, as the 40-wide Liberation Sans entry checked
    // below shows.
    for (const QString &f : first)
        EXPECT_GE(f.size(), 40);
    // Order is compared after toUpper, so the sort is case-insensitive; the streamed name
    // identifies the pair that is out of order.
    for (qsizetype i = 1; i < first.size(); ++i)
        EXPECT_LE(first[i - 1].toUpper(), first[i].toUpper()) << first[i - 1].toStdString();
    EXPECT_TRUE(first.contains(QString("Liberation Sans").leftJustified(40)));
    // A second fill must replace the list; appending to it would double its length and break the
    // equality.
    ASSERT_TRUE(_FILLAFONTS());
    EXPECT_EQ(AFONTS(), first);   // one list, not two joined
}

TEST(FontSelect, OkGivesAPointSizeStringFromTheChoice)
{
    LogFont seen;
    QColor seenColour;
    // The answerer receives the LogFont and colour the dialog would open on, and what it returns
    // is taken as the user's choice; it stays in effect until answer goes out of scope.
    pv::drawing::ScopedFontAnswerer answer([&](const LogFont &lf, QColor c) {
        seen = lf;
        seenColour = c;
        FontChoice choice;
        choice.pointSizeTenths = 140;
        choice.weight = 700;
        choice.italic = 255;
        choice.face = "Times New Roman";
        choice.colour = QColor(0, 0, 255);
        return std::optional<FontChoice>(choice);
    });
    // The last nine characters are three three-digit colour components: 000128000 opens the dialog
    // on (0, 128, 0), as checked below.
    const QString given = "10-1370000" + QString("Arial").leftJustified(32) + "000128000";
    const QString result = FONTSELECT(given, nullptr);
    EXPECT_EQ(seen.faceName, "Arial");
    EXPECT_EQ(seen.height, -13);
    EXPECT_EQ(seen.weight, 700);
    EXPECT_EQ(seen.escapement, 0);
    // Unlike ROTFONT's record, the one the dialog opens on carries no angle and no clipping
    // precision.
    EXPECT_EQ(seen.clipPrecision, 0);
    EXPECT_EQ(seenColour, QColor(0, 128, 0));
    // 140 tenths comes back as 14, italic 255 as the single character U+00FF, and the colour (0,
    // 0, 255) as "  0  0255"; the parts add up to 8 + 1 + 1 + 32 + 9 = 51 characters.
    EXPECT_EQ(result, "!  14700" + QString(u'\xFF') + "0" + QString("Times New Roman").leftJustified(32) + "  0  0255");
    // 16711680 is 255 × 65536, so colour() packs blue into the third byte, with red lowest.
    EXPECT_EQ(FontDesc::parse(result).colour(), 16711680);
}

TEST(FontSelect, CancelGivesBackExactlyWhatWasGiven)
{
    // Returning an empty optional is how the answerer reports Cancel.
    pv::drawing::ScopedFontAnswerer answer([](const LogFont &, QColor) { return std::optional<FontChoice>(); });
    // The inputs include an empty, a truncated and an unparseable string, and each must come back
    // character for character rather than rebuilt as a descriptor.
    for (const QString &given : {QString(), QString("!  1"), QString("junk that is not a font"), arialDefault()})
        EXPECT_EQ(FONTSELECT(given, nullptr), given);
}

TEST(FontSelect, ShortStringStillGivesFiftyOneCharacters)
{
    LogFont seen;
    // Seeding weight with −1 means the isZero check below can pass only if the answerer actually
    // ran.
    seen.weight = -1;
    pv::drawing::ScopedFontAnswerer answer([&](const LogFont &lf, QColor) {
        seen = lf;
        FontChoice choice;
        choice.pointSizeTenths = 35;
        choice.face = "";
        return std::optional<FontChoice>(choice);
    });
    // "!  12" is far shorter than 51 characters, and the dialog opens on an all-zero record.
    const QString result = FONTSELECT("!  12", nullptr);
    EXPECT_TRUE(seen.isZero());   // opens on the dialog's own defaults
    EXPECT_EQ(result.size(), 51);
    // The 3.5-point choice comes back as 10 and the empty face as Arial, so the result is still a
    // full 51-character descriptor.
    EXPECT_EQ(result.left(5), "!  10");
    EXPECT_EQ(FontDesc::parse(result).face, "Arial");
}

TEST(FontObjects, SizeWeightAndFlags)
{
    const QString raw = "12-1670001" + QString("Arial").leftJustified(32) + "000000000";
    // The factor multiplies the point size: 12 × 1.5 = 18.
    const QFont f = FONTOBJECT(raw, 1.5);
    EXPECT_EQ(f.pointSize(), 18);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_FALSE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_EQ(RFONTOBJECT(raw, 1.3).pointSize(), 15);      // 15.6 cut
    EXPECT_EQ(RFONTOBJECT(raw, 50).pointSize(), 12);       // beyond its bound: 1.0
    // PRINTFONT keeps 12 with factor 2, and FONTOBJECT treats a negative factor as no scaling.
    EXPECT_EQ(PRINTFONT(raw, 2).pointSize(), 12);
    EXPECT_EQ(FONTOBJECT(raw, -1).pointSize(), 12);
    // A blank flag is off for the builders.
    EXPECT_FALSE(FONTOBJECT("12-16400  Arial", 1).italic());
    // An empty descriptor still yields a font: 20 points at factor 2, which is a base of 10, with
    // normal weight.
    const QFont blank = FONTOBJECT(QString(), 2);
    EXPECT_EQ(blank.pointSize(), 20);
    EXPECT_EQ(blank.weight(), QFont::Normal);
    // This descriptor lacks the nine trailing characters yet still parses to 14-point Light.
    EXPECT_EQ(FONTOBJECT("!  14200" "00" + QString("Arial").leftJustified(32), 1).weight(), QFont::Light);
    EXPECT_EQ(FONTOBJECT("!  14200" "00" + QString("Arial").leftJustified(32), 1).pointSize(), 14);
}

TEST(FontSelect, OurDialogOpensOnTheStringAndReturnsTheChoice)
{
    QFont opened;
    // The colour answerer supplies what the colour picker, opened by the dialog's colour button,
    // returns.
    pv::gui::ScopedColorAnswerer colour([](QWidget *, const QColor &) { return std::optional<QColor>(QColor(0, 128, 255)); });
    // The runner receives the Dialog that FONTSELECT builds and works its widgets in place of a
    // user.
    pv::gui::ScopedDialogRunner run([&](pv::gui::Dialog &d) {
        auto *chooser = d.findChild<QFontDialog *>();
        ASSERT_NE(chooser, nullptr);
        // The embedded QFontDialog's starting font shows which face and size the descriptor was
        // turned into.
        opened = chooser->currentFont();
        QFont f("Liberation Serif");
        f.setPointSize(18);
        f.setItalic(true);
        chooser->setCurrentFont(f);
        auto *buttons = d.findChild<QDialogButtonBox *>();
        // ActionRole buttons are the extra ones beside OK and Cancel; clicking them fetches the
        // colour through the answerer above.
        for (QAbstractButton *b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::ActionRole)
                QTest::mouseClick(b, Qt::LeftButton);   // the colour
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    const QString result = FONTSELECT("!  12700" "00" + QString("Arial").leftJustified(32) + "000000000", nullptr);
    // Arial resolves to Liberation Sans here, the same mapping the TextExtent test checks.
    EXPECT_EQ(opened.family(), "Liberation Sans");
    EXPECT_EQ(opened.pointSize(), 12);
    const FontDesc d = FontDesc::parse(result);
    EXPECT_EQ(d.face, "Liberation Serif");
    EXPECT_EQ(d.pointSize, 18);
    // flagByte turns the parsed italic flag back into its stored byte, 255 when it is set.
    EXPECT_EQ(FontDesc::flagByte(d.italic), 255);
    EXPECT_EQ(d.colour(), RGBCOLOR(0, 128, 255));
}

TEST(FontSelect, OurDialogCancelled)
{
    // reject() closes the dialog the way Cancel does.
    pv::gui::ScopedDialogRunner run([](pv::gui::Dialog &d) { d.reject(); });
    const QString given = defaultObjectFont();
    EXPECT_EQ(FONTSELECT(given, nullptr), given);
}

// Escape wherever the focus is in the dialog closes it as Cancel does: the
// whole dialog goes and the font is left as it was.
TEST(FontSelect, EscapeClosesOurDialogAsCancelDoes)
{
    const QString given = defaultObjectFont();
    // Each case names a widget to focus before Escape is pressed; the function gets both the
    // chooser and the button box so it can reach into either.
    struct Case
    {
        const char *where;
        std::function<QWidget *(QFontDialog &, QDialogButtonBox &)> focus;
    };
    const Case cases[] = {
        {"the list of faces", [](QFontDialog &c, QDialogButtonBox &) -> QWidget * {
             return c.findChild<QListView *>();
         }},
        {"the size box", [](QFontDialog &c, QDialogButtonBox &) -> QWidget * {
             const QList<QLineEdit *> edits = c.findChildren<QLineEdit *>();
             // The size box is taken as the last line edit inside the chooser; if there is none,
             // the nullptr makes the assertion below fail.
             return edits.isEmpty() ? nullptr : edits.last();
         }},
        {"the OK button", [](QFontDialog &, QDialogButtonBox &b) -> QWidget * {
             return b.button(QDialogButtonBox::Ok);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        bool closed = false, chooserLeftAlone = false;
        pv::gui::ScopedDialogRunner run([&](pv::gui::Dialog &d) {
            auto *chooser = d.findChild<QFontDialog *>();
            auto *buttons = d.findChild<QDialogButtonBox *>();
            ASSERT_TRUE(chooser && buttons);
            // Showing the dialog makes its children visible, which the isVisible assertion
            // requires and which setFocus needs to take effect.
            d.show();
            QWidget *target = c.focus(*chooser, *buttons);
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(target->isVisible());
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            closed = !d.isVisible();
            // QFontDialog is itself a QDialog and can close on Escape; this catches the case where
            // only the embedded chooser hides while the outer dialog stays up.
            chooserLeftAlone = !chooser->isVisible() && d.isVisible();
            // Whatever happened, nothing is chosen.
            if (d.isVisible())
                buttons->button(QDialogButtonBox::Cancel)->click();
        });
        // FONTSELECT runs the lambda above, and its result must be the untouched input whether
        // Escape closed the dialog or the Cancel click did.
        EXPECT_EQ(FONTSELECT(given, nullptr), given);
        EXPECT_TRUE(closed) << "the dialog went";
        EXPECT_FALSE(chooserLeftAlone) << "no empty window with buttons is left";
    }
}

TEST(AlignedText, PointAtStartEndOrMiddleAlongTheText)
{
    const QString text = "WWWWWW";
    for (const int angle : {0, 900, 2700}) {
        for (const auto align : {pv::gui::TextAlign::Left, pv::gui::TextAlign::Right, pv::gui::TextAlign::Center}) {
            SCOPED_TRACE(std::to_string(angle) + " " + std::to_string(int(align)));
            QImage img = whiteImage(300, 300);
            int len = 0;
            {
                DrawContext dc(&img);
                dc.setBkMode(pv::gui::BkMode::Transparent);
                dc.setTextAlign(align);
                dc.selectFont(ROTFONT(arialDefault(), angle));
                // len is the measured length of the run, in the same pixels as the offsets
                // computed below.
                len = GETTXLEN(&dc, text);
                dc.textOut(150, 150, text);
            }
            const QRect ink = inkBox(img);
            ASSERT_FALSE(ink.isNull());
            // Distance along the run from the point to the ink's first and last pixels.
            int from = 0, to = 0;
            switch (angle) {
            // Each case turns screen offsets into distance along the run: at 900 the run goes up,
            // so y decreases and the bottom is the near end.
            case 0: from = ink.left() - 150; to = ink.right() - 150; break;
            case 900: from = 150 - ink.bottom(); to = 150 - ink.top(); break;
            case 2700: from = ink.top() - 150; to = ink.bottom() - 150; break;
            }
            // Left puts the start at the point, Right ends the run there, and Center splits it;
            // with len 60 the ink runs from −30 to 30.
            const int expectedStart = align == pv::gui::TextAlign::Left ? 0
                                      : align == pv::gui::TextAlign::Right ? -len : -len / 2;
            // The 3-pixel tolerance absorbs the glyphs' side bearings and antialiased edges.
            EXPECT_NEAR(from, expectedStart, 3);
            EXPECT_NEAR(to, expectedStart + len, 3);
        }
    }
}

TEST(OpaqueText, NewContextDrawsOverAWhiteCell)
{
    QImage img(60, 30, QImage::Format_RGB32);
    // A blue ground makes any cell fill by the context visible.
    img.fill(Qt::blue);
    {
        DrawContext dc(&img);
        dc.selectFont(ROTFONT(arialDefault(), 0));
        // No background mode or colour is set, so this checks the fresh context's defaults:
        // opaque, with white.
        dc.textOut(5, 5, "i");
    }
    // (5, 6) lies inside the text cell, and (50, 25) lies well outside it.
    EXPECT_EQ(img.pixel(5, 6), QColor(Qt::white).rgb());
    EXPECT_EQ(img.pixel(50, 25), QColor(Qt::blue).rgb());
}

} // namespace fonts_test
