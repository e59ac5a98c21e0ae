#include "platform/gui/recorded.h"

#include <QPainter>

namespace pv::gui {

RecordedPicture::RecordedPicture(QSize canvas) : m_size(canvas)
{
    m_picture.setBoundingRect(QRect(QPoint(0, 0), canvas));
}

std::unique_ptr<DrawContext> RecordedPicture::record()
{
    // Recording anew replaces what was recorded before.
    return std::make_unique<DrawContext>(static_cast<QPaintDevice *>(&m_picture));
}

void RecordedPicture::play(QPainter &painter, const QRectF &target) const
{
    if (m_size.isEmpty() || !painter.isActive())
        return;
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_size.width(), target.height() / m_size.height());
    // Qt plays a picture at its physical size (device dpi / picture dpi);
    // undo that, the target alone decides the size.
    painter.scale(double(m_picture.logicalDpiX()) / device->logicalDpiX(),
                  double(m_picture.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(0, 0, m_picture);
    painter.restore();
}

} // namespace pv::gui
