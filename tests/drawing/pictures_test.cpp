/*
 * Checks the picture drawing routines by saving small images with pv::image::save, drawing them
 * with the _STRETCHDIB family into QImages, a QPicture or a widget, and reading the pixels back.
 * _STRETCHDIB and _STRETCHDIBPTR draw opaquely, _STRETCHDIBT leaves pixels of the key colour as
 * holes and blends the rest by their alpha, and _STRETCHDIBA combines the picture with what lies
 * beneath by a bytewise AND, so white keeps the destination. Unusable files or rectangles must
 * give false and leave the destination untouched. The byte-level mask passes, the buffer-size
 * check, the proportional fit used for zooming and the picture open dialog are covered as well.
 */
#include "drawing/pictures.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/widget.h"
#include "platform/image/picture.h"
#include "tests/support/tempdata.h"

#include <QFile>
#include <QPicture>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace pictures_test {

using namespace pv::drawing;
using pv::gui::DrawContext;

namespace {
// The key colour: picture pixels with these colour bytes are left out by the transparent draw,
// whatever their alpha, as the later checks show.
constexpr QRgb Key = 0xFFDCC4DF;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Forcing alpha to 0xFF makes the checks compare colour only, whatever alpha the draw left behind.
QRgb rgb(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

// Two columns: left a, right b.
QImage halves(QRgb a, QRgb b)
{
    // 8 × 4 pixels, so a quarter turn gives a 4 × 8 picture whose halves lie top and bottom.
    QImage img(8, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, x < 4 ? a : b);
    return img;
}

class PictureFiles : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder; write saves into it and marks the test failed,
    // without stopping it, if saving fails.
    pvtest::TempDataFolder folder;
    QString write(const QImage &img, const QString &name)
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(pv::image::save(img, path)) << name.toStdString();
        return path;
    }
};

// Exact pixel checks run only over these formats; JPEG's loss is handled by a separate approximate
// check.
const QStringList LosslessFormats = {"bmp", "pcx", "tif"};
} // namespace

TEST_F(PictureFiles, TransparentDrawKeepsTheDestinationUnderTheKeyColour)
{
    for (const QString &ext : LosslessFormats) {
        SCOPED_TRACE(ext.toStdString());
        // The 8 × 4 picture is stretched to 16 × 8, so x = 2 falls in the key half and x = 13 in
        // the red half.
        const QString file = write(halves(Key, Red), "frame." + ext);
        QImage dest = filled(16, 8, Green);
        {
            DrawContext dc(&dest);
            EXPECT_TRUE(_STRETCHDIBT(dc, 0, 0, 16, 8, file, 0));
        }
        EXPECT_EQ(rgb(dest, 2, 3), Green);   // key: what was there stays
        EXPECT_EQ(rgb(dest, 13, 3), Red);    // elsewhere the picture
    }
}

TEST_F(PictureFiles, KeyPixelIsTransparentWhateverItsFourthByte)
{
    QImage pic = halves(0x10DCC4DF, 0x80FF0000);   // key with alpha 0x10, red with alpha 0x80
    const QString file = write(pic, "alpha.tif");
    // Without this check, a format that dropped the alpha byte would let the exact-blue check
    // below pass for the wrong reason.
    ASSERT_EQ(qAlpha(pv::image::load(file).pixel(1, 1)), 0x10);   // the file really keeps the fourth byte
    QImage dest = filled(8, 4, Blue);
    {
        DrawContext dc(&dest);
        EXPECT_TRUE(_STRETCHDIBT(dc, 0, 0, 8, 4, file, 0));
    }
    EXPECT_EQ(rgb(dest, 1, 1), Blue);
    // The other pixels' fourth byte is their transparency: half red over blue.
    EXPECT_NEAR(qRed(dest.pixel(6, 1)), 128, 2);
    EXPECT_EQ(qGreen(dest.pixel(6, 1)), 0);
    // Alpha 0x80 weights the picture by 128/255: 255 × 128 / 255 = 128 of red, with 255 × 127 /
    // 255 = 127 of the blue beneath.
    EXPECT_NEAR(qBlue(dest.pixel(6, 1)), 127, 2);
}

