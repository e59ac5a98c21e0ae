/*
 * Derives a block's text and background rectangles and paints them, the background first so that
 * the text lands over it.
 */
#include "layout/richblock.h"

#include "platform/rtf/richpaint.h"

#include <QPainter>

namespace pv::layout {

QRectF richTextRect(const QRect &block)
{
    // A block at (10, 20) sized 100 by 50 gives text at (13, 21) sized 93 by 49.
    return QRectF(block.x() + 3, block.y() + 1, richTextWidth(block.width()), block.height() - 1);
}

QRect richFillRect(const QRect &block)
{
    return QRect(block.x() + 2, block.y() - 2, block.width() - 4, block.height());
}

bool METARICH(QPainter &painter, const rtf::PreparedText &text, const QRect &block,
              const std::optional<QColor> &background)
{
    if (text.isEmpty())
        return false;
    if (background)
        painter.fillRect(richFillRect(block), *background);
    const QRectF r = richTextRect(block);
    text.paint(painter, r.topLeft(), r.height());
    return true;
}

} // namespace pv::layout
