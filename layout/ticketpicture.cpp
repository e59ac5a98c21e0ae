/*
 * Draws one ticket of a layout for a given number onto a DrawContext whose units are canvas
 * pixels. The constructor works out, once, the font, colour and lines of text fields, the font and
 * colour of number and seat fields, and the layout of rich-text blocks. Pictures are composed on
 * the first call to pictureLayer into one raster image, which is cached in mutable members and
 * reused by every ticket. drawTicket paints the picture layer and texts, then number and seat
 * fields, then rich text; play, toImage and METAGET only prepare the target before calling it.
 */
#include "layout/ticketpicture.h"

#include "drawing/fieldcontrols.h"
#include "drawing/fonts.h"
#include "drawing/picturecontrols.h"
#include "drawing/pictures.h"
#include "layout/numberfield.h"
#include "layout/numbering.h"
#include "layout/richblock.h"
#include "platform/gui/canvas.h"
#include "platform/image/picture.h"
#include "platform/rtf/richpaint.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace pv::layout {

// Angle 2700 is chosen for Rotation::Right and 900 for any other rotation; a descriptor without a
// colour gives black.
TicketPicture::TextField TicketPicture::textField(std::size_t index) const
{
    const ObjectDescriptor &d = m_objects[index].descriptor;
    TextField f;
    f.index = index;
    f.font = drawing::ROTFONT(d.head(), d.rotation() == Rotation::Right ? 2700 : 900, gui::SCREEN_DPI);
    f.colour = d.colourValue().value_or(QColor(Qt::black));
    f.lines = drawing::rotatableTextLines(m_objects[index].text);
    return f;
}

// rasterScale is clamped to at least 1, so the picture layer is never narrower than the canvas.
TicketPicture::TicketPicture(std::vector<TicketObject> objects, QSize canvas, TicketJobValues job, int rasterScale)
    : m_objects(std::move(objects)), m_canvas(canvas), m_job(std::move(job)), m_rasterScale(qMax(1, rasterScale))
{
    // Fonts, colours and texts do not change from ticket to ticket: worked out once.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        // Walking backwards keeps each cached list in slot order 42 down to 1. distance(it, rend)
        // - 1 gives the forward index; with 5 objects, rbegin gives 5 - 1 = 4.
        if (it->descriptor.kind() == ObjectKind::Text)
            m_texts.push_back(textField(std::size_t(std::distance(it, m_objects.rend()) - 1)));
        const ObjectKind kind = it->descriptor.kind();
        // Only number and seat objects get past this point. Both use the same NumberField shape
        // and differ only in which list they join.
        if (kind != ObjectKind::Number && kind != ObjectKind::Seat)
            continue;
        // Seat fields share the number fields' rotation, alignment and placement.
        const auto codes = layout::NumberFieldCodes::fromDescriptor(it->descriptor.text());
        NumberField f;
        f.index = std::size_t(std::distance(it, m_objects.rend()) - 1);
        // The angle comes from the rotation in the descriptor's number codes, not from the
        // descriptor's own rotation as for text fields.
        f.font = drawing::ROTFONT(it->descriptor.head(), layout::numberFontAngle(codes.rotation, false),
                                  gui::SCREEN_DPI);
        f.colour = it->descriptor.colourValue().value_or(QColor(Qt::black));
        (kind == ObjectKind::Seat ? m_seatFields : m_numbers).push_back(f);
    }
    // Rich blocks are collected forwards, so m_rich runs from slot 1 to 42. Objects with empty
    // text get no entry.
    for (const TicketObject &o : m_objects)
        if (o.descriptor.kind() == ObjectKind::RichText && !o.text.isEmpty())
            m_rich.push_back(richField(o));
}

// The block is the descriptor box turned into y-down canvas coordinates. The text is laid out once
// at richTextWidth(box.width) and held by shared_ptr, so copies of the field share one layout.
TicketPicture::RichField TicketPicture::richField(const TicketObject &object) const
{
    const Box box = object.descriptor.geometry();
    RichField f;
    f.slot = object.slot;
    f.block = gui::Canvas{m_canvas.height()}.toQt(box.origin(), QSize(box.width, box.height));
    f.background = object.descriptor.colourValue();
    f.text = std::make_shared<const rtf::PreparedText>(object.text, richTextWidth(box.width));
    return f;
}


// Bare names are looked up in the job's dataFolder.
QString TicketPicture::findPictureFile(const QString &name) const
{
    return drawing::findPictureFile(name, m_job.dataFolder);
}

