/*
 * Reads the version resource from a Windows PE program file and parses its string table. Reader
 * does every bounds-checked little-endian read. readHeaders finds the section table and the
 * resource directory, rvaToOffset maps RVAs to file offsets, and findVersionResource walks the
 * type, name and language levels with findEntry to reach the raw version data.
 * parseVersionResource then walks the nested blocks with readBlock, first collecting the
 * translation and the string tables, then reading the table the translation names.
 * fileVersionString loads a file and looks up one string.
 */
#include "platform/version/versioninfo.h"

#include <QFile>

#include <cstdint>
#include <optional>

namespace pv::version {

namespace {

// Type id searched for at the top level of the resource tree.
constexpr std::uint32_t kRtVersion = 16;
// Index of the resource table among the optional header's data directories.
constexpr int kResourceDirIndex = 2;
// A program file with a version block is small; refuse anything absurd
// instead of reading it whole.
constexpr qint64 kMaxImageSize = 256 * 1024 * 1024;

// Bounds-checked little-endian reads over one byte range.
class Reader
{
public:
    // Keeps a reference, so the byte array must outlive the Reader.
    explicit Reader(const QByteArray &data) : m_data(data) {}
    qsizetype size() const { return m_data.size(); }
    bool has(qint64 offset, qint64 length) const
    {
        // Comparing length with size - offset avoids computing offset + length, which could
        // overflow; a range ending exactly at the end passes.
        return offset >= 0 && length >= 0 && offset <= m_data.size() && length <= m_data.size() - offset;
    }
    std::optional<std::uint16_t> u16(qint64 offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + offset);
        // Low byte first: bytes 0x34 0x12 give 0x1234.
        return std::uint16_t(p[0] | (p[1] << 8));
    }
    std::optional<std::uint32_t> u32(qint64 offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + offset);
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
            | (std::uint32_t(p[3]) << 24);
    }

private:
    const QByteArray &m_data;
};

struct Section
{
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
};

struct PeImage
{
    QList<Section> sections;
    std::uint32_t resourceRva = 0;
    std::uint32_t resourceSize = 0;
};

// Gives the section table and the resource directory's RVA and size, or nothing when a field lies
// outside the data or the optional header is neither PE32 nor PE32+.
std::optional<PeImage> readHeaders(const Reader &r)
{
    if (r.u16(0) != 0x5A4D) // "MZ"
        return std::nullopt;
    const auto peOffset = r.u32(0x3C);
    if (!peOffset || r.u32(*peOffset) != 0x00004550) // "PE\0\0"
        return std::nullopt;
    // The COFF header follows the 4-byte signature; it holds the section count at +2 and the
    // optional header's size at +16, and the optional header follows its 20 bytes.
    const qint64 coff = qint64(*peOffset) + 4;
    const auto sectionCount = r.u16(coff + 2);
    const auto optionalSize = r.u16(coff + 16);
    if (!sectionCount || !optionalSize)
        return std::nullopt;
    const qint64 opt = coff + 20;
    const auto magic = r.u16(opt);
    if (!magic)
        return std::nullopt;
    qint64 countField = 0;
    // The data-directory count lies 92 bytes into a PE32 optional header and 108 into a PE32+ one,
    // whose earlier fields are wider.
    if (*magic == 0x10B)
        countField = 92;
    else if (*magic == 0x20B)
        countField = 108;
    else
        return std::nullopt;
    const auto dirCount = r.u32(opt + countField);
    // The count must cover index 2, and that entry must lie inside the declared optional header,
    // not just inside the file.
    if (!dirCount || *dirCount <= std::uint32_t(kResourceDirIndex))
        return std::nullopt;
    const qint64 dir = opt + countField + 4 + kResourceDirIndex * 8;
    if (dir + 8 > opt + *optionalSize)
        return std::nullopt;
    PeImage img;
    const auto rva = r.u32(dir);
    const auto size = r.u32(dir + 4);
    // A zero RVA or size means the image has no resources.
    if (!rva || !size || *rva == 0 || *size == 0)
        return std::nullopt;
    img.resourceRva = *rva;
    img.resourceSize = *size;
    const qint64 table = opt + *optionalSize;
    // Section headers follow the optional header, 40 bytes each; the has() check on the whole
    // header keeps the four dereferences below in bounds.
    for (int i = 0; i < *sectionCount; ++i) {
        const qint64 s = table + qint64(i) * 40;
        if (!r.has(s, 40))
            return std::nullopt;
        Section sec;
        sec.virtualSize = *r.u32(s + 8);
        sec.virtualAddress = *r.u32(s + 12);
        sec.rawSize = *r.u32(s + 16);
        sec.rawPointer = *r.u32(s + 20);
        img.sections.append(sec);
    }
    return img;
}

