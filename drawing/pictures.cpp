/*
 * Draws picture files stretched into a rectangle of a draw context under three schemes, and gives
 * picture controls their fit size. drawFile is the common path: it checks the context, loads and
 * turns the file through loadTurned, then draws by scheme. The background scheme ANDs the picture
 * in, the opaque scheme draws it over what lies beneath, and the transparent scheme masks out
 * key-colour pixels. It does this either through alpha or through _MASKCOPY and _TRANCOPY and two
 * raster operations. fitSize is reached from GETZOOMWIDTH and GETZOOMHEIGHT through the ZoomSource
 * interface that picture controls implement.
 */
#include "drawing/pictures.h"

#include "platform/gui/dialogs.h"
#include "platform/image/picture.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace pv::drawing {

using pv::gui::DrawContext;
using pv::gui::RasterOp;

std::optional<std::size_t> pictureBytes(long long width, long long height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const auto w = static_cast<unsigned long long>(width);
    const auto h = static_cast<unsigned long long>(height);
    constexpr auto limit = std::numeric_limits<std::size_t>::max() / 4;
    // Comparing w against limit / h rejects any size whose byte count w * h * 4 would overflow
    // size_t, without doing the overflowing multiplication.
    if (w > limit / h)
        return std::nullopt;
    return static_cast<std::size_t>(w * h * 4);
}

unsigned char *_MASKCOPY(unsigned char *mask, const unsigned char *bits, std::size_t nBytes)
{
    // Steps one 4-byte pixel at a time; a trailing run shorter than 4 bytes is left untouched.
    for (std::size_t i = 0; i + 4 <= nBytes; i += 4) {
        // Only the first three bytes are compared with the fixed key bytes; the fourth byte plays
        // no part in the test.
        const bool key = bits[i] == 223 && bits[i + 1] == 196 && bits[i + 2] == 220;
        const unsigned char v = key ? 255 : 0;
        mask[i] = mask[i + 1] = mask[i + 2] = v;
        mask[i + 3] = bits[i + 3];
    }
    return mask;
}

unsigned char *_TRANCOPY(unsigned char *bits, const unsigned char *mask, std::size_t nBytes)
{
    for (std::size_t i = 0; i + 4 <= nBytes; i += 4) {
        // Only pixels whose mask is fully white, that is key pixels marked by _MASKCOPY, are
        // changed.
        if (mask[i] == 255 && mask[i + 1] == 255 && mask[i + 2] == 255) {
            bits[i] = bits[i + 1] = bits[i + 2] = 0;
            bits[i + 3] = mask[i + 3];
        }
    }
    return bits;
}

namespace {
enum class Scheme { Background, Transparent, Opaque };

bool drawable(const DrawContext &dc, int width, int height)
{
    return dc.isActive() && width > 0 && height > 0;
}

// Loads, converts and turns a picture file; null when any step fails.
QImage loadTurned(const QString &file, int degrees, Scheme scheme)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    QImage picture = pv::image::load(file);
    // pictureBytes rejects pictures with no width or height, or too large to size, before any
    // turning or masking.
    if (picture.isNull() || !pictureBytes(picture.width(), picture.height()))
        return {};
    if (degrees % 360 != 0) {
        // Corners the turned picture leaves bare must not show: white is
        // neutral under AND, the key colour under the transparent scheme,
        // and a picture drawn over what lies beneath leaves them clear.
        const QColor bare = scheme == Scheme::Transparent ? QColor::fromRgb(pv::image::KeyColour)
                            : scheme == Scheme::Background ? QColor(Qt::white)
                                                           : QColor(Qt::transparent);
        picture = pv::image::rotated(picture, degrees, bare);
    }
    return picture;
}

// A picture's transparent parts are white paper under the bitwise AND.
QImage onWhite(const QImage &picture)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

// An opaque picture replaces what lies beneath; one with transparent parts
// lets it show there.
bool drawOver(DrawContext &dc, const QRect &dest, const QImage &picture)
{
    return dc.stretchImage(dest, picture, picture.hasAlphaChannel() ? RasterOp::Over : RasterOp::Copy);
}