// Each layer pixel covers k canvas pixels: a 600x200 canvas at k = 3 gives an 1800x600 image. The
// painter is scaled by k, so objects are placed in canvas pixels. A null image (allocation
// failure) returns null.
QImage TicketPicture::composePictures(QRegion &area) const
{
    const int k = m_rasterScale;
    QImage layer(m_canvas.width() * k, m_canvas.height() * k, QImage::Format_ARGB32);
    if (layer.isNull())
        return {};
    layer.fill(Qt::white);
    bool drawn = false;
    {
        gui::DrawContext dc(&layer);
        dc.painter()->scale(k, k);
        const gui::Canvas canvas{m_canvas.height()};
        // Passes run in the order U, B, O, blank, and each draws only pictures of its layer, so
        // later layers cover earlier ones. Within a pass, reverse order paints slot 1 last, on
        // top.
        for (QChar pass : {u'U', u'B', u'O', u' '}) {
            for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
                const ObjectDescriptor &d = it->descriptor;
                if (d.kind() != ObjectKind::Picture || d.pictureLayer() != pass)
                    continue;
                const QString file = findPictureFile(it->text);
                if (file.isEmpty())
                    continue; // a missing picture leaves the rest of the ticket
                const Box box = d.geometry();
                QSize size(box.width, box.height);
                const int degrees = d.pictureRotation();
                QImage picture;
                // The file is decoded here only when it must be fitted, or when the stretch call
                // will take an image. In pass B and for frame images the stretch routines load the
                // file themselves.
                if (d.isFitted() || (pass != u'B' && !d.isFrameImage())) {
                    picture = drawing::turnedPicture(file, degrees);
                    if (picture.isNull())
                        continue;
                    if (d.isFitted())
                        size = drawing::fitSize(size, picture.size());
                }
                // Every layer fills the object's box from its top-left corner,
                // where the designer shows the picture.
                const QRect at(canvas.toQt(box.origin(), QSize(box.width, box.height)).topLeft(), size);
                // Only pictures that were really drawn add their rectangle to area; one that fails
                // leaves no mark in the region.
                bool ok = false;
                if (pass == u'B')
                    ok = drawing::_STRETCHDIBA(dc, at.x(), at.y(), at.width(), at.height(), file, degrees);
                else if (d.isFrameImage())
                    ok = drawing::_STRETCHDIBT(dc, at.x(), at.y(), at.width(), at.height(), file, degrees);
                else
                    ok = drawing::_STRETCHDIBPTR(dc, at.x(), at.y(), at.width(), at.height(), &picture);
                if (ok)
                    area += at;
                drawn |= ok;
            }
        }
    }
    // A null result tells callers that no picture was drawn, so they skip the layer.
    return drawn ? layer : QImage();
}

// The layer is built once. Without drawPictures a null image is cached, so this check passes on
// later calls and composing is never retried. The area is cleared first, so it holds only this
// compose's rectangles.
const QImage &TicketPicture::pictureLayer() const
{
    if (!m_pictures) {
        const pv::image::ScopedLoadCache cache;
        m_pictureArea = QRegion();
        m_pictures = m_job.drawPictures ? composePictures(m_pictureArea) : QImage();
    }
    return *m_pictures;
}

// Calling pictureLayer first makes sure the area has been computed.
const QRegion &TicketPicture::pictureArea() const
{
    pictureLayer();
    return m_pictureArea;
}

// Number and seat fields place their text by the same alignment codes.
void TicketPicture::drawFieldText(gui::DrawContext &dc, const NumberField &field, const NumberFieldCodes &codes,
                                  const QString &text) const
{
    // The text is measured with the field's font, and the origin depends on that length. Preview
    // uses the designer's placement in canvas coordinates; printing uses numberTextOrigin with the
    // canvas height. The colour goes back to black afterwards.
    dc.selectFont(field.font);
    const int len = drawing::GETTXLEN(&dc, text);
    const Box box = m_objects[field.index].descriptor.geometry();
    const QRect canvasBox(box.x, box.y, box.width, box.height);
    const QPoint at = m_job.designerPreview
                          ? gui::Canvas{m_canvas.height()}.toQt(layout::previewTextOrigin(codes, canvasBox, len))
                          : layout::numberTextOrigin(codes, canvasBox, len, m_canvas.height());
    dc.setTextColor(field.colour);
    dc.textOut(at.x(), at.y(), text);
    dc.setTextColor(Qt::black);
}

