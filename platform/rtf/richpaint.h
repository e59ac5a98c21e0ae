#pragma once
// Rich text drawn as text (so a PDF keeps it searchable) into a box whose
// units are canvas pixels (1/96 inch): the text is laid out once, at that
// resolution, and only the lines that fit the box whole are drawn.
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextDocument;

namespace pv::rtf {

class PreparedText
{
public:
    // The document of rtf laid out to the box's width; an empty or
    // unreadable text gives an empty one.
    PreparedText(const QString &rtf, qreal width);
    // A copy of a live document (a block being edited).
    PreparedText(const QTextDocument &doc, qreal width);
    ~PreparedText();
    PreparedText(PreparedText &&) noexcept;
    PreparedText &operator=(PreparedText &&) noexcept;

    bool isEmpty() const;
    // Draws the lines whose bottom lies within height of the top left;
    // returns the bottom of the last line drawn (0 when none was).
    qreal paint(QPainter &painter, QPointF topLeft, qreal height) const;
    // Bottom of the last line that fits height.
    qreal fittingHeight(qreal height) const;
    const QTextDocument &document() const { return *m_doc; }

private:
    std::unique_ptr<QTextDocument> m_doc;
};

} // namespace pv::rtf
