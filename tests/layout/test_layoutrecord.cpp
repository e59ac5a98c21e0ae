/*
 * Tests conversion between a LayoutTable and the stored layout record. buildSaveRecord reads each
 * live control through a snapshot function, compacts the slots and rebuilds each descriptor from
 * the control's box. It also picks each memo text by kind, then adds date and time stamps and the
 * stub side. fields() turns those values into named record fields, and tableFromRecord reads them
 * back into a table without controls. FakeControl stands in for a live control so its kind, box
 * and text can be set directly.
 */
#include "layout/layoutrecord.h"
#include "layout/loadform.h"

#include <gtest/gtest.h>

#include <deque>

namespace test_layoutrecord {

using namespace pv::layout;

namespace {

struct FakeControl
{
    ControlKind kind;
    Box surfaceBox;
    QString liveText;
};

using Table = LayoutTable<FakeControl *>;

// buildSaveRecord reads controls through this, so the fake's fields stand for what a live control
// shows: kind, on-surface box and current text.
ControlSnapshot snapshot(FakeControl *c)
{
    return {c->kind, c->surfaceBox, c->liveText};
}

// A fixed moment passed to every save so the stamps can be compared exactly.
const QDateTime kEvening(QDate(2026, 3, 7), QTime(21, 5, 3));

class SaveRecordTest : public ::testing::Test
{
protected:
    // Puts a descriptor, a new fake control and a slot text into one slot. The control's kind
    // comes from the descriptor so the two agree, while its box and live text may differ to model
    // an edited object.
    FakeControl *place(int slot, const ObjectDescriptor &d, Box surface, const QString &live = {},
                       const QString &text = {})
    {
        // std::deque keeps earlier elements in place on push_back, so pointers stored in other
        // slots stay valid.
        controls.push_back(FakeControl{d.controlKind(), surface, live});
        table.slot(slot).descriptor = d;
        table.slot(slot).control = &controls.back();
        table.slot(slot).text = text;
        return &controls.back();
    }