TEST_F(PictureFiles, AllKeyLeavesTheDestinationAndStillSucceeds)
{
    const QString file = write(filled(5, 5, Key), "allkey.bmp");
    QImage dest = filled(10, 10, Blue);
    {
        DrawContext dc(&dest);
        // Drawing nothing still counts as success: the return value reports a usable file and
        // rectangle, not whether any pixel changed.
        EXPECT_TRUE(_STRETCHDIBT(dc, 2, 2, 6, 6, file, 0));
    }
    EXPECT_EQ(dest, filled(10, 10, Blue));
}

TEST_F(PictureFiles, WithoutKeyPixelsTransparentLooksLikeOpaque)
{
    const QString file = write(halves(Red, Blue), "plain.pcx");
    QImage a = filled(20, 10, Green), b = filled(20, 10, Green);
    {
        DrawContext dca(&a), dcb(&b);
        EXPECT_TRUE(_STRETCHDIBT(dca, 2, 1, 16, 8, file, 0));
        EXPECT_TRUE(_STRETCHDIB(dcb, 2, 1, 16, 8, file));
    }
    // Comparing whole images means the transparent path changes nothing more than the opaque one
    // when no pixel matches the key.
    EXPECT_EQ(a, b);
}

TEST_F(PictureFiles, BackgroundAndWhiteKeepsBlackBlackens)
{
    struct Case { QRgb picture; QRgb dest; QRgb expected; };
    // Each byte is ANDed: white leaves the destination, black forces black, and 0xFF00FF &
    // 0x00FFFF = 0x0000FF.
    const QList<Case> cases = {
        {White, Red, Red},
        {Black, Red, Black},
        {0xFFFF00FF, 0xFF00FFFF, 0xFF0000FF},   // magenta AND cyan = blue
    };
    for (const QString &ext : LosslessFormats) {
        for (const Case &c : cases) {
            SCOPED_TRACE(ext.toStdString() + " " + std::to_string(c.picture));
            const QString file = write(filled(4, 4, c.picture), "bg." + ext);
            QImage dest = filled(10, 10, c.dest);
            {
                DrawContext dc(&dest);
                EXPECT_TRUE(_STRETCHDIBA(dc, 2, 2, 6, 6, file, 0));
            }
            EXPECT_EQ(rgb(dest, 4, 4), c.expected);
            // The 6 × 6 rectangle at (2, 2) covers 2 to 7, so (0, 0) and (8, 8) lie outside it.
            EXPECT_EQ(rgb(dest, 0, 0), c.dest);   // outside the rectangle untouched
            EXPECT_EQ(rgb(dest, 8, 8), c.dest);
        }
    }
}

TEST_F(PictureFiles, JpegDrawsApproximately)
{
    // JPEG is lossy, so the colour is checked within a tolerance instead of exactly.
    const QString file = write(filled(16, 16, 0xFFC00000), "photo.jpg");
    QImage dest = filled(16, 16, White);
    {
        DrawContext dc(&dest);
        EXPECT_TRUE(_STRETCHDIBA(dc, 0, 0, 16, 16, file, 0));
    }
    const QColor c(dest.pixel(8, 8));
    EXPECT_NEAR(c.red(), 0xC0, 8);
    EXPECT_LT(c.green(), 10);
    EXPECT_LT(c.blue(), 10);
}

