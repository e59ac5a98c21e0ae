#pragma once
// The ticket picture: one ticket of a layout drawn for one number, in canvas
// pixels with y down from the canvas top. The printers play it into each
// ticket rectangle; tests paint it into an image. Everything a ticket shows
// is taken from the inputs, never from a window, so every caller draws the
// same way and only the painter's transform differs.
//
// Pictures do not change from one ticket to the next: their layers are
// composed once into a raster image that every ticket reuses. Texts are drawn
// as text on top, so that a PDF's numbers stay searchable.
#include "layout/descriptor.h"
#include "layout/layouttable.h"
#include "platform/gui/drawcontext.h"

#include <QColor>
#include <QImage>
#include <QPicture>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace pv::rtf { class PreparedText; }

namespace pv::layout {

struct NumberFieldCodes;
class RandomPool;

// One object of the layout table: its slot (1 on top), descriptor and slot text.
struct TicketObject
{
    int slot = 0;
    ObjectDescriptor descriptor;
    QString text;
};

// The objects of a layout table, slot order 1..42. Only slots that hold an
// object take part; with a live table pass hasControl to keep only those
// that have a control, as the designer's table is read.
template <typename Control>
std::vector<TicketObject> ticketObjects(const LayoutTable<Control> &table, bool onlyWithControl = false)
{
    std::vector<TicketObject> objects;
    for (int n = 1; n <= kSlotCount; ++n) {
        const auto &s = table.slot(n);
        if (s.descriptor.isFree() || (onlyWithControl && !s.hasControl()))
            continue;
        objects.push_back({n, s.descriptor, s.text});
    }
    return objects;
}

// The seat of one ticket of a theater job: the seat list's record, trimmed.
struct SeatValues
{
    QString section;
    QString row;
    QString seat;
};

// What a seat field of that code (column 74) prints of a seat: "A" and
// "N" the row, "S" the seat number, "T" the section, anything else nothing.
QString seatFieldValue(QChar seatCode, const SeatValues &seat);

// What the designer's preview shows in its place: "AAA" for a letter row,
// "9999" for a seat, "SECT" for a section and "999" for a number row.
QString seatPreviewSample(QChar seatCode);

// What the running print job tells the picture (OPRNTR's mode and LNONO,
// the designer's NSTART and ARA).
struct TicketJobValues
{
    bool drawPictures = true; // pictures, rotatable texts and rich text
    bool drawNumbers = true;  // number and seat fields
    QString NSTART;
    bool LNONO = false;
    QString prefix = QStringLiteral("No. "); // before each number unless LNONO
    const layout::RandomPool *pool = nullptr;
    QString dataFolder;       // where bare picture names are found; empty: working folder
    // Theater jobs: ticket n's seat at index n-1. Without it (outside a
    // theater job) seat fields stay blank.
    const std::vector<SeatValues> *seats = nullptr;
    // The designer's "Preview as printed": number and seat fields show their
    // samples, and they and the texts sit where the canvas has always shown
    // them; pictures cover only their own area of the canvas.
    bool designerPreview = false;
};

class TicketPicture
{
public:
    // canvas: NENDX x NTOPY. rasterScale: pixels of the picture layer per
    // canvas pixel, so that pictures keep some detail on a printer.
    TicketPicture(std::vector<TicketObject> objects, QSize canvas, TicketJobValues job, int rasterScale = 3);
    virtual ~TicketPicture() = default;

    QSize canvas() const { return m_canvas; }
    const TicketJobValues &job() const { return m_job; }

    // METAGET: the ticket of that number recorded as a picture, canvas
    // pixels, origin at the canvas's top left.
    QPicture METAGET(qint64 number) const;
    // METASET: draws the ticket on a context whose units are canvas pixels.
    void METASET(gui::DrawContext &dc, qint64 number) const { drawTicket(dc, number, m_job.NSTART); }
    // The same with the start text that gives this number its zeros (a
    // listed number keeps the digits it was typed with).
    virtual void drawTicket(gui::DrawContext &dc, qint64 number, QStringView typedStart) const;
    // METADESC: one rotatable text field, the same on every ticket.
    void METADESC(gui::DrawContext &dc, const TicketObject &object) const;
    // METANUMBER: one number field.
    void METANUMBER(gui::DrawContext &dc, const TicketObject &object, qint64 number) const
    {
        METANUMBER(dc, object, number, m_job.NSTART);
    }
    void METANUMBER(gui::DrawContext &dc, const TicketObject &object, qint64 number, QStringView typedStart) const;
    // METASEAT: one seat field, with the seat of ticket number.
    void METASEAT(gui::DrawContext &dc, const TicketObject &object, qint64 number) const;
    // METARICH: one rich-text block at the box its descriptor gives (a block
    // of the layout keeps the layout it was given once, wherever it goes).
    void METARICH(gui::DrawContext &dc, const TicketObject &object) const;
    // The ticket stretched into target (device units of the painter); the
    // printers' path, which needs no picture in between.
    void play(QPainter &painter, const QRect &target, qint64 number) const
    {
        play(painter, target, number, m_job.NSTART);
    }
    void play(QPainter &painter, const QRect &target, qint64 number, QStringView typedStart) const;
    // The same into an image of the canvas's size, white ground (tests, previews).
    QImage toImage(qint64 number) const;

    // The composed picture layers; null when no picture is drawn.
    const QImage &pictureLayer() const;
    // Where pictures were drawn in that layer, in canvas pixels (y down);
    // the rest of it is the white ground.
    const QRegion &pictureArea() const;
    // Where a picture file of a layout is found; empty when nowhere.
    QString findPictureFile(const QString &name) const;

    const std::vector<TicketObject> &objects() const { return m_objects; }

protected:
    // The composed picture layers stretched over the canvas.
    void drawPictureLayer(gui::DrawContext &dc) const;

private:
    struct NumberField
    {
        std::size_t index = 0; // into m_objects
        gui::LogFont font;
        QColor colour;
    };
    std::vector<TicketObject> m_objects;
    QSize m_canvas;
    TicketJobValues m_job;
    int m_rasterScale;
    std::vector<NumberField> m_numbers; // slots 42 down to 1
    std::vector<NumberField> m_seatFields; // slots 42 down to 1
    struct TextField
    {
        std::size_t index = 0;
        gui::LogFont font;
        QColor colour;
        QStringList lines;
    };
    std::vector<TextField> m_texts;     // slots 42 down to 1
    struct RichField
    {
        int slot = 0;
        QRect block; // canvas pixels, y down
        std::optional<QColor> background;
        std::shared_ptr<const rtf::PreparedText> text; // laid out once for every ticket
    };
    std::vector<RichField> m_rich;      // slots 1 to 42
    RichField richField(const TicketObject &object) const;
    mutable std::optional<QImage> m_pictures;
    mutable QRegion m_pictureArea;
    QImage composePictures(QRegion &area) const;
    void drawNumber(gui::DrawContext &dc, const NumberField &field, qint64 number, QStringView typedStart) const;
    void drawText(gui::DrawContext &dc, const TextField &field) const;
    void drawSeat(gui::DrawContext &dc, const NumberField &field, qint64 number) const;
    const NumberField *fieldInSlot(const std::vector<NumberField> &fields, int slot) const;
    void drawFieldText(gui::DrawContext &dc, const NumberField &field, const NumberFieldCodes &codes,
                       const QString &text) const;
    TextField textField(std::size_t index) const;
};

} // namespace pv::layout
