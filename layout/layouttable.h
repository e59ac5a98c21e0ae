#pragma once
// The layout table ALAYOUT: 42 slots of {descriptor, live control, slot text}.
// Slot 1 is the top of the stacking order. The table never changes length:
// whatever is removed is replaced by a free slot at the end.
//
// Control is whatever the window keeps per object (a QPointer, a raw pointer,
// an id); it must be default-constructible to "no control", testable as bool
// and comparable with == for identity. Questions that need the live control
// (is it visible, does its box hold a point, which class is it) are asked
// through the callables the operations take, so the table stays GUI-free.

#include "layout/descriptor.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace pv::layout {

inline constexpr int kSlotCount = 42;

template <typename Control>
struct LayoutSlot
{
    ObjectDescriptor descriptor; // 80 blanks: free
    Control control{};
    QString text; // rotatable text, RTF or picture file name

    bool hasControl() const { return static_cast<bool>(control); }
    // Compaction removes only a slot that is blank and holds no control.
    bool isRemovable() const { return descriptor.isFree() && !hasControl(); }
};

template <typename Control>
class LayoutTable
{
public:
    using Slot = LayoutSlot<Control>;

    LayoutTable() = default;

    // 1-based, as slot numbers are used everywhere else.
    Slot &slot(int n) { return m_slots.at(n - 1); }
    const Slot &slot(int n) const { return m_slots.at(n - 1); }
    static constexpr int size() { return kSlotCount; }

    // OUTOFOBJECTS: set by a failed free-slot search, cleared by a deletion.
    bool outOfObjects() const { return m_outOfObjects; }
    void setOutOfObjects(bool on) { m_outOfObjects = on; }

    // First slot whose descriptor is blank (its control is not looked at);
    // 0 when every slot is in use, which also sets outOfObjects.
    int openSlot()
    {
        for (int n = 1; n <= kSlotCount; ++n) {
            if (slot(n).descriptor.isFree())
                return n;
        }
        m_outOfObjects = true;
        return 0;
    }

    // Number of slots whose descriptor is in use.
    int usedCount() const
    {
        int used = 0;
        for (const Slot &s : m_slots)
            used += s.descriptor.isFree() ? 0 : 1;
        return used;
    }

    // Stable partition: removable slots go to the end, the others keep their
    // order. A blank slot that still holds a control stays where it is.
    void compact()
    {
        std::array<Slot, kSlotCount> next;
        int at = 0;
        for (Slot &s : m_slots) {
            if (!s.isRemovable())
                next[at++] = std::move(s);
        }
        m_slots = std::move(next);
    }

    // Empties slot n and returns the control it held, for the caller to
    // destroy. Clears outOfObjects; does not compact.
    Control clearSlot(int n)
    {
        Slot &s = slot(n);
        Control old = std::exchange(s.control, Control{});
        s.descriptor = ObjectDescriptor();
        s.text.clear();
        m_outOfObjects = false;
        return old;
    }

    // DELETEOBJECT on slot n (0 when the selected control was not found):
    // empties the slot, then compacts in either case. Returns the control
    // for the caller to destroy.
    Control deleteSlot(int n)
    {
        Control old{};
        if (n >= 1 && n <= kSlotCount)
            old = clearSlot(n);
        compact();
        return old;
    }

    // Takes slot n out and puts it on top (slot 1), then compacts.
    bool moveToFront(int n)
    {
        if (n < 1 || n > kSlotCount)
            return false;
        Slot moved = std::move(slot(n));
        for (int i = n; i > 1; --i)
            slot(i) = std::move(slot(i - 1));
        slot(1) = std::move(moved);
        compact();
        return true;
    }

    // Takes slot n out and puts it behind every other object, then compacts.
    bool moveToBack(int n)
    {
        if (n < 1 || n > kSlotCount)
            return false;
        Slot moved = std::move(slot(n));
        for (int i = n; i < kSlotCount; ++i)
            slot(i) = std::move(slot(i + 1));
        slot(kSlotCount) = std::move(moved);
        compact();
        return true;
    }

    // Slot of that very control, found only while visible(control) holds
    // (__GETLAYOUTBYOBJECT); 0 otherwise.
    template <typename Visible>
    int slotOf(const Control &control, Visible visible) const
    {
        if (!static_cast<bool>(control))
            return 0;
        for (int n = 1; n <= kSlotCount; ++n) {
            const Slot &s = slot(n);
            if (s.hasControl() && s.control == control && visible(s.control))
                return n;
        }
        return 0;
    }

