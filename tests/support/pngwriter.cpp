/*
 * Builds PNG files byte by byte for tests. chunk frames a body with its big-endian length and a
 * CRC over type and body. file lays out the signature, IHDR, the caller's extra chunks, one IDAT
 * of the deflated rows and an empty IEND. writeOneColourTransparent turns a picture into
 * unfiltered rows of the chosen kind, adds the tRNS chunk (and PLTE for a palette) that names its
 * key colour, and hands both to file. The checksum and 16-bit helpers stay private to this file.
 */
#include "tests/support/pngwriter.h"

#include <QFile>
#include <QList>
#include <QtEndian>

namespace pvtest::png {

namespace {

// Bitwise CRC-32 as PNG chunks carry it: start from all ones, fold in each byte low bit first, and
// invert at the end. 0u - (c & 1u) is all ones when the bit shifted out is 1 and zero otherwise,
// so the polynomial is XORed in only then, without a branch.
quint32 crc32(const QByteArray &data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Two bytes, most significant first, as 16-bit samples and tRNS values need.
QByteArray be16(quint16 v)
{
    QByteArray out(2, '\0');
    qToBigEndian<quint16>(v, out.data());
    return out;
}

} // namespace

QByteArray chunk(const char *type, const QByteArray &body)
{
    const QByteArray typed = QByteArray(type) + body;
    QByteArray out(4, '\0');
    // The length counts the body only; the CRC below covers type and body but not the length.
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(typed), crc.data());
    return out + crc;
}

QByteArray file(quint32 width, quint32 height, int bitDepth, int colourType, const QByteArray &rows,
                const QByteArray &extra)
{
    // Bytes 10 to 12 stay zero from the fill: deflate compression, adaptive filtering and no
    // interlace.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = char(bitDepth);
    ihdr[9] = char(colourType);
    // What is left after the four bytes is a zlib stream, which is the form IDAT holds.
    const QByteArray zlib = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + extra + chunk("IDAT", zlib)
           + chunk("IEND", {});
}

bool writeOneColourTransparent(const QImage &picture, QRgb key, OneColour kind, const QString &path)
{
    // Converted so that pixel() reports alpha the same way whatever format the picture came in.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    const auto colourAt = [&](int x, int y) {
        const QRgb p = src.pixel(x, y);
        // Only fully transparent pixels take the key. Any other alpha is dropped, so
        // half-transparent pixels come out opaque.
        return qAlpha(p) == 0 ? key : p;
    };
    // Palette entry 0 is the key without its alpha, so every transparent pixel gets index 0.
    QList<QRgb> palette{key & 0xFFFFFFu};
    QByteArray rows;
    for (int y = 0; y < src.height(); ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = colourAt(x, y);
            switch (kind) {
            case OneColour::Rgb8:
                rows += char(qRed(c));
                rows += char(qGreen(c));
                rows += char(qBlue(c));
                break;
            case OneColour::Rgb16:
                // Multiplying by 257 spreads 0..255 over 0..65535: 255 gives 65535 and 128 gives
                // 32896.
                rows += be16(quint16(qRed(c) * 257)) + be16(quint16(qGreen(c) * 257)) + be16(quint16(qBlue(c) * 257));
                break;
            case OneColour::Grey8:
                rows += char(qRed(c));
                break;
            case OneColour::Palette8: {
                qsizetype index = palette.indexOf(c & 0xFFFFFFu);
                if (index < 0) {
                    // The index is one byte, so a 257th distinct colour cannot be written; the
                    // function returns false and nothing is saved.
                    if (palette.size() == 256)
                        return false;
                    index = palette.size();
                    palette.append(c & 0xFFFFFFu);
                }
                rows += char(index);
                break;
            }
            }
        }
    }
    const auto w = quint32(src.width()), h = quint32(src.height());
    QByteArray bytes;
    switch (kind) {
    case OneColour::Rgb8:
        // For colour type 2, tRNS holds three 16-bit samples even at 8 bits, so each 8-bit key
        // byte goes into the low byte.
        bytes = file(w, h, 8, 2, rows, chunk("tRNS", be16(qRed(key)) + be16(qGreen(key)) + be16(qBlue(key))));
        break;
    case OneColour::Rgb16:
        bytes = file(w, h, 16, 2, rows,
                     chunk("tRNS", be16(quint16(qRed(key) * 257)) + be16(quint16(qGreen(key) * 257))
                                       + be16(quint16(qBlue(key) * 257))));
        break;
    case OneColour::Grey8:
        // Colour type 0 takes one 16-bit grey level. The key's red byte stands for it, as the
        // rows' red bytes do.
        bytes = file(w, h, 8, 0, rows, chunk("tRNS", be16(qRed(key))));
        break;
    case OneColour::Palette8: {
        QByteArray plte, alpha;
        for (QRgb c : palette) {
            plte += char(qRed(c));
            plte += char(qGreen(c));
            plte += char(qBlue(c));
            alpha += char(alpha.isEmpty() ? 0 : 255); // entry 0 is the key
        }
        // PLTE lists every colour met, in palette order, and tRNS gives one alpha per entry: 0 for
        // the key and 255 for the rest.
        bytes = file(w, h, 8, 3, rows, chunk("PLTE", plte) + chunk("tRNS", alpha));
        break;
    }
    }
    QFile out(path);
    // A short write counts as failure. The file is closed when out goes out of scope.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

} // namespace pvtest::png
