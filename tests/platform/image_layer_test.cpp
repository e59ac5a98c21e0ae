/*
 * Exercises the pv::image layer end to end: saving and loading across formats, PNG single-colour
 * transparency, refusing empty, damaged or oversized files while `whyUnreadable` reports the
 * reason, exact and free-angle rotation, key-colour transparency and the scoped load cache. Each
 * test that touches disk writes into its own `TempDataFolder`. The helpers build a gradient
 * picture whose pixel values can be predicted, and grey-scale PNGs that claim any size while
 * staying tiny.
 */
#include "platform/image/picture.h"
#include "tests/support/pngwriter.h"
#include "tests/support/tempdata.h"

#include <QFile>

#include <gtest/gtest.h>

namespace image_layer_test {

namespace img = pv::image;

namespace {
// Red rises from 0 to 255 across the width and green down the height, with blue fixed at 128. For
// w = 13, x = 12 gives 12*255/12 = 255 and x = 6 gives 1530/12 = 127. `std::max` keeps a one-pixel
// side from dividing by zero.
QImage pattern(int w, int h)
{
    QImage i(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            i.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 128));
    return i;
}

// Forces the alpha byte to 255, so that a pixel compares with a `qRgb` value by colour alone,
// whatever alpha the image layer returned.
QRgb opaque(QRgb p) { return p | 0xFF000000u; }

// A black grey-scale PNG of any size, small on disk because it compresses well.
QByteArray blackPng(quint32 w, quint32 h)
{
    // Colour type 0 (grey) at 8 bits. Each row is one filter byte followed by w pixel bytes, all
    // zero, which means filter "none" and black pixels. The `qsizetype` cast makes the
    // multiplication happen in the wider type for large test sizes.
    return pvtest::png::file(w, h, 8, 0, QByteArray(qsizetype(h) * (1 + w), '\0'));
}
} // namespace

TEST(ImageLayer, EveryFormatLoadsAs32BitWithItsPixels)
{
    pvtest::TempDataFolder folder;
    const QImage source = pattern(13, 7);   // odd width: rows of BMP and PCX carry filler on disk
    for (const char *ext : {"bmp", "pcx", "tif", "jpg"}) {
        SCOPED_TRACE(ext);
        const QString path = folder.file(QString("p.") + ext);
        ASSERT_TRUE(img::save(source, path));
        const QImage loaded = img::load(path);
        ASSERT_FALSE(loaded.isNull());
        // Every source pixel has alpha 255 from `qRgb`, so an ARGB32 picture is expected back as
        // RGB32.
        EXPECT_EQ(loaded.format(), QImage::Format_RGB32) << "an opaque picture";
        EXPECT_EQ(loaded.size(), source.size());
        // JPEG is lossy, so each channel may drift by up to 40; the other formats must match
        // exactly.
        const int tolerance = QString(ext) == "jpg" ? 40 : 0;
        // The four corners and the centre of the 13 x 7 picture.
        for (const QPoint p : {QPoint(0, 0), QPoint(12, 0), QPoint(0, 6), QPoint(12, 6), QPoint(6, 3)}) {
            const QColor want(source.pixel(p)), got(loaded.pixel(p));
            EXPECT_NEAR(got.red(), want.red(), tolerance) << p.x() << "," << p.y();
            EXPECT_NEAR(got.green(), want.green(), tolerance);
            EXPECT_NEAR(got.blue(), want.blue(), tolerance);
        }
    }
}

