#include "platform/image/picture.h"

#include "platform/image/bmp.h"

#include <Magick++.h>

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>

#include <cstring>
#include <mutex>
#include <optional>

namespace pv::image {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // Whatever a file claims, decoding stays within these; past them a
        // read fails instead of taking the machine's memory or disk.
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, MagickLib::magick_int64_t(MaxPixels));
        MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, MaxSide);
        MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, MaxSide);
        MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, MagickLib::magick_int64_t(1) << 30);
        MagickLib::SetMagickResourceLimit(MagickLib::MapResource, MagickLib::magick_int64_t(1) << 30);
        MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, MagickLib::magick_int64_t(1) << 30);
    });
}

namespace {
bool fitsLimits(std::size_t w, std::size_t h)
{
    return w > 0 && h > 0 && w <= MaxSide && h <= MaxSide && w * h <= MaxPixels;
}

QImage fromMagick(Magick::Image &img)
{
    const std::size_t w = img.columns();
    const std::size_t h = img.rows();
    if (!fitsLimits(w, h))
        return {};
    QImage out(int(w), int(h), QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    // "BGRA" bytes are the memory order of Format_ARGB32 on little-endian machines.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel export assumes little-endian");
    if (std::size_t(out.bytesPerLine()) == w * 4) {
        img.write(0, 0, w, h, "BGRA", Magick::CharPixel, out.bits());
    } else {
        for (std::size_t y = 0; y < h; ++y)
            img.write(0, ssize_t(y), w, 1, "BGRA", Magick::CharPixel, out.scanLine(int(y)));
    }
    // Without a matte channel the library's opacity is whatever its pixel
    // cache held; such a picture is opaque, and so is one opaque everywhere.
    bool clear = false;
    for (int y = 0; y < out.height() && img.matte() && !clear; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(out.constScanLine(y));
        for (int x = 0; x < out.width() && !clear; ++x)
            clear = qAlpha(line[x]) != 255;
    }
    return clear ? out : opaque(std::move(out));
}

// The one colour an 8-bit RGB PNG names transparent in its tRNS chunk. The
// library reads that chunk for grey, palette and 16-bit pictures but drops
// it for 8-bit RGB ones, so it is read here: the chunks before the pixels.
// The library has read the file whole by then; a length past its end only
// makes the next read come up short.
std::optional<QRgb> pngTransparentColour(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(33); // signature and IHDR
    if (head.size() != 33 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    const bool rgb8 = head[24] == 8 && head[25] == 2;
    if (!rgb8)
        return std::nullopt;
    // Chunks before the pixels are few; a file of endless tiny ones is not a picture we trust.
    constexpr int kChunksLooked = 256;
    qint64 at = 33;
    for (int n = 0; n < kChunksLooked; ++n) {
        if (!f.seek(at))
            return std::nullopt;
        const QByteArray h = f.read(8);
        if (h.size() != 8)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(h.constData());
        const QByteArray type = h.mid(4);
        if (type == "IDAT" || type == "IEND")
            return std::nullopt;
        if (type == "tRNS") {
            if (length != 6)
                return std::nullopt;
            const QByteArray v = f.read(6);
            if (v.size() != 6)
                return std::nullopt;
            const quint16 r = qFromBigEndian<quint16>(v.constData()), g = qFromBigEndian<quint16>(v.constData() + 2),
                          b = qFromBigEndian<quint16>(v.constData() + 4);
            if (r > 255 || g > 255 || b > 255)
                return std::nullopt;
            return qRgb(r, g, b);
        }
        at += 12 + qint64(length);
    }
    return std::nullopt;
}

// The picture with every pixel of that colour clear; unchanged when none is.
QImage clearColour(QImage image, QRgb colour)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    bool any = false;
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == (colour & 0xFFFFFFu)) {
                row[x] = 0u;
                any = true;
            }
    }
    return any ? out : image;
}

