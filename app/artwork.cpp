/*
 * Draws every picture of the program with QPainter at run time: the icon, the splash, the
 * eight-image toolbar strip and the standard toolbar images. Shared helpers do the common work:
 * canvas gives a transparent pixmap, drawTicket the ticket motif, letter a centred glyph,
 * alignLines the alignment marks. Each public function paints a fresh pixmap on every call, and
 * nothing is cached.
 */
#include "app/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pv::app::artwork {

namespace {

const QColor kInk(40, 40, 60);
const QColor kBrand(176, 32, 48);

// Bold unless told otherwise. The size is in pixels, so glyphs keep their size inside the small
// fixed cells.
QFont glyphFont(int pixelSize, bool bold = true, bool italic = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A perforated ticket outline, the program's motif.
void drawTicket(QPainter &p, const QRectF &r, const QColor &fill)
{
    // Corner radius and pen widths scale with the height, and the pens are never thinner than 1.
    // For the icon's 56 x 36 ticket at (4, 14) this gives radius 2.88, outline 1.125 and dash 1,
    // with the stub line at x = 4 + 56 * 0.28 = 19.68, just left of the "PV" text that starts at x
    // 20.
    QPainterPath path;
    path.addRoundedRect(r, r.height() * 0.08, r.height() * 0.08);
    p.setPen(QPen(kInk, std::max(1.0, r.height() / 32)));
    p.setBrush(fill);
    p.drawPath(path);
    const qreal stubX = r.left() + r.width() * 0.28;
    QPen dash(kInk, std::max(1.0, r.height() / 40), Qt::DashLine);
    p.setPen(dash);
    p.drawLine(QPointF(stubX, r.top() + 2), QPointF(stubX, r.bottom() - 2));
}

QPixmap canvas(int w, int h)
{
    QPixmap pm(w, h);
    // A new QPixmap's content is undefined, so it is cleared first; whatever is not painted stays
    // see-through.
    pm.fill(Qt::transparent);
    return pm;
}

void letter(QPainter &p, const QRect &r, const QString &text, int px, bool bold = true, bool italic = false)
{
    // Leaves the pen at kInk, so a caller's later strokes with the same painter, such as the
    // underline or the small "9", use it too.
    p.setFont(glyphFont(px, bold, italic));
    p.setPen(kInk);
    p.drawText(r, Qt::AlignCenter, text);
}

void alignLines(QPainter &p, Qt::Alignment a)
{
    p.setPen(QPen(kInk, 1.5));
    // Right-aligned, every mark ends at x 14 (width 8 starts at 6, width 6 at 8). Centred, the
    // marks share the middle, with width 8 spanning 4 to 12. Left-aligned, they start at 2.
    // Justified makes every mark 12 wide, from 2 to 14.
    const int widths[] = {12, 8, 12, 6, 12};
    for (int i = 0; i < 5; ++i) {
        const int w = a == Qt::AlignJustify ? 12 : widths[i];
        int x = 2;
        if (a == Qt::AlignHCenter)
            x = 2 + (12 - w) / 2;
        else if (a == Qt::AlignRight)
            x = 14 - w;
        p.drawLine(x, 3 + i * 2.5, x + w, 3 + i * 2.5);
    }
}

} // namespace

QPixmap appIcon()
{
    QPixmap pm = canvas(64, 64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawTicket(p, QRectF(4, 14, 56, 36), QColor(250, 236, 190));
    p.setFont(glyphFont(22));
    p.setPen(kBrand);
    p.drawText(QRectF(20, 14, 40, 36), Qt::AlignCenter, QStringLiteral("PV"));
    return pm;
}

QPixmap splashPicture()
{
    QPixmap pm(354, 526);
    pm.fill(QColor(171, 171, 171));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 526);
    g.setColorAt(0, QColor(60, 64, 96));
    g.setColorAt(1, QColor(24, 26, 40));
    p.fillRect(pm.rect(), g);
    // Each ticket sits 12 further right, 70 lower and 24 narrower than the one before (x 48, 60,
    // 72; widths 258, 234, 210). At 120 tall they overlap, and each is drawn over the one above.
    for (int i = 0; i < 3; ++i)
        drawTicket(p, QRectF(48 + i * 12, 90 + i * 70, 258 - i * 24, 120), QColor(250, 236 - i * 20, 190 + i * 20));
    p.setFont(glyphFont(34));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 360, 354, 48), Qt::AlignCenter, QStringLiteral("Pellandrovick"));
    p.setFont(glyphFont(26, false, true));
    p.setPen(QColor(250, 200, 90));
    p.drawText(QRect(0, 404, 354, 40), Qt::AlignCenter, QStringLiteral("Pro"));
    p.setFont(glyphFont(13, false));
    p.setPen(QColor(210, 210, 220));
    p.drawText(QRect(0, 470, 354, 24), Qt::AlignCenter, QStringLiteral("Professional Ticket Printing Software"));
    return pm;
}

