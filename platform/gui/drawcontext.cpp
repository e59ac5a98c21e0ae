#include "platform/gui/drawcontext.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pv::gui {

QString resolveFace(const QString &windowsFace)
{
    const QString key = windowsFace.trimmed().toLower();
    struct Alias { const char *windows; const char *here; };
    static const Alias aliases[] = {
        {"", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"tms rmn", "Liberation Serif"},
        {"ms serif", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
    };
    for (const Alias &a : aliases)
        if (key == QLatin1String(a.windows))
            return QString::fromLatin1(a.here);
    return windowsFace.trimmed();
}

namespace {
// Height of the all-zero record: the cell of the Windows system font.
constexpr int DefaultCellHeight = 16;

int pixelSizeForCell(const QFont &font, int cellHeight)
{
    QFont probe(font);
    probe.setPixelSize(100);
    const qreal cellAt100 = QFontMetricsF(probe).height();
    if (cellAt100 <= 0)
        return std::max(1, cellHeight);
    return std::max(1, int(std::lround(cellHeight * 100.0 / cellAt100)));
}

bool isScreenLike(const QPaintDevice *d)
{
    switch (d->devType()) {
    case QInternal::Widget:
    case QInternal::Pixmap:
    case QInternal::Image:
    case QInternal::Picture:
        return true;
    default:
        return false;
    }
}
} // namespace

QFont toQFont(const LogFont &lf)
{
    QFont f(resolveFace(lf.faceName));
    // Windows draws without kerning; keeping it off keeps the widths of texts.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (lf.height < 0)
        f.setPixelSize(std::max(1, -lf.height));
    else
        f.setPixelSize(pixelSizeForCell(f, lf.height > 0 ? lf.height : DefaultCellHeight));
    if (lf.weight > 0)
        f.setWeight(QFont::Weight(std::clamp(lf.weight, 1, 1000)));
    else
        f.setWeight(QFont::Normal);
    f.setItalic(lf.italic != 0);
    f.setUnderline(lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);
    return f;
}

// A logical font made ready for devices of one resolution: its Qt font, its
// cell and the advances of the texts measured in it so far. Printing draws
// the same captions and numbers of the same length on every ticket, and
// shaping a text only to measure it costs as much as drawing it.
class DrawContext::PreparedFont
{
public:
    PreparedFont(const LogFont &font, int deviceDpi, const QPaintDevice *device)
        : m_logFont(font), m_deviceDpi(deviceDpi), m_qfont(toQFont(font)),
          m_metrics(device ? QFontMetricsF(m_qfont, device) : QFontMetricsF(m_qfont)),
          m_digitsShareAdvance(digitsShareAdvance(m_metrics))
    {
    }

    bool isFor(const LogFont &font, int deviceDpi) const { return m_deviceDpi == deviceDpi && m_logFont == font; }
    const QFont &qfont() const { return m_qfont; }
    qreal height() const { return m_metrics.height(); }
    qreal ascent() const { return m_metrics.ascent(); }

    qreal advance(const QString &text)
    {
        // Where every digit is as wide as any other, a number's advance
        // depends only on where its digits are.
        QString key = text;
        if (m_digitsShareAdvance) {
            for (QChar &c : key)
                if (c >= u'1' && c <= u'9')
                    c = u'0';
        }
        if (const auto it = m_advances.constFind(key); it != m_advances.cend())
            return *it;
        // Texts typed in the designer pass through too: what one font keeps is bounded.
        constexpr qsizetype MaxTexts = 1024;
        if (m_advances.size() >= MaxTexts)
            m_advances.clear();
        const qreal width = m_metrics.horizontalAdvance(text);
        m_advances.insert(key, width);
        return width;
    }

    // Draws the text with its baseline's start at `at`. A text drawn before
    // in this font (a caption on every ticket, a card's number in each of
    // its boxes) is drawn from the layout made the second time, unshaped.
    void draw(QPainter &painter, QPointF at, const QString &text)
    {
        QTextLayout *layout = reusableLayout(painter, text);
        if (!layout) {
            const QFont previous = painter.font();
            painter.setFont(m_qfont);
            painter.drawText(at, text);
            painter.setFont(previous);
            return;
        }
        const QTextLine line = layout->lineAt(0);
        line.draw(&painter, QPointF(at.x(), at.y() - line.ascent()));
    }

private:
    struct Drawn
    {
        QString text;
        Qt::LayoutDirection direction;
        std::unique_ptr<QTextLayout> layout; // made when the text comes again
    };

    QTextLayout *reusableLayout(const QPainter &painter, const QString &text)
    {
        // Only what a layout draws as drawText does: one line, no tabs.
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }))
            return nullptr;
        const Qt::LayoutDirection direction = painter.layoutDirection();
        const auto it = std::find_if(m_drawn.begin(), m_drawn.end(),
                                     [&](const Drawn &d) { return d.direction == direction && d.text == text; });
        if (it == m_drawn.end()) {
            // Most texts of a job (its numbers) come once: they are only noted.
            constexpr std::size_t MaxDrawn = 32;
            if (m_drawn.size() >= MaxDrawn)
                m_drawn.pop_back();
            m_drawn.insert(m_drawn.begin(), Drawn{text, direction, nullptr});
            return nullptr;
        }
        std::rotate(m_drawn.begin(), it, it + 1); // the most recent first
        Drawn &d = m_drawn.front();
        if (!d.layout) {
            d.layout = std::make_unique<QTextLayout>(text, m_qfont, painter.device());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(direction);
            d.layout->setTextOption(option);
            d.layout->setCacheEnabled(true);
            d.layout->beginLayout();
            d.layout->createLine();
            d.layout->endLayout();
        }
        return d.layout->lineCount() == 1 ? d.layout.get() : nullptr;
    }

    static bool digitsShareAdvance(const QFontMetricsF &fm)
    {
        const qreal zero = fm.horizontalAdvance(QStringLiteral("0"));
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (fm.horizontalAdvance(QString(QChar(d))) != zero)
                return false;
        // Digits side by side keep their widths (no substitutions between them).
        return fm.horizontalAdvance(QStringLiteral("0123456789")) == 10 * zero
            && fm.horizontalAdvance(QStringLiteral("9876543210")) == 10 * zero;
    }

    const LogFont m_logFont;
    const int m_deviceDpi;
    const QFont m_qfont;
    const QFontMetricsF m_metrics;
    const bool m_digitsShareAdvance;
    QHash<QString, qreal> m_advances;
    std::vector<Drawn> m_drawn; // the most recent first
};

