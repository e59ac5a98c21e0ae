/*
 * Parses bitmap headers into a Layout and decodes the pixel data into a QImage. readLayout looks
 * only at the first bytes and the file size. It takes the 12-byte header and the 40, 52, 56, 108
 * and 124-byte headers, sets the channel masks for each depth, reads the colour table, and marks
 * damaged any layout whose sizes or offsets the file cannot hold. decode then seeks to dataOffset
 * and writes into a preallocated image, through readRuns for run-length data or readRows for plain
 * rows. Channel widens masked fields to eight bits, and an alpha channel that is not mixed is
 * dropped through opaque.
 */
#include "platform/image/bmp.h"

#include "platform/image/picture.h"

#include <QIODevice>

#include <algorithm>
#include <bit>
#include <limits>

namespace pv::image::bmp {

namespace {

constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5,
                        BI_ALPHABITFIELDS = 6;

// Little-endian. There is no bounds check, so callers test head.size() before each read.
std::uint32_t u16(const QByteArray &b, qsizetype at)
{
    return std::uint32_t(quint8(b[at])) | std::uint32_t(quint8(b[at + 1])) << 8;
}

std::uint32_t u32(const QByteArray &b, qsizetype at)
{
    return u16(b, at) | u16(b, at + 2) << 16;
}

// Depths each compression allows; any other compression value is refused, and readLayout then
// reports the layout as damaged.
bool validDepth(int bits, std::uint32_t compression)
{
    switch (compression) {
    case BI_RGB: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case BI_RLE8: return bits == 8;
    case BI_RLE4: return bits == 4;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: return bits == 16 || bits == 32;
    default: return false;
    }
}

// One colour channel of a 16- or 32-bit pixel, widened to eight bits so that
// a channel's full value is 255 whatever its width.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    // Mask 0x03E0 gives shift 5 and width 5.
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            width = std::bit_width(m >> shift);
        }
    }
    std::uint32_t operator()(std::uint32_t pixel) const
    {
        if (width == 0)
            return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        // A channel wider than eight bits keeps its top eight: a 10-bit 1023 gives 1023 >> 2 =
        // 255.
        if (width >= 8)
            return v >> (width - 8);
        // A narrower channel is scaled with rounding: a 5-bit 31 gives (7905 + 15) / 31 = 255, and
        // 16 gives (4080 + 15) / 31 = 132.
        const std::uint32_t max = (1u << width) - 1;
        return (v * 255 + max / 2) / max;
    }
};

} // namespace