TEST_F(PictureFiles, RotationByNinetyTurnsClockwise)
{
    // Left red, right blue; a quarter turn clockwise puts red on top.
    const QString file = write(halves(Red, Blue), "turn.bmp");
    QImage dest = filled(10, 20, White);
    {
        DrawContext dc(&dest);
        // After a quarter turn clockwise the picture is 4 wide and 8 tall, the shape of the 10 ×
        // 20 rectangle, and rows 2 and 17 fall in its top and bottom halves.
        EXPECT_TRUE(_STRETCHDIBA(dc, 0, 0, 10, 20, file, 90));
    }
    EXPECT_EQ(rgb(dest, 5, 2), Red);
    EXPECT_EQ(rgb(dest, 5, 17), Blue);
    QImage back = filled(10, 20, White);
    {
        DrawContext dc(&back);
        // 270 turns the other way, swapping which colour ends up on top.
        EXPECT_TRUE(_STRETCHDIBA(dc, 0, 0, 10, 20, file, 270));
    }
    EXPECT_EQ(rgb(back, 5, 2), Blue);
    EXPECT_EQ(rgb(back, 5, 17), Red);
}

TEST_F(PictureFiles, TurnedFramePictureLeavesItsBareCornersTransparent)
{
    const QString file = write(filled(20, 20, Red), "square.bmp");
    QImage dest = filled(40, 40, Green);
    {
        DrawContext dc(&dest);
        // A 45-degree turn leaves corners of the rectangle with no picture pixels, and the
        // transparent draw must leave them showing the destination.
        EXPECT_TRUE(_STRETCHDIBT(dc, 0, 0, 40, 40, file, 45));
    }
    EXPECT_EQ(rgb(dest, 20, 20), Red);
    EXPECT_EQ(rgb(dest, 1, 1), Green);   // a corner outside the turned square
}

TEST_F(PictureFiles, StretchFillsTheRectangle)
{
    const QString file = write(halves(Red, Blue), "stretch.bmp");
    QImage dest = filled(100, 50, White);
    {
        DrawContext dc(&dest);
        // The picture fills x 10 to 89 and y 5 to 44 with the colour boundary at x = 50; the
        // probes sit just inside and just outside the edges.
        EXPECT_TRUE(_STRETCHDIB(dc, 10, 5, 80, 40, file));
    }
    EXPECT_EQ(rgb(dest, 11, 6), Red);
    EXPECT_EQ(rgb(dest, 48, 44), Red);
    EXPECT_EQ(rgb(dest, 52, 6), Blue);
    EXPECT_EQ(rgb(dest, 89, 44), Blue);
    EXPECT_EQ(rgb(dest, 9, 6), White);
    EXPECT_EQ(rgb(dest, 90, 6), White);
    EXPECT_EQ(rgb(dest, 50, 45), White);
}