bool fatalWarning(const Magick::Warning &w)
{
    // A truncated or damaged file reads with a warning and a made-up rest: refuse it.
    return dynamic_cast<const Magick::WarningCorruptImage *>(&w) != nullptr
           || dynamic_cast<const Magick::WarningFileOpen *>(&w) != nullptr
           || dynamic_cast<const Magick::WarningBlob *>(&w) != nullptr;
}
} // namespace

namespace {
struct CachedPicture
{
    qint64 size = 0;
    QDateTime modified;
    QImage image;
};

struct LoadCache
{
    int users = 0;
    qint64 bytes = 0;
    QHash<QString, CachedPicture> pictures;
};

LoadCache &loadCache()
{
    static LoadCache cache;
    return cache;
}

// Enough for the pictures of any layout; beyond it the cache starts afresh.
constexpr qint64 CacheLimitBytes = qint64(256) << 20;

QImage readFile(const QString &path, Unreadable *why = nullptr);
} // namespace

ScopedLoadCache::ScopedLoadCache() { ++loadCache().users; }

ScopedLoadCache::~ScopedLoadCache()
{
    LoadCache &c = loadCache();
    if (--c.users == 0) {
        c.pictures.clear();
        c.bytes = 0;
    }
}

QImage load(const QString &path)
{
    initialise();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() == 0)
        return {};
    LoadCache &cache = loadCache();
    if (cache.users == 0)
        return readFile(path);
    const QString key = info.absoluteFilePath();
    const auto it = cache.pictures.constFind(key);
    if (it != cache.pictures.constEnd() && it->size == info.size() && it->modified == info.lastModified())
        return it->image;
    QImage image = readFile(path);
    if (cache.bytes + image.sizeInBytes() > CacheLimitBytes) {
        cache.pictures.clear();
        cache.bytes = 0;
    }
    if (const auto old = cache.pictures.constFind(key); old != cache.pictures.constEnd())
        cache.bytes -= old->image.sizeInBytes();
    cache.pictures.insert(key, {info.size(), info.lastModified(), image});
    cache.bytes += image.sizeInBytes();
    return image;
}

Unreadable whyUnreadable(const QString &path)
{
    initialise();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return Unreadable::Missing;
    if (info.size() == 0)
        return Unreadable::NotAPicture;
    Unreadable why = Unreadable::None;
    readFile(path, &why);
    return why;
}

