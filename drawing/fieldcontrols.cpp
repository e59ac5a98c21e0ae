/*
 * Field placeholders on the layout canvas. FieldControl fills its marker colour, then draws the
 * lines its subclass returns in the CFNT font, rotated by CROT and aligned by CALIGN. Each line is
 * shifted along its reading direction by its own extent, and the next line moves across by the
 * line height. The three subclasses supply a fixed word or the field's text, and
 * rotatableTextLines splits and wraps that text.
 */
#include "drawing/fieldcontrols.h"

#include "drawing/fontdesc.h"
#include "drawing/fonts.h"
#include "platform/gui/drawcontext.h"

namespace pv::drawing {

// Maps "L" to 900 and "R" to 2700; any other value gives 0.
int rotationAngle(const QString &rotation)
{
    if (rotation == u"L")
        return 900;
    if (rotation == u"R")
        return 2700;
    return 0;
}

FieldControl::FieldControl(QWidget *owner, int id, QColor marker)
    : pv::gui::EventWidget(owner), m_id(id), m_marker(marker)
{
    // Subclasses replace this name with their own prefix.
    setObjectName(QStringLiteral("FIELD%1").arg(id));
    setAttribute(Qt::WA_OpaquePaintEvent);
    SETFONT(QString(), QStringLiteral("C"));
}

void FieldControl::SETFONT(const QString &font, const QString &rotation)
{
    // A blank font string falls back to the default control font.
    CFNT = font.trimmed().isEmpty() ? defaultControlFont() : font;
    const QString r = rotation.trimmed();
    // The rotation is taken only when its trimmed text occurs within "CLR"; otherwise, for example
    // "X", CROT keeps its previous value.
    if (!r.isEmpty() && QStringLiteral("CLR").contains(r))
        CROT = r;
}

void FieldControl::EXPOSE(pv::gui::ExposeEvent &e)
{
    pv::gui::DrawContext &dc = e.dc;
    const QRect client = rect();
    dc.fillRect(client, m_marker);
    dc.setBkMode(pv::gui::BkMode::Transparent);
    const FontDesc fd = FontDesc::parse(CFNT);
    // Only the low 8 bits of each colour component are used.
    dc.setTextColor(QColor(fd.red & 0xFF, fd.green & 0xFF, fd.blue & 0xFF));

    const int angle = rotationAngle(CROT);
    const int left = client.left(), top = client.top();
    const int right = client.left() + client.width(), bottom = client.top() + client.height();
    const int halfW = width() / 2, halfH = height() / 2;
    int x = 0, y = 0;
    // The anchor lies 2 pixels inside the edge the lines start from; the CALIGN position along the
    // reading direction is set inside the start, end or middle of the box.
    if (CROT == u"R") {
        x = right - 2;
        y = CALIGN == u"L" ? top + 2 : CALIGN == u"R" ? bottom - 2 : bottom - halfH;
    } else if (CROT == u"L") {
        x = left + 2;
        y = CALIGN == u"L" ? bottom - 2 : CALIGN == u"R" ? top + 2 : bottom - halfH;
    } else {
        y = top + 2;
        x = CALIGN == u"L" ? left + 2 : CALIGN == u"R" ? right - 2 : left + halfW;
    }
    dc.selectFont(ROTFONT(CFNT, angle, this));

    for (const QString &line : drawnLines()) {
        // The reference point is where the text starts, ends or is centred
        // along its reading direction; textOut takes the start.
        const int len = dc.textExtent(line).width();
        const int shift = CALIGN == u"L" ? 0 : CALIGN == u"R" ? len : len / 2;
        if (angle == 2700)
            dc.textOut(x, y - shift, line);
        else if (angle == 900)
            dc.textOut(x, y + shift, line);
        else
            dc.textOut(x - shift, y, line);
        // An empty line is measured as a space, so blank lines still take up height.
        const int step = GETTXHGT(&dc, line.isEmpty() ? QStringLiteral(" ") : line);
        // Successive lines step left at 2700, right at 900 and down when unrotated.
        if (angle == 2700)
            x -= step;
        else if (angle == 900)
            x += step;
        else
            y += step;
    }
}

TNCONTROL::TNCONTROL(QWidget *owner, int id) : FieldControl(owner, id, QColor(182, 252, 241))
{
    setObjectName(QStringLiteral("TNCONTROL%1").arg(id));
}

QStringList TNCONTROL::drawnLines() const
{
    // LROMAN takes precedence over LRAND.
    return {LROMAN ? QStringLiteral("RNUM") : LRAND ? QStringLiteral("RAND") : QStringLiteral("NUM")};
}

TSCONTROL::TSCONTROL(QWidget *owner, int id) : FieldControl(owner, id, QColor(248, 186, 186))
{
    setObjectName(QStringLiteral("TSCONTROL%1").arg(id));
}

QStringList TSCONTROL::drawnLines() const
{
    // LROW takes precedence over LALPHA.
    return {LROW ? QStringLiteral("ROW") : LALPHA ? QStringLiteral("SEC") : QStringLiteral("NUM")};
}

DECONTROL::DECONTROL(QWidget *owner, int id) : FieldControl(owner, id, QColor(245, 249, 185))
{
    setObjectName(QStringLiteral("DECONTROL%1").arg(id));
}

QStringList DECONTROL::drawnLines() const
{
    return rotatableTextLines(CTEXT);
}

// Empty text gives no lines, and CRLF and lone CR both become line breaks. A line over 254
// characters is cut at its last space at or before 254, or hard at 254 when there is none, and the
// rest is trimmed. For example, a 300-character line with a space at 250 gives 250 characters and
// then 49.
QStringList rotatableTextLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    const QStringList source = normal.split(u'\n');
    // Lay the text out 254 wide: a long line wraps into further lines.
    QStringList wrapped;
    for (const QString &line : source) {
        if (line.size() <= 254) {
            wrapped << line;
            continue;
        }
        QString rest = line;
        while (rest.size() > 254) {
            int cut = rest.lastIndexOf(u' ', 254);
            if (cut <= 0)
                cut = 254;
            wrapped << rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        wrapped << rest;
    }
    // Every wrapped line is drawn: counting only the source lines would
    // drop the text's last line whenever one of them wrapped.
    QStringList lines;
    for (const QString &line : wrapped)
        lines << line.trimmed();
    return lines;
}

} // namespace pv::drawing
