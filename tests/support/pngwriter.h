#pragma once
// PNG files written chunk by chunk, so that a test knows exactly how a file
// says which parts are transparent: an alpha channel, or one colour (a tRNS
// chunk) on an RGB, grey or palette picture, at 8 or 16 bits.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace pvtest::png {

// A chunk with its length and checksum.
QByteArray chunk(const char *type, const QByteArray &body);

// The signature, IHDR, the rows deflated into one IDAT, IEND; extra goes
// between IHDR and IDAT (a PLTE or tRNS chunk).
QByteArray file(quint32 width, quint32 height, int bitDepth, int colourType, const QByteArray &rows,
                const QByteArray &extra = {});

enum class OneColour { Rgb8, Rgb16, Grey8, Palette8 };

// The picture with its fully transparent pixels written in the key colour
// and marked by a tRNS chunk that names that colour; every other pixel
// opaque. For Grey8 the picture's grey levels (its red bytes) are written
// and the key is a grey level; for Palette8 at most 255 colours besides
// the key. False when the file cannot be written.
bool writeOneColourTransparent(const QImage &picture, QRgb key, OneColour kind, const QString &path);

} // namespace pvtest::png
