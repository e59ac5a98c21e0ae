#include "platform/image/picture.h"

#include <Magick++.h>

#include <QFileInfo>
#include <QTransform>

#include <cstring>
#include <mutex>

namespace pv::image {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

namespace {
QImage fromMagick(Magick::Image &img)
{
    const std::size_t w = img.columns();
    const std::size_t h = img.rows();
    if (w == 0 || h == 0 || w > MaxPixels || h > MaxPixels || w * h > MaxPixels)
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
    return out;
}

bool fatalWarning(const Magick::Warning &w)
{
    // A truncated or damaged file reads with a warning and a made-up rest: refuse it.
    return dynamic_cast<const Magick::WarningCorruptImage *>(&w) != nullptr
           || dynamic_cast<const Magick::WarningFileOpen *>(&w) != nullptr
           || dynamic_cast<const Magick::WarningBlob *>(&w) != nullptr;
}
} // namespace

QImage load(const QString &path)
{
    initialise();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() == 0)
        return {};
    Magick::Image img;
    try {
        img.read(QFile::encodeName(path).toStdString());
    } catch (const Magick::Warning &w) {
        if (fatalWarning(w))
            return {};
    } catch (const std::exception &) {
        return {};
    }
    try {
        if (!img.isValid())
            return {};
        return fromMagick(img);
    } catch (const std::exception &) {
        return {};
    }
}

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
    if (d % 90 == 0)   // exact quarter turns, no resampling
        return image.transformed(QTransform().rotate(d), Qt::FastTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    initialise();
    try {
        const QImage src = image.convertToFormat(QImage::Format_ARGB32);
        Magick::Image img(std::size_t(src.width()), std::size_t(src.height()), "BGRA", Magick::CharPixel,
                          src.constBits());
        img.matte(false);
        img.backgroundColor(Magick::ColorRGB(background.redF(), background.greenF(), background.blueF()));
        img.rotate(d);
        return fromMagick(img);
    } catch (const std::exception &) {
        return {};
    }
}

QImage keyTransparent(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = isKeyPixel(row[x]) ? 0u : (row[x] | 0xFF000000u);
    }
    return out;
}

} // namespace pv::image
