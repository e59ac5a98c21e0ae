// The value types against the delivered tables: every stock format and every
// layout that ships with the program, read through the table classes.
#include "layout/layoutrecord.h"
#include "layout/stockformat.h"
#include "layout/stubguides.h"

#include "platform/gui/msgbox.h"
#include "tables/formats.h"
#include "tables/layouts.h"
#include "tests/support/tempdata.h"

#include <gtest/gtest.h>

#include <deque>

namespace test_delivered {

using namespace pv::layout;
using pv::tables::FORMATS;
using pv::tables::LAYOUTS;

namespace {

// Counts every message box answered. Each test expects zero, so any box raised by a read or a save
// fails it.
struct NoBoxes
{
    int asked = 0;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &) {
        ++asked;
        return pv::gui::Reply::Ok;
    }};
};

// Reads the named fields of the table's current record into a map keyed by field name, the form
// that fromRecord and tableFromRecord take.
QVariantMap currentRecord(const pv::dbf::DBSERVER &table, const QStringList &names)
{
    QVariantMap r;
    for (const QString &name : names)
        r.insert(name, table.FIELDGET(name));
    return r;
}

// The five fixed fields, then one descriptor field and one text field for each of the kSlotCount
// slots.
QStringList layoutFieldNames()
{
    QStringList names{"FOID", "LODE", "XTRA", "DSTAMP", "TSTAMP"};
    for (int n = 1; n <= kSlotCount; ++n)
        names << descriptorFieldName(n) << textFieldName(n);
    return names;
}

struct FakeControl
{
    ControlKind kind;
    Box box;
    QString text;
};

// The callback buildSaveRecord uses to read a control's kind, box and text.
ControlSnapshot snapshot(FakeControl *c)
{
    return {c->kind, c->box, c->text};
}

// Gives every object of the table a control as a load would.
void attachControls(LayoutTable<FakeControl *> &table, std::deque<FakeControl> &controls)
{
    // Slots are visited in creation order. A deque is used because push_back keeps references to
    // earlier elements valid, so each stored s.control pointer stays good as more controls are
    // added.
    for (int n : creationOrder(table)) {
        auto &s = table.slot(n);
        controls.push_back({s.descriptor.controlKind(), s.descriptor.geometry(), s.text});
        s.control = &controls.back();
    }
}

} // namespace

TEST(Delivered, EveryStockFormatGivesItsValuesAndGuides)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    NoBoxes boxes;
    FORMATS formats;
    ASSERT_TRUE(formats.STATUS().isEmpty()) << qPrintable(formats.STATUS());
    // The fields fromRecord needs, plus the code, height and width, which the test reads itself.
    QStringList names = StockFormatValues::fieldOrder();
    names << "FOID" << "SHIG" << "SWID";
    int seen = 0;
    for (formats.GOTOP(); !formats.EOF_(); formats.SKIP()) {
        const QVariantMap record = currentRecord(formats, names);
        const QString code = record.value("FOID").toString().trimmed();
        SCOPED_TRACE(code.toStdString());
        const StockFormatValues values = StockFormatValues::fromRecord(record);
        ASSERT_TRUE(values.isLoaded());
        EXPECT_FALSE(values.description().trimmed().isEmpty());
        const int width = record.value("SWID").toInt();
        const int height = record.value("SHIG").toInt();
        const auto q = quarterInchStep(width, values);
        // A format with a positive ticket width must give a positive quarter-inch step; an empty
        // optional counts as 0 and fails.
        if (values.ticketWidth() > 0)
            EXPECT_GT(q.value_or(0), 0);
        for (const char *side : {"L", "R"}) {
            // Guides are built for both stub sides. They must be empty exactly when hasStubGuides
            // says the code has none.
            const StubGuides g = buildStubGuides(code, side, width, height, q);
            EXPECT_EQ(g.isEmpty(), !hasStubGuides(code));
            for (const auto &line : {g.line, g.firstLine}) {
                if (!line)
                    continue;
                // Both ends of each guide line must lie within the format's width and height,
                // edges included.
                for (QPoint p : {line->from, line->to}) {
                    EXPECT_GE(p.x(), 0);
                    EXPECT_LE(p.x(), width);
                    EXPECT_GE(p.y(), 0);
                    EXPECT_LE(p.y(), height);
                }
            }
        }
        ++seen;
    }
    // More than ten formats must be read, so an empty or truncated table fails rather than passing
    // vacuously.
    EXPECT_GT(seen, 10);
    formats.CLOSE();
    EXPECT_EQ(boxes.asked, 0);
}

