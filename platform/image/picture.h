#pragma once
// Our image layer over GraphicsMagick: picture files (BMP, JPG, PCX, TIF and
// whatever else the library reads) become 32-bit images in memory order
// blue, green, red, fourth byte: QImage::Format_RGB32 for an opaque picture,
// Format_ARGB32 (not premultiplied) for one with transparent parts. Bitmaps
// are read by our own reader (bmp.h), the rest by the library.
#include <QColor>
#include <QImage>
#include <QString>

#include <cstddef>

namespace pv::image {

// The key colour of frame pictures: a pixel with exactly these three colour
// bytes is transparent, whatever its fourth byte.
inline constexpr QRgb KeyColour = 0xDCC4DF;   // red 220, green 196, blue 223

inline bool isKeyPixel(QRgb p) { return (p & 0xFFFFFFu) == KeyColour; }

// Largest picture the layer accepts: 36 million pixels (a letter page
// scanned at 600 dpi, with room), no side over 30,000. Bigger ones count as
// unreadable and are refused from their header, before decoding.
inline constexpr std::size_t MaxPixels = std::size_t(6000) * 6000;
inline constexpr std::size_t MaxSide = 30000;

// Initialises GraphicsMagick; every function below calls it, only the first call does anything.
void initialise();

// Loads a picture file as a 32-bit image; a null image when the file is
// missing, unreadable, truncated, corrupt, empty or too large (its size is
// read from its header and checked before any pixel is decoded).
QImage load(const QString &path);

// Why load() gives a null image for a file, so that a user who chose it can
// be told.
enum class Unreadable { None, Missing, NotAPicture, Damaged, TooLarge };
Unreadable whyUnreadable(const QString &path);

// While one of these lives, load() keeps what it read and hands it out again
// for the same file unchanged (same size and modification time). A print
// run holds one so that thousands of tickets do not decode the same picture
// thousands of times; outside it every load reads the file afresh.
class ScopedLoadCache
{
public:
    ScopedLoadCache();
    ~ScopedLoadCache();
    ScopedLoadCache(const ScopedLoadCache &) = delete;
    ScopedLoadCache &operator=(const ScopedLoadCache &) = delete;
};

// Writes an image; the file name's extension picks the format (bmp, jpg,
// pcx, tif, png ...). False on failure.
bool save(const QImage &image, const QString &path);

// The image turned clockwise by whole degrees (the picture kit's positive
// angles), on a canvas large enough to hold it; corners that the picture
// leaves uncovered take the background, its own transparent parts stay
// transparent. A null image stays null.
QImage rotated(const QImage &image, int degrees, QColor background = Qt::white);

// The same colours as an opaque picture (Format_RGB32): every fourth byte 255.
QImage opaque(QImage image);

// A copy in which key pixels are fully transparent and every other pixel
// keeps its own transparency, for drawing with alpha instead of raster
// operations.
QImage keyTransparent(const QImage &image);

} // namespace pv::image
