#pragma once
// Our own reader of Windows and OS/2 1.x bitmaps. The library's reader takes
// a 24-bit picture with the newer headers for one with a fourth channel of
// garbage, refuses top-down bit-field pictures and darkens 16-bit white; a
// picture must look the same wherever it is shown, so every variant of the
// format that pictures come in is read here, byte by byte as the headers say.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

class QIODevice;

namespace pv::image::bmp {

// What the headers say, read before any pixel is.
struct Layout
{
    QSize size;                  // width and height, height always positive
    bool topDown = false;
    int bits = 0;                // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = 0;
    std::uint32_t masks[4] = {}; // red, green, blue, alpha (16 and 32 bits)
    bool alphaMask = false;      // the fourth mask is meant as transparency
    QList<QRgb> palette;         // 1, 4 and 8 bits
    std::uint32_t dataOffset = 0;
    bool damaged = false;        // headers that contradict themselves or the file
};

// The file's first bytes (the headers and colour table; 2 KB hold them) and
// its size. Nothing when the file is no bitmap this reader takes (an OS/2
// 2.x bitmap, an embedded JPEG or PNG): the library reads those.
std::optional<Layout> readLayout(const QByteArray &head, qint64 fileSize);

// The pixels, read from the device at the layout's data offset. The layout
// must have passed the picture size limits. Opaque pictures come as
// Format_RGB32, pictures with a transparency channel as Format_ARGB32; null
// for pixel data cut short or malformed.
QImage decode(QIODevice &file, const Layout &layout);

} // namespace pv::image::bmp