// A PNG that names one colour transparent (a tRNS chunk) has exactly the
// pixels of that colour clear, whether it holds RGB, grey or palette pixels
// of 8 or 16 bits; a colour one step off the key stays opaque.
TEST(ImageLayer, APngsOneTransparentColourIsTransparentWhateverItsPixelKind)
{
    using pvtest::png::OneColour;
    const QRgb key = qRgb(255, 255, 255);
    QImage picture(5, 3, QImage::Format_ARGB32);
    // Column 0 is an ordinary colour, and column 1 is one step off the white key and must stay
    // opaque. Columns holding 0 are the ones checked to load fully clear, and column 3 is opaque
    // black.
    const QRgb columns[] = {qRgb(200, 30, 60), qRgb(254, 255, 255), 0u, qRgb(0, 0, 0), 0u};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, columns[x]);
    struct Case
    {
        const char *name;
        OneColour kind;
    };
    const Case cases[] = {{"rgb8", OneColour::Rgb8},
                          {"rgb16", OneColour::Rgb16},
                          {"grey8", OneColour::Grey8},
                          {"palette8", OneColour::Palette8}};
    pvtest::TempDataFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("%1.png").arg(c.name));
        ASSERT_TRUE(pvtest::png::writeOneColourTransparent(picture, key, c.kind, path));
        const QImage loaded = img::load(path);
        ASSERT_FALSE(loaded.isNull());
        // Transparent pixels must bring the picture back as ARGB32 rather than RGB32.
        EXPECT_EQ(loaded.format(), QImage::Format_ARGB32) << "a picture with transparent parts";
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const QRgb p = loaded.pixel(x, y);
                if (columns[x] == 0u) {
                    EXPECT_EQ(qAlpha(p), 0);
                    continue;
                }
                // Grey pixels are the red byte's level.
                const QRgb want = c.kind == OneColour::Grey8
                                      ? qRgb(qRed(columns[x]), qRed(columns[x]), qRed(columns[x]))
                                      : columns[x];
                EXPECT_EQ(p, want) << std::hex << p;
            }
        }
    }
}