QPixmap stripBitmap()
{
    QPixmap pm = canvas(128, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // cell(n) is the square of image n counted from 1, so cell(3) starts at x 32. The hand-drawn
    // images use the same offsets directly: 16, 48, 64 and 112.
    auto cell = [](int n) { return QRect((n - 1) * 16, 0, 16, 16); };
    letter(p, cell(1), QStringLiteral("F"), 14);
    // 2: a book
    p.setPen(kInk);
    p.setBrush(QColor(120, 60, 40));
    p.drawRect(QRectF(16 + 3, 2, 10, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16 + 5, 4, 6, 2));
    letter(p, cell(3), QStringLiteral("T"), 14);
    // 4: an arrow pointer
    QPainterPath arrow;
    arrow.moveTo(48 + 4, 1);
    arrow.lineTo(48 + 4, 13);
    arrow.lineTo(48 + 7, 10);
    arrow.lineTo(48 + 9, 15);
    arrow.lineTo(48 + 11, 14);
    arrow.lineTo(48 + 9, 9);
    arrow.lineTo(48 + 13, 9);
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(arrow);
    // 5: a magnifying glass
    p.setBrush(QColor(200, 230, 255));
    p.setPen(QPen(kInk, 1.5));
    p.drawEllipse(QRectF(64 + 2, 2, 8, 8));
    p.setPen(QPen(kInk, 2.5));
    p.drawLine(QPointF(64 + 9, 9), QPointF(64 + 14, 14));
    letter(p, cell(6), QStringLiteral("V"), 14);
    letter(p, cell(7), QStringLiteral("TL"), 10);
    letter(p, cell(8), QStringLiteral("B"), 14);
    p.setFont(glyphFont(7));
    // The small "9" sits in the lower-right quarter of cell 8, beside its "B", in the pen letter()
    // left.
    p.drawText(QRect(112 + 10, 8, 6, 8), Qt::AlignCenter, QStringLiteral("9"));
    return pm;
}

QIcon stripImage(int n)
{
    // Paints the whole strip each time and cuts out image n; n = 4 takes x 48 to 64.
    return QIcon(stripBitmap().copy((n - 1) * 16, 0, 16, 16));
}

QIcon standardImage(Standard which)
{
    QPixmap pm = canvas(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all(0, 0, 16, 16);
    switch (which) {
    case Standard::Save:
        p.setPen(kInk);
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4, 10, 8, 4));
        break;
    case Standard::Print:
        p.setPen(kInk);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(150, 150, 160));
        p.drawRect(QRectF(1.5, 6, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 10, 8, 5));
        break;
    case Standard::Color:
        // Moved up 2 so the bar at y 12 to 15 stays clear of the letter.
        letter(p, QRect(0, -2, 16, 14), QStringLiteral("A"), 12);
        p.fillRect(QRect(2, 12, 12, 3), QColor(220, 30, 30));
        break;
    case Standard::Bold: letter(p, all, QStringLiteral("B"), 14); break;
    case Standard::Italic: letter(p, all, QStringLiteral("I"), 14, true, true); break;
    case Standard::Underline:
        // Raised 1 to make room for the underline at y 14.
        letter(p, QRect(0, -1, 16, 15), QStringLiteral("U"), 13);
        p.drawLine(3, 14, 13, 14);
        break;
    case Standard::AlignLeft: alignLines(p, Qt::AlignLeft); break;
    case Standard::AlignCenter: alignLines(p, Qt::AlignHCenter); break;
    case Standard::AlignRight: alignLines(p, Qt::AlignRight); break;
    case Standard::Justify: alignLines(p, Qt::AlignJustify); break;
    case Standard::Help:
        p.setPen(kInk);
        p.setBrush(QColor(255, 240, 150));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        letter(p, all, QStringLiteral("?"), 12);
        break;
    }
    return QIcon(pm);
}

} // namespace pv::app::artwork
