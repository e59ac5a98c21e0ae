/*
 * Builds a minimal Windows executable in memory whose only section holds a resource tree leading
 * to one version resource, and can write it to a file. versionResource nests length-prefixed
 * blocks from a PeVersionSpec: VS_VERSION_INFO over StringFileInfo and, optionally, VarFileInfo.
 * peImage puts that blob behind a three-level resource directory and the DOS, COFF, optional and
 * section headers that point at it. Every multi-byte field is stored little-endian by put16 and
 * put32, which overwrite bytes that are already allocated.
 */
#pragma once
// Builds a small PE32 image with a version resource, byte by byte, so the
// version reader can be tested without any real program file.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace pvtest {

struct PeVersionSpec
{
    QList<QPair<QString, QString>> strings = {{QStringLiteral("FileVersion"), QStringLiteral("3.1.0.7")},
                                              {QStringLiteral("ProductVersion"), QStringLiteral("3.10")}};
    // The string-table key is separate from lang and codepage, which go only into the Translation
    // value, so a spec can make the two disagree.
    QString tableKey = QStringLiteral("040904b0");
    bool withTranslation = true;
    std::uint16_t lang = 0x0409;
    std::uint16_t codepage = 0x04b0;
    bool pe32plus = false; // the 64-bit optional header
};

namespace pe_detail {

inline void put16(QByteArray &b, qsizetype at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
inline void put32(QByteArray &b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void pad4(QByteArray &b)
{
    // Pads to a multiple of four counted from the start of b, which keeps offsets aligned as long
    // as each parent pads before it appends a child.
    while (b.size() % 4)
        b.append('\0');
}
inline QByteArray utf16z(const QString &s)
{
    QByteArray out;
    // Each QChar is one UTF-16 unit, written low byte first, and the two zero bytes end the
    // string.
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}
// One version block: header, key, padding, value, padding, children.
inline QByteArray block(const QString &key, const QByteArray &value, std::uint16_t valueLength,
                        std::uint16_t type, const QList<QByteArray> &children = {})
{
    QByteArray b(6, '\0');
    b.append(utf16z(key));
    pad4(b);
    b.append(value);
    for (const QByteArray &c : children) {
        pad4(b);
        b.append(c);
    }
    // The length is written last, so it covers the header, key, value and every child, but not any
    // padding a parent adds after it.
    put16(b, 0, std::uint16_t(b.size()));
    put16(b, 2, valueLength);
    put16(b, 4, type);
    return b;
}

} // namespace pe_detail

inline QByteArray versionResource(const PeVersionSpec &spec)
{
    using namespace pe_detail;
    QByteArray fixed(52, '\0');
    put32(fixed, 0, 0xFEEF04BD);
    QList<QByteArray> strings;
    for (const auto &kv : spec.strings) {
        const QByteArray v = utf16z(kv.second);
        // The value length counts UTF-16 units including the terminator: "3.10" takes 10 bytes, so
        // 5.
        strings.append(block(kv.first, v, std::uint16_t(v.size() / 2), 1));
    }
    const QByteArray table = block(spec.tableKey, {}, 0, 1, strings);
    QList<QByteArray> children{block(QStringLiteral("StringFileInfo"), {}, 0, 1, {table})};
    if (spec.withTranslation) {
        QByteArray pair(4, '\0');
        put16(pair, 0, spec.lang);
        put16(pair, 2, spec.codepage);
        children.append(block(QStringLiteral("VarFileInfo"), {}, 0, 1,
                              {block(QStringLiteral("Translation"), pair, 4, 0)}));
    }
    return block(QStringLiteral("VS_VERSION_INFO"), fixed, 52, 0, children);
}

// A PE32 image with one ".rsrc" section holding the version resource.
inline QByteArray peImage(const PeVersionSpec &spec = {})
{
    using namespace pe_detail;
    const QByteArray vs = versionResource(spec);
    constexpr std::uint32_t rsrcRva = 0x1000, rawPtr = 0x200;
    // Resource tree: type 16 -> name 1 -> language 0x409 -> data entry.
    QByteArray rsrc(0x58, '\0');
    // Each directory is a 16-byte header plus one 8-byte entry, 0x18 bytes in all: the ID-entry
    // count at +14, the id at +16 and the target at +20, where the high bit marks a further
    // directory.
    auto dir = [&](qsizetype at, std::uint32_t id, std::uint32_t target) {
        put16(rsrc, at + 14, 1);
        put32(rsrc, at + 16, id);
        put32(rsrc, at + 20, target);
    };
    dir(0x00, 16, 0x80000000u | 0x18);
    dir(0x18, 1, 0x80000000u | 0x30);
    dir(0x30, 0x409, 0x48);
    // The data entry's RVA points just past the 0x58-byte tree: 0x1000 + 0x58 = 0x1058, which the
    // section mapping below places at file offset 0x258.
    put32(rsrc, 0x48, rsrcRva + 0x58);
    put32(rsrc, 0x4C, std::uint32_t(vs.size()));
    rsrc.append(vs);
    pad4(rsrc);

    QByteArray img(rawPtr, '\0');
    img[0] = 'M';
    img[1] = 'Z';
    put32(img, 0x3C, 0x40);
    img[0x40] = 'P';
    img[0x41] = 'E';
    const qsizetype coff = 0x44;
    put16(img, coff, 0x14C);
    put16(img, coff + 2, 1);
    // The optional header is 224 bytes for PE32 or 240 for PE32+, and its directories start at 96
    // or 112. The resource directory, entry 2, comes 16 bytes after that start, and the 16 written
    // just before the directories is their count.
    const int optSize = spec.pe32plus ? 240 : 224;
    const qsizetype dirs = spec.pe32plus ? 112 : 96;
    put16(img, coff + 16, std::uint16_t(optSize));
    put16(img, coff + 18, 0x102);
    const qsizetype opt = coff + 20;
    put16(img, opt, spec.pe32plus ? 0x20B : 0x10B);
    put32(img, opt + dirs - 4, 16);
    put32(img, opt + dirs + 2 * 8, rsrcRva);
    put32(img, opt + dirs + 2 * 8 + 4, std::uint32_t(rsrc.size()));
    // The raw-data pointer 0x200 equals the size of the header area, so appending rsrc puts the
    // section exactly there.
    const qsizetype sec = opt + optSize;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        img[sec + i] = name[i];
    put32(img, sec + 8, std::uint32_t(rsrc.size()));
    put32(img, sec + 12, rsrcRva);
    put32(img, sec + 16, std::uint32_t(rsrc.size()));
    put32(img, sec + 20, rawPtr);
    img.append(rsrc);
    return img;
}

inline bool writePe(const QString &path, const PeVersionSpec &spec = {})
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(peImage(spec)) >= 0;
}

} // namespace pvtest