TEST(Delivered, EveryLayoutSurvivesLoadAndSave)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    NoBoxes boxes;
    LAYOUTS layouts(QVariant(), true, true);
    ASSERT_TRUE(layouts.STATUS().isEmpty()) << qPrintable(layouts.STATUS());
    const QStringList names = layoutFieldNames();
    int seen = 0;
    for (layouts.GOTOP(); !layouts.EOF_(); layouts.SKIP()) {
        const QVariantMap record = currentRecord(layouts, names);
        SCOPED_TRACE(record.value("LODE").toString().trimmed().toStdString());
        // The record is loaded and saved with no change in between, so any difference comes from
        // the load and save path alone.
        auto table = tableFromRecord<FakeControl *>(record);
        std::deque<FakeControl> controls;
        attachControls(table, controls);
        const LayoutRecordValues saved =
            buildSaveRecord(table, snapshot, CanvasView{800, 600, false}, stubSideFromStored(record.value("XTRA").toString()),
                            QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)));

        // The objects come back in their order, with their geometry and codes.
        std::vector<ObjectDescriptor> before;
        // Collects the used descriptors in field order. The save is expected to put them first, in
        // the same order, and to leave every later slot free.
        for (int n = 1; n <= kSlotCount; ++n) {
            const ObjectDescriptor d(record.value(descriptorFieldName(n)).toString());
            if (!d.isFree())
                before.push_back(d);
        }
        for (size_t i = 0; i < before.size(); ++i) {
            const ObjectDescriptor after(saved.descriptors[i]);
            EXPECT_EQ(after.geometry(), before[i].geometry()) << i;
            EXPECT_EQ(after.head(), before[i].head()) << i;
            // Columns 72 to 80 of each descriptor must survive the save unchanged, along with its
            // geometry and head.
            EXPECT_EQ(after.columns(72, 80), before[i].columns(72, 80)) << i;
        }
        for (size_t i = before.size(); i < kSlotCount; ++i)
            EXPECT_TRUE(ObjectDescriptor(saved.descriptors[i]).isFree()) << i;
        ++seen;
    }
    EXPECT_GT(seen, 0);
    layouts.CLOSE();
    EXPECT_EQ(boxes.asked, 0);
}

TEST(Delivered, ASavedRecordReadsBackFromTheFile)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    NoBoxes boxes;
    const QStringList names = layoutFieldNames();
    QVariantMap original;
    LayoutRecordValues saved;
    {
        LAYOUTS layouts;
        ASSERT_TRUE(layouts.STATUS().isEmpty()) << qPrintable(layouts.STATUS());
        ASSERT_TRUE(layouts.GOTOP());
        original = currentRecord(layouts, names);
        auto table = tableFromRecord<FakeControl *>(original);
        std::deque<FakeControl> controls;
        attachControls(table, controls);
        // Move the first object and delete the second, as the user would.
        ASSERT_TRUE(table.slot(1).hasControl() && table.slot(2).hasControl());
        // The first control moves 7 to the right and slot 2 is deleted. The save should then carry
        // the moved geometry and close up the gap.
        table.slot(1).control->box.x += 7;
        table.deleteSlot(2);
        saved = buildSaveRecord(table, snapshot, CanvasView{800, 600, false}, "R",
                                QDateTime(QDate(2026, 3, 7), QTime(21, 5, 3)));
        const QVariantMap fields = saved.fields();
        // Every field of the save record is written through FIELDPUT. An invalid return names the
        // field that was refused.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            ASSERT_TRUE(layouts.FIELDPUT(it.key(), it.value()).isValid()) << qPrintable(it.key());
        layouts.CLOSE();
    }
    // Opened again after CLOSE, so every value below comes from the file, not from the first table
    // object.
    LAYOUTS again(QVariant(), true, true);
    ASSERT_TRUE(again.GOTOP());
    const QVariantMap back = currentRecord(again, names);
    // The stamps come from the QDateTime passed to buildSaveRecord: DSTAMP as eight digits, TSTAMP
    // as colon-separated hours, minutes and seconds.
    EXPECT_EQ(back.value("DSTAMP").toString(), QStringLiteral("20260307"));
    EXPECT_EQ(back.value("TSTAMP").toString(), QStringLiteral("21:05:03"));
    EXPECT_EQ(back.value("XTRA").toString(), QStringLiteral("R"));
    EXPECT_EQ(back.value("FOID"), original.value("FOID"));
    EXPECT_EQ(back.value("LODE"), original.value("LODE"));
    for (int n = 1; n <= kSlotCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(back.value(descriptorFieldName(n)).toString(), saved.descriptors[n - 1]);
        const QString stored = back.value(textFieldName(n)).toString();
        // A slot whose saved text is empty must leave its memo as the file had it.
        if (saved.texts[n - 1])
            EXPECT_EQ(stored, *saved.texts[n - 1]);
        else
            EXPECT_EQ(stored, original.value(textFieldName(n)).toString()); // number and seat memos untouched
    }
    const auto table = tableFromRecord<FakeControl *>(back);
    // The first object's x must have grown by exactly 7 and its y must be unchanged, checked
    // through a fresh load of the read-back record.
    EXPECT_EQ(table.slot(1).descriptor.geometry().x,
              ObjectDescriptor(original.value("OB1").toString()).geometry().x + 7);
    EXPECT_EQ(table.slot(1).descriptor.geometry().y, ObjectDescriptor(original.value("OB1").toString()).geometry().y);
    EXPECT_EQ(table.slot(1).descriptor.columns(52, 56).front(), u' '); // blank-padded now
    again.CLOSE();
    EXPECT_EQ(boxes.asked, 0);
}

} // namespace test_delivered