// File offset of an RVA range that lies inside one section's raw data.
std::optional<qint64> rvaToOffset(const PeImage &img, const Reader &r, std::uint32_t rva, std::uint32_t length)
{
    for (const Section &s : img.sections) {
        // A section spans the larger of its virtual and raw sizes, but the requested range must
        // fit its raw data, as only that is in the file. With VirtualAddress 0x2000 and
        // PointerToRawData 0x800, RVA 0x2100 maps to offset 0x900.
        const std::uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva < s.virtualAddress || std::uint64_t(rva) - s.virtualAddress >= extent)
            continue;
        const std::uint64_t delta = std::uint64_t(rva) - s.virtualAddress;
        if (delta + length > s.rawSize)
            return std::nullopt;
        const qint64 offset = qint64(s.rawPointer) + qint64(delta);
        if (!r.has(offset, length))
            return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

// One level of the resource tree: the entry with the given id, or the first
// entry when id is empty. Returns the entry's OffsetToData word.
std::optional<std::uint32_t> findEntry(const Reader &r, qint64 base, qint64 limit, std::uint32_t dirOffset,
                                       std::optional<std::uint32_t> id)
{
    const qint64 dir = base + dirOffset;
    // The 16-byte directory header holds the named-entry count at +12 and the id-entry count at
    // +14; the 8-byte entries follow it, named ones first.
    if (dir + 16 > limit)
        return std::nullopt;
    const auto named = r.u16(dir + 12);
    const auto ids = r.u16(dir + 14);
    if (!named || !ids)
        return std::nullopt;
    const int total = *named + *ids;
    for (int i = 0; i < total; ++i) {
        const qint64 e = dir + 16 + qint64(i) * 8;
        // limit lies inside the data because rvaToOffset checked the whole resource range, so once
        // an entry fits within limit its reads are in bounds.
        if (e + 8 > limit)
            return std::nullopt;
        const std::uint32_t name = *r.u32(e);
        const std::uint32_t data = *r.u32(e + 4);
        // A name with the high bit set is a string, and a string never matches an id; without an
        // id the first entry of either kind is taken.
        if (!id || (!(name & 0x80000000u) && name == *id))
            return data;
    }
    return std::nullopt;
}

// Reads UTF-16 units up to a zero unit. *end gets the offset just past the terminator, or -1 when
// limit comes first; the characters read so far are returned either way.
QString readUtf16z(const Reader &r, const QByteArray &data, qint64 offset, qint64 limit, qint64 *end)
{
    QString s;
    qint64 p = offset;
    while (p + 2 <= limit) {
        const auto c = r.u16(p);
        if (!c)
            break;
        p += 2;
        if (*c == 0) {
            *end = p;
            return s;
        }
        s.append(QChar(*c));
    }
    Q_UNUSED(data);
    *end = -1; // no terminator inside the block
    return s;
}

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
qint64 align4(qint64 v) { return (v + 3) & ~qint64(3); }

// One block of the version resource: wLength, wValueLength and wType, then a zero-terminated
// UTF-16 key, padding, the value and the child blocks.
struct Block
{
    qint64 start = 0;
    qint64 end = 0;        // start + wLength, clamped to the parent
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    QString key;
    qint64 value = 0;      // offset of the value, 4-aligned after the key
    qint64 children = 0;   // offset of the first child (after the value)
};

// Reads the block header at offset; nothing when it does not fit in limit.
std::optional<Block> readBlock(const Reader &r, const QByteArray &data, qint64 offset, qint64 limit)
{
    const auto length = r.u16(offset);
    const auto valueLength = r.u16(offset + 2);
    const auto type = r.u16(offset + 4);
    // A block shorter than its 6-byte header, one that runs past its parent, or one whose key
    // lacks a terminator is rejected.
    if (!length || !valueLength || !type || *length < 6 || offset + *length > limit)
        return std::nullopt;
    Block b;
    b.start = offset;
    b.end = offset + *length;
    b.valueLength = *valueLength;
    b.type = *type;
    qint64 keyEnd = -1;
    b.key = readUtf16z(r, data, offset + 6, b.end, &keyEnd);
    if (keyEnd < 0)
        return std::nullopt;
    // The value starts at the next 4-byte boundary after the key, clamped to the block end.
    b.value = std::min(align4(keyEnd), b.end);
    return b;
}

} // namespace

