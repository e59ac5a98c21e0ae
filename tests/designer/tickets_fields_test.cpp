// Number fields in the designer and the text field controls: where a new
// field goes, the font and alignment commands, and what a control paints.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/fieldcontrols.h"
#include "drawing/fontdesc.h"
#include "drawing/fonts.h"
#include "platform/gui/msgbox.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tickets_fields_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

// Each test opens the sample raffle ticket in a fresh temporary data folder, and the answerer
// replies Ok to every message box.
struct Fields : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    TICKETS *t = nullptr;

    void SetUp() override
    {
        data.enter();
        host.show();
        t = host.openSampleRaffle();
        // A fatal failure in SetUp keeps the test body from running with a null designer.
        ASSERT_NE(t, nullptr);
        t->EDITLAYOUT();
    }

    // Adds a field by command at an add point; returns its descriptor.
    layout::ObjectDescriptor add(void (TICKETS::*command)(), std::optional<QPoint> at)
    {
        // The command reads OADPOINT as its add point, and nullopt exercises the no-point
        // placement.
        t->OADPOINT = at;
        // The free slot is read before the command fills it, so the descriptor read afterwards is
        // the new field's.
        const int slot = t->__GETOPENLAYOUTNO();
        (t->*command)();
        return t->ALAYOUT.slot(slot).descriptor;
    }
};

TEST_F(Fields, NewNumberFieldsKeepClearOfTheCanvasEdges)
{
    struct Case { void (TICKETS::*command)(); std::optional<QPoint> at; QPoint expected; QChar rotation; };
    // A centred field asked for at 10,10 is pushed to 22,22, while rotated fields stay where they
    // are put. Near the right, 850 - 30 becomes 850 - 76 for a centred field and 850 - 52 for a
    // rotated one. Near the bottom, a centred field lands at 275 - 76, and with no point it goes
    // to x 0 on that row.
    const Case cases[] = {
        {&TICKETS::ADDNUMBERFIELD, QPoint(10, 10), QPoint(22, 22), u'C'},
        {&TICKETS::ADDNUMBERFIELD270, QPoint(10, 10), QPoint(10, 10), u'R'},
        {&TICKETS::ADDNUMBERFIELD90, QPoint(10, 10), QPoint(10, 10), u'L'},
        {&TICKETS::ADDNUMBERFIELD, QPoint(850 - 30, 100), QPoint(850 - 76, 100), u'C'},
        {&TICKETS::ADDNUMBERFIELD270, QPoint(850 - 30, 100), QPoint(850 - 52, 100), u'R'},
        {&TICKETS::ADDNUMBERFIELD, QPoint(400, 270), QPoint(400, 275 - 76), u'C'},
        {&TICKETS::ADDNUMBERFIELD, std::nullopt, QPoint(0, 275 - 76), u'C'},
    };
    for (const Case &c : cases) {
        const layout::ObjectDescriptor d = add(c.command, c.at);
        EXPECT_EQ(d.geometry().origin(), c.expected) << c.expected.x() << "," << c.expected.y();
        // Column 73 holds C, R or L for ADDNUMBERFIELD, ADDNUMBERFIELD270 and ADDNUMBERFIELD90 in
        // turn.
        EXPECT_EQ(d.column(73), c.rotation);
        EXPECT_EQ(d.kindLetter(), u'N');
        // Columns 52 to 56 hold x padded with zeros, so 22 is written as 00022.
        EXPECT_EQ(d.columns(52, 56), QString::number(c.expected.x()).rightJustified(5, u'0'));
    }
    EXPECT_TRUE(t->LCHANGE);
}

// The loop adds fields until __GETOPENLAYOUTNO returns 0. After that, OUTOFOBJECTS is true and one
// more add leaves the used count as it was.
TEST_F(Fields, NoFreeSlotAddsNothing)
{
    while (t->__GETOPENLAYOUTNO() != 0)
        t->ADDNUMBERFIELD();
    EXPECT_TRUE(t->OUTOFOBJECTS());
    const int used = t->ALAYOUT.usedCount();
    t->ADDNUMBERFIELD();
    EXPECT_EQ(t->ALAYOUT.usedCount(), used);
}

TEST_F(Fields, FontCommandRewritesTheHeadOnly)
{
    t->OADPOINT = QPoint(400, 100);
    t->ADDNUMBERFIELD270();
    // usedCount right after the add is taken to be the new field's slot number.
    const int slot = t->ALAYOUT.usedCount();
    auto *field = qobject_cast<drawing::TNCONTROL *>(t->ALAYOUT.slot(slot).control.data());
    ASSERT_NE(field, nullptr);
    t->EDITFORM();
    t->OSELEDIT = field;
    const QString before = t->ALAYOUT.slot(slot).descriptor.text();
    // The dialog answer is 18 points, given as 180 tenths, at weight 400 in blue, which the head
    // checks below read back.
    drawing::ScopedFontAnswerer fonts([](const gui::LogFont &, QColor) {
        drawing::FontChoice c;
        c.pointSizeTenths = 180;
        c.weight = 400;
        c.face = QStringLiteral("Times New Roman");
        c.colour = QColor(0, 0, 255);
        return std::optional<drawing::FontChoice>(c);
    });
    // The flag is cleared first so that the check afterwards shows that NUMFONT set it.
    t->LCHANGE = false;
    t->NUMFONT();
    const QString after = t->ALAYOUT.slot(slot).descriptor.text();
    EXPECT_TRUE(t->LCHANGE);
    EXPECT_TRUE(after.startsWith(u'!'));
    EXPECT_TRUE(after.left(42).contains(u"Times New Roman"));
    // NUMFONT rewrites only the first 51 characters, the head that starts with '!' and has the
    // face within its first 42. The control's CFNT is given that same head, and the R rotation
    // stays.
    const drawing::FontDesc chosen = drawing::FontDesc::parse(after.left(51));
    EXPECT_EQ(chosen.blue, 255);
    EXPECT_EQ(chosen.red, 0);
    EXPECT_EQ(after.mid(51), before.mid(51)) << "place, codes and kind stay";
    EXPECT_EQ(field->CFNT, after.left(51));
    EXPECT_EQ(field->CROT, u"R");

    // A selection that has no slot changes nothing, not even the flag.
    t->LCHANGE = false;
    t->OSELEDIT = t->canvasWidget();
    t->NUMBERLEFT();
    EXPECT_FALSE(t->LCHANGE);
}

