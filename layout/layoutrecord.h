#pragma once
// What a layout record holds and how the layout table goes in and out of it.
// The window reads and writes the record with the table classes; these
// functions only turn field values into a layout table and back.

#include "layout/geometry.h"
#include "layout/layouttable.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace pv::layout {

QString descriptorFieldName(int slot); // "OB1" .. "OB42"
QString textFieldName(int slot);       // "OT1" .. "OT42"

// "YYYYMMDD" and 24-hour "hh:mm:ss", so that date plus time sorts as text.
QString dateStamp(const QDate &date);
QString timeStamp(const QTime &time);

// The live state of one control at save time.
struct ControlSnapshot
{
    ControlKind kind = ControlKind::None;
    Box surfaceBox;   // the control's place on the window's drawing surface
    QString liveText; // CTEXT, VALUE or FILENAME by kind; unused otherwise
};

// The fields a save writes. FOID and LODE are written only when the record
// is appended; the caller adds them.
struct LayoutRecordValues
{
    std::array<QString, kSlotCount> descriptors;            // OB1..OB42, always
    std::array<std::optional<QString>, kSlotCount> texts;   // OT1..OT42; none: leave the field
    QString dateStamp; // DSTAMP
    QString timeStamp; // TSTAMP
    QString stubSide;  // XTRA

    QVariantMap fields() const; // field name -> value, only what is written
};

// The slot text a load keeps for an object: rotatable text and RTF as
// stored, a picture's file name trimmed, nothing for the other kinds.
QString slotTextFromStored(ObjectKind kind, const QString &stored);

// A layout table read from a record's fields (OBn, OTn); controls none.
template <typename Control>
LayoutTable<Control> tableFromRecord(const QVariantMap &record)
{
    LayoutTable<Control> table;
    for (int n = 1; n <= kSlotCount; ++n) {
        auto &slot = table.slot(n);
        slot.descriptor = ObjectDescriptor(record.value(descriptorFieldName(n)).toString());
        slot.text = slotTextFromStored(slot.descriptor.kind(), record.value(textFieldName(n)).toString());
    }
    return table;
}

// SAVE's record: compacts the table, rebuilds every descriptor that has a
// control from the control's place (blank-padded, canvas y), and collects the
// field values. snapshot(control) describes a slot's control. The table's
// descriptors are rewritten in place, as the designer keeps them.
template <typename Control, typename Snapshot>
LayoutRecordValues buildSaveRecord(LayoutTable<Control> &table, Snapshot snapshot, const CanvasView &view,
                                   const QString &stubSide, const QDateTime &now)
{
    table.compact();
    LayoutRecordValues values;
    for (int n = 1; n <= kSlotCount; ++n) {
        auto &slot = table.slot(n);
        const int i = n - 1;
        if (!slot.hasControl()) {
            values.descriptors[i] = slot.descriptor.text();
            values.texts[i] = slot.text;
            continue;
        }
        const ControlSnapshot c = snapshot(slot.control);
        slot.descriptor = slot.descriptor.rebuiltWith(view.canvasBoxFromSurface(c.surfaceBox));
        values.descriptors[i] = slot.descriptor.text();
        switch (c.kind) {
        case ControlKind::Text:
        case ControlKind::RichText:
        case ControlKind::Picture:
        case ControlKind::FrameImage:
            values.texts[i] = c.liveText;
            break;
        case ControlKind::Number:
        case ControlKind::Seat:
        case ControlKind::None:
            break; // the memo keeps whatever it held
        }
    }
    values.dateStamp = dateStamp(now.date());
    values.timeStamp = timeStamp(now.time());
    values.stubSide = stubSide;
    return values;
}

// The designer's caption: "Ticket " + description + "  -  " + layout name.
QString designerCaption(const QString &prefix, const QString &formatDescription, const QString &layoutName);
// The caption of a designer's "Save those changes?": which layout the
// question is about, "Changes have been made to \"Sample raffle ticket\"",
// or for one not saved yet, its stock format's description.
QString saveQuestionCaption(const QString &formatDescription, const QString &layoutName);
// The card designer's prefix: "Bucket Raffle sheet " for the "AU4" family,
// "Auction sheet " for the other card formats.
QString cardCaptionPrefix(const QString &formatCode);

} // namespace pv::layout