QByteArray findVersionResource(const QByteArray &image)
{
    const Reader r(image);
    const auto img = readHeaders(r);
    if (!img)
        return {};
    const auto base = rvaToOffset(*img, r, img->resourceRva, img->resourceSize);
    if (!base)
        return {};
    // Offsets inside the resource tree are relative to the start of the resource data, hence base.
    const qint64 limit = *base + img->resourceSize;
    // type -> name -> language; the first two must be subdirectories.
    const auto typeEntry = findEntry(r, *base, limit, 0, kRtVersion);
    // The high bit of the returned word marks a subdirectory. The type and name levels must have
    // it, and the language level must not, because its low bits give the offset of a data entry.
    if (!typeEntry || !(*typeEntry & 0x80000000u))
        return {};
    const auto nameEntry = findEntry(r, *base, limit, *typeEntry & 0x7FFFFFFFu, std::nullopt);
    if (!nameEntry || !(*nameEntry & 0x80000000u))
        return {};
    const auto langEntry = findEntry(r, *base, limit, *nameEntry & 0x7FFFFFFFu, std::nullopt);
    if (!langEntry || (*langEntry & 0x80000000u))
        return {};
    // A data entry holds the data's RVA at +0 and its size at +4; that RVA is mapped through the
    // sections again.
    const qint64 leaf = *base + *langEntry;
    if (leaf + 16 > limit)
        return {};
    const std::uint32_t dataRva = *r.u32(leaf);
    const std::uint32_t dataSize = *r.u32(leaf + 4);
    if (dataSize == 0)
        return {};
    const auto dataOffset = rvaToOffset(*img, r, dataRva, dataSize);
    if (!dataOffset)
        return {};
    return image.mid(*dataOffset, dataSize);
}

VersionBlock parseVersionResource(const QByteArray &res)
{
    VersionBlock out;
    const Reader r(res);
    const auto root = readBlock(r, res, 0, res.size());
    if (!root || root->key != QLatin1String("VS_VERSION_INFO"))
        return out;
    // The root's value is wValueLength bytes of fixed file info; its children start at the next
    // 4-byte boundary.
    const qint64 firstChild = align4(root->value + root->valueLength);

    // Translation table first: it names the string table to read.
    QMap<QString, qint64> tables; // key (lower case) -> offset of the StringTable
    for (qint64 p = firstChild; p < root->end;) {
        const auto child = readBlock(r, res, p, root->end);
        if (!child)
            break;
        if (child->key == QLatin1String("VarFileInfo")) {
            for (qint64 q = align4(child->value); q < child->end;) {
                const auto var = readBlock(r, res, q, child->end);
                if (!var)
                    break;
                // Only the first translation counts. Language and code page become eight lowercase
                // hex digits, so 0x0409 with 0x04B0 gives "040904b0".
                if (var->key == QLatin1String("Translation") && out.translation.isEmpty()
                    && var->valueLength >= 4 && var->value + 4 <= var->end) {
                    const std::uint16_t lang = *r.u16(var->value);
                    const std::uint16_t cp = *r.u16(var->value + 2);
                    out.translation = QStringLiteral("%1%2").arg(lang, 4, 16, QLatin1Char('0')).arg(cp, 4, 16, QLatin1Char('0'));
                }
                q = align4(var->end);
            }
        } else if (child->key == QLatin1String("StringFileInfo")) {
            for (qint64 q = align4(child->value); q < child->end;) {
                const auto table = readBlock(r, res, q, child->end);
                if (!table)
                    break;
                // Table keys are lowered to compare with that lowercase form; a later table with
                // the same key replaces an earlier one.
                tables.insert(table->key.toLower(), q);
                q = align4(table->end);
            }
        }
        p = align4(child->end);
    }
    // Without a translation, or without a table of that name, the result carries no strings.
    if (out.translation.isEmpty() || !tables.contains(out.translation))
        return out;

    const auto table = readBlock(r, res, tables.value(out.translation), root->end);
    for (qint64 p = align4(table->value); p < table->end;) {
        const auto str = readBlock(r, res, p, table->end);
        if (!str)
            break;
        // wValueLength counts characters (with the terminator) in text entries.
        QString value;
        // A string with a zero wValueLength is stored with an empty value.
        if (str->valueLength > 0) {
            qint64 end = -1;
            value = readUtf16z(r, res, str->value, str->end, &end);
            if (end < 0) // unterminated: keep what lies inside the block
                value = value.left(str->valueLength);
        }
        out.strings.insert(str->key, value);
        p = align4(str->end);
    }
    return out;
}

VersionBlock readVersionBlock(const QByteArray &image)
{
    const QByteArray res = findVersionResource(image);
    if (res.isEmpty())
        return {};
    return parseVersionResource(res);
}

QString fileVersionString(const QString &path, const QString &name)
{
    QFile f(path);
    // Files larger than kMaxImageSize are not read; any other file is loaded whole.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxImageSize)
        return {};
    return readVersionBlock(f.readAll()).strings.value(name);
}

QString productVersion(const QString &path)
{
    return fileVersionString(path, QStringLiteral("ProductVersion"));
}

} // namespace pv::version
