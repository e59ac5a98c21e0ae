// libFuzzer target: the input is read as a bitmap file, its size checked
// as the picture loader checks it before any pixel; a picture that decodes
// has the size its headers gave.
#include "platform/image/bmp.h"
#include "platform/image/picture.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Half of the inputs get the signature, so the fuzzer need not find it first.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size > 0 && (data[0] & 1))
        bytes.prepend("BM");
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const auto layout = pv::image::bmp::readLayout(bytes.left(2048), bytes.size());
    if (!layout || layout->damaged)
        return 0;
    const auto w = std::size_t(layout->size.width()), h = std::size_t(layout->size.height());
    if (w > pv::image::MaxSide || h > pv::image::MaxSide || w * h > pv::image::MaxPixels)
        return 0;
    const QImage image = pv::image::bmp::decode(file, *layout);
    if (!image.isNull() && image.size() != layout->size)
        std::abort();
    return 0;
}
