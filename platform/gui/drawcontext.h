#pragma once
// A device context over QPainter, for a window, an image, a recorded picture
// or a printer page. Coordinates are logical units, y down, as on any device
// context; code that holds canvas (y-up) coordinates converts with Canvas.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QBrush>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;
class QPaintDevice;

namespace pv::gui {

// The fields of a Windows logical font that the program fills.
struct LogFont
{
    int height = 0;            // < 0 character height, > 0 cell height, 0 default; logical units
    int width = 0;
    int escapement = 0;        // tenths of a degree, counter-clockwise
    int orientation = 0;
    int weight = 0;            // 0 default, 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    QString faceName;          // at most 31 characters

    bool operator==(const LogFont &) const = default;
    bool isZero() const { return *this == LogFont{}; }
};

inline constexpr std::uint8_t CLIP_LH_ANGLES = 0x10;
inline constexpr int SCREEN_DPI = 96;

// Windows face names kept in layouts resolve to metric-compatible faces
// installed here, so texts keep their widths. Unknown faces pass unchanged.
QString resolveFace(const QString &windowsFace);

// The Qt font of a logical font (pixel sized, unrotated). The all-zero
// record gives the default face at the default height.
QFont toQFont(const LogFont &font);

enum class BkMode { Transparent = 1, Opaque = 2 };
// Where textOut's point lies along the text: its start, its end or its middle
// (TA_LEFT, TA_RIGHT, TA_CENTER); always on the top of the cell (TA_TOP).
enum class TextAlign { Left = 0, Right = 2, Center = 6 };
// SRCCOPY, SRCAND, SRCPAINT; Over draws with the source's alpha.
enum class RasterOp { Copy, And, Paint, Over };

class DrawContext
{
public:
    // Paints through a painter that the caller has begun (for example in a paint event).
    explicit DrawContext(QPainter *painter);
    // Begins and owns a painter on the device.
    explicit DrawContext(QPaintDevice *device);
    ~DrawContext();
    DrawContext(const DrawContext &) = delete;
    DrawContext &operator=(const DrawContext &) = delete;

    QPainter *painter() const { return m_painter; }
    QPaintDevice *device() const;
    bool isActive() const;
    // The destination image when the device is one.
    QImage *image() const;
    // Images and windows: bytewise raster operations work there.
    bool isRaster() const;

    // Resolution in logical units per inch: 96 for the screen, windows,
    // images and recorded pictures; the device's own for a printer.
    int LOGPIXELSX() const { return m_dpiX; }
    int LOGPIXELSY() const { return m_dpiY; }

    void selectFont(const LogFont &font);
    const LogFont &font() const { return m_font; }
    QFont qfont() const;
    void setTextColor(const QColor &c) { m_textColor = c; }
    QColor textColor() const { return m_textColor; }
    void setBkMode(BkMode mode) { m_bkMode = mode; }
    BkMode bkMode() const { return m_bkMode; }
    void setTextAlign(TextAlign a) { m_align = a; }
    TextAlign textAlign() const { return m_align; }
    void setBkColor(const QColor &c) { m_bkColor = c; }
    QColor bkColor() const { return m_bkColor; }
    void setPen(const QPen &pen);
    void setBrush(const QBrush &brush);

    // Size of the text's cell in the selected font, unrotated.
    QSize textExtent(const QString &text) const;
    // Draws a line of text with the top of its cell at (x, y) (by default the
    // top-left corner), turned by the font's escapement (900 runs upward,
    // 2700 downward); a new context draws over an opaque white cell.
    void textOut(int x, int y, const QString &text);

    // Stretches the whole image into dest (nearest neighbour). RasterOp::And
    // and Paint combine bitwise on images and windows; on printers and
    // recorded pictures And lets white show what lies beneath and draws the
    // rest over it, and Paint draws over.
    bool stretchImage(const QRect &dest, const QImage &source, RasterOp op);

    // Outline with the pen, inside filled with the brush; with a one-pixel pen
    // the outline covers exactly r's pixels, as GDI's Rectangle does.
    void rectangle(const QRect &r);
    void fillRect(const QRect &r, const QColor &c);
    void line(QPoint from, QPoint to);

private:
    class PreparedFont;
    static std::shared_ptr<PreparedFont> prepared(const LogFont &font, int deviceDpi, const QPaintDevice *device);
    std::unique_ptr<QPainter> m_owned;
    QPainter *m_painter = nullptr;
    int m_dpiX = SCREEN_DPI;
    int m_dpiY = SCREEN_DPI;
    int m_deviceDpi = 0; // what the device's fonts are measured at; 0 without a device
    LogFont m_font;
    std::shared_ptr<PreparedFont> m_prepared;
    QColor m_textColor = Qt::black;
    QColor m_bkColor = Qt::white;
    BkMode m_bkMode = BkMode::Opaque;
    TextAlign m_align = TextAlign::Left;
    void init();
};

} // namespace pv::gui
