/*
 * Builds bitmap files byte by byte for tests, together with the picture a reader should decode
 * from each. A Variant drives both sides: indexAt and storedAt give each pixel's stored value,
 * plainRow, runRow and pixelData pack those values into rows, and expected rebuilds the same
 * pixels at full channel width, so file and expectation come from one source. write joins the file
 * header, info header, colour table and pixel data, taking every offset and size from the parts it
 * has built. writeTransparent writes any picture as a 32-bit V5 bit-field file.
 */
#include "tests/support/bmpwriter.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace pvtest::bmp {

namespace {

// An odd width makes rows need filler: at 24 bits a row is 21 bytes, padded to 24, and at 4 bits
// seven nibbles fill four bytes.
constexpr int W = 7, H = 5;

// Little-endian; bits above the low 16 are dropped.
void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// Low half first, so all four bytes come out little-endian.
void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The 1-bit table is fixed; deeper tables hold 2^bits entries (16 or 256), each channel masked
// into 0..255.
QList<QRgb> palette(int bits)
{
    if (bits == 1)
        return {qRgb(20, 40, 60), qRgb(240, 220, 200)};
    QList<QRgb> p;
    for (int i = 0; i < (1 << bits); ++i)
        p << qRgb((i * 53 + 7) & 255, (i * 97 + 3) & 255, (255 - i * 13) & 255);
    return p;
}

// The modulo keeps every index inside the table, e.g. 4 bits at x=3, y=2 gives (3+4)%16 = 7.
int indexAt(int x, int y, int bits)
{
    switch (bits) {
    case 1: return (x + y) % 2;
    case 4: return (x + 2 * y) % 16;
    default: return (x * 37 + y * 11 + 200) % 256;
    }
}

// Channel values at their stored width: white at the top-left corner, so
// that a reader that does not widen a narrow channel to full shows it.
struct Stored
{
    int r, g, b, a;
};

// The 16-bit corner holds each field's maximum, 31 or 63. Transparency runs from 0 in the first
// column to 255 in the last, and between them stays below 256, e.g. x=5, y=4 gives 180+20 = 200.
Stored storedAt(const Variant &v, int x, int y)
{
    const bool corner = x == 0 && y == 0;
    if (v.bits == 16) {
        const bool wideGreen = v.packing == Packing::BitFields; // 5-6-5 fields, else 5-5-5
        if (corner)
            return {31, wideGreen ? 63 : 31, 31, 255};
        return {(x * 5 + y * 3) % 32, wideGreen ? (x * 9 + y * 5) % 64 : (x * 2 + y * 9) % 32, (31 - x * 4 - y) & 31,
                255};
    }
    const int a = !v.alpha ? 255 : x == 0 ? 0 : x == W - 1 ? 255 : x * 36 + y * 5;
    if (corner)
        return {255, 255, 255, a};
    return {(x * 40 + y * 7) & 255, (y * 50 + x * 3) & 255, (x * y * 13 + 5) & 255, a};
}

// Scales with rounding to 0..255: a 5-bit 16 gives (4080+15)/31 = 132, and 31 gives 255.
int widened(int value, int width)
{
    const int max = (1 << width) - 1;
    return (value * 255 + max / 2) / max;
}

// Indices fill each byte from the high bits down. A part byte is shifted left, so 1-bit rows of 7
// pixels become one byte ending in a zero bit before the padding.
QByteArray plainRow(const Variant &v, int y)
{
    QByteArray row;
    if (v.bits <= 8) {
        int acc = 0, used = 0;
        for (int x = 0; x < W; ++x) {
            acc = (acc << v.bits) | indexAt(x, y, v.bits);
            used += v.bits;
            if (used == 8) {
                row.append(char(acc));
                acc = used = 0;
            }
        }
        if (used)
            row.append(char(acc << (8 - used)));
    } else {
        for (int x = 0; x < W; ++x) {
            const Stored s = storedAt(v, x, y);
            if (v.bits == 16) {
                // 5-6-5 puts red at bit 11; 5-5-5 puts it at bit 10 and leaves the top bit zero.
                put16(row, v.packing == Packing::BitFields ? quint32(s.r << 11 | s.g << 5 | s.b)
                                                           : quint32(s.r << 10 | s.g << 5 | s.b));
            } else if (v.bits == 24) {
                row.append(char(s.b)).append(char(s.g)).append(char(s.r));
            } else if (v.packing == Packing::BitFields && !v.alpha) {
                // Fields in the other order than the plain pixels', so that
                // a reader that ignores the masks shows it.
                row.append(char(s.r)).append(char(s.g)).append(char(s.b)).append('\0');
            } else {
                // With no transparency the fourth byte is written as zero.
                row.append(char(s.b)).append(char(s.g)).append(char(s.r)).append(char(v.alpha ? s.a : 0));
            }
        }
    }
    while (row.size() % 4)
        row.append('\0');
    return row;
}

// One row of runs: the first three pixels in absolute mode, the rest as
// repeated runs.
QByteArray runRow(const Variant &v, int y)
{
    QByteArray row;
    const bool four = v.bits == 4;
    // Escape 0 with count 3 opens an absolute run of three pixels. At 4 bits they take two bytes,
    // an even count, so no filler is needed.
    row.append('\0').append('\3');
    if (four) {
        row.append(char(indexAt(0, y, 4) << 4 | indexAt(1, y, 4)));
        row.append(char(indexAt(2, y, 4) << 4));
    } else {
        for (int x = 0; x < 3; ++x)
            row.append(char(indexAt(x, y, 8)));
        row.append('\0'); // absolute runs end on a word boundary
    }
    // At 4 bits pixels 3 to 6 go out as two runs of count 2, each alternating its two nibbles; at
    // 8 bits each pixel is its own run of count 1.
    for (int x = 3; x < W;) {
        if (four && x + 1 < W) {
            row.append('\2').append(char(indexAt(x, y, 4) << 4 | indexAt(x + 1, y, 4)));
            x += 2;
        } else {
            row.append('\1').append(char(four ? indexAt(x, y, 4) << 4 : indexAt(x, y, 8)));
            x += 1;
        }
    }
    return row;
}

QByteArray pixelData(const Variant &v)
{
    QByteArray data;
    for (int r = 0; r < H; ++r) {
        // Bottom-up files store the last picture row first.
        const int y = v.topDown ? r : H - 1 - r;
        if (v.packing == Packing::RunLength) {
            data += runRow(v, y);
            // Run-length rows are not padded to four bytes; each ends with escape 0,0, and the
            // last ends with 0,1 instead.
            data.append('\0').append(r == H - 1 ? '\1' : '\0'); // end of line, end of picture
        } else {
            data += plainRow(v, y);
        }
    }
    return data;
}

// Masks as stored: the real ones for bit fields, else what the newer
// headers carry by default, transparency byte included.
std::array<quint32, 4> masksOf(const Variant &v)
{
    if (v.packing != Packing::BitFields)
        return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    if (v.bits == 16)
        return {0xF800, 0x07E0, 0x001F, 0};
    if (v.alpha)
        return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Red sits in the low byte here, matching plainRow's R, G, B, 0 byte order.
    return {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
}

} // namespace

QRgb tableColour(int bits, int index)
{
    // QList::value returns 0 for an index outside the table. The table is rebuilt on every call.
    return palette(bits).value(index);
}

QString Variant::name() const
{
    // e.g. header 40, 8 bits, run-length, bottom-up gives "h40-b8-rle-up.bmp".
    const char *packed = packing == Packing::Plain ? "plain" : packing == Packing::RunLength ? "rle" : "fields";
    return QStringLiteral("h%1-b%2-%3-%4%5.bmp")
        .arg(header)
        .arg(bits)
        .arg(QLatin1String(packed), QLatin1String(topDown ? "down" : "up"), QLatin1String(alpha ? "-alpha" : ""));
}

std::vector<Variant> everyVariant()
{
    std::vector<Variant> out;
    // The core header keeps the default plain, bottom-up packing.
    for (int bits : {1, 4, 8, 24})
        out.push_back({12, bits});
    // 4 core variants plus 18 per later header makes 58 in all.
    for (int header : {40, 108, 124}) {
        for (bool down : {false, true}) {
            for (int bits : {1, 4, 8, 16, 24, 32})
                out.push_back({header, bits, Packing::Plain, down});
            for (int bits : {16, 32})
                out.push_back({header, bits, Packing::BitFields, down});
        }
        out.push_back({header, 4, Packing::RunLength});
        out.push_back({header, 8, Packing::RunLength});
    }
    return out;
}

QImage expected(const Variant &v)
{
    // Up to 8 bits colours come from the table; 16 bits are widened per field; 24 and 32 bits take
    // the stored bytes as they are.
    QImage out(W, H, v.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QList<QRgb> table = v.bits <= 8 ? palette(v.bits) : QList<QRgb>();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (v.bits <= 8) {
                out.setPixel(x, y, table[indexAt(x, y, v.bits)]);
                continue;
            }
            const Stored s = storedAt(v, x, y);
            if (v.bits == 16) {
                const bool wideGreen = v.packing == Packing::BitFields;
                out.setPixel(x, y, qRgb(widened(s.r, 5), widened(s.g, wideGreen ? 6 : 5), widened(s.b, 5)));
            } else {
                out.setPixel(x, y, qRgba(s.r, s.g, s.b, s.a));
            }
        }
    }
    return out;
}