std::optional<Layout> readLayout(const QByteArray &head, qint64 fileSize)
{
    // Eighteen bytes are needed to read the header size at offset 14. A missing signature means
    // the file is no bitmap, not a damaged one.
    if (head.size() < 18 || !head.startsWith("BM"))
        return std::nullopt;
    const std::uint32_t headerSize = u32(head, 14);
    Layout l;
    // Returns a copy with damaged set, keeping the fields read so far.
    auto damaged = [&l] {
        l.damaged = true;
        return l;
    };
    qsizetype paletteAt = 0;
    int entryBytes = 4;
    std::uint32_t coloursUsed = 0;
    if (headerSize == 12) {
        // OS/2 1.x and Windows 2: 16-bit sizes, three-byte colour entries, rows bottom-up.
        if (head.size() < 26)
            return damaged();
        // This header stores unsigned 16-bit sizes and has no compression field, so compression
        // stays BI_RGB.
        l.size = QSize(int(u16(head, 18)), int(u16(head, 20)));
        l.bits = int(u16(head, 24));
        if (l.bits == 16 || l.bits == 32)
            return damaged();
        paletteAt = 26;
        entryBytes = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (head.size() < 14 + qsizetype(headerSize))
            return damaged();
        const auto width = qint32(u32(head, 18));
        const auto height = qint32(u32(head, 22));
        l.bits = int(u16(head, 28));
        l.compression = u32(head, 30);
        coloursUsed = u32(head, 46);
        if (l.compression == BI_JPEG || l.compression == BI_PNG)
            return std::nullopt; // a file inside the file: the library's business
        // The most negative height has no positive counterpart, so it is refused along with
        // non-positive widths and a zero height.
        if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
            return damaged();
        // A negative height means the rows are stored top-down.
        l.topDown = height < 0;
        l.size = QSize(width, l.topDown ? -height : height);
        paletteAt = 14 + headerSize;
        // A plain info header carries its masks behind it; the later headers inside.
        qsizetype masksAt = 54;
        // Masks always start at 54, right after the 40-byte part. A 52-byte header holds three
        // masks and larger ones four. With a 40-byte header the bit-field masks follow it, which
        // moves the colour table back by 12 or 16 bytes.
        int maskCount = headerSize >= 56 ? 4 : headerSize >= 52 ? 3 : 0;
        if (headerSize == 40 && l.compression == BI_BITFIELDS)
            maskCount = 3, paletteAt += 12;
        else if (headerSize == 40 && l.compression == BI_ALPHABITFIELDS)
            maskCount = 4, paletteAt += 16;
        if (head.size() < masksAt + 4 * maskCount)
            return damaged();
        for (int i = 0; i < maskCount; ++i)
            l.masks[i] = u32(head, masksAt + 4 * i);
    } else {
        return std::nullopt; // OS/2 2.x and other rarities
    }
    if (l.size.isEmpty() || !validDepth(l.bits, l.compression))
        return damaged();
    // Run-length data must be bottom-up.
    if (l.topDown && (l.compression == BI_RLE8 || l.compression == BI_RLE4))
        return damaged();

    // Plain 16-bit pixels are five bits each of red, green and blue, with no alpha.
    if (l.compression == BI_RGB && l.bits == 16) {
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F, l.masks[3] = 0;
    } else if (l.compression == BI_RGB && l.bits == 32) {
        // The later headers may name a transparency byte even for plain pixels.
        const std::uint32_t alpha = headerSize >= 108 ? l.masks[3] : 0;
        l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF, l.masks[3] = alpha;
    } else if (l.compression == BI_BITFIELDS && headerSize < 56) {
        l.masks[3] = 0;
    }
    // A 16-bit pixel cannot hold a mask wider than 16 bits.
    if (l.bits == 16)
        for (std::uint32_t &m : l.masks)
            if (m > 0xFFFF)
                return damaged();
    // Only masked depths can carry transparency, and only through a nonzero fourth mask.
    l.alphaMask = (l.bits == 16 || l.bits == 32) && l.masks[3] != 0;

    const std::uint32_t offset = u32(head, 10);
    qsizetype paletteEnd = paletteAt;
    if (l.bits <= 8) {
        // The depth bounds the table: four bits give 16 entries, even when coloursUsed claims
        // more.
        const std::uint32_t full = 1u << l.bits;
        std::uint32_t count = coloursUsed == 0 ? full : std::min(coloursUsed, full);
        // The oldest header gives no count: the table runs up to the pixels.
        if (headerSize == 12 && offset > paletteAt)
            count = std::min(count, std::uint32_t((offset - paletteAt) / 3));
        // An 8-bit picture with a 40-byte header and 256 four-byte entries ends its table at 54 +
        // 1024 = 1078. The table must lie within both the bytes read and the file.
        paletteEnd = paletteAt + qsizetype(count) * entryBytes;
        if (paletteEnd > head.size() || paletteEnd > fileSize)
            return damaged();
        for (std::uint32_t i = 0; i < count; ++i) {
            const qsizetype at = paletteAt + qsizetype(i) * entryBytes;
            // Entries are stored blue, green, red.
            l.palette << qRgb(quint8(head[at + 2]), quint8(head[at + 1]), quint8(head[at]));
        }
    }
    // Some writers leave the offset out: the pixels follow the table.
    l.dataOffset = offset != 0 ? offset : std::uint32_t(paletteEnd);
    // The pixel data must start inside the file.
    if (l.dataOffset >= fileSize)
        return damaged();
    if (l.compression != BI_RLE8 && l.compression != BI_RLE4) {
        // Rows the file cannot hold make it damaged, however large they claim to be.
        const qint64 w = l.size.width(), h = l.size.height();
        // Row bits are rounded up to whole 32-bit words. A width of 3 at 24 bits is 72 bits, so
        // (72 + 31) / 32 * 4 = 12 bytes.
        const qint64 stride = (w * l.bits + 31) / 32 * 4;
        const qint64 available = fileSize - l.dataOffset;
        // Dividing instead of multiplying keeps stride times rows from overflowing for huge
        // claimed sizes.
        if (h > 1 && stride > available / (h - 1))
            return damaged();
        // The last row needs only its pixel bytes, not the padding after them.
        if (stride * (h - 1) + (w * l.bits + 7) / 8 > available)
            return damaged();
    }
    return l;
}

