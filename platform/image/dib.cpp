/*
 * Builds and inspects packed DIBs held in a QByteArray and wraps them in a BMP file header. The
 * readers decode little-endian fields and return 0 for a field that runs past the array; the
 * writers append little-endian fields. dibFromImage always produces a 40-byte header with 24-bit
 * rows. DIBCOLORS and DIBPALBYTES size the colour table from the header, and bmpFileBytes uses
 * them to compute the offset of the pixels. DIBWRITEBMP hands the finished bytes to
 * dbf::io::replaceFile.
 */
#include "platform/image/dib.h"

#include "platform/dbf/fileio.h"

namespace pv::image {

namespace {

// A field past the end reads as 0, so an empty DIB is never taken for a 40-byte header.
std::uint32_t u32(const QByteArray &b, int at)
{
    if (at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t u16(const QByteArray &b, int at)
{
    if (at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return std::uint16_t(p[0] | p[1] << 8);
}

void put32(QByteArray &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void put16(QByteArray &b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

std::uint32_t coloursForBits(int bits)
{
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

} // namespace

QByteArray dibFromImage(const QImage &source)
{
    // Converting to RGB32 lets each pixel be read as one QRgb. A null source stays null and gives
    // an empty result.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Each row of three-byte pixels is padded to four bytes: a width of 5 takes 15 bytes, padded
    // to 16.
    const int w = image.width(), h = image.height();
    // 24 bits per pixel: every reader takes them as opaque colour, where a
    // fourth byte is read as transparency by some.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray dib;
    dib.reserve(40 + qsizetype(stride) * h);
    put32(dib, 40);
    put32(dib, std::uint32_t(w));
    put32(dib, std::uint32_t(h)); // positive: rows bottom-up
    put16(dib, 1);                // planes
    put16(dib, 24);               // bits per pixel
    put32(dib, 0);                // BI_RGB
    // Image size field: the padded rows only, since there is no colour table.
    put32(dib, std::uint32_t(stride) * std::uint32_t(h));
    put32(dib, 3780);             // 96 dots per inch, in pixels per metre
    put32(dib, 3780);
    put32(dib, 0);                // colours used
    put32(dib, 0);                // colours important
    // Writes the image's last row first, each pixel as blue, green, red.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            dib.append(char(qBlue(p)));
            dib.append(char(qGreen(p)));
            dib.append(char(qRed(p)));
        }
        // Pads each row out to the stride.
        dib.append(stride - w * 3, '\0');
    }
    return dib;
}

// Any header size other than 40 is treated as the old 12-byte layout.
bool DIBISWIN(const QByteArray &dib) { return u32(dib, 0) == 40; }

std::uint32_t DIBCOLORS(const QByteArray &dib)
{
    if (DIBISWIN(dib)) {
        // A nonzero colours-used count at offset 32 wins. Otherwise the depth at offset 14
        // decides, and 24 bits give no table.
        if (const std::uint32_t used = u32(dib, 32))
            return used;
        return coloursForBits(u16(dib, 14));
    }
    // The old header keeps its depth at offset 10.
    return coloursForBits(u16(dib, 10));
}

// Entries are four bytes with the 40-byte header and three with the old one. An 8-bit 40-byte DIB
// with no count gives 256 * 4 = 1024.
std::uint32_t DIBPALBYTES(const QByteArray &dib) { return DIBCOLORS(dib) * (DIBISWIN(dib) ? 4 : 3); }

QByteArray bmpFileBytes(const QByteArray &dib)
{
    // Twelve bytes is the smallest header.
    if (dib.size() < 12)
        return {};
    QByteArray out;
    out.reserve(14 + dib.size());
    out.append("BM", 2);
    // The file size counts the 14-byte file header.
    put32(out, std::uint32_t(dib.size()) + 14);
    put16(out, 0);
    put16(out, 0);
    // Pixels follow both headers and the table. Output from dibFromImage gives 14 + 40 + 0 = 54.
    put32(out, 14 + u32(dib, 0) + DIBPALBYTES(dib));
    out.append(dib);
    return out;
}

bool DIBWRITEBMP(const QByteArray &dib, const QString &path)
{
    const QByteArray bytes = bmpFileBytes(dib);
    if (bytes.isEmpty())
        return false;
    // The replacement keeps the mode that modeOf reports for path.
    return dbf::io::replaceFile(path, bytes, dbf::io::modeOf(path));
}

} // namespace pv::image