namespace {
// Whether the file begins as some picture format does.
bool knownSignature(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(2048);
    return MagickLib::GetImageMagick(reinterpret_cast<const unsigned char *>(head.constData()),
                                     std::size_t(head.size()))
           != nullptr;
}

QImage refused(Unreadable *why, Unreadable reason)
{
    if (why)
        *why = reason;
    return {};
}

// The one size check every picture passes before its pixels are decoded.
QImage sizeRefused(Unreadable *why, std::size_t w, std::size_t h)
{
    return refused(why, w == 0 || h == 0 ? Unreadable::Damaged : Unreadable::TooLarge);
}

QImage readFile(const QString &path, Unreadable *why)
{
    // Bitmaps are read by our own reader, every other format by the library.
    QFile bitmap(path);
    if (bitmap.open(QIODevice::ReadOnly)) {
        if (const std::optional<bmp::Layout> layout = bmp::readLayout(bitmap.read(2048), bitmap.size())) {
            if (layout->damaged)
                return refused(why, Unreadable::Damaged);
            const auto w = std::size_t(layout->size.width()), h = std::size_t(layout->size.height());
            if (!fitsLimits(w, h))
                return sizeRefused(why, w, h);
            const QImage out = bmp::decode(bitmap, *layout);
            return out.isNull() ? refused(why, Unreadable::Damaged) : out;
        }
    }
    const std::string file = QFile::encodeName(path).toStdString();
    // The header first: a small file may claim a huge picture.
    try {
        Magick::Image probe;
        probe.ping(file);
        if (!fitsLimits(probe.columns(), probe.rows()))
            return sizeRefused(why, probe.columns(), probe.rows());
    } catch (const Magick::Warning &w) {
        if (fatalWarning(w))
            return refused(why, Unreadable::Damaged);
    } catch (const std::exception &) {
        // The readers refuse a header past the limits as they refuse a broken one.
        const QSize claimed = QImageReader(path).size();
        if (claimed.isValid() && !fitsLimits(std::size_t(claimed.width()), std::size_t(claimed.height())))
            return refused(why, Unreadable::TooLarge);
        return refused(why, knownSignature(path) ? Unreadable::Damaged : Unreadable::NotAPicture);
    }
    Magick::Image img;
    try {
        img.read(file);
    } catch (const Magick::Warning &w) {
        if (fatalWarning(w))
            return refused(why, Unreadable::Damaged);
    } catch (const Magick::ErrorResourceLimit &) {
        return refused(why, Unreadable::TooLarge);
    } catch (const std::exception &) {
        return refused(why, Unreadable::Damaged);
    }
    try {
        if (!img.isValid())
            return refused(why, Unreadable::Damaged);
        QImage out = fromMagick(img);
        if (out.isNull())
            return refused(why, fitsLimits(img.columns(), img.rows()) ? Unreadable::Damaged : Unreadable::TooLarge);
        if (!out.hasAlphaChannel() && img.magick() == "PNG")
            if (const std::optional<QRgb> clear = pngTransparentColour(path))
                out = clearColour(std::move(out), *clear);
        return out;
    } catch (const std::exception &) {
        return refused(why, Unreadable::Damaged);
    }
}
} // namespace

bool save(const QImage &image, const QString &path)
{
    initialise();
    if (image.isNull())
        return false;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    try {
        Magick::Image img(std::size_t(src.width()), std::size_t(src.height()), "BGRA", Magick::CharPixel,
                          src.constBits());
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (!src.hasAlphaChannel() || suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg")
            || suffix == QLatin1String("pcx")) {
            img.matte(false);
        }
        img.write(QFile::encodeName(path).toStdString());
    } catch (const Magick::Warning &) {
        return QFileInfo(path).size() > 0;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

QImage rotated(const QImage &image, int degrees, QColor background)
{
    if (image.isNull())
        return {};
    const int d = ((degrees % 360) + 360) % 360;
    if (d == 0)
        return image;
    const bool transparent = image.hasAlphaChannel();
    const QImage src = image.convertToFormat(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Nearest neighbour: a blended edge would make colours near the key colour.
    const QTransform turn = QTransform().rotate(d);
    QImage turned = src.transformed(turn, Qt::FastTransformation).convertToFormat(QImage::Format_ARGB32);
    if (turned.isNull())
        return {};
    if (d % 90 == 0)
        return transparent ? turned : turned.convertToFormat(QImage::Format_RGB32);
    // Which pixels the turned picture covers: its own clear parts are not
    // corners.
    QImage cover(src.size(), QImage::Format_ARGB32);
    cover.fill(Qt::black);
    cover = cover.transformed(turn, Qt::FastTransformation).convertToFormat(QImage::Format_ARGB32);
    if (cover.size() != turned.size())
        return {};
    const QRgb bare = background.rgba();
    for (int y = 0; y < turned.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(turned.scanLine(y));
        const auto *covered = reinterpret_cast<const QRgb *>(cover.constScanLine(y));
        for (int x = 0; x < turned.width(); ++x)
            if (qAlpha(covered[x]) == 0)
                row[x] = bare;
    }
    return transparent || qAlpha(bare) != 255 ? turned : turned.convertToFormat(QImage::Format_RGB32);
}

QImage opaque(QImage image)
{
    image.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage keyTransparent(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (isKeyPixel(row[x]))
                row[x] = 0u;
    }
    return out;
}

} // namespace pv::image