// A tRNS chunk too short or too long for RGB pixels names no colour: the
// picture loads, opaque.
TEST(ImageLayer, AMisshapenTransparentColourLeavesThePictureOpaque)
{
    // One filter byte, then two RGB pixels at 8 bits each.
    const QByteArray whiteRow("\0\xff\xff\xff\xff\xff\xff", 7); // two white RGB pixels
    struct Case
    {
        const char *name;
        QByteArray transparency;
    };
    // A 6-byte tRNS payload is three 16-bit samples, the size RGB pixels need. The short case
    // gives 2 bytes and the long case 8.
    const QByteArray white6("\0\xff\0\xff\0\xff", 6);
    const Case cases[] = {
        {"short", pvtest::png::chunk("tRNS", QByteArray("\0\xff", 2))},
        {"long", pvtest::png::chunk("tRNS", white6 + QByteArray("\0\0", 2))},
    };
    pvtest::TempDataFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("%1.png").arg(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Colour type 2 (RGB) at 8 bits, with the malformed tRNS chunk added.
        f.write(pvtest::png::file(2, 1, 8, 2, whiteRow, c.transparency));
        f.close();
        const QImage loaded = img::load(path);
        ASSERT_FALSE(loaded.isNull());
        // Compared with full alpha, so the pixel must come back both white and opaque.
        EXPECT_EQ(loaded.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST(ImageLayer, UnreadableFilesGiveANullImage)
{
    pvtest::TempDataFolder folder;
    // Creates a zero-length file.
    QFile(folder.file("empty.bmp")).open(QIODevice::WriteOnly);
    {
        QFile f(folder.file("text.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a picture at all, just some words in a file");
    }
    // The inputs include an empty path and the folder itself, and each must give a null image.
    for (const QString &p : {folder.file("empty.bmp"), folder.file("text.jpg"), folder.file("none.tif"), QString(),
                             folder.path()})
        EXPECT_TRUE(img::load(p).isNull()) << p.toStdString();
    // Why, for the user who chose the file.
    const std::pair<QString, img::Unreadable> reasons[] = {
        {folder.file("empty.bmp"), img::Unreadable::NotAPicture},
        {folder.file("text.jpg"), img::Unreadable::NotAPicture},
        {folder.file("none.tif"), img::Unreadable::Missing},
        {folder.path(), img::Unreadable::Missing},
    };
    // The folder path is reported as `Missing`, the same as a file that does not exist.
    for (const auto &[p, why] : reasons)
        EXPECT_EQ(img::whyUnreadable(p), why) << p.toStdString();
    ASSERT_TRUE(img::save(pattern(4, 4), folder.file("fine.bmp")));
    EXPECT_EQ(img::whyUnreadable(folder.file("fine.bmp")), img::Unreadable::None);
}

TEST(ImageLayer, CorruptHeaderDimensionsAreRefused)
{
    // A BMP whose header claims a vast picture but holds a few bytes.
    pvtest::TempDataFolder folder;
    const QString path = folder.file("huge.bmp");
    ASSERT_TRUE(img::save(pattern(4, 4), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qint32 huge = 0x7FFFFFF0;
    // The BMP width and height fields sit at offsets 18 and 22: after the 14-byte file header and
    // the 4-byte info-header size.
    memcpy(bytes.data() + 18, &huge, 4);   // biWidth
    memcpy(bytes.data() + 22, &huge, 4);   // biHeight
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_TRUE(img::load(path).isNull());
    // A header that claims far more than the file holds is reported as `Damaged`, not `TooLarge`.
    EXPECT_EQ(img::whyUnreadable(path), img::Unreadable::Damaged);
}

TEST(ImageLayer, PicturesOverThePixelLimitAreRefusedFromTheirHeader)
{
    struct Case
    {
        quint32 w, h;
        bool loads;
    };
    // 7000 x 6000 is 42,000,000 pixels. In the last case the height is rounded down, so 6000 times
    // it stays at or under `MaxPixels`.
    const Case cases[] = {
        {5000, 100, true},
        {7000, 6000, false},                         // 42 million pixels
        {img::MaxSide + 1, 2, false},                // one side too long
        {6000, quint32(img::MaxPixels / 6000), true}, // right at the limit
    };
    pvtest::TempDataFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const QString path = folder.file(QStringLiteral("p%1x%2.png").arg(c.w).arg(c.h));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The PNG claims the full size but is only a few bytes on disk, so refusal has to come
        // from the header.
        f.write(blackPng(c.w, c.h));
        f.close();
        const QImage image = img::load(path);
        EXPECT_EQ(!image.isNull(), c.loads);
        EXPECT_EQ(img::whyUnreadable(path), c.loads ? img::Unreadable::None : img::Unreadable::TooLarge);
        if (c.loads)
            EXPECT_EQ(image.size(), QSize(int(c.w), int(c.h)));
    }
}

TEST(ImageLayer, QuarterTurnsAreExactAndClockwise)
{
    QImage src(3, 2, QImage::Format_ARGB32);
    src.fill(Qt::white);
    src.setPixel(0, 0, qRgb(255, 0, 0));   // top-left marker
    // A red marker sits at the top-left of a 3 x 2 white picture, and each case gives where a
    // clockwise turn moves it. At 90 the size becomes 2 x 3 and the top-left goes to (1,0); at 180
    // it goes to (2,1); at 270 to (0,2). -90 acts as 270, 450 as 90 and 360 as 0.
    struct Case { int degrees; QSize size; QPoint marker; };
    const QList<Case> cases = {
        {0, {3, 2}, {0, 0}}, {90, {2, 3}, {1, 0}}, {180, {3, 2}, {2, 1}}, {270, {2, 3}, {0, 2}},
        {-90, {2, 3}, {0, 2}}, {450, {2, 3}, {1, 0}}, {360, {3, 2}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.degrees);
        const QImage r = img::rotated(src, c.degrees);
        ASSERT_EQ(r.size(), c.size);
        EXPECT_EQ(opaque(r.pixel(c.marker)), qRgb(255, 0, 0));
    }
    // A null picture turns into a null picture.
    EXPECT_TRUE(img::rotated(QImage(), 90).isNull());
}

TEST(ImageLayer, OddAnglesGrowTheCanvasAndFillTheCorners)
{
    QImage src(20, 20, QImage::Format_ARGB32);
    src.fill(qRgb(0, 0, 255));
    // A 20 x 20 square turned 45 degrees needs about 20 * 1.414, roughly 28 pixels, per side. The
    // corners it leaves uncovered are filled with the key colour.
    const QImage r = img::rotated(src, 45, QColor(img::KeyColour));
    ASSERT_FALSE(r.isNull());
    EXPECT_GT(r.width(), 26);
    EXPECT_TRUE(img::isKeyPixel(r.pixel(0, 0)));
    EXPECT_EQ(opaque(r.pixel(r.width() / 2, r.height() / 2)), qRgb(0, 0, 255));
}

TEST(ImageLayer, TurningKeepsThePicturesOwnTransparency)
{
    // Left column clear, the rest opaque red.
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 4; ++y)
        src.setPixel(0, y, 0x00000000u);
    // A clockwise quarter turn moves the clear left column to the top row.
    const QImage quarter = img::rotated(src, 90);
    ASSERT_EQ(quarter.size(), QSize(4, 4));
    EXPECT_EQ(qAlpha(quarter.pixel(1, 0)), 0) << "the clear column is now the top row";
    EXPECT_EQ(quarter.pixel(1, 3), qRgb(255, 0, 0));
    // At an odd angle the uncovered corners take the background, the
    // picture's clear parts stay clear.
    QImage big(40, 40, QImage::Format_ARGB32);
    big.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            big.setPixel(x, y, 0x00000000u);
    // The two offsets from the centre map back, through the 45-degree turn, into the clear left
    // half and the red right half respectively.
    const QImage odd = img::rotated(big, 45, QColor(Qt::white));
    EXPECT_EQ(odd.pixel(0, 0), qRgb(255, 255, 255)) << "an uncovered corner";
    const QPoint centre(odd.width() / 2, odd.height() / 2);
    EXPECT_EQ(qAlpha(odd.pixel(centre - QPoint(8, 8))), 0) << "the clear half, turned";
    EXPECT_EQ(odd.pixel(centre + QPoint(8, 8)), qRgb(255, 0, 0));
    // Turning an RGB32 picture must not give it an alpha channel.
    EXPECT_EQ(img::rotated(QImage(4, 4, QImage::Format_RGB32), 45).format(), QImage::Format_RGB32)
        << "an opaque picture stays opaque";
}

TEST(ImageLayer, KeyTransparentCopy)
{
    QImage src(3, 1, QImage::Format_ARGB32);
    // This pixel's colour matches the key in RGB but carries partial alpha, and it must still turn
    // clear.
    src.setPixel(0, 0, 0x33DCC4DF);
    // A non-key pixel with partial alpha must keep its own alpha unchanged.
    src.setPixel(1, 0, 0x10FF0000);
    src.setPixel(2, 0, 0xFF00FF00);
    const QImage t = img::keyTransparent(src);
    EXPECT_EQ(qAlpha(t.pixel(0, 0)), 0);
    EXPECT_EQ(t.pixel(1, 0), 0x10FF0000u) << "its own transparency kept";
    EXPECT_EQ(t.pixel(2, 0), 0xFF00FF00u);
    // The key test ignores alpha; a pixel one blue step away is not the key.
    EXPECT_TRUE(img::isKeyPixel(0x00DCC4DF));
    EXPECT_FALSE(img::isKeyPixel(0xFFDCC4DE));
}

TEST(ImageLayer, LoadCacheSeesAChangedFile)
{
    pvtest::TempDataFolder folder;
    const QString path = folder.file("c.bmp");
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(img::save(red, path));
    // While `cache` lives, repeated loads of an unchanged file share one decoded buffer.
    img::ScopedLoadCache cache;
    const QImage first = img::load(path);
    EXPECT_EQ(opaque(first.pixel(1, 1)), qRgb(255, 0, 0));
    EXPECT_EQ(img::load(path).constBits(), first.constBits());   // handed out again, not decoded again
    QImage blue(6, 6, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    // The rewritten file differs in size and content, and the next load must decode it anew.
    ASSERT_TRUE(img::save(blue, path));
    EXPECT_EQ(opaque(img::load(path).pixel(1, 1)), qRgb(0, 0, 255));
    QFile::remove(path);
    // A file deleted after being cached must load as null.
    EXPECT_TRUE(img::load(path).isNull());
}

TEST(ImageLayer, PcxCutShortInItsLastRowsIsRefused)
{
    pvtest::TempDataFolder folder;
    const QString whole = folder.file("whole.pcx");
    ASSERT_TRUE(img::save(pattern(64, 48), whole));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // Makes sure the file is longer than the amount cut off below.
    ASSERT_GT(bytes.size(), 800);
    const QString cut = folder.file("cut.pcx");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 769 bytes is the PCX 256-colour palette trailer (a marker byte plus 768 palette bytes).
    // Removing 10 bytes more lands the cut inside the run-length row data.
    out.write(bytes.left(bytes.size() - 769 - 10));   // before any trailing palette, inside the rows
    out.close();
    // The uncut file still loads, so a null result for the cut copy comes from the truncation
    // alone.
    EXPECT_FALSE(img::load(whole).isNull());
    EXPECT_TRUE(img::load(cut).isNull());
    EXPECT_EQ(img::whyUnreadable(cut), img::Unreadable::Damaged);
}

} // namespace image_layer_test