// In preview the sample from the codes is drawn and the number is ignored. Otherwise the formatted
// value gets the prefix unless LNONO is set; with the default prefix, value v prints as "No. "
// followed by v.
void TicketPicture::drawNumber(gui::DrawContext &dc, const NumberField &field, qint64 number,
                               QStringView typedStart) const
{
    const ObjectDescriptor &d = m_objects[field.index].descriptor;
    const auto codes = layout::NumberFieldCodes::fromDescriptor(d.text());
    if (m_job.designerPreview) {
        drawFieldText(dc, field, codes, layout::numberPreviewSample(codes));
        return;
    }
    const QString value = layout::numberFieldText(codes, number, typedStart, true, m_job.pool);
    const QString text = m_job.LNONO ? value : m_job.prefix + value;
    drawFieldText(dc, field, codes, text);
}

// Values are trimmed, so padding in the seat record does not widen the measured text.
QString seatFieldValue(QChar seatCode, const SeatValues &seat)
{
    switch (seatCode.unicode()) {
    case 'A':
    case 'N': return seat.row.trimmed();
    case 'S': return seat.seat.trimmed();
    case 'T': return seat.section.trimmed();
    default: return {};
    }
}

QString seatPreviewSample(QChar seatCode)
{
    switch (seatCode.unicode()) {
    case 'A': return QStringLiteral("AAA");
    case 'S': return QStringLiteral("9999");
    case 'T': return QStringLiteral("SECT");
    default: return QStringLiteral("999");
    }
}

// Ticket n prints record n - 1. Number 0, or a number greater than the list size, prints nothing,
// and so does an empty value for the field's code.
void TicketPicture::drawSeat(gui::DrawContext &dc, const NumberField &field, qint64 number) const
{
    const ObjectDescriptor &d = m_objects[field.index].descriptor;
    if (m_job.designerPreview) {
        drawFieldText(dc, field, layout::NumberFieldCodes::fromDescriptor(d.text()), seatPreviewSample(d.column(74)));
        return;
    }
    if (!m_job.seats || number < 1 || number > qint64(m_job.seats->size()))
        return; // no seat list, or a record past its end: the field stays blank
    const QString text = seatFieldValue(d.column(74), (*m_job.seats)[size_t(number - 1)]);
    if (text.isEmpty())
        return;
    const auto codes = layout::NumberFieldCodes::fromDescriptor(d.text());
    drawFieldText(dc, field, codes, text);
}

// Successive lines move across the box by each line's height: leftward from 3 inside the right
// edge for right rotation, rightward from 3 inside the left edge otherwise. Along the box, L, R or
// centre picks the position. Centred and not right-turned, with y = 100, height 80 and length 40,
// the row is rowOf(100 + 40 - 20) = rowOf(120).
void TicketPicture::drawText(gui::DrawContext &dc, const TextField &field) const
{
    const ObjectDescriptor &d = m_objects[field.index].descriptor;
    if (field.lines.isEmpty())
        return;
    const Box box = d.geometry();
    const gui::Canvas canvas{m_canvas.height()};
    const bool right = d.rotation() == Rotation::Right;
    const QChar align = d.alignment();
    // The canvas has always shown texts 3 pixels inside the edge they start or end at.
    const int inset = m_job.designerPreview ? 3 : 0;
    dc.selectFont(field.font);
    dc.setTextColor(field.colour);
    int n = 0;
    for (const QString &line : field.lines) {
        // An empty line takes the room of one blank.
        const QString measured = line.isEmpty() ? QStringLiteral(" ") : line;
        const int len = drawing::GETTXLEN(&dc, measured);
        const int h = drawing::GETTXHGT(&dc, measured);
        int x, y;
        if (right) {
            x = box.x + box.width - 3 - n;
            y = canvas.rowOf(align == u'L'   ? box.top() - inset
                             : align == u'R' ? box.y + len
                                             : box.y + box.height / 2 + len / 2);
        } else {
            x = box.x + 3 + n;
            y = canvas.rowOf(align == u'L'   ? box.y + inset
                             : align == u'R' ? box.y + box.height - inset - len
                                             : box.y + box.height / 2 - len / 2);
        }
        if (!line.isEmpty())
            dc.textOut(x, y, line);
        n += h;
    }
    dc.setTextColor(Qt::black);
}

// Draws the first cached text field with the same slot; an object with no cached field draws
// nothing.
void TicketPicture::METADESC(gui::DrawContext &dc, const TicketObject &object) const
{
    for (const TextField &f : m_texts) {
        if (m_objects[f.index].slot == object.slot) {
            drawText(dc, f);
            return;
        }
    }
}

