/*
 * Converts between Windows-1252 bytes and QString, one byte per UTF-16 unit. Decoding looks up
 * bytes 0x80..0x9F in kHigh and takes every other byte as its own code point. Encoding reverses
 * that and writes '?' for anything neither the table nor those ranges hold.
 */
#include "platform/dbf/cp1252.h"

#include <array>

namespace pv::dbf {

namespace {

// 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value
// so that any byte survives a round trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Units below 0x80 or in 0xA0..0xFF are written as their own value; any other unit is searched for
// in kHigh, and index i gives byte 0x80 + i.
char encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QString fromCp1252(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar *p = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        p[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

qsizetype toCp1252(const QString &text, char *o, qsizetype max, bool *lossless)
{
    qsizetype n = 0;
    const QChar *in = text.constData();
    const qsizetype size = text.size();
    // Encoding stops once max bytes are written, even if text remains; the count returned tells
    // how far it got.
    for (qsizetype i = 0; i < size && n < max; ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80) {
            o[n++] = char(c);
            continue;
        }
        // A surrogate pair is consumed as one character. The high surrogate matches no range or
        // table entry, so it yields a single '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < size && in[i + 1].isLowSurrogate())
            ++i; // one character, one '?'
        const char e = encodeOne(c);
        if (e == '?' && lossless)
            *lossless = false;
        o[n++] = e;
    }
    return n;
}

QByteArray toCp1252(const QString &text)
{
    // One byte per UTF-16 unit is an upper bound. A surrogate pair writes only one byte, so the
    // array is cut to the count returned.
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(toCp1252(text, out.data(), out.size()));
    return out;
}

} // namespace pv::dbf