    std::deque<FakeControl> controls;
    Table table;
    // A view without a horizontal scroll bar, so surface y values are stored unchanged.
    CanvasView view{700, 300, false};
};

} // namespace

TEST(Stamps, DateAndTwentyFourHourTime)
{
    struct Case
    {
        QTime time;
        const char *text;
    };
    const Case cases[] = {
        {QTime(21, 5, 3), "21:05:03"}, {QTime(0, 0, 0), "00:00:00"}, {QTime(9, 5, 3), "09:05:03"},
        {QTime(12, 59, 59), "12:59:59"}, {QTime(23, 59, 59), "23:59:59"},
    };
    // Times are 24-hour with every part zero-padded to two digits, so 9:05:03 becomes 09:05:03 and
    // every stamp has eight characters.
    for (const Case &c : cases)
        EXPECT_EQ(timeStamp(c.time), QLatin1String(c.text));
    EXPECT_EQ(dateStamp(QDate(2026, 3, 7)), QStringLiteral("20260307"));
    EXPECT_EQ(dateStamp(QDate(1999, 12, 31)), QStringLiteral("19991231"));
}

TEST(Stamps, DateAndTimeSortAsText)
{
    const QDateTime a(QDate(2026, 2, 9), QTime(23, 0, 0));
    const QDateTime b(QDate(2026, 2, 10), QTime(9, 0, 0));
    // Dates are year first and zero-padded, so the joined stamps compare as text in time order: a
    // late hour on one day still sorts before an early hour on the next.
    EXPECT_LT(dateStamp(a.date()) + timeStamp(a.time()), dateStamp(b.date()) + timeStamp(b.time()));
}

TEST_F(SaveRecordTest, WritesEveryKindAsItsControlHoldsIt)
{
    const ObjectDescriptor number = ObjectDescriptor::newNumber({10, 20}, Rotation::None);
    const ObjectDescriptor text = ObjectDescriptor::newText({30, 40}, Rotation::Right);
    const ObjectDescriptor rich = ObjectDescriptor::newRichText({50, 60});
    const ObjectDescriptor picture = ObjectDescriptor::newPicture({70, 80});
    const ObjectDescriptor seat = ObjectDescriptor::newSeat({1, 2}, SeatCode::Row, Rotation::None);
    ObjectDescriptor unknown = ObjectDescriptor::newNumber({5, 5}, Rotation::None);
    unknown.setColumn(80, u'Q');

    place(1, number, Box{10, 20, 50, 50});
    place(2, text, Box{130, 40, 60, 50}, "edited", "TEXT");
    place(4, rich, Box{50, 60, 50, 50}, "{\\rtf1 typed}", "{\\rtf1 loaded}");
    place(5, picture, Box{70, 80, 50, 50}, "/data/assets/logo.bmp", "logo.bmp");
    place(6, seat, Box{1, 2, 50, 50});
    table.slot(7).descriptor = unknown; // no control: kept as stored
    table.slot(7).text = "kept";

    // Saving compacts the table. Free slot 3 drops out, so each later slot n lands at record index
    // n - 2, and slot 7 becomes index 5.
    const LayoutRecordValues r = buildSaveRecord(table, snapshot, view, "R", kEvening);

    // Slot 3 was free: everything after it moved up.
    EXPECT_EQ(r.descriptors[0], number.rebuiltWith(Box{10, 20, 50, 50}).text());
    EXPECT_EQ(r.descriptors[0].mid(51, 20), QStringLiteral("   10   20   50   50"));
    // Slot 2's descriptor said x 30, but its control sits at 130, and the control's box wins.
    EXPECT_EQ(r.descriptors[1].mid(51, 5), QStringLiteral("  130"));
    EXPECT_EQ(r.descriptors[2].right(1), QStringLiteral("R"));
    EXPECT_EQ(r.descriptors[3].right(1), QStringLiteral("I"));
    EXPECT_EQ(r.descriptors[4].right(1), QStringLiteral("S"));
    EXPECT_EQ(r.descriptors[5], unknown.text());
    // Unused record positions are written as 80 blanks.
    for (int i = 6; i < kSlotCount; ++i)
        EXPECT_EQ(r.descriptors[i], QString(80, u' ')) << i;

    // texts holds optionals: an empty optional leaves the stored memo as it was, while an empty
    // string clears it.
    EXPECT_FALSE(r.texts[0]);                       // number: memo untouched
    EXPECT_EQ(r.texts[1], QStringLiteral("edited")); // the control's text, not the slot's
    EXPECT_EQ(r.texts[2], QStringLiteral("{\\rtf1 typed}"));
    // For a picture the control's full path is stored, not the short name held in the slot.
    EXPECT_EQ(r.texts[3], QStringLiteral("/data/assets/logo.bmp"));
    EXPECT_FALSE(r.texts[4]);                       // seat: memo untouched
    EXPECT_EQ(r.texts[5], QStringLiteral("kept"));  // no control: slot text
    EXPECT_EQ(r.texts[6], QString());               // free slot: emptied
    EXPECT_EQ(r.texts[41], QString());

    EXPECT_EQ(r.dateStamp, QStringLiteral("20260307"));
    EXPECT_EQ(r.timeStamp, QStringLiteral("21:05:03"));
    EXPECT_EQ(r.stubSide, QStringLiteral("R"));

    // The table itself now holds the rebuilt descriptors, compacted.
    EXPECT_EQ(table.slot(2).descriptor.text(), r.descriptors[1]);
    EXPECT_EQ(table.slot(2).descriptor.geometry(), (Box{130, 40, 60, 50}));
    // The object from slot 7 moved up to slot 6, leaving its old slot free.
    EXPECT_TRUE(table.slot(7).descriptor.isFree());
}

TEST_F(SaveRecordTest, UnmovedObjectsAreSavedBlankPadded)
{
    const ObjectDescriptor made = ObjectDescriptor::newPicture({12, 34});
    place(1, made, made.geometry());
    const LayoutRecordValues r = buildSaveRecord(table, snapshot, view, "L", kEvening);
    EXPECT_EQ(r.descriptors[0].mid(51, 20), QStringLiteral("   12   34   50   50"));
    EXPECT_EQ(r.descriptors[0].left(51), made.head());
    // Head and codes survive unchanged; only the box padding differs.
    EXPECT_EQ(r.descriptors[0].mid(71), made.columns(72, 80));
}

TEST_F(SaveRecordTest, ScrollBarBandIsNotStored)
{
    view.horizontalScrollBar = true;
    place(1, ObjectDescriptor::newNumber({0, 22}, Rotation::None), Box{5, 39, 50, 50});
    const LayoutRecordValues r = buildSaveRecord(table, snapshot, view, "L", kEvening);
    // Surface y 39 is saved as 22: with the scroll bar shown, 17 is taken off the control's y.
    EXPECT_EQ(ObjectDescriptor(r.descriptors[0]).geometry().y, 22);
}

TEST_F(SaveRecordTest, FieldsCarryOnlyWhatIsWritten)
{
    place(1, ObjectDescriptor::newNumber({0, 0}, Rotation::None), Box{0, 0, 50, 50});
    place(2, ObjectDescriptor::newText({0, 0}, Rotation::Left), Box{0, 0, 50, 50}, "hello");
    // Only what the save writes appears: all 42 OB fields, plus OT fields only where a text was
    // chosen. The number's OT1 is absent, while free OT42 is an empty string. XTRA and the two
    // stamps are also written.
    const QVariantMap f = buildSaveRecord(table, snapshot, view, "B", kEvening).fields();
    EXPECT_TRUE(f.contains("OB1"));
    EXPECT_TRUE(f.contains("OB42"));
    EXPECT_FALSE(f.contains("OT1"));
    EXPECT_EQ(f.value("OT2"), QStringLiteral("hello"));
    EXPECT_EQ(f.value("OT42"), QString());
    EXPECT_EQ(f.value("XTRA"), QStringLiteral("B"));
    EXPECT_EQ(f.value("DSTAMP"), QStringLiteral("20260307"));
    EXPECT_EQ(f.value("TSTAMP"), QStringLiteral("21:05:03"));
    EXPECT_FALSE(f.contains("FOID"));
    EXPECT_FALSE(f.contains("LODE"));
    EXPECT_FALSE(f.contains("XSIZ"));
}

TEST(LoadRecord, SlotTextsByKind)
{
    QVariantMap record;
    record.insert("OB1", ObjectDescriptor::newText({1, 1}, Rotation::Left).text());
    record.insert("OT1", "two\r\nlines  ");
    record.insert("OB2", ObjectDescriptor::newPicture({1, 1}).text());
    record.insert("OT2", "  logo.bmp   ");
    record.insert("OB3", ObjectDescriptor::newNumber({1, 1}, Rotation::None).text());
    record.insert("OT3", "left over from an earlier text");
    record.insert("OB4", ObjectDescriptor::newRichText({1, 1}).text());
    record.insert("OT4", "{\\rtf1 x} ");
    // int* is a placeholder control type; a loaded table holds descriptors and texts but no
    // controls. Text and rich-text memos are kept as stored, blanks and line breaks included. A
    // picture's file name is trimmed, and a number's memo is dropped even when leftover text is
    // present.
    const auto table = tableFromRecord<int *>(record);
    EXPECT_EQ(table.slot(1).text, QStringLiteral("two\r\nlines  "));
    EXPECT_EQ(table.slot(2).text, QStringLiteral("logo.bmp"));
    EXPECT_EQ(table.slot(3).text, QString());
    EXPECT_EQ(table.slot(4).text, QStringLiteral("{\\rtf1 x} "));
    EXPECT_TRUE(table.slot(5).descriptor.isFree());
    EXPECT_FALSE(table.slot(1).hasControl());
}

TEST(LoadRecord, SaveAfterLoadKeepsTheLayout)
{
    QVariantMap record;
    record.insert("OB1", ObjectDescriptor::newNumber({10, 20}, Rotation::Right).text());
    record.insert("OB2", ObjectDescriptor::newText({30, 40}, Rotation::Left).text());
    record.insert("OT2", "TEXT");
    std::deque<FakeControl> controls;
    auto table = tableFromRecord<FakeControl *>(record);
    // Controls are created from each descriptor's own box and slot text, so a save straight after
    // loading must give back the same geometry, head, codes and kind letter.
    for (int n : creationOrder(table)) {
        const ObjectDescriptor &d = table.slot(n).descriptor;
        controls.push_back(FakeControl{d.controlKind(), d.geometry(), table.slot(n).text});
        table.slot(n).control = &controls.back();
    }
    const LayoutRecordValues r = buildSaveRecord(table, snapshot, CanvasView{700, 300, false}, "L", kEvening);
    for (int n = 1; n <= 2; ++n) {
        const ObjectDescriptor before(record.value(descriptorFieldName(n)).toString());
        const ObjectDescriptor after(r.descriptors[n - 1]);
        EXPECT_EQ(after.geometry(), before.geometry());
        EXPECT_EQ(after.head(), before.head());
        EXPECT_EQ(after.codes(), before.codes());
        EXPECT_EQ(after.kindLetter(), before.kindLetter());
    }
    EXPECT_EQ(r.texts[1], QStringLiteral("TEXT"));
}

TEST(Caption, DesignerCaptionTrimsBothParts)
{
    // The name and event are trimmed and joined by two blanks, a hyphen and two blanks. The result
    // is appended to the prefix as given, so the prefix keeps its trailing blank.
    EXPECT_EQ(designerCaption("Ticket ", "  3-up ticket   ", " Spring raffle  "),
              QStringLiteral("Ticket 3-up ticket  -  Spring raffle"));
}

TEST(Caption, CardPrefixByFamily)
{
    // AU44 gives the bucket raffle prefix; AU01 and AU04 give the auction prefix.
    EXPECT_EQ(cardCaptionPrefix("AU44"), QStringLiteral("Bucket Raffle sheet "));
    EXPECT_EQ(cardCaptionPrefix("AU01"), QStringLiteral("Auction sheet "));
    EXPECT_EQ(cardCaptionPrefix("AU04"), QStringLiteral("Auction sheet "));
    EXPECT_EQ(designerCaption(cardCaptionPrefix("AU44"), "4-up bucket ", "Fair"),
              QStringLiteral("Bucket Raffle sheet 4-up bucket  -  Fair"));
}

TEST(MissingTexts, CountsTheTextsAndNamesTheirObjects)
{
    using K = ObjectKind;
    struct Case
    {
        std::vector<ObjectKind> lost;
        const char *said;
    };
    // Kinds are grouped and counted: rich text is named a text field, text a rotatable text field.
    // Rich text comes first and unknown kinds last, whatever the input order. A single item takes
    // "a" or "the" and more take their count, with the last group joined by "and". No lost texts
    // give an empty string.
    const Case cases[] = {
        {{}, ""},
        {{K::Picture}, "The text of one object is missing: the file name of a picture."},
        {{K::Picture, K::Picture}, "The texts of 2 objects are missing: the file names of 2 pictures."},
        {{K::Text, K::RichText, K::RichText},
         "The texts of 3 objects are missing: 2 text fields and a rotatable text field."},
        {{K::Unknown, K::Picture, K::RichText},
         "The texts of 3 objects are missing: a text field, the file name of a picture and an object of a kind "
         "this program does not know."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(missingTexts(c.lost), QString::fromLatin1(c.said));
}

} // namespace test_layoutrecord
