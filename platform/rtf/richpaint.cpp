#include "platform/rtf/richpaint.h"

#include "platform/rtf/richedit.h"
#include "platform/rtf/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace pv::rtf {

namespace {

// Layout device of 96 dots per inch: one unit is one canvas pixel, on every
// screen and printer alike.
QPaintDevice *canvasDevice()
{
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &device;
}

// Measuring and drawing must stop at the same line, so both walk the lines here;
// a null painter only measures. What does not fit is not drawn.
qreal walkFittingLines(const QTextDocument &doc, qreal height, QPainter *painter, QPointF topLeft)
{
    qreal bottom = 0;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF box = layout->blockBoundingRect(b);
        const QTextLayout *tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const qreal lineBottom = box.top() + line.y() + line.height();
            if (lineBottom > height + 0.01)
                return bottom;
            if (painter)
                line.draw(painter, topLeft + box.topLeft());
            bottom = lineBottom;
        }
    }
    return bottom;
}

} // namespace

PreparedText::PreparedText(const QString &rtf, qreal width) : m_doc(std::make_unique<QTextDocument>())
{
    installFaceSubstitutions();
    m_doc->documentLayout()->setPaintDevice(canvasDevice());
    m_doc->setDocumentMargin(0);
    if (looksLikeRtf(rtf))
        read(rtf, *m_doc);
    else
        m_doc->setPlainText(rtf);
    m_doc->setTextWidth(std::max<qreal>(1, width));
}

PreparedText::PreparedText(const QTextDocument &doc, qreal width) : m_doc(doc.clone())
{
    installFaceSubstitutions();
    m_doc->documentLayout()->setPaintDevice(canvasDevice());
    m_doc->setDocumentMargin(0);
    m_doc->setTextWidth(std::max<qreal>(1, width));
}

PreparedText::~PreparedText() = default;
PreparedText::PreparedText(PreparedText &&) noexcept = default;
PreparedText &PreparedText::operator=(PreparedText &&) noexcept = default;

bool PreparedText::isEmpty() const
{
    return m_doc->isEmpty();
}

qreal PreparedText::fittingHeight(qreal height) const
{
    return walkFittingLines(*m_doc, height, nullptr, {});
}

qreal PreparedText::paint(QPainter &painter, QPointF topLeft, qreal height) const
{
    // Text of no colour of its own is black, whatever pen the painter was left with.
    painter.save();
    painter.setPen(QColor(Qt::black));
    const qreal bottom = walkFittingLines(*m_doc, height, &painter, topLeft);
    painter.restore();
    return bottom;
}

} // namespace pv::rtf