TEST(FieldControls, SetFontDefaultsAndRotationCodes)
{
    drawing::TNCONTROL c(nullptr, 5001);
    EXPECT_EQ(c.CROT, u"C");
    // The default head is 15 + 27 + 9 = 51 characters, the same width that NUMFONT writes.
    EXPECT_EQ(c.CFNT, QStringLiteral("10-1380000Arial") + QString(27, u' ') + QStringLiteral("000000000"));
    // Only C, L or R change CROT, and an empty code keeps it, so L survives the last call. A
    // non-empty font string replaces CFNT as given, without padding it to 51 characters.
    c.SETFONT(QStringLiteral("   "), QStringLiteral("X"));
    EXPECT_EQ(c.CROT, u"C") << "a code outside CLR leaves the rotation";
    c.SETFONT(QString(), QStringLiteral("L"));
    EXPECT_EQ(c.CROT, u"L");
    c.SETFONT(QStringLiteral("12-1370000Arial"), QString());
    EXPECT_EQ(c.CROT, u"L");
    EXPECT_EQ(c.CFNT, u"12-1370000Arial");
}

// LROMAN wins over LRAND on a number control, and LROW wins over LALPHA on the other control. With
// neither flag set, both draw NUM.
TEST(FieldControls, PlaceholderWords)
{
    drawing::TNCONTROL n(nullptr, 1);
    drawing::TSCONTROL s(nullptr, 2);
    EXPECT_EQ(n.drawnLines(), QStringList{QStringLiteral("NUM")});
    n.LRAND = true;
    EXPECT_EQ(n.drawnLines(), QStringList{QStringLiteral("RAND")});
    n.LROMAN = true;
    EXPECT_EQ(n.drawnLines(), QStringList{QStringLiteral("RNUM")});
    EXPECT_EQ(s.drawnLines(), QStringList{QStringLiteral("NUM")});
    s.LALPHA = true;
    EXPECT_EQ(s.drawnLines(), QStringList{QStringLiteral("SEC")});
    s.LROW = true;
    EXPECT_EQ(s.drawnLines(), QStringList{QStringLiteral("ROW")});
}

TEST(FieldControls, RotatableTextLines)
{
    struct Case { QString text; QStringList lines; };
    const QString longLine = QString(200, u'a') + u' ' + QString(100, u'b');
    // Text is split at CRLF, leading blanks are trimmed, and empty lines are kept, while empty
    // text gives no lines. A line over 254 characters breaks at its space, which is dropped. A
    // line without a space breaks at 254, so 300 gives 254 and 46.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("abc\r\n  def"), {QStringLiteral("abc"), QStringLiteral("def")}},
        {QStringLiteral("one\r\n\r\nthree"), {QStringLiteral("one"), QString(), QStringLiteral("three")}},
        // A line wider than 254 wraps into the next, and the text's last line stays.
        {longLine + QStringLiteral("\r\nlast"), {QString(200, u'a'), QString(100, u'b'), QStringLiteral("last")}},
        {QString(300, u'x'), {QString(254, u'x'), QString(46, u'x')}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawing::rotatableTextLines(c.text), c.lines) << c.text.left(20).toStdString();
}

TEST(FieldControls, PaintsMarkerColourAndTextInItsColour)
{
    QWidget owner;
    // The control is a child of owner, which deletes it when owner goes out of scope.
    auto *c = new drawing::TNCONTROL(&owner, 5001);
    c->setGeometry(0, 0, 120, 40);
    c->SETFONT(QStringLiteral("10-1370000Arial") + QString(27, u' ') + QStringLiteral("200000000"), QStringLiteral("C"));
    c->CALIGN = QStringLiteral("L");
    owner.resize(200, 100);
    owner.show();
    const QImage img = c->grab().toImage();
    // The corner pixel at 110,35 shows the control's marker colour, not the text.
    EXPECT_EQ(QColor(img.pixel(110, 35)), QColor(182, 252, 241));
    // Reddish pixels are counted as text in the colour that the font string sets. More than 10 of
    // them, and none at x 60 or beyond, show that the left-aligned NUM sits at the left.
    int red = 0, rightHalf = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const QColor p(img.pixel(x, y));
            if (p.red() > 120 && p.green() < 100 && p.blue() < 100) {
                ++red;
                rightHalf += x >= 60 ? 1 : 0;
            }
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(rightHalf, 0) << "left-aligned NUM starts at the left edge";
}

} // namespace

} // namespace tickets_fields_test
