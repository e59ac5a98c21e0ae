#pragma once
// A recorded drawing: drawn once on a canvas of a given size (logical units =
// canvas pixels, y down) and played stretched into any rectangle of any
// device, printer pages included, so one drawing serves screen and paper.
#include "platform/gui/drawcontext.h"

#include <QPicture>
#include <QRectF>
#include <QSize>

#include <memory>

class QPainter;

namespace pv::gui {

class RecordedPicture
{
public:
    explicit RecordedPicture(QSize canvas);

    QSize size() const { return m_size; }
    // A context that records into the picture, replacing what was recorded;
    // recording ends when the context goes.
    std::unique_ptr<DrawContext> record();
    // Plays the recording so that its canvas fills target (in the painter's
    // coordinates), whatever the device's resolution. The painter's state is
    // left as it was.
    void play(QPainter &painter, const QRectF &target) const;
    const QPicture &picture() const { return m_picture; }

private:
    QSize m_size;
    QPicture m_picture;
};

} // namespace pv::gui
