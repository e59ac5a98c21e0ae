/*
 * Turns each row of a fixed table of stock descriptions into a preview picture and shows it in the
 * TSIZE widget. drawStockPicture fits the whole sheet, with its tickets laid out in columns and
 * rows, into the row's pixel size. It then draws the first ticket again on its own in the room
 * that is left, with its lengths labelled in inches. drawTicket draws the perforations for both.
 * stockImage renders a row into an image, which TSIZE looks up by resource name once at
 * construction and only blits when painted.
 */
#include "app/stockpreview.h"

#include <QFontMetricsF>
#include <QPaintEvent>

#include <algorithm>

namespace pv::app {

namespace {

// Builds a down list of one leading span followed by count equal strips, labelling only the first
// strip so the repeated length is printed once; for the bucket row, 2.25 + 10 × 0.875 gives 11
// inches, the sheet height.
std::vector<StockSpan> strips(const char *topLabel, double top, int count, double each, const char *label)
{
    std::vector<StockSpan> out{{top, topLabel}};
    for (int n = 0; n < count; ++n)
        out.push_back({each, n == 0 ? label : ""});
    return out;
}

const QColor kTint(255, 236, 160);
const QColor kInk(40, 40, 40);
const QColor kPerforation(90, 90, 90);
constexpr double kPad = 6;
constexpr double kGap = 18; // between the sheet and the ticket alone

QFont labelFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(10);
    return f;
}

// Appends the unit to a table label, so "2.75" is shown as "2.75 in".
QString inches(const char *label)
{
    return QString::fromLatin1(label) + QStringLiteral(" in");
}

// Dashed perforation lines between and around the spans of one ticket.
void drawTicket(QPainter &p, const QRectF &r, const StockPicture &s, double scale, bool tinted)
{
    if (tinted)
        p.fillRect(r, kTint);
    QPen dashed(kPerforation, 1, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    double x = r.left();
    // Stops one short of the last span, so the outer edge already drawn by drawRect is not drawn
    // again; each line falls at the running sum of the span widths.
    for (size_t i = 0; i + 1 < s.across.size(); ++i) {
        x += s.across[i].inches * scale;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    double y = r.top();
    for (size_t i = 0; i + 1 < s.down.size(); ++i) {
        y += s.down[i].inches * scale;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // The grid subdivides only the last span across: for the auction row its 6.5 by 4.25 inch span
    // splits into 5 × 5 cells of 1.3 by 0.85 inches, which is why that span carries no label of
    // its own.
    if (s.gridColumns > 0 && s.gridRows > 0) {
        const double gridLeft = r.right() - s.across.back().inches * scale;
        const double cw = (r.right() - gridLeft) / s.gridColumns, ch = r.height() / s.gridRows;
        for (int c = 1; c < s.gridColumns; ++c)
            p.drawLine(QPointF(gridLeft + c * cw, r.top()), QPointF(gridLeft + c * cw, r.bottom()));
        for (int row = 1; row < s.gridRows; ++row)
            p.drawLine(QPointF(gridLeft, r.top() + row * ch), QPointF(r.right(), r.top() + row * ch));
    }
}

// Places text against an anchor point: AlignHCenter centres it there, AlignRight ends it there,
// AlignVCenter centres it vertically, and otherwise the anchor is the top-left corner; two extra
// pixels of width keep the text from being clipped.
void label(QPainter &p, const QPointF &anchor, const QString &text, Qt::Alignment align)
{
    const QFontMetricsF fm(p.font());
    const QSizeF size(fm.horizontalAdvance(text) + 2, fm.height());
    QPointF topLeft = anchor;
    if (align & Qt::AlignHCenter)
        topLeft.rx() -= size.width() / 2;
    else if (align & Qt::AlignRight)
        topLeft.rx() -= size.width();
    if (align & Qt::AlignVCenter)
        topLeft.ry() -= size.height() / 2;
    p.setPen(kInk);
    p.drawText(QRectF(topLeft, size), Qt::AlignCenter, text);
}

} // namespace

double StockPicture::ticketWidth() const
{
    double w = 0;
    for (const StockSpan &s : across)
        w += s.inches;
    return w;
}

double StockPicture::ticketHeight() const
{
    double h = 0;
    for (const StockSpan &s : down)
        h += s.inches;
    return h;
}

const std::vector<StockPicture> &stockPictures()
{
    // Tickets plus twice the margin fill the sheet, as in the five-up row: 0.5 + 6 + 0.5 = 7
    // inches across and 0.5 + 5 × 2 + 0.5 = 11 down.
    static const std::vector<StockPicture> table = {
        {30278, "OPENTICKETS3", "ID_3UP", {407, 252}, 7.5, 9.75, "7.50", "9.75", 0, 1, 3,
         {{2.75, "2.75"}, {4.75, "4.75"}}, {{3.25, "3.25"}}},
        {30279, "OPENTICKETS3L", "ID_3UPL", {451, 252}, 8.5, 11, "8.5", "11", 0, 1, 3,
         {{3.0, "3.0"}, {5.5, "5.5"}}, {{11.0 / 3, "3.67"}}},
        {30280, "OPENTICKETS4", "ID_4UPL", {447, 275}, 8.5, 11, "8.5", "11", 0, 1, 4,
         {{3.0, "3.0"}, {5.5, "5.5"}}, {{2.75, "2.75"}}},
        {30281, "OPENTICKETS5", "ID_5UP", {372, 273}, 7.0, 11, "7.0", "11", 0.5, 1, 5,
         {{2.0, "2.0"}, {4.0, "4.0"}}, {{2.0, "2.0"}}},
        {30282, "OPENTICKETS6", "ID_6UP", {380, 271}, 6.75, 11, "6.75", "11", 0, 1, 6,
         {{2.25, "2.25"}, {4.5, "4.5"}}, {{11.0 / 6, "1.83"}}},
        {30283, "OPENTICKETS6L", "ID_6UPL", {447, 275}, 8.5, 11, "8.5", "11", 0, 1, 6,
         {{3.0, "3.0"}, {5.5, "5.5"}}, {{11.0 / 6, "1.83"}}},
        {30284, "OPENTICKETS6D", "ID_6UPD", {447, 275}, 8.5, 11, "8.5", "11", 0, 1, 6,
         {{2.25, "2.25"}, {4.0, "4.0"}, {2.25, "2.25"}}, {{11.0 / 6, "1.83"}}},
        {30285, "OPENTICKETS8", "ID_8UP", {388, 276}, 8.5, 11, "8.5", "11", 0, 2, 4,
         {{4.25, "4.25"}}, {{2.75, "2.75"}}},
        {30286, "OPENTICKETS8S", "ID_8UPS", {429, 220}, 11, 8.5, "11", "8.5", 0, 2, 4,
         {{1.875, "1.875"}, {3.625, "3.625"}}, {{2.125, "2.125"}}},
        {30287, "OPENTICKETS10", "ID_10UP", {429, 220}, 11, 8.5, "11", "8.5", 0, 2, 5,
         {{1.75, "1.75"}, {3.75, "3.75"}}, {{1.7, "1.70"}}},
        {30290, "OPENAUCTION", "ID_A01", {519, 222}, 9.25, 8.5, "9.25", "8.5", 0, 1, 2,
         {{2.75, "2.75"}, {6.5, ""}}, {{4.25, "4.25"}}, 5, 5, "1.3", "0.85"},
        {30291, "OPENBUCKET", "ID_4UPB", {320, 249}, 8.5, 11, "8.5", "11", 0, 4, 1,
         {{2.125, "2.125"}}, strips("2.25", 2.25, 10, 0.875, "0.875")},
    };
    return table;
}

// Linear search; the pointer is into the function-local static table, so it stays valid for the
// rest of the program, and null means no row has the id.
const StockPicture *stockPictureFor(int commandId)
{
    for (const StockPicture &s : stockPictures()) {
        if (s.commandId == commandId)
            return &s;
    }
    return nullptr;
}

const StockPicture *stockPictureNamed(const QString &resource)
{
    for (const StockPicture &s : stockPictures()) {
        if (resource == QLatin1String(s.resource))
            return &s;
    }
    return nullptr;
}

void drawStockPicture(QPainter &p, const StockPicture &s)
{
    const QRectF area(QPointF(0, 0), QSizeF(s.pixels));
    // Saving and restoring leaves the caller's pen, brush, font and hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(labelFont());
    const QFontMetricsF fm(p.font());
    p.fillRect(area, Qt::white);
    p.setPen(kInk);
    // Shrinking by one pixel keeps the border's right and bottom lines inside the image.
    p.drawRect(area.adjusted(0, 0, -1, -1));

    // Widths of the labels beside the drawings, so that one scale fits the
    // sheet and the ticket alone into the picture.
    const double sheetLabelWidth = fm.horizontalAdvance(inches(s.sheetHeightLabel)) + 6;
    // The ticket alone carries its down labels and the grid's height label on its right, so room
    // is kept for the widest of them.
    double ticketLabelWidth = fm.horizontalAdvance(inches(s.gridHeightLabel)) + 6;
    for (const StockSpan &span : s.down)
        ticketLabelWidth = std::max(ticketLabelWidth, fm.horizontalAdvance(inches(span.label)) + 6);
    const double lineHeight = fm.height() + 2;
    // Height left after the padding and the one text line kept above the sheet for its width
    // label.
    const double spareHeight = area.height() - 2 * kPad - lineHeight;
    // One scale fits the sheet and the ticket side by side; the ticket
    // alone then grows into whatever room is left.
    const double scale = std::min(
        (area.width() - 2 * kPad - sheetLabelWidth - kGap - ticketLabelWidth) / (s.sheetWidth + s.ticketWidth()),
        spareHeight / s.sheetHeight);

    // The sheet, its width above and its height on its left.
    const QRectF sheet(kPad + sheetLabelWidth, kPad + lineHeight, s.sheetWidth * scale, s.sheetHeight * scale);
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    // One ticket at the sheet scale; tickets start at the sheet's corner plus the margin, one
    // ticket size apart, and only the first is tinted.
    QSizeF ticket(s.ticketWidth() * scale, s.ticketHeight() * scale);
    for (int row = 0; row < s.rows; ++row) {
        for (int col = 0; col < s.columns; ++col) {
            const QPointF at(sheet.left() + s.margin * scale + col * ticket.width(),
                             sheet.top() + s.margin * scale + row * ticket.height());
            drawTicket(p, QRectF(at, ticket), s, scale, row == 0 && col == 0);
        }
    }
    label(p, QPointF(sheet.center().x(), kPad), inches(s.sheetWidthLabel), Qt::AlignHCenter);
    label(p, QPointF(sheet.left() - 3, sheet.center().y()), inches(s.sheetHeightLabel), Qt::AlignRight | Qt::AlignVCenter);

    // The first ticket alone, its spans measured below and on its right.
    const double left = sheet.right() + kGap;
    // The ticket alone gets its own scale from the width right of the sheet, less label room and
    // padding, and the same spare height.
    const double aloneScale = std::min((area.width() - kPad - ticketLabelWidth - left) / s.ticketWidth(),
                                       spareHeight / s.ticketHeight());
    ticket = QSizeF(s.ticketWidth() * aloneScale, s.ticketHeight() * aloneScale);
    // Centres the ticket vertically, leaving a text line under it for the across labels, but never
    // closer to the top than the padding.
    const double top = std::max(kPad, (area.height() - ticket.height() - lineHeight) / 2);
    const QRectF alone(QPointF(left, top), ticket);
    drawTicket(p, alone, s, aloneScale, true);
    double x = alone.left();
    for (const StockSpan &span : s.across) {
        // Spans with an empty label, such as a grid span or repeated strips, still advance the
        // position but print nothing.
        if (*span.label)
            label(p, QPointF(x + span.inches * aloneScale / 2, alone.bottom() + 2), inches(span.label), Qt::AlignHCenter);
        x += span.inches * aloneScale;
    }
    double y = alone.top();
    for (const StockSpan &span : s.down) {
        if (*span.label)
            label(p, QPointF(alone.right() + 3, y + span.inches * aloneScale / 2), inches(span.label), Qt::AlignVCenter);
        y += span.inches * aloneScale;
    }
    // Grid labels go on the first cell: its width under the grid, its height beside the top row.
    if (s.gridColumns > 0 && s.gridRows > 0) {
        const double gridLeft = alone.right() - s.across.back().inches * aloneScale;
        const double cw = (alone.right() - gridLeft) / s.gridColumns, ch = alone.height() / s.gridRows;
        label(p, QPointF(gridLeft + cw / 2, alone.bottom() + 2), inches(s.gridWidthLabel), Qt::AlignHCenter);
        label(p, QPointF(alone.right() + 3, alone.top() + ch / 2), inches(s.gridHeightLabel), Qt::AlignVCenter);
    }
    p.restore();
}

QImage stockImage(const StockPicture &picture)
{
    // drawStockPicture fills the whole area white first, so no uninitialised pixel of the image
    // shows.
    QImage image(picture.pixels, QImage::Format_RGB32);
    QPainter p(&image);
    drawStockPicture(p, picture);
    return image;
}

TSIZE::TSIZE(QWidget *owner, const QString &resource)
    : QWidget(owner)
    , m_resource(resource)
{
    setObjectName(QStringLiteral("TSIZE"));
    setWindowTitle(QStringLiteral("Dialog Caption")); // no caption bar shows it
    // Mouse events pass through to whatever lies beneath, so the preview never takes a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    // An unknown resource leaves the image null and the size unfixed, so the widget paints
    // nothing.
    if (const StockPicture *s = stockPictureNamed(resource)) {
        m_picture = stockImage(*s);
        setFixedSize(m_picture.size());
    }
}

void TSIZE::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

} // namespace pv::app