bool drawFile(DrawContext &dc, int x, int y, int width, int height, const QString &file, int degrees, Scheme scheme)
{
    if (!drawable(dc, width, height))
        return false;
    // The opaque scheme never turns, whatever degrees is passed; turnedPicture is the way to get a
    // turned picture for drawing over.
    QImage picture = loadTurned(file, scheme == Scheme::Opaque ? 0 : degrees, scheme);
    if (picture.isNull())
        return false;
    const QRect dest(x, y, width, height);
    switch (scheme) {
    case Scheme::Opaque:
        return drawOver(dc, dest, picture);
    case Scheme::Background:
        // Transparent parts are flattened onto white first, so under AND they leave what lies
        // beneath unchanged.
        return dc.stretchImage(dest, picture.hasAlphaChannel() ? onWhite(picture) : picture, RasterOp::And);
    case Scheme::Transparent:
        break;
    }
    // Without bitwise operations on the device, or for a picture that has
    // transparent parts of its own, alpha does the masking.
    if (!dc.isRaster() || picture.hasAlphaChannel())
        return dc.stretchImage(dest, pv::image::keyTransparent(picture), RasterOp::Over);

    const std::optional<std::size_t> nBytes = pictureBytes(picture.width(), picture.height());
    // Guards the single-run assumption below: a buffer smaller than width x height x 4 bytes is
    // not drawn.
    if (!nBytes || std::size_t(picture.sizeInBytes()) < *nBytes)
        return false;
    // An allocation failure makes the drawing fail instead of throwing.
    std::unique_ptr<unsigned char[]> mask(new (std::nothrow) unsigned char[*nBytes]);
    if (!mask)
        return false;
    // 32-bit rows have no filler, so the pixels are one run of nBytes.
    _MASKCOPY(mask.get(), picture.constBits(), *nBytes);
    _TRANCOPY(picture.bits(), mask.get(), *nBytes);
    // This QImage wraps the mask buffer without copying it, so the buffer must outlive it; both
    // live until the function returns.
    const QImage maskImage(mask.get(), picture.width(), picture.height(), QImage::Format_ARGB32);
    // The AND clears the destination wherever the picture is not key colour and keeps it at key
    // pixels; the blackened key pixels then add nothing when the picture is painted on.
    dc.stretchImage(dest, maskImage, RasterOp::And);
    return dc.stretchImage(dest, picture, RasterOp::Paint);
}
} // namespace

bool _STRETCHDIBA(DrawContext &dc, int x, int y, int width, int height, const QString &file, int degrees)
{
    return drawFile(dc, x, y, width, height, file, degrees, Scheme::Background);
}

bool _STRETCHDIBT(DrawContext &dc, int x, int y, int width, int height, const QString &file, int degrees)
{
    return drawFile(dc, x, y, width, height, file, degrees, Scheme::Transparent);
}

bool _STRETCHDIB(DrawContext &dc, int x, int y, int width, int height, const QString &file)
{
    return drawFile(dc, x, y, width, height, file, 0, Scheme::Opaque);
}

QImage turnedPicture(const QString &file, int degrees)
{
    return loadTurned(file, degrees, Scheme::Opaque);
}

bool _STRETCHDIBPTR(DrawContext &dc, int x, int y, int width, int height, const QImage *picture)
{
    if (!picture || picture->isNull() || !drawable(dc, width, height))
        return false;
    return drawOver(dc, QRect(x, y, width, height), *picture);
}

QSize fitSize(QSize control, QSize picture)
{
    // A picture of no width or height has no proportions to keep.
    if (picture.width() <= 0 || picture.height() <= 0)
        return control;
    // The room is the control less 2 pixels each way; a picture is only kept at its own size when
    // it is strictly smaller both ways.
    const double W = control.width() - 2, H = control.height() - 2;
    const double IW = picture.width(), IH = picture.height();
    const double rW = W / IW, rH = H / IH;
    if (rW > 1 && rH > 1)
        return picture;
    // The tighter ratio decides: with room 100 x 100 and a 200 x 100 picture, rW = 0.5 and rH = 1,
    // so the width is 100 and the height is trunc(100 x 0.5) + 1 = 51.
    const double w = rH > rW ? W : std::trunc(IW * rH) + 1;
    const double h = rW > rH ? H : std::trunc(IH * rW) + 1;
    return {std::max(0, int(std::trunc(w))), std::max(0, int(std::trunc(h)))};
}

namespace {
const ZoomSource *zoomSource(const QObject *control)
{
    // Picture controls carry ZoomSource as a second base, so the cross cast finds it on any
    // control that has it.
    return control ? dynamic_cast<const ZoomSource *>(control) : nullptr;
}
} // namespace

int GETZOOMWIDTH(const QObject *control)
{
    const ZoomSource *z = zoomSource(control);
    return z ? fitSize(z->zoomControlSize(), z->zoomImageSize()).width() : 100;
}

int GETZOOMHEIGHT(const QObject *control)
{
    const ZoomSource *z = zoomSource(control);
    return z ? fitSize(z->zoomControlSize(), z->zoomImageSize()).height() : 100;
}

QString GETIMAGEFILE(QWidget *owner)
{
    pv::gui::FileDialogRequest r;
    r.owner = owner;
    // The starting name and the first filter use the same semicolon-separated patterns, and
    // selectedFilter 0 opens on "All Pictures".
    r.initialName = QStringLiteral("*.bmp;*.jpg;*.pcx;*.tif");
    r.filters = {
        {QStringLiteral("All Pictures"), QStringLiteral("*.bmp;*.jpg;*.pcx;*.tif")},
        {QStringLiteral("All files"), QStringLiteral("*.*")},
        {QStringLiteral("BMP - OS/2 or Windows Bitmap"), QStringLiteral("*.bmp")},
        {QStringLiteral("JPG - JPEG - JFIF Compliant"), QStringLiteral("*.jpg")},
        {QStringLiteral("PCX - Zsoft Paintbrush"), QStringLiteral("*.pcx")},
        {QStringLiteral("TIF - Tagged Image File Format"), QStringLiteral("*.tif")},
    };
    r.selectedFilter = 0;
    return pv::gui::OPENDIALOG(r);
}

} // namespace pv::drawing