QByteArray write(const Variant &v)
{
    const QByteArray data = pixelData(v);
    // 1 marks 8-bit runs, 2 marks 4-bit runs, 3 marks bit fields and 0 marks plain pixels.
    const quint32 compression = v.packing == Packing::RunLength ? (v.bits == 8 ? 1 : 2)
                                : v.packing == Packing::BitFields ? 3
                                                                  : 0;
    QByteArray info;
    // The core header uses 16-bit width and height and ends after the depth.
    if (v.header == 12) {
        put32(info, 12);
        put16(info, W);
        put16(info, H);
        put16(info, 1);
        put16(info, quint32(v.bits));
    } else {
        put32(info, quint32(v.header));
        put32(info, W);
        // A negative height marks top-down rows.
        put32(info, quint32(v.topDown ? -H : H));
        put16(info, 1);
        put16(info, quint32(v.bits));
        put32(info, compression);
        put32(info, quint32(data.size()));
        // 2835 pixels per metre for both axes.
        put32(info, 2835);
        put32(info, 2835);
        // Zero colours used and important, so the full 2^bits table is meant.
        put32(info, 0);
        put32(info, 0);
        const auto masks = masksOf(v);
        // 40 + 16 bytes of masks + 4 for the colour space + 48 of endpoints and gammas = 108; the
        // intent and 12 more bytes reach 124.
        if (v.header >= 108) {
            for (quint32 m : masks)
                put32(info, m);
            put32(info, 0x73524742); // "sRGB"
            info.append(QByteArray(36 + 12, '\0'));
            if (v.header == 124) {
                put32(info, 4);
                info.append(QByteArray(12, '\0'));
            }
        } else if (compression == 3) {
            for (int i = 0; i < 3; ++i)
                put32(info, masks[size_t(i)]);
        }
    }
    QByteArray colours;
    if (v.bits <= 8) {
        for (QRgb c : palette(v.bits)) {
            colours.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            // The core header's table entries have three bytes, the others four.
            if (v.header != 12)
                colours.append('\0');
        }
    }
    QByteArray file("BM");
    // 14 is the file header, so pixel data starts right after the header and table.
    const quint32 offset = quint32(14 + info.size() + colours.size());
    put32(file, offset + quint32(data.size()));
    put32(file, 0);
    put32(file, offset);
    return file + info + colours + data;
}