// Linear search. The returned pointer points into fields and is null when no entry has that slot.
const TicketPicture::NumberField *TicketPicture::fieldInSlot(const std::vector<NumberField> &fields,
                                                             int slot) const
{
    for (const NumberField &f : fields) {
        if (m_objects[f.index].slot == slot)
            return &f;
    }
    return nullptr;
}

// Objects of another kind, or slots without a cached field, draw nothing.
void TicketPicture::METANUMBER(gui::DrawContext &dc, const TicketObject &object, qint64 number,
                               QStringView typedStart) const
{
    if (object.descriptor.kind() != ObjectKind::Number)
        return;
    if (const NumberField *f = fieldInSlot(m_numbers, object.slot))
        drawNumber(dc, *f, number, typedStart);
}

void TicketPicture::METASEAT(gui::DrawContext &dc, const TicketObject &object, qint64 number) const
{
    if (object.descriptor.kind() != ObjectKind::Seat)
        return;
    if (const NumberField *f = fieldInSlot(m_seatFields, object.slot))
        drawSeat(dc, *f, number);
}

// The cached layout is reused only when its block has the same size as the current box, and it is
// drawn at the current position. A box that moved keeps its layout; a resized one is laid out
// again for this call and not cached.
void TicketPicture::METARICH(gui::DrawContext &dc, const TicketObject &object) const
{
    if (object.descriptor.kind() != ObjectKind::RichText || object.text.isEmpty())
        return;
    const Box box = object.descriptor.geometry();
    const QRect at = gui::Canvas{m_canvas.height()}.toQt(box.origin(), QSize(box.width, box.height));
    for (const RichField &f : m_rich) {
        if (f.slot == object.slot && f.block.size() == at.size()) {
            layout::METARICH(*dc.painter(), *f.text, at, f.background);
            return;
        }
    }
    const RichField f = richField(object);
    layout::METARICH(*dc.painter(), *f.text, f.block, f.background);
}

// The k-times raster is stretched back over the canvas rectangle with smooth sampling. save and
// restore keep the clip and render hint from reaching later drawing.
void TicketPicture::drawPictureLayer(gui::DrawContext &dc) const
{
    const QImage &layer = pictureLayer();
    if (layer.isNull())
        return;
    QPainter *p = dc.painter();
    p->save();
    // On the canvas the band and guides around the pictures stay in view.
    if (m_job.designerPreview)
        p->setClipRegion(pictureArea(), Qt::IntersectClip);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(QRectF(0, 0, m_canvas.width(), m_canvas.height()), layer);
    p->restore();
}

// Order sets the stacking: the picture layer below texts and numbers, rich text last on top.
void TicketPicture::drawTicket(gui::DrawContext &dc, qint64 number, QStringView typedStart) const
{
    if (!dc.isActive())
        return;
    if (m_job.drawPictures) {
        drawPictureLayer(dc);
        for (const TextField &f : m_texts)
            drawText(dc, f);
    }
    if (m_job.drawNumbers) {
        for (const NumberField &f : m_numbers)
            drawNumber(dc, f, number, typedStart);
        for (const NumberField &f : m_seatFields)
            drawSeat(dc, f, number);
    }
    if (m_job.drawPictures) {
        for (const RichField &f : m_rich)
            layout::METARICH(*dc.painter(), *f.text, f.block, f.background);
    }
}

// The DrawContext ends before the bounding rectangle is set. The bounding rectangle is the whole
// canvas, so playback maps the full ticket even where nothing was drawn.
QPicture TicketPicture::METAGET(qint64 number) const
{
    QPicture picture;
    {
        gui::DrawContext dc(&picture);
        METASET(dc, number);
    }
    picture.setBoundingRect(QRect(QPoint(0, 0), m_canvas));
    return picture;
}

// An empty canvas or target returns early, which avoids dividing by zero. The scale maps the
// canvas onto the target: a 600x200 canvas into 1200x400 gives a factor of 2 on each axis.
void TicketPicture::play(QPainter &painter, const QRect &target, qint64 number, QStringView typedStart) const
{
    if (m_canvas.isEmpty() || target.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / m_canvas.width(), double(target.height()) / m_canvas.height());
    {
        gui::DrawContext dc(&painter);
        drawTicket(dc, number, typedStart);
    }
    painter.restore();
}

// Drawn at one image pixel per canvas pixel on a white ground.
QImage TicketPicture::toImage(qint64 number) const
{
    QImage image(m_canvas, QImage::Format_ARGB32);
    image.fill(Qt::white);
    gui::DrawContext dc(&image);
    METASET(dc, number);
    return image;
}

} // namespace pv::layout
