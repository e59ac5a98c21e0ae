#pragma once
// METARICH: a rich-text block drawn on a painter whose units are canvas
// pixels, y down from the canvas top. The designer's preview and the ticket
// picture both draw blocks this way.
#include <QColor>
#include <QRect>

#include <optional>

class QPainter;

namespace pv::rtf { class PreparedText; }

namespace pv::layout {

// The text's rectangle inside a block's rectangle: 3 pixels in from the
// left, 4 from the right, 1 from the top.
QRectF richTextRect(const QRect &block);
// The background's rectangle: 2 pixels in from either side, reaching 2
// pixels above the block's top and stopping 2 short of its bottom.
QRect richFillRect(const QRect &block);
// The width a block's text is laid out to.
inline qreal richTextWidth(int blockWidth) { return blockWidth - 7; }

// Draws the background (when there is one) and the lines of text that fit
// the block. An empty text draws nothing at all and returns false.
bool METARICH(QPainter &painter, const rtf::PreparedText &text, const QRect &block,
              const std::optional<QColor> &background);

} // namespace pv::layout