std::shared_ptr<DrawContext::PreparedFont> DrawContext::prepared(const LogFont &font, int deviceDpi,
                                                                 const QPaintDevice *device)
{
    // The fonts prepared so far on this thread, the most recent last. Never
    // destroyed: Qt fonts must not outlive the application's font cache.
    thread_local auto *fonts = new std::vector<std::shared_ptr<PreparedFont>>;
    for (auto it = fonts->rbegin(); it != fonts->rend(); ++it)
        if ((*it)->isFor(font, deviceDpi))
            return *it;
    // A job uses a handful of fonts; the designer may go through many.
    constexpr std::size_t MaxFonts = 64;
    if (fonts->size() >= MaxFonts)
        fonts->erase(fonts->begin());
    fonts->push_back(std::make_shared<PreparedFont>(font, deviceDpi, device));
    return fonts->back();
}

DrawContext::DrawContext(QPainter *painter) : m_painter(painter) { init(); }

DrawContext::DrawContext(QPaintDevice *device)
    : m_owned(std::make_unique<QPainter>(device)), m_painter(m_owned.get())
{
    init();
}

DrawContext::~DrawContext()
{
    if (m_owned && m_owned->isActive())
        m_owned->end();
}

void DrawContext::init()
{
    if (QPaintDevice *d = device(); d && !isScreenLike(d)) {
        m_dpiX = d->logicalDpiX();
        m_dpiY = d->logicalDpiY();
    }
    m_deviceDpi = device() ? device()->logicalDpiY() : 0;
    selectFont(LogFont{});
}

QPaintDevice *DrawContext::device() const { return m_painter ? m_painter->device() : nullptr; }

bool DrawContext::isActive() const { return m_painter && m_painter->isActive(); }

bool DrawContext::isRaster() const
{
    return isActive() && m_painter->paintEngine() && m_painter->paintEngine()->type() == QPaintEngine::Raster;
}

QImage *DrawContext::image() const
{
    QPaintDevice *d = device();
    return d && d->devType() == QInternal::Image ? static_cast<QImage *>(d) : nullptr;
}

void DrawContext::selectFont(const LogFont &font)
{
    m_font = font;
    if (!m_prepared || !m_prepared->isFor(font, m_deviceDpi))
        m_prepared = prepared(font, m_deviceDpi, device());
}

QFont DrawContext::qfont() const
{
    return m_prepared->qfont();
}

void DrawContext::setPen(const QPen &pen)
{
    if (isActive())
        m_painter->setPen(pen);
}

void DrawContext::setBrush(const QBrush &brush)
{
    if (isActive())
        m_painter->setBrush(brush);
}

QSize DrawContext::textExtent(const QString &text) const
{
    return {int(std::ceil(m_prepared->advance(text))), int(std::ceil(m_prepared->height()))};
}

