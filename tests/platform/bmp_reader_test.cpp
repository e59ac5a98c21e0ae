// Bitmaps of every header kind, depth, row order and packing, written byte
// by byte, read back pixel for pixel; damaged and hostile ones refused with
// the reason, their size checked before any pixel is read.
#include "platform/image/bmp.h"
#include "platform/image/picture.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/tempdata.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace bmp_reader_test {

namespace img = pv::image;
namespace bmp = pvtest::bmp;

namespace {

// Where two pictures differ, "x,y: got want" for each pixel.
QString differences(const QImage &got, const QImage &want)
{
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2").arg(got.width()).arg(got.height());
    QString out;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                out += QStringLiteral("%1,%2: %3 %4; ")
                           .arg(x)
                           .arg(y)
                           .arg(got.pixel(x, y), 8, 16, QChar(u'0'))
                           .arg(want.pixel(x, y), 8, 16, QChar(u'0'));
    return out;
}

QString writeBytes(const pvtest::TempDataFolder &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.file(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Bytes placed at the very end of readable memory: a read past them faults.
class AtTheEdge
{
public:
    AtTheEdge() : m_page(::sysconf(_SC_PAGESIZE))
    {
        void *p = ::mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_base = p == MAP_FAILED ? nullptr : static_cast<char *>(p);
        if (m_base && ::mprotect(m_base + m_page, m_page, PROT_NONE) != 0) {
            ::munmap(m_base, 2 * m_page);
            m_base = nullptr;
        }
    }
    ~AtTheEdge()
    {
        if (m_base)
            ::munmap(m_base, 2 * m_page);
    }
    AtTheEdge(const AtTheEdge &) = delete;
    AtTheEdge &operator=(const AtTheEdge &) = delete;

    bool ready() const { return m_base != nullptr; }
    qsizetype room() const { return m_page; }
    QByteArray holding(const QByteArray &bytes) const
    {
        char *at = m_base + m_page - bytes.size();
        std::memcpy(at, bytes.constData(), size_t(bytes.size()));
        return QByteArray::fromRawData(at, bytes.size());
    }

private:
    qsizetype m_page;
    char *m_base = nullptr;
};

bool sameLayout(const pv::image::bmp::Layout &a, const pv::image::bmp::Layout &b)
{
    return a.size == b.size && a.topDown == b.topDown && a.bits == b.bits && a.compression == b.compression
           && std::equal(std::begin(a.masks), std::end(a.masks), std::begin(b.masks)) && a.alphaMask == b.alphaMask
           && a.palette == b.palette && a.dataOffset == b.dataOffset && a.damaged == b.damaged;
}

} // namespace

TEST(BitmapReader, EveryVariantReadsPixelForPixelAndOpaque)
{
    pvtest::TempDataFolder folder;
    for (const bmp::Variant &v : bmp::everyVariant()) {
        SCOPED_TRACE(v.name().toStdString());
        const QString path = folder.file(v.name());
        ASSERT_TRUE(bmp::writeFile(v, path));
        const QImage got = img::load(path);
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(got.format(), QImage::Format_RGB32) << "no transparency in these files";
        EXPECT_EQ(differences(got, bmp::expected(v)).toStdString(), "");
    }
}

TEST(BitmapReader, ATransparencyByteIsKeptOnlyWhereItSaysSomething)
{
    pvtest::TempDataFolder folder;
    // Bit fields with a transparency mask and bytes that vary: kept.
    const bmp::Variant alpha{124, 32, bmp::Packing::BitFields, false, true};
    const QString path = folder.file(alpha.name());
    ASSERT_TRUE(bmp::writeFile(alpha, path));
    const QImage got = img::load(path);
    ASSERT_EQ(got.format(), QImage::Format_ARGB32);
    EXPECT_EQ(differences(got, bmp::expected(alpha)).toStdString(), "");

    // The same mask over bytes that are all zero (the usual 32-bit bitmap)
    // and over bytes that are all 255: an opaque picture.
    for (quint8 fill : {quint8(0), quint8(255)}) {
        SCOPED_TRACE(int(fill));
        QByteArray bytes = bmp::write(alpha);
        const int pixels = int(bytes.size()) - 7 * 5 * 4;
        for (int i = 0; i < 7 * 5; ++i)
            bytes[pixels + 4 * i + 3] = char(fill);
        const QImage opaque = img::load(writeBytes(folder, QStringLiteral("fill%1.bmp").arg(fill), bytes));
        ASSERT_EQ(opaque.format(), QImage::Format_RGB32);
        EXPECT_EQ(opaque.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST(BitmapReader, RunsThatSkipPixelsLeaveThemInTheFirstColour)
{
    pvtest::TempDataFolder folder;
    QByteArray bytes = bmp::write({40, 8, bmp::Packing::RunLength});
    const int data = int(quint8(bytes[10])) | int(quint8(bytes[11])) << 8;
    // Bottom row: two pixels of colour 5; a jump two columns right and one
    // row up; one pixel of colour 6; end of picture.
    bytes = bytes.left(data) + QByteArray("\x02\x05\x00\x02\x02\x01\x01\x06\x00\x01", 10);
    put32(bytes, 2, quint32(bytes.size()));
    const QImage got = img::load(writeBytes(folder, "skip.bmp", bytes));
    ASSERT_FALSE(got.isNull());
    QImage want(7, 5, QImage::Format_RGB32);
    want.fill(bmp::tableColour(8, 0));
    want.setPixel(0, 4, bmp::tableColour(8, 5));
    want.setPixel(1, 4, bmp::tableColour(8, 5));
    want.setPixel(4, 3, bmp::tableColour(8, 6));
    EXPECT_EQ(differences(got, want).toStdString(), "");
}

// Headers and colour tables cut short at every byte, whatever size the file
// claims: the reader reads no byte past those it was given, and what it
// makes of them is the file's own layout or none.
TEST(BitmapReader, HeadersCutShortAreNeverReadPastTheirEnd)
{
    AtTheEdge edge;
    ASSERT_TRUE(edge.ready());
    for (const bmp::Variant &v : bmp::everyVariant()) {
        SCOPED_TRACE(v.name().toStdString());
        const QByteArray file = bmp::write(v);
        const auto whole = pv::image::bmp::readLayout(file.left(2048), file.size());
        ASSERT_TRUE(whole && !whole->damaged);
        ASSERT_LE(qsizetype(whole->dataOffset), edge.room());
        for (qsizetype n = 0; n <= qsizetype(whole->dataOffset); ++n) {
            const auto cut = pv::image::bmp::readLayout(edge.holding(file.left(n)), file.size());
            EXPECT_TRUE(!cut || cut->damaged || sameLayout(*cut, *whole)) << "cut after " << n << " bytes";
        }
    }
}

TEST(BitmapReader, DamagedAndHostileFilesAreRefusedWithTheirReason)
{
    pvtest::TempDataFolder folder;
    const QByteArray plain = bmp::write({124, 24});
    const QByteArray runs = bmp::write({40, 8, bmp::Packing::RunLength});
    struct Case
    {
        const char *what;
        QByteArray bytes;
        img::Unreadable why;
    };
    auto changed = [](QByteArray b, int at, quint32 v) {
        put32(b, at, v);
        return b;
    };
    auto depth = [](QByteArray b, quint16 bits) {
        b[28] = char(bits & 0xFF);
        b[29] = char(bits >> 8);
        return b;
    };
    const QList<Case> cases = {
        {"rows cut short", plain.left(plain.size() - 10), img::Unreadable::Damaged},
        {"runs cut before their end", runs.left(runs.size() - 12), img::Unreadable::Damaged},
        {"run-length rows top-down", changed(runs, 22, quint32(-5)), img::Unreadable::Damaged},
        {"no width", changed(plain, 18, 0), img::Unreadable::Damaged},
        {"no height", changed(plain, 22, 0), img::Unreadable::Damaged},
        {"seven bits a pixel", depth(plain, 7), img::Unreadable::Damaged},
        {"pixels past the end of the file", changed(plain, 10, quint32(plain.size() + 100)), img::Unreadable::Damaged},
        {"a vast picture in a small file", changed(changed(plain, 18, 0x7FFFFFF0), 22, 0x7FFFFFF0),
         img::Unreadable::Damaged},
        // Run-length pixels may be few for a vast picture: refused by size,
        // before anything is allocated for it.
        {"a vast run-length picture", changed(changed(runs, 18, 40000), 22, 40000), img::Unreadable::TooLarge},
        {"just over the limit", changed(changed(runs, 18, 6001), 22, 6000), img::Unreadable::TooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeBytes(folder, QStringLiteral("bad.bmp"), c.bytes);
        EXPECT_TRUE(img::load(path).isNull());
        EXPECT_EQ(img::whyUnreadable(path), c.why);
    }
    EXPECT_FALSE(img::load(writeBytes(folder, "fine.bmp", plain)).isNull());
}

} // namespace bmp_reader_test