namespace {

QRgb colourAt(const Layout &l, std::uint32_t index)
{
    // An index past the colour table is the writer's mistake: black.
    return index < std::uint32_t(l.palette.size()) ? l.palette[qsizetype(index)] : qRgb(0, 0, 0);
}

bool readRows(QIODevice &file, const Layout &l, QImage &out)
{
    const qint64 w = l.size.width(), h = l.size.height();
    // rowBytes is the data a row holds; stride adds the padding to four bytes.
    const qint64 rowBytes = (w * l.bits + 7) / 8;
    const qint64 stride = (w * l.bits + 31) / 32 * 4;
    QByteArray row(stride, '\0');
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]), alpha(l.masks[3]);
    for (qint64 r = 0; r < h; ++r) {
        // The last row may come without its filler.
        const qint64 got = file.read(row.data(), stride);
        // A short row fails the whole decode, so no partial picture is returned.
        if (got < (r == h - 1 ? rowBytes : stride))
            return false;
        // Bottom-up file row r goes to image row h - 1 - r. The QRgb cast relies on the 32-bit
        // formats that decode creates.
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(int(l.topDown ? r : h - 1 - r)));
        const auto *b = reinterpret_cast<const quint8 *>(row.constData());
        switch (l.bits) {
        case 1:
        case 4:
        case 8: {
            // Pixels are packed from the most significant bits. At four bits, x = 0 takes shift 4
            // and x = 1 takes shift 0.
            const int per = 8 / l.bits;
            const std::uint32_t mask = (1u << l.bits) - 1;
            for (qint64 x = 0; x < w; ++x) {
                const int shift = 8 - l.bits * int(x % per + 1);
                line[x] = colourAt(l, (b[x / per] >> shift) & mask);
            }
            break;
        }
        case 24:
            // Pixels are stored in blue, green, red order.
            for (qint64 x = 0; x < w; ++x)
                line[x] = qRgb(b[3 * x + 2], b[3 * x + 1], b[3 * x]);
            break;
        case 16:
        case 32:
            for (qint64 x = 0; x < w; ++x) {
                // Assembles the little-endian pixel before the masks are applied.
                const std::uint32_t p = l.bits == 16 ? std::uint32_t(b[2 * x]) | std::uint32_t(b[2 * x + 1]) << 8
                                                     : std::uint32_t(b[4 * x]) | std::uint32_t(b[4 * x + 1]) << 8
                                                           | std::uint32_t(b[4 * x + 2]) << 16
                                                           | std::uint32_t(b[4 * x + 3]) << 24;
                // Without an alpha mask every pixel is opaque.
                line[x] = qRgba(int(red(p)), int(green(p)), int(blue(p)), l.alphaMask ? int(alpha(p)) : 255);
            }
            break;
        }
    }
    return true;
}