    // Topmost slot whose control is visible and holds the point
    // (__GETOBJECTBYPOINT); hitsAt(control) answers both. 0 when none.
    template <typename Hits>
    int slotAt(Hits hitsAt) const
    {
        for (int n = 1; n <= kSlotCount; ++n) {
            const Slot &s = slot(n);
            if (s.hasControl() && hitsAt(s.control))
                return n;
        }
        return 0;
    }

    // Whether any slot's control passes the test; all 42 are looked at,
    // hidden controls included, descriptors not.
    template <typename Pred>
    bool anyControl(Pred pred) const
    {
        for (const Slot &s : m_slots) {
            if (s.hasControl() && pred(s.control))
                return true;
        }
        return false;
    }

    auto begin() { return m_slots.begin(); }
    auto end() { return m_slots.end(); }
    auto begin() const { return m_slots.begin(); }
    auto end() const { return m_slots.end(); }

private:
    std::array<Slot, kSlotCount> m_slots{};
    bool m_outOfObjects = false;
};

// Raffle layout: some slot holds a number field control (__ISRAFFLE).
template <typename Control, typename KindOf>
bool isRaffle(const LayoutTable<Control> &table, KindOf kindOf)
{
    return table.anyControl([&](const Control &c) { return kindOf(c) == ControlKind::Number; });
}

// Theater layout: some slot holds a seat field control (__ISTHEATER).
template <typename Control, typename KindOf>
bool isTheater(const LayoutTable<Control> &table, KindOf kindOf)
{
    return table.anyControl([&](const Control &c) { return kindOf(c) == ControlKind::Seat; });
}

// The layout has a background: a plain picture control whose descriptor
// has layer "B" (a frame image in layer "B" does not count).
template <typename Control, typename KindOf>
bool hasBackground(const LayoutTable<Control> &table, KindOf kindOf)
{
    for (const auto &s : table) {
        if (s.hasControl() && kindOf(s.control) == ControlKind::Picture && s.descriptor.column(72) == u'B')
            return true;
    }
    return false;
}

// The order in which a load or a rebuild creates the controls:
// rotatable texts, numbers and seats from slot 42 down, rich-text blocks from
// slot 1 up, pictures from slot 42 down. Slots of other kinds get none.
template <typename Control>
std::vector<int> creationOrder(const LayoutTable<Control> &table)
{
    std::vector<int> order;
    auto kindAt = [&](int n) { return table.slot(n).descriptor.kind(); };
    for (int n = kSlotCount; n >= 1; --n) {
        const ObjectKind k = kindAt(n);
        if (k == ObjectKind::Text || k == ObjectKind::Number || k == ObjectKind::Seat)
            order.push_back(n);
    }
    for (int n = 1; n <= kSlotCount; ++n) {
        if (kindAt(n) == ObjectKind::RichText)
            order.push_back(n);
    }
    for (int n = kSlotCount; n >= 1; --n) {
        if (kindAt(n) == ObjectKind::Picture)
            order.push_back(n);
    }
    return order;
}

// How a printed ticket stacks its objects, bottom first: pictures by layer
// ("U", "B", "O", blank; any other layer is never printed and lies lowest),
// each from slot 42 down; then rotatable texts, numbers and seats from slot
// 42 down, kind after kind or, on a card, in one pass so that a text and a
// number cover each other by slot; then rich-text blocks from slot 1 up.
// The canvas stacks its controls, and finds what lies under a point, the
// same way.
enum class FieldPasses { ByKind, Together };

template <typename Control>
std::vector<int> stackingOrder(const LayoutTable<Control> &table, FieldPasses passes)
{
    std::vector<int> order;
    auto descriptor = [&](int n) -> const ObjectDescriptor & { return table.slot(n).descriptor; };
    auto fromTop = [&](auto wanted) {
        for (int n = kSlotCount; n >= 1; --n)
            if (wanted(descriptor(n)))
                order.push_back(n);
    };
    auto picture = [](const ObjectDescriptor &d) { return d.kind() == ObjectKind::Picture; };
    const QString layers = QStringLiteral("UBO ");
    fromTop([&](const ObjectDescriptor &d) { return picture(d) && !layers.contains(d.column(72)); });
    for (QChar layer : layers)
        fromTop([&](const ObjectDescriptor &d) { return picture(d) && d.column(72) == layer; });
    if (passes == FieldPasses::Together) {
        fromTop([](const ObjectDescriptor &d) {
            const ObjectKind k = d.kind();
            return k == ObjectKind::Text || k == ObjectKind::Number || k == ObjectKind::Seat;
        });
    } else {
        for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Number, ObjectKind::Seat})
            fromTop([kind](const ObjectDescriptor &d) { return d.kind() == kind; });
    }
    for (int n = 1; n <= kSlotCount; ++n)
        if (descriptor(n).kind() == ObjectKind::RichText)
            order.push_back(n);
    return order;
}

} // namespace pv::layout
