// Scanning through SANE's test backend, and the DIB to BMP writer.
#include "platform/image/dib.h"
#include "platform/image/picture.h"
#include "platform/scan/scanner.h"
#include "tests/support/tempdata.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scan_dib_test {

using namespace pv;

namespace {

// Builds a zeroed header of size bytes with only the fields the palette depends on. A 40-byte info
// header gets its bit count at offset 14 and its colours-used count at 32; any other size is
// treated as a 12-byte core header with its bit count at 10. The size itself goes at offset 0.
QByteArray header(std::uint32_t size, std::uint16_t bits, std::uint32_t used)
{
    QByteArray h(int(size), '\0');
    // Stores v little-endian, lowest byte first.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(0, size);
    if (size == 40) {
        h[14] = char(bits);
        put32(32, used);
    } else {
        h[10] = char(bits);
    }
    return h;
}

// Reads a little-endian 32-bit value, starting from the highest byte and shifting it up as the
// lower bytes come in.
std::uint32_t le32(const QByteArray &b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uchar(b[at + i]);
    return v;
}

} // namespace

TEST(Dib, PaletteAndPixelOffsetFromTheHeader)
{
    struct Case
    {
        std::uint32_t size;
        std::uint16_t bits;
        std::uint32_t used;
        std::uint32_t palette;
        std::uint32_t offset;
    };
    // Info header entries take 4 bytes and core header entries 3. 8 bits with none used gives 256
    // × 4 = 1024 and offset 14 + 40 + 1024 = 1078. Twenty used gives 80 and offset 134, even at 24
    // bits. 1 bit gives 2 × 4 = 8 and offset 62. A core header at 4 bits gives 16 × 3 = 48 and
    // offset 14 + 12 + 48 = 74. 24 or 32 bits with no used count have no palette: offset 54, or 26
    // for the core header.
    const Case cases[] = {
        {40, 8, 0, 1024, 1078}, {40, 24, 0, 0, 54}, {40, 32, 0, 0, 54}, {40, 8, 20, 80, 134},
        {40, 24, 20, 80, 134},  {40, 1, 0, 8, 62},  {12, 4, 0, 48, 74}, {12, 24, 0, 0, 26},
    };
    for (const Case &c : cases) {
        const QByteArray dib = header(c.size, c.bits, c.used);
        EXPECT_EQ(image::DIBPALBYTES(dib), c.palette) << c.size << "/" << c.bits << "/" << c.used;
        const QByteArray bmp = image::bmpFileBytes(dib);
        // The BMP is the DIB behind a 14-byte file header holding "BM", the total size at offset 2
        // and the pixel offset at offset 10.
        ASSERT_EQ(bmp.size(), dib.size() + 14);
        EXPECT_EQ(bmp.left(2), QByteArray("BM"));
        EXPECT_EQ(le32(bmp, 2), std::uint32_t(dib.size() + 14));
        EXPECT_EQ(le32(bmp, 10), c.offset) << c.size << "/" << c.bits << "/" << c.used;
    }
    EXPECT_TRUE(image::bmpFileBytes(QByteArray(4, '\0')).isEmpty()) << "too short for a header";
}

