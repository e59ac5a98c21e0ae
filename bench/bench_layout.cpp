// Reading a full layout record into the layout table and writing it back,
// and the drag arithmetic that runs on every mouse event.
#include <benchmark/benchmark.h>

#include "designer/mousegeom.h"
#include "layout/layoutrecord.h"

#include <deque>

namespace {

using namespace pv::layout;

// Holds each slot's kind, box and text as the snapshot lambda reads them back when the record is
// saved.
struct Control
{
    ControlKind kind;
    Box box;
    QString text;
};

// Fills every slot from 1 to kSlotCount, its kind chosen by n % 4 (1 text, 2 rich text, 3 picture,
// 0 number), each at (7n, 5n) with a short RTF text.
QVariantMap fullRecord()
{
    QVariantMap r;
    for (int n = 1; n <= kSlotCount; ++n) {
        const QPoint at(n * 7, n * 5);
        ObjectDescriptor d;
        switch (n % 4) {
        case 0: d = ObjectDescriptor::newNumber(at, Rotation::None); break;
        case 1: d = ObjectDescriptor::newText(at, Rotation::Left); break;
        case 2: d = ObjectDescriptor::newRichText(at); break;
        default: d = ObjectDescriptor::newPicture(at); break;
        }
        r.insert(descriptorFieldName(n), d.text());
        r.insert(textFieldName(n), QStringLiteral("{\\rtf1 slot %1 with some text}").arg(n));
    }
    return r;
}

void BM_LoadAndSaveFullLayout(benchmark::State &state)
{
    const QVariantMap record = fullRecord();
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    for (auto _ : state) {
        // A deque keeps references to its elements valid across push_back, so the pointers stored
        // in slot.control stay good as controls are added; a vector could reallocate and leave
        // them dangling.
        std::deque<Control> controls;
        auto table = tableFromRecord<Control *>(record);
        for (int n : creationOrder(table)) {
            auto &slot = table.slot(n);
            controls.push_back({slot.descriptor.controlKind(), slot.descriptor.geometry(), slot.text});
            slot.control = &controls.back();
        }
        table.moveToFront(30);
        const auto values = buildSaveRecord(
            table, [](Control *c) { return ControlSnapshot{c->kind, c->box, c->text}; },
            CanvasView{800, 600, true}, QStringLiteral("L"), now);
        benchmark::DoNotOptimize(values.fields().size());
    }
}
BENCHMARK(BM_LoadAndSaveFullLayout);

void BM_DragEvent(benchmark::State &state)
{
    using namespace pv::designer;
    const SelectionFrame frame = frameAround(Box{100, 100, 50, 40});
    // The drag starts one pixel past the box's far corner: 100 + 50 = 150 and 100 + 40 = 140,
    // hence (151, 141).
    const DragStart start = beginDrag(frame, {151, 141});
    int i = 0;
    for (auto _ : state) {
        // i & 63 makes x run from 160 to 223 and wrap, so each event lands on a new point while
        // the frame stays inside the 800 by 600 canvas.
        const auto step = dragTo(frame, start, {160 + (i++ & 63), 150}, {800, 600});
        benchmark::DoNotOptimize(step);
        benchmark::DoNotOptimize(positionText(QStringLiteral("T301"), step->frame.frame, {800, 600}));
    }
}
BENCHMARK(BM_DragEvent);

} // namespace