void DrawContext::textOut(int x, int y, const QString &text)
{
    if (!isActive())
        return;
    // Only what changes is put back: a full save and restore makes a PDF
    // page write out its whole graphics state again for every text.
    const QTransform savedTransform = m_painter->transform();
    const QPen savedPen = m_painter->pen();
    m_painter->translate(x, y);
    if (m_font.escapement != 0)
        m_painter->rotate(-m_font.escapement / 10.0);   // Qt turns clockwise in y-down space
    const qreal width = m_prepared->advance(text);
    // Alignment runs along the text, so it turns with it.
    const qreal start = m_align == TextAlign::Right ? -width : m_align == TextAlign::Center ? -width / 2 : 0;
    if (m_bkMode == BkMode::Opaque)
        m_painter->fillRect(QRectF(start, 0, width, m_prepared->height()), m_bkColor);
    m_painter->setPen(m_textColor);
    m_prepared->draw(*m_painter, QPointF(start, m_prepared->ascent()), text);
    m_painter->setPen(savedPen);
    m_painter->setTransform(savedTransform);
}

namespace {
// The part `visible` (relative to the target's top-left) of the source
// stretched to `size` by nearest neighbour. Made opaque for raster
// operations: they combine every byte, and the fourth byte of a picture is
// not colour, so it must not darken or clear the destination's.
QImage stretchedPart(const QImage &src, QSize size, const QRect &visible, bool makeOpaque)
{
    const QRgb fill = makeOpaque ? 0xFF000000u : 0u;
    QImage out(visible.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const QImage s = src.convertToFormat(QImage::Format_ARGB32);
    const qint64 sw = s.width(), sh = s.height(), tw = size.width(), th = size.height();
    QVarLengthArray<int, 1024> column(visible.width());
    for (int x = 0; x < visible.width(); ++x)
        column[x] = int(((visible.x() + x) * 2 + 1) * sw / (2 * tw));
    for (int y = 0; y < visible.height(); ++y) {
        const int sy = int(((visible.y() + y) * 2 + 1) * sh / (2 * th));
        const auto *in = reinterpret_cast<const QRgb *>(s.constScanLine(sy));
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < visible.width(); ++x)
            row[x] = in[column[x]] | fill;
    }
    return out;
}

QImage opaque(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return img;
}

QImage whiteTransparent(const QImage &src)
{
    QImage img = opaque(src);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                row[x] = 0;
    }
    return img;
}
} // namespace

bool DrawContext::stretchImage(const QRect &dest, const QImage &source, RasterOp op)
{
    if (!isActive() || source.isNull() || dest.width() <= 0 || dest.height() <= 0)
        return false;
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (isRaster()) {
        // Images and windows: stretch only the part that lands on the device, then combine bytewise.
        const QRect onDevice = m_painter->transform().mapRect(dest);
        const QRect visible = onDevice & QRect(0, 0, device()->width(), device()->height());
        if (!visible.isEmpty()) {
            const QImage part = stretchedPart(source, onDevice.size(), visible.translated(-onDevice.topLeft()),
                                              op != RasterOp::Over);
            if (part.isNull()) {
                m_painter->restore();
                return false;
            }
            m_painter->resetTransform();
            switch (op) {
            case RasterOp::Copy: m_painter->setCompositionMode(QPainter::CompositionMode_Source); break;
            case RasterOp::And: m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
            case RasterOp::Paint: m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
            case RasterOp::Over: m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
            }
            m_painter->drawImage(visible.topLeft(), part);
        }
        m_painter->restore();
        return true;
    }
    // Printers and recorded pictures take the picture at its own resolution
    // and scale it themselves, so a recording stays sharp on any device.
    // They have no bytewise operations: And lets white show what lies
    // beneath (PDF output ignores blend modes), Paint draws over.
    QImage prepared;
    switch (op) {
    case RasterOp::Copy:
    case RasterOp::Paint: prepared = opaque(source); break;
    case RasterOp::And: prepared = whiteTransparent(source); break;
    case RasterOp::Over: prepared = source.convertToFormat(QImage::Format_ARGB32); break;
    }
    m_painter->drawImage(QRectF(dest), prepared);
    m_painter->restore();
    return true;
}

void DrawContext::rectangle(const QRect &r)
{
    if (isActive())
        m_painter->drawRect(r.adjusted(0, 0, -1, -1));
}

void DrawContext::fillRect(const QRect &r, const QColor &c)
{
    if (isActive())
        m_painter->fillRect(r, c);
}

void DrawContext::line(QPoint from, QPoint to)
{
    if (isActive())
        m_painter->drawLine(from, to);
}

} // namespace pv::gui