namespace {
// Fails if the open, a short write or the flush fails; the file closes when f goes out of scope.
bool writeBytes(const QByteArray &bytes, const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}
} // namespace

bool writeFile(const Variant &v, const QString &path)
{
    return writeBytes(write(v), path);
}

bool writeTransparent(const QImage &picture, const QString &path)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray data;
    // Rows go bottom-up to match the positive height. Each pixel goes out little-endian, as bytes
    // B, G, R, A, which the masks below describe.
    for (int y = argb.height() - 1; y >= 0; --y)
        for (int x = 0; x < argb.width(); ++x)
            put32(data, argb.pixel(x, y));
    QByteArray info;
    put32(info, 124);
    put32(info, quint32(argb.width()));
    put32(info, quint32(argb.height()));
    put16(info, 1);
    put16(info, 32);
    put32(info, 3);
    put32(info, quint32(data.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, 0);
    put32(info, 0);
    for (quint32 m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        put32(info, m);
    put32(info, 0x73524742);
    info.append(QByteArray(36 + 12, '\0'));
    put32(info, 4);
    info.append(QByteArray(12, '\0'));
    QByteArray file("BM");
    put32(file, quint32(14 + info.size() + data.size()));
    put32(file, 0);
    // No colour table, so pixels start at 14 + 124 = 138.
    put32(file, quint32(14 + info.size()));
    return writeBytes(file + info + data, path);
}

} // namespace pvtest::bmp
