// The one colour an 8-bit RGB PNG names transparent is taken only from
// where a PNG may name it: before the pixels, among the first chunks, as
// 8-bit values. Anything else leaves the picture opaque.
#include "platform/image/picture.h"
#include "tests/support/pngwriter.h"
#include "tests/support/tempdata.h"

#include <QFile>

#include <gtest/gtest.h>

namespace png_key_colour_test {

namespace png = pvtest::png;

namespace {

const QByteArray kWhiteRow("\0\xff\xff\xff\xff\xff\xff", 7); // two white RGB pixels
const QByteArray kWhite("\0\xff\0\xff\0\xff", 6);

QByteArray chunksBefore(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += png::chunk("prVt", QByteArray(1, char(i)));
    return out;
}

QByteArray keyAfterThePixels()
{
    QByteArray f = png::file(2, 1, 8, 2, kWhiteRow);
    return f.insert(f.size() - 12, png::chunk("tRNS", kWhite)); // before IEND
}

} // namespace

TEST(PngKeyColour, IsTakenOnlyFromBeforeThePixelsAmongTheFirstChunksAndAsEightBitValues)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        bool clear; // the white pixels are transparent
    };
    const Case cases[] = {
        {"named before the pixels", png::file(2, 1, 8, 2, kWhiteRow, png::chunk("tRNS", kWhite)), true},
        {"named after 255 other chunks", png::file(2, 1, 8, 2, kWhiteRow, chunksBefore(255) + png::chunk("tRNS", kWhite)),
         true},
        {"named after 256 other chunks", png::file(2, 1, 8, 2, kWhiteRow, chunksBefore(256) + png::chunk("tRNS", kWhite)),
         false},
        // 0x1ff is white in its low byte.
        {"a red above 255", png::file(2, 1, 8, 2, kWhiteRow, png::chunk("tRNS", QByteArray("\x01\xff\0\xff\0\xff", 6))),
         false},
        {"a green above 255",
         png::file(2, 1, 8, 2, kWhiteRow, png::chunk("tRNS", QByteArray("\0\xff\x01\xff\0\xff", 6))), false},
        {"a blue above 255", png::file(2, 1, 8, 2, kWhiteRow, png::chunk("tRNS", QByteArray("\0\xff\0\xff\x01\xff", 6))),
         false},
        {"named after the pixels", keyAfterThePixels(), false},
    };
    pvtest::TempDataFolder folder;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("key%1.png").arg(++n));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.file), c.file.size());
        }
        const QImage loaded = pv::image::load(path);
        ASSERT_FALSE(loaded.isNull());
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(loaded.pixel(x, 0), c.clear ? 0u : qRgb(255, 255, 255)) << std::hex << loaded.pixel(x, 0);
    }
}

} // namespace png_key_colour_test
