/*
 * Tests LayoutTable, 42 numbered slots that each pair a layout object's descriptor with its live
 * control and memo text. Slot 1 is the front of the stack: hit tests take the lowest matching
 * slot, and moveToFront and moveToBack reorder slots while keeping each descriptor, control and
 * text together. openSlot treats a slot as free by its descriptor alone, while compaction keeps
 * any slot that still holds a control. The free functions read the table through a kind callback
 * to classify the layout and to order objects for creation and printing.
 */
#include "layout/layouttable.h"

#include <gtest/gtest.h>

#include <deque>

namespace test_layouttable {

using namespace pv::layout;

namespace {

// A stand-in for a live field control.
struct FakeControl
{
    int id = 0;
    ControlKind kind = ControlKind::Number;
    bool visible = true;
    Box box;
};

using Table = LayoutTable<FakeControl *>;

// Objects whose descriptors carry their id as x, so the order is readable.
class LayoutTableTest : public ::testing::Test
{
protected:
    // Each object's descriptor carries its id as x and its text is the id as a string. The deque
    // keeps earlier controls at fixed addresses, so stored pointers stay valid.
    FakeControl *add(int slot, int id, ControlKind kind = ControlKind::Number, Box box = {})
    {
        controls.push_back(FakeControl{id, kind, true, box});
        FakeControl *c = &controls.back();
        table.slot(slot).descriptor = ObjectDescriptor::newNumber({id, 0}, Rotation::None);
        table.slot(slot).control = c;
        table.slot(slot).text = QString::number(id);
        return c;
    }
    void fill(int count)
    {
        for (int n = 1; n <= count; ++n)
            add(n, n);
    }
    // The ids in slot order, 0 for a free slot.
    std::vector<int> order(int upTo = kSlotCount) const
    {
        std::vector<int> ids;
        for (int n = 1; n <= upTo; ++n) {
            const auto &s = table.slot(n);
            ids.push_back(s.descriptor.isFree() ? 0 : s.descriptor.geometry().x);
        }
        return ids;
    }
    // True when every slot from the given one on is fully empty: free descriptor, no control and
    // no text.
    bool restFree(int from) const
    {
        for (int n = from; n <= kSlotCount; ++n) {
            const auto &s = table.slot(n);
            if (!s.descriptor.isFree() || s.hasControl() || !s.text.isEmpty())
                return false;
        }
        return true;
    }

