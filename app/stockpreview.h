#pragma once
// The stock pictures of the Selection menu and the format preview TSIZE that
// shows one beside the menu. Each picture is drawn from its row of the
// table: the sheet with its perforations and the first ticket tinted, and
// that ticket alone, with the dimensions in inches.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

namespace pv::app {

// A stretch of a ticket between two perforations (a stub, a body, a strip);
// the label is its length as printed on the picture, none when empty.
struct StockSpan
{
    double inches;
    const char *label;
};

struct StockPicture
{
    int commandId;
    const char *method;
    const char *resource; // the picture's name
    QSize pixels;
    double sheetWidth, sheetHeight;
    const char *sheetWidthLabel, *sheetHeightLabel;
    double margin; // blank strip around the tickets
    int columns, rows;
    std::vector<StockSpan> across; // one ticket, left to right
    std::vector<StockSpan> down;   // one ticket, top to bottom
    // Tear-off tickets that fill the ticket's last span across (cards).
    int gridColumns = 0, gridRows = 0;
    const char *gridWidthLabel = "", *gridHeightLabel = "";

    double ticketWidth() const;
    double ticketHeight() const;
};

// The twelve pictures, in menu order.
const std::vector<StockPicture> &stockPictures();
// The picture of a menu command id; null for a command without one.
const StockPicture *stockPictureFor(int commandId);
const StockPicture *stockPictureNamed(const QString &resource);

// Draws the picture into a painter whose area is picture.pixels.
void drawStockPicture(QPainter &painter, const StockPicture &picture);
QImage stockImage(const StockPicture &picture);

// The format preview: a borderless child of the main window that is the
// picture, one to one. Hidden until the caller shows it.
class TSIZE : public QWidget
{
    Q_OBJECT
public:
    TSIZE(QWidget *owner, const QString &resource);
    QString resource() const { return m_resource; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resource;
    QImage m_picture;
};

} // namespace pv::app