TEST_F(PictureFiles, UnusableFilesAndRectanglesGiveFalseAndDrawNothing)
{
    const QString good = write(filled(8, 8, Black), "good.bmp");
    QFile::copy(good, folder.file("copy.bmp"));
    // Garbage, an empty file, and every format cut in half.
    {
        QFile f(folder.file("garbage.bmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, '\x5A'));
    }
    QFile(folder.file("empty.tif")).open(QIODevice::WriteOnly);
    QStringList bad = {folder.file("garbage.bmp"), folder.file("empty.tif"), folder.file("missing.bmp"), QString(),
                       folder.path()};
    // Varied pixels give each format a file of real image data to cut in half.
    QImage big(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            big.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    for (const QString &ext : {"bmp", "jpg", "pcx", "tif"}) {
        const QString whole = write(big, QString("whole.") + ext);
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(folder.file(QString("half.") + ext));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Keeping only the first half of the bytes gives a file that starts like a picture but
        // ends early.
        out.write(bytes.left(bytes.size() / 2));
        bad << out.fileName();
    }
    for (const QString &file : bad) {
        SCOPED_TRACE(file.toStdString());
        QImage dest = filled(10, 10, Green);
        {
            DrawContext dc(&dest);
            // All three draws are tried, a turned transparent one included, and none may change
            // the destination.
            EXPECT_FALSE(_STRETCHDIBA(dc, 0, 0, 10, 10, file, 0));
            EXPECT_FALSE(_STRETCHDIBT(dc, 0, 0, 10, 10, file, 90));
            EXPECT_FALSE(_STRETCHDIB(dc, 0, 0, 10, 10, file));
        }
        EXPECT_EQ(dest, filled(10, 10, Green));
    }
    QImage dest = filled(10, 10, Green);
    {
        DrawContext dc(&dest);
        // A zero width or a negative height is refused even with a good file, as are a null image
        // pointer and a null QImage.
        EXPECT_FALSE(_STRETCHDIBA(dc, 0, 0, 0, 10, good, 0));
        EXPECT_FALSE(_STRETCHDIBT(dc, 0, 0, 10, -4, good, 0));
        EXPECT_FALSE(_STRETCHDIBPTR(dc, 0, 0, 10, 10, nullptr));
        const QImage none;
        EXPECT_FALSE(_STRETCHDIBPTR(dc, 0, 0, 10, 10, &none));
    }
    EXPECT_EQ(dest, filled(10, 10, Green));
}

TEST_F(PictureFiles, LoadedImageDrawsOpaque)
{
    const QImage pic = halves(Key, Red);
    QImage dest = filled(8, 4, Green);
    {
        DrawContext dc(&dest);
        EXPECT_TRUE(_STRETCHDIBPTR(dc, 0, 0, 8, 4, &pic));
    }
    // The in-memory path draws every pixel, key colour included.
    EXPECT_EQ(rgb(dest, 1, 1), Key);
}

TEST_F(PictureFiles, RecordedPictureKeepsTheKeyColourTransparent)
{
    // A recorded picture (as for printing) has no bitwise raster operations;
    // the key colour must still let what lies beneath show through.
    const QString file = write(halves(Key, Red), "frame.bmp");
    QPicture recorded;
    {
        DrawContext dc(static_cast<QPaintDevice *>(&recorded));
        dc.fillRect(QRect(0, 0, 16, 8), QColor(Blue));
        EXPECT_TRUE(_STRETCHDIBT(dc, 0, 0, 16, 8, file, 0));
    }
    QImage played = filled(16, 8, White);
    {
        QPainter p(&played);
        recorded.play(&p);
    }
    // (2, 4) is in the key half and must show the blue fill recorded before the picture.
    EXPECT_EQ(rgb(played, 2, 4), Blue);
    EXPECT_EQ(rgb(played, 13, 4), Red);
}

TEST_F(PictureFiles, RecordedBackgroundLetsWhiteShowWhatLiesBeneath)
{
    const QString file = write(halves(White, Black), "background.bmp");
    QPicture recorded;
    {
        DrawContext dc(static_cast<QPaintDevice *>(&recorded));
        dc.fillRect(QRect(0, 0, 16, 8), QColor(Red));
        EXPECT_TRUE(_STRETCHDIBA(dc, 0, 0, 16, 8, file, 0));
    }
    QImage played = filled(48, 24, White);
    {
        QPainter p(&played);
        p.scale(3, 3);   // played into a larger ticket rectangle
        recorded.play(&p);
    }
    // Scaled by 3, (6, 12) maps back to (2, 4) in the white half, which shows the red beneath, and
    // (40, 12) maps to about (13, 4) in the black half.
    EXPECT_EQ(rgb(played, 6, 12), Red);
    EXPECT_EQ(rgb(played, 40, 12), Black);
}

TEST(PictureMask, MaskAndBlackeningPasses)
{
    // Pixels: key with fourth byte 7, red, key-like but blue off by one.
    const unsigned char bits[] = {223, 196, 220, 7, 0, 0, 255, 9, 222, 196, 220, 3};
    unsigned char mask[12];
    // _MASKCOPY writes 255 to the three colour bytes of each exact key pixel and 0 to the others,
    // copying the fourth byte; the third pixel is off by one and is not masked.
    _MASKCOPY(mask, bits, sizeof bits);
    const unsigned char expectedMask[] = {255, 255, 255, 7, 0, 0, 0, 9, 0, 0, 0, 3};
    EXPECT_EQ(0, memcmp(mask, expectedMask, sizeof mask));
    unsigned char picture[12];
    memcpy(picture, bits, sizeof picture);
    // Planting 42 in the mask's fourth byte shows that _TRANCOPY blackens a masked pixel's colour
    // and takes its fourth byte from the mask, while unmasked pixels are left as they were.
    mask[3] = 42;
    _TRANCOPY(picture, mask, sizeof picture);
    const unsigned char expectedPicture[] = {0, 0, 0, 42, 0, 0, 255, 9, 222, 196, 220, 3};
    EXPECT_EQ(0, memcmp(picture, expectedPicture, sizeof picture));
}

TEST(PictureMask, BufferSizesRefuseAbsurdDimensions)
{
    // Four bytes per pixel: 3 × 2 × 4 = 24.
    EXPECT_EQ(pictureBytes(3, 2), std::optional<std::size_t>(24));
    EXPECT_EQ(pictureBytes(0, 5), std::nullopt);
    EXPECT_EQ(pictureBytes(5, -1), std::nullopt);
    EXPECT_EQ(pictureBytes(-5, -1), std::nullopt);
    // 2^40 × 2^40 × 4 does not fit in 64 bits and is refused, while 70000 × 70000 × 4, about 19.6
    // billion, is accepted.
    EXPECT_EQ(pictureBytes(1LL << 40, 1LL << 40), std::nullopt);
    EXPECT_EQ(pictureBytes(70000, 70000), std::optional<std::size_t>(std::size_t(70000) * 70000 * 4));
}

namespace {
// Implements ZoomSource with fixed sizes so GETZOOMWIDTH and GETZOOMHEIGHT can be checked without
// a real picture control; it is a QObject because those functions take object pointers.
class FakePicture : public QObject, public ZoomSource
{
public:
    FakePicture(QSize control, QSize image) : m_control(control), m_image(image) {}
    QSize zoomControlSize() const override { return m_control; }
    QSize zoomImageSize() const override { return m_image; }
private:
    QSize m_control, m_image;
};
} // namespace

TEST(FitSize, ProportionalFitCases)
{
    struct Case { const char *name; QSize control, picture, shown; };
    // A picture with a zero side falls back to the control's full size, and one clearly smaller
    // than the control keeps its own size.
    const QList<Case> cases = {
        {"fits both ways: own size", {202, 102}, {100, 50}, {100, 50}},
        {"too wide", {202, 202}, {400, 100}, {200, 51}},
        {"tie", {202, 202}, {400, 400}, {201, 201}},
        {"too tall", {202, 202}, {100, 400}, {51, 200}},
        {"ratio exactly one does not fit", {102, 52}, {100, 50}, {101, 51}},
        {"one way fits, other not", {102, 302}, {50, 400}, {38, 300}},
        {"no width", {120, 80}, {0, 50}, {120, 80}},
        {"no height", {120, 80}, {50, 0}, {120, 80}},
        {"nothing", {120, 80}, {0, 0}, {120, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitSize(c.control, c.picture), c.shown);
        // The zoom functions must agree with fitSize for the same sizes.
        const FakePicture control(c.control, c.picture);
        EXPECT_EQ(GETZOOMWIDTH(&control), c.shown.width());
        EXPECT_EQ(GETZOOMHEIGHT(&control), c.shown.height());
    }
}

TEST(FitSize, AnythingButAPictureControlGivesHundred)
{
    QObject plain;
    // A null pointer, or an object that is not a ZoomSource, gives 100 for both.
    EXPECT_EQ(GETZOOMWIDTH(nullptr), 100);
    EXPECT_EQ(GETZOOMHEIGHT(nullptr), 100);
    EXPECT_EQ(GETZOOMWIDTH(&plain), 100);
    EXPECT_EQ(GETZOOMHEIGHT(&plain), 100);
}

TEST(PictureOpenDialog, OffersThePictureFilters)
{
    pv::gui::FileDialogRequest seen;
    // The answerer records the request and returns a fixed path, so no dialog is shown.
    pv::gui::ScopedFileAnswerer answer([&](const pv::gui::FileDialogRequest &r) {
        seen = r;
        return QString("/data/assets/logo.pcx");
    });
    QWidget owner;
    EXPECT_EQ(GETIMAGEFILE(&owner), "/data/assets/logo.pcx");
    EXPECT_EQ(seen.owner, &owner);
    EXPECT_EQ(seen.kind, pv::gui::FileDialogKind::Open);
    // The initial name is the All Pictures pattern, so the dialog opens listing every picture
    // type.
    EXPECT_EQ(seen.initialName, "*.bmp;*.jpg;*.pcx;*.tif");
    EXPECT_EQ(seen.selectedFilter, 0);
    ASSERT_EQ(seen.filters.size(), 6);
    EXPECT_EQ(seen.filters[0].description, "All Pictures");
    EXPECT_EQ(seen.filters[0].pattern, "*.bmp;*.jpg;*.pcx;*.tif");
    EXPECT_EQ(seen.filters[1].pattern, "*.*");
    EXPECT_EQ(seen.filters[5].description, "TIF - Tagged Image File Format");
}

namespace {
class PaintsBackground : public pv::gui::EventWidget
{
public:
    QString file;
    bool drawn = false;
    void EXPOSE(pv::gui::ExposeEvent &e) override
    {
        e.dc.fillRect(rect(), QColor(0xFF00FFFF));   // cyan
        // The return value is kept so the test can check that the draw succeeded inside the paint.
        drawn = _STRETCHDIBA(e.dc, 0, 0, width(), height(), file, 0);
    }
};
} // namespace

TEST_F(PictureFiles, BackgroundOnAWindowCombinesBytewise)
{
    PaintsBackground w;
    w.file = write(halves(White, 0xFFFF00FF), "window.bmp");   // white | magenta
    w.resize(40, 20);
    // grab() renders the widget, which calls EXPOSE with a context on the grabbed pixmap.
    const QImage shot = w.grab().toImage();
    EXPECT_TRUE(w.drawn);
    // Picture columns 0 to 3 stretch over x 0 to 19 and columns 4 to 7 over 20 to 39, so x = 5
    // falls in white and x = 35 in magenta.
    EXPECT_EQ(rgb(shot, 5, 10), 0xFF00FFFF);    // white keeps the cyan
    EXPECT_EQ(rgb(shot, 35, 10), 0xFF0000FF);   // magenta AND cyan
}

TEST_F(PictureFiles, OnlyTheVisiblePartOfAHugeRectangleIsStretched)
{
    const QString file = write(halves(Red, Blue), "huge.bmp");
    QImage dest = filled(40, 40, White);
    {
        DrawContext dc(&dest);
        // 200000 x 200000 pixels would need 160 GB stretched whole.
        EXPECT_TRUE(_STRETCHDIBA(dc, -99990, -10, 200000, 200000, file, 0));
    }
    // −99990 + 100000 = 10, so the colour boundary falls inside the 40-pixel image.
    EXPECT_EQ(rgb(dest, 5, 20), Red);    // left of the middle at x = 10
    EXPECT_EQ(rgb(dest, 15, 20), Blue);
}

TEST_F(PictureFiles, CachedPictureIsNotChangedByTheMask)
{
    const QString file = write(halves(Key, Red), "cached.bmp");
    // The second pass and the opaque draw load the file while this cache is alive.
    pv::image::ScopedLoadCache cache;
    for (int pass = 0; pass < 2; ++pass) {
        QImage dest = filled(8, 4, Green);
        {
            DrawContext dc(&dest);
            EXPECT_TRUE(_STRETCHDIBT(dc, 0, 0, 8, 4, file, 0));
        }
        EXPECT_EQ(rgb(dest, 1, 1), Green);
        EXPECT_EQ(rgb(dest, 6, 1), Red);
    }
    QImage opaque = filled(8, 4, Green);
    {
        DrawContext dc(&opaque);
        // Had the mask pass written into the cached image, this opaque draw would show black key
        // pixels.
        EXPECT_TRUE(_STRETCHDIB(dc, 0, 0, 8, 4, file));
    }
    EXPECT_EQ(rgb(opaque, 1, 1), Key);   // the key pixels were not blackened in the cache
}

} // namespace pictures_test