    std::deque<FakeControl> controls;
    Table table;
};

// Hit tests and slotOf filter on visibility, while the layout-kind checks read only the kind.
auto visible = [](FakeControl *c) { return c->visible; };
auto kindOf = [](FakeControl *c) { return c->kind; };

} // namespace

TEST_F(LayoutTableTest, NewTableHasFortyTwoFreeSlots)
{
    // Slots are numbered 1 to 42, and openSlot returns the first free one, so 1 on a new table.
    EXPECT_EQ(Table::size(), 42);
    EXPECT_TRUE(restFree(1));
    EXPECT_EQ(table.openSlot(), 1);
    EXPECT_FALSE(table.outOfObjects());
}

TEST_F(LayoutTableTest, FullTableHasNoOpenSlotUntilAnObjectIsDeleted)
{
    fill(42);
    // openSlot returns 0 when no slot is free, and the out-of-objects flag then reads true.
    EXPECT_EQ(table.openSlot(), 0);
    EXPECT_TRUE(table.outOfObjects());

    // clearSlot empties the slot, hands back its control and clears the flag, but leaves a gap.
    // compact then moves slots 11 to 42 up one, making 42 the open slot.
    const FakeControl *removed = table.clearSlot(10);
    EXPECT_EQ(removed->id, 10);
    EXPECT_FALSE(table.outOfObjects());
    table.compact();
    EXPECT_EQ(table.openSlot(), 42);
    EXPECT_EQ(table.slot(10).descriptor.geometry().x, 11);
}

TEST_F(LayoutTableTest, DeletingCompactsEvenWhenNothingWasFound)
{
    fill(4);
    table.slot(2).control = nullptr;
    table.slot(2).descriptor = ObjectDescriptor(); // a gap left behind
    table.setOutOfObjects(true);
    // deleteSlot(0) finds nothing and returns null, yet still closes the gap at slot 2. The flag
    // stays set because no object was freed.
    EXPECT_EQ(table.deleteSlot(0), nullptr);
    EXPECT_TRUE(table.outOfObjects()); // nothing was freed
    EXPECT_EQ(order(4), (std::vector<int>{1, 3, 4, 0}));

    // Deleting slot 1 frees an object, so the flag clears and the rest move up again.
    EXPECT_EQ(table.deleteSlot(1)->id, 1);
    EXPECT_FALSE(table.outOfObjects());
    EXPECT_EQ(order(3), (std::vector<int>{3, 4, 0}));
    EXPECT_TRUE(restFree(3));
}

TEST_F(LayoutTableTest, OpenSlotLooksAtTheDescriptorOnly)
{
    fill(3);
    table.slot(2).descriptor = ObjectDescriptor(); // blank, control still there
    // Slot 2 counts as open because its descriptor is blank, even though a control remains there.
    EXPECT_EQ(table.openSlot(), 2);
    // A successful search never clears the flag.
    table.setOutOfObjects(true);
    EXPECT_EQ(table.openSlot(), 2);
    EXPECT_TRUE(table.outOfObjects());
}

TEST_F(LayoutTableTest, RestackingKeepsTheOtherObjectsInOrder)
{
    struct Case
    {
        const char *name;
        bool front;
        int slot;
        std::vector<int> expected;
    };
    // Front moves the slot to 1 and shifts the slots before it down one. Back moves it to the last
    // occupied slot, 7 here, not 42. Moving 1 to the front or 7 to the back changes nothing but
    // still reports true.
    const Case cases[] = {
        {"front of 5", true, 5, {5, 1, 2, 3, 4, 6, 7}},
        {"back of 2", false, 2, {1, 3, 4, 5, 6, 7, 2}},
        {"front of 1", true, 1, {1, 2, 3, 4, 5, 6, 7}},
        {"back of 7", false, 7, {1, 2, 3, 4, 5, 6, 7}},
        {"front of 7", true, 7, {7, 1, 2, 3, 4, 5, 6}},
        {"back of 1", false, 1, {2, 3, 4, 5, 6, 7, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        table = Table();
        controls.clear();
        fill(7);
        EXPECT_TRUE(c.front ? table.moveToFront(c.slot) : table.moveToBack(c.slot));
        EXPECT_EQ(order(7), c.expected);
        EXPECT_TRUE(restFree(8));
        // Each slot's control and text travel with its descriptor.
        for (int n = 1; n <= 7; ++n) {
            EXPECT_EQ(table.slot(n).control->id, c.expected[n - 1]);
            EXPECT_EQ(table.slot(n).text, QString::number(c.expected[n - 1]));
        }
    }
}

TEST_F(LayoutTableTest, RestackingOutsideTheTableChangesNothing)
{
    fill(3);
    // Slot numbers outside 1 to 42 return false and leave the table unchanged.
    EXPECT_FALSE(table.moveToFront(0));
    EXPECT_FALSE(table.moveToBack(43));
    EXPECT_EQ(order(4), (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(LayoutTableTest, CompactionIsStable)
{
    fill(42);
    // Clearing 2, 3 and 40 and compacting moves the 39 remaining ids up in their old order,
    // leaving slots 40 to 42 empty.
    for (int n : {2, 3, 40})
        table.clearSlot(n);
    table.compact();
    std::vector<int> expected;
    for (int id = 1; id <= 42; ++id) {
        if (id != 2 && id != 3 && id != 40)
            expected.push_back(id);
    }
    EXPECT_EQ(order(39), expected);
    EXPECT_TRUE(restFree(40));
}

TEST_F(LayoutTableTest, CompactionKeepsHalfEmptySlots)
{
    fill(5);
    // A slot holding either a descriptor or a control counts as used when compacting. Slot 2 stays
    // in place with its control, and slot 4's bare descriptor moves into the gap at 3.
    table.slot(2).descriptor = ObjectDescriptor(); // blank but holds a control
    table.slot(4).control = nullptr;               // descriptor without control
    table.clearSlot(3);
    table.compact();
    EXPECT_EQ(table.slot(2).control->id, 2);
    EXPECT_TRUE(table.slot(2).descriptor.isFree());
    EXPECT_EQ(table.slot(3).descriptor.geometry().x, 4);
    EXPECT_FALSE(table.slot(3).hasControl());
    EXPECT_EQ(table.slot(4).descriptor.geometry().x, 5);
    EXPECT_TRUE(restFree(5));
}

TEST_F(LayoutTableTest, HitTestTakesTheTopmostVisibleControl)
{
    FakeControl *upper = add(1, 1, ControlKind::Picture, Box{0, 0, 100, 100});
    add(2, 2, ControlKind::Text, Box{50, 50, 100, 100});
    auto at = [this](QPoint p) {
        // slotAt returns the lowest-numbered slot whose control matches, so slot 1 wins where both
        // boxes overlap, and 0 means none matched. The right and bottom edges count, so 100,100 is
        // inside Box{0, 0, 100, 100}.
        return table.slotAt([p](FakeControl *c) { return c->visible && c->box.contains(p); });
    };
    EXPECT_EQ(at({60, 60}), 1);
    EXPECT_EQ(at({120, 120}), 2);
    EXPECT_EQ(at({100, 100}), 1); // borders count as inside
    EXPECT_EQ(at({151, 151}), 0);
    // Just outside the object, where a selection frame's margin would lie.
    EXPECT_EQ(at({-1, 50}), 0);
    upper->visible = false;
    EXPECT_EQ(at({60, 60}), 2);
}

TEST_F(LayoutTableTest, SlotOfFindsThatVeryControlWhileVisible)
{
    add(1, 1);
    FakeControl *second = add(2, 2);
    FakeControl lookalike = *second;
    // slotOf compares control pointers, so a copy with equal fields is not found and null gives 0.
    // A hidden control is not found while the predicate rejects it.
    EXPECT_EQ(table.slotOf(second, visible), 2);
    EXPECT_EQ(table.slotOf(&lookalike, visible), 0);
    EXPECT_EQ(table.slotOf(static_cast<FakeControl *>(nullptr), visible), 0);
    second->visible = false;
    EXPECT_EQ(table.slotOf(second, visible), 0);
}

TEST_F(LayoutTableTest, LayoutKindLooksAtControlsOnly)
{
    // isRaffle looks for a number control and isTheater for a seat control, both through kindOf
    // alone, so visibility does not matter.
    EXPECT_FALSE(isRaffle(table, kindOf));
    EXPECT_FALSE(isTheater(table, kindOf));

    add(1, 1, ControlKind::Number);
    add(2, 2, ControlKind::Seat)->visible = false; // hidden controls count
    EXPECT_TRUE(isRaffle(table, kindOf));
    EXPECT_TRUE(isTheater(table, kindOf));

    // A seat descriptor without a control does not make a theater layout.
    table.clearSlot(2);
    // The seat descriptor in slot 40 has no control, so it does not count.
    table.slot(40).descriptor = ObjectDescriptor::newSeat({0, 0}, SeatCode::Seat, Rotation::None);
    EXPECT_FALSE(isTheater(table, kindOf));
}

TEST_F(LayoutTableTest, BackgroundNeedsAPlainPictureInLayerB)
{
    // hasBackground needs a background descriptor whose control is a plain picture. A frame image
    // with a background descriptor fails, and so does a picture control whose descriptor is in
    // layer O.
    add(1, 1, ControlKind::FrameImage);
    table.slot(1).descriptor = ObjectDescriptor::newBackground(10, 10);
    EXPECT_FALSE(hasBackground(table, kindOf));
    add(2, 2, ControlKind::Picture);
    table.slot(2).descriptor = ObjectDescriptor::newPicture({0, 0});
    EXPECT_FALSE(hasBackground(table, kindOf));
    table.slot(2).descriptor = ObjectDescriptor::newBackground(10, 10);
    EXPECT_TRUE(hasBackground(table, kindOf));
}

TEST_F(LayoutTableTest, ControlsAreCreatedInThreePasses)
{
    table.slot(1).descriptor = ObjectDescriptor::newRichText({0, 0});
    table.slot(2).descriptor = ObjectDescriptor::newPicture({0, 0});
    table.slot(3).descriptor = ObjectDescriptor::newText({0, 0}, Rotation::Left);
    table.slot(4).descriptor = ObjectDescriptor::newRichText({0, 0});
    table.slot(5).descriptor = ObjectDescriptor::newNumber({0, 0}, Rotation::None);
    table.slot(6).descriptor = ObjectDescriptor::newPicture({0, 0});
    ObjectDescriptor unknown = ObjectDescriptor::newNumber({0, 0}, Rotation::None);
    unknown.setColumn(80, u'Z');
    table.slot(7).descriptor = unknown;
    // The number comes first, then the text, then rich text from slot 1 up, then pictures from the
    // highest slot down. The object with kind letter Z gets no control and is left out.
    EXPECT_EQ(creationOrder(table), (std::vector<int>{5, 3, 1, 4, 6, 2}));
}

TEST_F(LayoutTableTest, StackingFollowsThePrintBottomFirst)
{
    auto pictureIn = [](QChar layer) {
        ObjectDescriptor d = ObjectDescriptor::newPicture({0, 0});
        // Column 72, the first code letter, holds a picture's layer.
        d.setColumn(72, layer);
        return d;
    };
    table.slot(1).descriptor = ObjectDescriptor::newRichText({0, 0});
    table.slot(2).descriptor = pictureIn(u'O');
    table.slot(3).descriptor = ObjectDescriptor::newText({0, 0}, Rotation::Left);
    table.slot(4).descriptor = ObjectDescriptor::newRichText({0, 0});
    table.slot(5).descriptor = ObjectDescriptor::newNumber({0, 0}, Rotation::None);
    table.slot(6).descriptor = pictureIn(u'U');
    table.slot(7).descriptor = ObjectDescriptor::newSeat({0, 0}, SeatCode::Seat, Rotation::None);
    table.slot(8).descriptor = pictureIn(u'O');
    table.slot(9).descriptor = ObjectDescriptor::newText({0, 0}, Rotation::Right);
    table.slot(10).descriptor = ObjectDescriptor::newBackground(10, 10);
    table.slot(11).descriptor = pictureIn(u'X'); // never printed
    // Pictures by layer, each from the highest slot; texts, numbers and
    // seats kind after kind (on a card in one pass); blocks from slot 1 up.
    EXPECT_EQ(stackingOrder(table, FieldPasses::ByKind), (std::vector<int>{11, 6, 10, 8, 2, 9, 3, 5, 7, 1, 4}));
    EXPECT_EQ(stackingOrder(table, FieldPasses::Together), (std::vector<int>{11, 6, 10, 8, 2, 9, 7, 5, 3, 1, 4}));
}

} // namespace test_layouttable