// Run-length pictures: bottom-up rows of runs and escapes. Pixels that the
// runs skip keep the first colour.
bool readRuns(QIODevice &file, const Layout &l, QImage &out)
{
    const qint64 w = l.size.width(), h = l.size.height();
    // Honest writers need at most two bytes a pixel and an end mark a row.
    const qint64 room = file.size() - file.pos();
    // Reading is capped at an honest writer's most. A 100 by 10 picture allows 2 * 102 * 10 + 16 =
    // 2056 bytes, or less when the device holds less.
    const QByteArray data = file.read(std::min(room, 2 * (w + 2) * h + 16));
    const auto *d = reinterpret_cast<const quint8 *>(data.constData());
    const qint64 n = data.size();
    // Pixels the runs never reach take colour index 0.
    out.fill(colourAt(l, 0));
    const bool four = l.bits == 4;
    qint64 x = 0, row = 0, at = 0;
    auto put = [&](std::uint32_t index) {
        // Pixels past the right edge or beyond the last row are dropped, but x still advances.
        if (x < w && row < h)
            reinterpret_cast<QRgb *>(out.scanLine(int(h - 1 - row)))[x] = colourAt(l, index);
        ++x;
    };
    while (row < h) {
        if (at + 2 > n)
            return false;
        const quint8 count = d[at], code = d[at + 1];
        at += 2;
        if (count > 0) {
            // A run stops once x passes w. For RLE4 the run alternates the high and low nibble of
            // code.
            for (int i = 0; i < count && x <= w; ++i)
                put(four ? (i % 2 == 0 ? code >> 4 : code & 0x0F) : code);
            continue;
        }
        // A zero count escapes: code 0 ends the row, 1 ends the picture, 2 is a move, and any
        // other value starts an absolute run of that many pixels.
        if (code == 0) {
            x = 0;
            ++row;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (at + 2 > n)
                return false;
            // The move clamps x to the width. A row past h simply ends the loop.
            x = std::min(x + d[at], w);
            row += d[at + 1];
            at += 2;
        } else {
            // RLE4 packs two pixels a byte, so 5 pixels take 3 bytes. The run is padded to an even
            // length, so 3 bytes advance at by 4.
            const qint64 bytes = four ? (code + 1) / 2 : code;
            if (at + bytes > n)
                return false;
            for (int i = 0; i < code && x <= w; ++i)
                put(four ? (i % 2 == 0 ? d[at + i / 2] >> 4 : d[at + i / 2] & 0x0F) : d[at + i]);
            at += bytes + (bytes & 1);
        }
    }
    return true;
}

} // namespace

QImage decode(QIODevice &file, const Layout &l)
{
    // A damaged or empty layout gives a null image.
    if (l.damaged || l.size.isEmpty())
        return {};
    QImage out(l.size, l.alphaMask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A null out means the pixel buffer could not be allocated.
    if (out.isNull() || !file.seek(l.dataOffset))
        return {};
    const bool runs = l.compression == BI_RLE8 || l.compression == BI_RLE4;
    if (!(runs ? readRuns(file, l, out) : readRows(file, l, out)))
        return {};
    if (!l.alphaMask)
        return out;
    // A fourth byte of zeros throughout is filler, not transparency; and a
    // picture opaque everywhere is an opaque picture.
    bool anyVisible = false, anyClear = false;
    // Scanning stops as soon as both kinds of pixel are seen.
    for (int y = 0; y < out.height() && !(anyVisible && anyClear); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(out.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            anyVisible |= qAlpha(line[x]) != 0;
            anyClear |= qAlpha(line[x]) != 255;
        }
    }
    // Alpha is kept only when it is mixed. An all-zero or all-255 fourth channel gives an opaque
    // picture.
    return anyVisible && anyClear ? out : opaque(std::move(out));
}

} // namespace pv::image::bmp
