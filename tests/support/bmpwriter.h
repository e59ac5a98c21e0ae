#pragma once
// Bitmap files written byte by byte, so that every variant of the format is
// known exactly: the header kinds (core 12, info 40, V4 108, V5 124), every
// bit depth, both row orders, run-length and bit-field pixels. The later
// headers carry the masks ImageMagick and GIMP write, transparency mask
// included, even where the pixels have no fourth byte.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace pvtest::bmp {

enum class Packing { Plain, RunLength, BitFields };

struct Variant
{
    int header = 40;          // 12, 40, 108 or 124
    int bits = 24;            // 1, 4, 8, 16, 24 or 32
    Packing packing = Packing::Plain;
    bool topDown = false;
    bool alpha = false;       // 32-bit bit fields with a transparency byte that varies

    QString name() const;     // a file name: "h124-b24-plain-up.bmp"
};

// Every variant a picture may come in (top-down rows only where the format
// allows them: not with run-length pixels, not with the core header).
std::vector<Variant> everyVariant();

// The picture the variant's file holds, in the colours a reader must give:
// Format_RGB32, or Format_ARGB32 for a variant with transparency. Seven by
// five pixels, so that rows carry filler and nibbles and bits share bytes.
QImage expected(const Variant &v);

// Colour i of the colour table of a depth of 1, 4 or 8 bits.
QRgb tableColour(int bits, int index);

// The file's bytes.
QByteArray write(const Variant &v);

// Writes the file; false when it cannot.
bool writeFile(const Variant &v, const QString &path);

// A picture with transparency as a 32-bit bitmap with a transparency mask
// (V5 header, bit fields), as image editors write one.
bool writeTransparent(const QImage &picture, const QString &path);

} // namespace pvtest::bmp