TEST(Dib, AScannedPictureWrittenAsBmpReadsBackWithGraphicsMagick)
{
    pvtest::TempDataFolder dir;
    QImage picture(37, 20, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    picture.setPixel(0, 0, qRgb(255, 0, 0));     // top left
    picture.setPixel(36, 19, qRgb(0, 0, 255));   // bottom right
    // The converted picture starts with a 40-byte info header.
    const QByteArray dib = image::dibFromImage(picture);
    EXPECT_EQ(le32(dib, 0), 40u);
    const QString path = dir.file("scan.bmp");
    ASSERT_TRUE(image::DIBWRITEBMP(dib, path));
    const QImage back = image::load(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    // Masking to 24 bits compares colour alone; the alpha is checked separately below.
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(back.pixel(36, 19) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFFu);
    EXPECT_EQ(qAlpha(back.pixel(5, 5)), 255) << "a scanned picture is opaque";
    // Qt's own reader agrees.
    EXPECT_EQ(QImage(path).size(), picture.size());

    // A write that cannot happen leaves the old file whole.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Writing into a folder that does not exist fails, and so does writing an empty DIB; neither
    // may change the file already written.
    EXPECT_FALSE(image::DIBWRITEBMP(dib, dir.file("missing/folder/scan.bmp")));
    EXPECT_FALSE(image::DIBWRITEBMP(QByteArray(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

namespace {
// SANE's test backend alone, as one device.
struct SaneTest : ::testing::Test
{
    // Holds dll.conf and test.conf for one test; QTemporaryDir removes it when the fixture is
    // destroyed.
    QTemporaryDir config;
    // The caller's SANE_CONFIG_DIR, read when the fixture is built and restored in TearDown; a
    // null value means it was unset.
    QByteArray previous = qgetenv("SANE_CONFIG_DIR");
    void SetUp() override
    {
        QFile dll(config.filePath("dll.conf"));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        // Only the test backend is listed, so no other backend is loaded.
        dll.write("test\n");
        dll.close();
        writeTestConf("Color", false);
        qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    }
    // The test scanner's settings: one device, a colour pattern, 25 dpi.
    void writeTestConf(const char *mode, bool threePass)
    {
        QFile test(config.filePath("test.conf"));
        // Truncate, so that rewriting with another mode replaces the whole file. The area of 80 by
        // 100 mm at 25 dpi fixes the expected picture size.
        ASSERT_TRUE(test.open(QIODevice::WriteOnly | QIODevice::Truncate));
        test.write(QStringLiteral("number_of_devices 1\nmode %1\ndepth 8\nhand-scanner false\nthree-pass %2\n"
                                  "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\n"
                                  "resolution_quant 1.0\nresolution 25.0\ntest-picture \"Color pattern\"\n"
                                  "read-limit false\nread-delay false\nfuzzy-parameters false\nppl-loss 0\n"
                                  "non-blocking false\nselect-fd false\nenable-test-options false\n"
                                  "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
                                  "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n")
                       .arg(QLatin1String(mode), QLatin1String(threePass ? "true" : "false"))
                       .toLatin1());
    }
    void TearDown() override
    {
        if (previous.isNull())
            qunsetenv("SANE_CONFIG_DIR");
        else
            qputenv("SANE_CONFIG_DIR", previous);
    }
};
} // namespace

TEST_F(SaneTest, TheTestScannerIsListedAndScansOneFrame)
{
    const QList<scan::Device> devices = scan::devices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_TRUE(devices[0].name.startsWith("test:")) << devices[0].name.toStdString();
    EXPECT_TRUE(scan::available());

    struct Case
    {
        const char *mode;
        bool threePass;
        bool colours;
    };
    // Each case rewrites test.conf before acquiring, so every acquire relies on the backend
    // reading the settings afresh.
    for (const Case c : {Case{"Color", false, true}, Case{"Color", true, true}, Case{"Gray", false, false}}) {
        writeTestConf(c.mode, c.threePass);
        const scan::Acquired got = scan::acquire(devices[0].name);
        ASSERT_FALSE(got.image.isNull()) << got.error;
        // Even the grey scan comes back as RGB32.
        EXPECT_EQ(got.image.format(), QImage::Format_RGB32);
        // 80 x 100 mm at 25 dots per inch
        EXPECT_NEAR(got.image.width(), 79, 2) << c.mode;
        // Likewise, 100 mm at 25 dpi is 98.4 lines and 80 mm is 78.7 pixels, so the tolerance of 2
        // allows rounding either way.
        EXPECT_NEAR(got.image.height(), 98, 2) << c.mode;
        bool coloured = false;
        for (int y = 0; y < got.image.height(); ++y)
            for (int x = 0; x < got.image.width(); ++x) {
                const QRgb p = got.image.pixel(x, y);
                // One pixel with unequal channels marks the picture coloured; grey mode must have
                // none, and both colour modes must have at least one.
                coloured |= qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
            }
        EXPECT_EQ(coloured, c.colours) << c.mode << " three-pass " << c.threePass;
    }
}

TEST_F(SaneTest, FailuresGiveTheirCodes)
{
    // A device name no backend knows fails to open; the failure comes back as OpenSourceFailed
    // with a null image.
    const scan::Acquired got = scan::acquire(QStringLiteral("nosuchscanner:0"));
    EXPECT_TRUE(got.image.isNull());
    EXPECT_EQ(got.error, scan::OpenSourceFailed);
    EXPECT_EQ(scan::errorText(0), QStringLiteral("Unable to load or open Source Manager"));
    EXPECT_EQ(scan::errorText(1), QStringLiteral("Unable to open Datasource"));
    EXPECT_EQ(scan::errorText(4), QStringLiteral("!! Unknown Error !!"));
    EXPECT_EQ(scan::errorText(102), QStringLiteral("Error creating file"));
}

TEST_F(SaneTest, WithoutABackendThereIsNoScanner)
{
    QFile dll(config.filePath("dll.conf"));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncating dll.conf to nothing leaves SANE no backend to load.
    dll.close();
    EXPECT_TRUE(scan::devices().isEmpty());
    EXPECT_FALSE(scan::available());
}

} // namespace scan_dib_test
