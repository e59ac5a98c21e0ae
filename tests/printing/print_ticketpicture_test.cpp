// The ticket picture painted into images: where the ink of each layer lies,
// which layers a print mode keeps, and the recorded picture's frame.
#include "layout/randompool.h"
#include "drawing/pictures.h"
#include "drawing/fieldcontrols.h"
#include "layout/ticketpicture.h"
#include "platform/image/picture.h"
#include "tests/support/tempdata.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace print_ticketpicture_test {

using namespace pv::layout;

namespace {

constexpr QSize kCanvas(400, 200);

// Bounding box of every pixel that is not near white; empty for a blank image.
QRect inkBounds(const QImage &image, bool (*isInk)(QRgb) = nullptr)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const bool ink = isInk ? isInk(p) : (qRed(p) < 160 || qGreen(p) < 160 || qBlue(p) < 160);
            if (ink)
                r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

TicketObject numberField(int slot, Box box, QChar align, Rotation rotation = Rotation::None)
{
    ObjectDescriptor d = ObjectDescriptor::newNumber(QPoint(box.x, box.y), rotation);
    d.setGeometry(box, Padding::Blanks);
    d.setColumn(72, align);
    return {slot, d, QString()};
}

TicketObject picture(int slot, Box box, QChar layer, const QString &file, bool fitted = false)
{
    ObjectDescriptor d = ObjectDescriptor::newPicture(QPoint(box.x, box.y));
    d.setGeometry(box, Padding::Blanks);
    d.setColumn(72, layer);
    d.setColumn(73, fitted ? u'B' : u' ');
    return {slot, d, file};
}

QString solidPicture(const pvtest::TempDataFolder &data, const QString &name, QColor colour, QSize size = {20, 20})
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    const QString file = data.file(name);
    EXPECT_TRUE(pv::image::save(img, file));
    return file;
}

TicketJobValues job(const QString &start = QStringLiteral("001"))
{
    TicketJobValues v;
    v.NSTART = start;
    return v;
}

} // namespace

TEST(TicketPicture, HorizontalNumberHangsFromTheTopOfItsBoxByAlignment)
{
    // Box 200 wide, 40 high, its bottom 100 above the canvas's bottom: rows 60..100.
    const Box box{100, 100, 200, 40};
    struct Case { QChar align; };
    QRect left, right, centre;
    for (QChar align : {u'L', u'R', u'C'}) {
        SCOPED_TRACE(QString(align).toStdString());
        const TicketPicture t({numberField(1, box, align)}, kCanvas, job());
        const QRect ink = inkBounds(t.toImage(27));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.top(), 60);      // hangs from the box's top edge
        EXPECT_LT(ink.bottom(), 100);
        EXPECT_GE(ink.left(), 100);
        EXPECT_LE(ink.right(), 300);
        (align == u'L' ? left : align == u'R' ? right : centre) = ink;
    }
    EXPECT_LE(left.left(), 100 + 6);           // 3 pixels in from the left
    EXPECT_GE(right.right(), 300 - 6);         // 3 pixels in from the right
    EXPECT_NEAR(centre.center().x(), 200, 4);  // centred
    EXPECT_EQ(left.width(), right.width());
}

TEST(TicketPicture, RotatedNumbersRunAlongTheirBox)
{
    const Box box{100, 20, 40, 160}; // a tall box: rows 20..180, columns 100..140
    for (Rotation r : {Rotation::Right, Rotation::Left}) {
        const TicketPicture t({numberField(1, box, u'C', r)}, kCanvas, job());
        const QRect ink = inkBounds(t.toImage(27));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.height(), 2 * ink.width());
        EXPECT_GE(ink.left(), 100 - 2);
        EXPECT_LE(ink.right(), 140 + 2);
        EXPECT_NEAR(ink.center().y(), 100, 6);
    }
}

TEST(TicketPicture, NumberTextFollowsTheJob)
{
    // Wider text for a longer number: "No. 0027" against "No. 027".
    const Box box{10, 100, 380, 40};
    const QRect three = inkBounds(TicketPicture({numberField(1, box, u'L')}, kCanvas, job("001")).toImage(27));
    const QRect four = inkBounds(TicketPicture({numberField(1, box, u'L')}, kCanvas, job("0001")).toImage(27));
    EXPECT_GT(four.width(), three.width());
    // Without the prefix the text is shorter.
    TicketJobValues bare = job("001");
    bare.LNONO = true;
    const QRect noPrefix = inkBounds(TicketPicture({numberField(1, box, u'L')}, kCanvas, bare).toImage(27));
    EXPECT_LT(noPrefix.width(), three.width() * 3 / 4);
}

TEST(TicketPicture, PrintModesLeaveOutTheirLayers)
{
    pvtest::TempDataFolder data;
    const QString red = solidPicture(data, "red.bmp", Qt::red);
    const std::vector<TicketObject> objects{numberField(1, {10, 150, 200, 40}, u'L'),
                                            picture(2, {250, 20, 100, 100}, u'O', red)};
    struct Case { const char *name; bool pictures; bool numbers; bool redSeen; bool numberSeen; };
    for (const Case c : {Case{"standard", true, true, true, true}, Case{"text and images", true, false, true, false},
                         Case{"numbers only", false, true, false, true}}) {
        SCOPED_TRACE(c.name);
        TicketJobValues v = job();
        v.drawPictures = c.pictures;
        v.drawNumbers = c.numbers;
        const QImage img = TicketPicture(objects, kCanvas, v).toImage(5);
        EXPECT_EQ(!inkBounds(img, isRed).isEmpty(), c.redSeen);
        EXPECT_EQ(!inkBounds(img.copy(0, 0, 240, 60)).isEmpty(), c.numberSeen);
    }
}

TEST(TicketPicture, PicturesLandInTheirBoxAndMissingOnesAreLeftOut)
{
    pvtest::TempDataFolder data;
    const QString red = solidPicture(data, "red.bmp", Qt::red);
    // Box 100 x 50 with its bottom at 30: top row 200 - 30 - 50 = 120, where the designer shows it.
    const TicketPicture t({picture(1, {40, 30, 100, 50}, u' ', red), picture(2, {200, 30, 50, 50}, u'O', "gone.bmp"),
                           numberField(3, {10, 150, 300, 40}, u'L')},
                          kCanvas, job());
    const QImage img = t.toImage(1);
    EXPECT_EQ(inkBounds(img, isRed), QRect(40, 120, 100, 50));
    EXPECT_FALSE(inkBounds(img.copy(0, 0, 400, 60)).isEmpty()); // the number is still drawn
}

TEST(TicketPicture, FittedPicturesKeepTheirProportions)
{
    pvtest::TempDataFolder data;
    const QString red = solidPicture(data, "wide.bmp", Qt::red, {200, 50});
    // A wide picture fitted into 100 x 50 keeps its 4:1 shape, from the
    // box's top-left corner, in every layer.
    const QSize fit = pv::drawing::fitSize({100, 50}, {200, 50});
    ASSERT_LT(fit.height(), 50);
    const QImage plain = TicketPicture({picture(1, {40, 30, 100, 50}, u'O', red, true)}, kCanvas, job()).toImage(1);
    EXPECT_EQ(inkBounds(plain, isRed), QRect(QPoint(40, 120), fit));
    const QImage back = TicketPicture({picture(1, {40, 30, 100, 50}, u'B', red, true)}, kCanvas, job()).toImage(1);
    EXPECT_EQ(inkBounds(back, isRed), QRect(QPoint(40, 120), fit));
}

TEST(TicketPicture, PicturesAreFoundByBareNameInTheDataFolderAndItsAssets)
{
    pvtest::TempDataFolder data;
    QDir().mkpath(data.file("assets"));
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(pv::image::save(img, data.file("assets/star.bmp")));
    TicketJobValues v = job();
    v.dataFolder = data.path();
    const TicketPicture t({picture(1, {40, 30, 100, 50}, u'O', "C:\\PVPRO\\ASSETS\\star.bmp")}, kCanvas, v);
    EXPECT_EQ(t.findPictureFile("C:\\PVPRO\\ASSETS\\star.bmp"), data.file("assets/star.bmp"));
    EXPECT_FALSE(inkBounds(t.toImage(1), isRed).isEmpty());
    EXPECT_TRUE(t.findPictureFile("nowhere.bmp").isEmpty());
}

TEST(TicketPicture, BackgroundCombinesWithWhatLiesBeneath)
{
    pvtest::TempDataFolder data;
    const QString red = solidPicture(data, "red.bmp", Qt::red);
    const QString white = solidPicture(data, "white.bmp", Qt::white);
    const QString black = solidPicture(data, "black.bmp", Qt::black);
    const Box under{100, 50, 60, 60};
    const Box whole{0, 0, 400, 200};
    // A white background keeps a picture of layer "U" visible, a black one covers it.
    EXPECT_FALSE(inkBounds(TicketPicture({picture(1, whole, u'B', white), picture(2, under, u'U', red)}, kCanvas, job())
                               .toImage(1), isRed).isEmpty());
    EXPECT_TRUE(inkBounds(TicketPicture({picture(1, whole, u'B', black), picture(2, under, u'U', red)}, kCanvas, job())
                              .toImage(1), isRed).isEmpty());
    // Layer "O" is drawn after the background, whatever its slot.
    EXPECT_FALSE(inkBounds(TicketPicture({picture(1, under, u'O', red), picture(2, whole, u'B', black)}, kCanvas, job())
                               .toImage(1), isRed).isEmpty());
}

TEST(TicketPicture, RandomFieldsPrintThePoolElementOfTheirPlace)
{
    pv::layout::RandomPool pool;
    pool.assign({412, 7});
    TicketObject f = numberField(1, {10, 100, 380, 40}, u'L');
    f.descriptor.setColumn(75, u'R');
    TicketJobValues v = job("1");
    v.pool = &pool;
    const TicketPicture t({f}, kCanvas, v);
    // Ticket 1 prints 412, ticket 2 prints 7: the first text is wider.
    EXPECT_GT(inkBounds(t.toImage(1)).width(), inkBounds(t.toImage(2)).width());
}

TEST(TicketPicture, RecordedPictureCoversTheCanvasAndPlaysLikeTheDirectPath)
{
    const TicketPicture t({numberField(1, {100, 100, 200, 40}, u'C')}, kCanvas, job());
    const QPicture pic = t.METAGET(42);
    EXPECT_EQ(pic.boundingRect(), QRect(QPoint(0, 0), kCanvas));
    QImage played(kCanvas, QImage::Format_ARGB32);
    played.fill(Qt::white);
    {
        QPainter p(&played);
        p.drawPicture(0, 0, pic);
    }
    const QRect direct = inkBounds(t.toImage(42));
    EXPECT_LE((inkBounds(played).topLeft() - direct.topLeft()).manhattanLength(), 2);

    // Played into a rectangle twice the canvas's size, the ink doubles.
    QImage big(kCanvas * 2 + QSize(20, 20), QImage::Format_ARGB32);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        t.play(p, QRect(QPoint(20, 20), kCanvas * 2), 42);
    }
    const QRect scaled = inkBounds(big);
    EXPECT_NEAR(scaled.left(), 20 + 2 * direct.left(), 4);
    EXPECT_NEAR(scaled.top(), 20 + 2 * direct.top(), 4);
    EXPECT_NEAR(scaled.width(), 2 * direct.width(), 6);
}

TEST(TicketPicture, KindsNotDrawnYetAndEmptyLayoutsDrawNothing)
{
    // A rich-text block with a background but no text leaves no trace.
    ObjectDescriptor rich = ObjectDescriptor::newRichText(QPoint(10, 10));
    rich.setBackgroundColour(QColor(255, 0, 0));
    ObjectDescriptor seat = ObjectDescriptor::newSeat(QPoint(100, 10), SeatCode::Seat, Rotation::None);
    const TicketPicture t({{1, rich, {}}, {2, seat, {}}}, kCanvas, job());
    EXPECT_TRUE(t.pictureLayer().isNull());
    EXPECT_TRUE(inkBounds(t.toImage(1)).isEmpty());
    EXPECT_TRUE(inkBounds(TicketPicture({}, kCanvas, job()).toImage(1)).isEmpty());
}

namespace {
TicketObject textField(int slot, Box box, QChar align, QChar rotation, const QString &text)
{
    ObjectDescriptor d = ObjectDescriptor::newText(QPoint(box.x, box.y), Rotation::Left);
    d.setGeometry(box, Padding::Blanks);
    d.setColumn(72, align);
    d.setColumn(73, rotation);
    return {slot, d, text};
}
} // namespace

TEST(TicketPicture, TextFieldLinesAreCutTrimmedAndWrappedKeepingTheLastLine)
{
    EXPECT_EQ(pv::drawing::rotatableTextLines("Name\r\n  Address  \rPhone"), (QStringList{"Name", "Address", "Phone"}));
    EXPECT_EQ(pv::drawing::rotatableTextLines("a\n\nb"), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(pv::drawing::rotatableTextLines("").isEmpty());
    const QString longLine = QString("word ").repeated(60); // 300 characters
    const QStringList wrapped = pv::drawing::rotatableTextLines(longLine);
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_LE(wrapped[0].size(), 254);
    EXPECT_EQ((wrapped[0] + " " + wrapped[1]).split(' ').size(), 60);
    EXPECT_EQ(pv::drawing::rotatableTextLines(longLine + "\r\nPhone").last(), QStringLiteral("Phone"));
}

TEST(TicketPicture, RotatableTextsRunAlongTheirBoxFromTheReadingEdge)
{
    // A tall box: columns 100..140, rows 20..180 (its bottom 20 above the canvas's bottom).
    const Box box{100, 20, 40, 160};
    const QRect downTop = inkBounds(TicketPicture({textField(1, box, u'L', u'R', "Need not be present")}, kCanvas, job()).toImage(1));
    ASSERT_FALSE(downTop.isEmpty());
    EXPECT_GT(downTop.height(), 2 * downTop.width());
    EXPECT_LE(downTop.top(), 20 + 3);         // starts at the box's top edge
    EXPECT_GE(downTop.right(), 140 - 3 - 4);  // 3 pixels inside the right edge
    EXPECT_LE(downTop.right(), 140);

    const QRect upBottom = inkBounds(TicketPicture({textField(1, box, u'L', u'L', "Need not be present")}, kCanvas, job()).toImage(1));
    EXPECT_GE(upBottom.bottom(), 180 - 3);    // reading upward from the bottom edge
    EXPECT_GE(upBottom.left(), 100);
    EXPECT_LE(upBottom.left(), 100 + 3 + 4);
    // Any code but "R" reads upward.
    EXPECT_EQ(inkBounds(TicketPicture({textField(1, box, u'L', u'C', "Need not be present")}, kCanvas, job()).toImage(1)),
              upBottom);
}

TEST(TicketPicture, AnEmptyLineKeepsItsLineHeight)
{
    const Box box{20, 20, 300, 160};
    const QRect two = inkBounds(TicketPicture({textField(1, box, u'L', u'L', "Name\nPhone")}, kCanvas, job()).toImage(1));
    const QRect gap = inkBounds(TicketPicture({textField(1, box, u'L', u'L', "Name\n\nPhone")}, kCanvas, job()).toImage(1));
    EXPECT_GT(gap.width(), two.width() + 5); // the lines step across, one line height further
    TicketJobValues numbersOnly = job();
    numbersOnly.drawPictures = false;
    EXPECT_TRUE(inkBounds(TicketPicture({textField(1, box, u'L', u'L', "Name")}, kCanvas, numbersOnly).toImage(1)).isEmpty());
}

namespace {

// A picture file of one colour, or of two colours split at its middle column.
QString layerPicture(const pvtest::TempDataFolder &data, const QString &name, QColor left, QColor right)
{
    QImage img(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixelColor(x, y, x < img.width() / 2 ? left : right);
    const QString file = data.file(name);
    EXPECT_TRUE(pv::image::save(img, file)) << name.toStdString();
    return file;
}

// Colours compared loosely: JPEG keeps no colour exactly.
::testing::AssertionResult near(QRgb seen, QColor expected)
{
    const int d = std::abs(qRed(seen) - expected.red()) + std::abs(qGreen(seen) - expected.green())
                  + std::abs(qBlue(seen) - expected.blue());
    if (d <= 60)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen " << qRed(seen) << "," << qGreen(seen) << "," << qBlue(seen)
                                         << " expected " << expected.red() << "," << expected.green() << ","
                                         << expected.blue();
}

} // namespace

TEST(TicketPicture, LayersComposeByPixelInEveryPictureFormat)
{
    for (const char *format : {"bmp", "jpg", "pcx", "tif"}) {
        SCOPED_TRACE(format);
        pvtest::TempDataFolder data;
        const auto file = [&](const char *name) { return QStringLiteral("%1.%2").arg(name, format); };
        // Background: white on the left half of the canvas, black on the right.
        const QString back = layerPicture(data, file("back"), Qt::white, Qt::black);
        const QString red = layerPicture(data, file("red"), Qt::red, Qt::red);
        const QString blue = layerPicture(data, file("blue"), Qt::blue, Qt::blue);
        const QString green = layerPicture(data, file("green"), Qt::green, Qt::green);
        const Box whole{0, 0, 400, 200};
        // Canvas rows are y down: a box at y 60..140 covers rows 60..140.
        const std::vector<TicketObject> objects{
            picture(1, {20, 60, 40, 80}, u' ', green),   // ordinary layer, drawn last
            picture(2, {40, 60, 320, 80}, u'O', blue),   // over the background
            picture(3, {100, 20, 200, 40}, u'U', red),   // beneath: shows on white, hidden on black
            picture(4, whole, u'B', back),
        };
        const QImage img = TicketPicture(objects, kCanvas, job()).toImage(1);
        EXPECT_TRUE(near(img.pixel(150, 160), Qt::red)) << "beneath a white background";
        EXPECT_TRUE(near(img.pixel(250, 160), Qt::black)) << "beneath a black background";
        EXPECT_TRUE(near(img.pixel(300, 100), Qt::blue)) << "over the background";
        EXPECT_TRUE(near(img.pixel(50, 100), Qt::green)) << "the ordinary layer over layer O";
        EXPECT_TRUE(near(img.pixel(100, 30), Qt::white));
        EXPECT_TRUE(near(img.pixel(350, 30), Qt::black));
    }
}

// A picture turned by other than a right angle fills its box with its
// corners bare; what lies beneath shows there, as under a turned frame or
// background picture.
TEST(TicketPicture, ATurnedPictureLeavesItsBareCornersToWhatLiesBeneath)
{
    pvtest::TempDataFolder data;
    const QString red = solidPicture(data, "red.bmp", Qt::red);
    const QString blue = solidPicture(data, "blue.bmp", Qt::blue, {40, 40});
    for (const QChar layer : {u'O', u' '}) {
        SCOPED_TRACE(QString(layer).toStdString());
        // Box 100 x 100 with its bottom at 50: rows and columns 50..150 and 150..250.
        TicketObject turned = picture(1, {150, 50, 100, 100}, layer, blue);
        turned.descriptor.setPictureRotation(45);
        const QImage img =
            TicketPicture({turned, picture(2, {0, 0, 400, 200}, u'U', red)}, kCanvas, job()).toImage(1);
        EXPECT_TRUE(near(img.pixel(200, 100), Qt::blue)) << "the picture's middle";
        for (const QPoint corner : {QPoint(153, 53), QPoint(246, 53), QPoint(153, 146), QPoint(246, 146)})
            EXPECT_TRUE(near(img.pixel(corner), Qt::red)) << "corner " << corner.x() << "," << corner.y();
    }
}

TEST(TicketPicture, WithinALayerTheLowerSlotLiesOnTopAndUnknownLayersAreLeftOut)
{
    pvtest::TempDataFolder data;
    // In slot order, as a layout table holds them.
    const std::vector<TicketObject> objects{
        picture(1, {100, 40, 100, 100}, u'O', solidPicture(data, "red.bmp", Qt::red)),
        picture(2, {150, 40, 100, 100}, u'O', solidPicture(data, "blue.bmp", Qt::blue)),
        picture(3, {300, 40, 60, 60}, u'X', solidPicture(data, "green.bmp", Qt::green)),
    };
    const QImage img = TicketPicture(objects, kCanvas, job()).toImage(1);
    EXPECT_EQ(img.pixel(175, 100), qRgb(255, 0, 0)) << "slot 1 over slot 2";
    EXPECT_EQ(img.pixel(225, 100), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(330, 130), qRgb(255, 255, 255)) << "no such layer";
}

TEST(TicketPicture, FrameImagesLetTheTicketShowThroughTheirKeyColour)
{
    pvtest::TempDataFolder data;
    QImage frame(40, 40, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            frame.setPixel(x, y, 0xFF000000u | pv::image::KeyColour);
    ASSERT_TRUE(pv::image::save(frame, data.file("frame.bmp")));
    const QString red = solidPicture(data, "red.bmp", Qt::red);
    TicketObject f = picture(1, {100, 40, 120, 120}, u'O', data.file("frame.bmp"));
    f.descriptor.setColumn(74, u'T');
    const QImage img = TicketPicture({f, picture(2, {100, 40, 120, 120}, u'U', red)}, kCanvas, job()).toImage(1);
    // Rows 40..160 of the canvas; the key colour's square is the middle half.
    EXPECT_TRUE(near(img.pixel(160, 100), Qt::red)) << "the picture beneath shows through";
    EXPECT_TRUE(near(img.pixel(105, 50), Qt::blue)) << "the frame's own colour";
    EXPECT_EQ(inkBounds(img, [](QRgb p) { return pv::image::isKeyPixel(p); }), QRect()) << "no key colour printed";
}

TEST(TicketPicture, TextLinesSitOnAnOpaqueWhiteCellInBothRotations)
{
    pvtest::TempDataFolder data;
    const QString black = solidPicture(data, "black.bmp", Qt::black);
    for (QChar rotation : {QChar(u'L'), QChar(u'R')}) {
        SCOPED_TRACE(QString(rotation).toStdString());
        const Box box{150, 20, 60, 160};
        const QImage img = TicketPicture({picture(2, {-5, -5, 410, 210}, u'B', black),
                                          textField(1, box, u'C', rotation, "Need not\nbe present")},
                                         kCanvas, job()).toImage(1);
        // The white cells lie inside the text box's columns, and the rest stays black.
        const QRect white = inkBounds(img, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; });
        ASSERT_FALSE(white.isEmpty());
        EXPECT_GT(white.height(), white.width()) << "the cells run along the text";
        EXPECT_GE(white.left(), 150);
        EXPECT_LE(white.right(), 210);
        EXPECT_TRUE(near(img.pixel(100, 100), Qt::black));
        // Each line has a cell of its own: one line alone gives a band half as wide.
        const QImage one = TicketPicture({picture(2, {-5, -5, 410, 210}, u'B', black), textField(1, box, u'C', rotation, "Need not")},
                                         kCanvas, job()).toImage(1);
        const QRect oneCell = inkBounds(one, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; });
        EXPECT_NEAR(white.width(), 2 * oneCell.width(), 3);
    }
}

namespace {
TicketObject richBlock(int slot, Box box, const QString &rtf, std::optional<QColor> background = std::nullopt)
{
    ObjectDescriptor d = ObjectDescriptor::newRichText(QPoint(box.x, box.y));
    d.setGeometry(box, Padding::Blanks);
    d.setBackgroundColour(background);
    return {slot, d, rtf};
}

QImage rows(const QImage &image, int top, int bottom)
{
    return image.copy(0, top, image.width(), bottom - top);
}
} // namespace

TEST(TicketPicture, RichTextBlockDrawsCentredLinesOfTheirSizesInsideItsBox)
{
    // Canvas 400 x 200; the block's box (100, 40) 200 x 150 is rows 10 to 160.
    const TicketPicture t({richBlock(1, Box{100, 40, 200, 150},
                                     R"({\rtf1{\fonttbl{\f0 Arial;}}\qc\f0\fs48\b WIDE\b0\par\fs20 wide\par})")},
                          kCanvas, job());
    const QImage img = t.toImage(1);
    const QRect all = inkBounds(img);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(QRect(103, 11, 193, 150).contains(all)) << all.x() << "," << all.y() << " " << all.width() << "x" << all.height();
    // The first line is the big one: find the gap between the two lines.
    int gap = all.top();
    while (gap < all.bottom() && !inkBounds(rows(img, gap, gap + 1)).isEmpty())
        ++gap;
    const QRect first = inkBounds(rows(img, all.top(), gap));
    QRect second = inkBounds(rows(img, gap, all.bottom() + 1));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_GT(first.height(), second.height() * 3 / 2);
    EXPECT_GT(first.width(), second.width());
    // Both centred in the text's width (103 to 296).
    for (const QRect &line : {first, second})
        EXPECT_NEAR(line.center().x(), (103 + 296) / 2.0, 3);
}

TEST(TicketPicture, RichTextBlockShowsOnlyTheLinesThatFitAndItsBackground)
{
    const QString lines = R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs40 A\par B\par C\par D\par E\par F})";
    const TicketPicture t({richBlock(1, Box{100, 100, 150, 60}, lines, QColor(0, 0, 255))}, kCanvas, job());
    const QImage img = t.toImage(1);
    // Block rows 40 to 100; the fill reaches 2 pixels above it, stops 2 short
    // of its bottom, 2 in from either side.
    auto isBlue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; };
    EXPECT_TRUE(isBlue(img.pixel(102, 38)));
    EXPECT_TRUE(isBlue(img.pixel(247, 97)));
    EXPECT_FALSE(isBlue(img.pixel(101, 60)));
    EXPECT_FALSE(isBlue(img.pixel(150, 99)));
    EXPECT_FALSE(isBlue(img.pixel(150, 36)));
    // Dark text only inside the block: lines beyond its bottom are not drawn.
    const QRect text = inkBounds(img, [](QRgb p) { return qGray(p) < 60 && qBlue(p) < 100; });
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(QRect(100, 40, 150, 61).contains(text)) << text.y() << "+" << text.height();
}

TEST(TicketPicture, RichTextIsLeftOutWhenOnlyNumbersPrint)
{
    TicketJobValues numbersOnly = job();
    numbersOnly.drawPictures = false;
    const TicketPicture t({richBlock(1, Box{10, 10, 200, 100}, R"({\rtf1 Hello})")}, kCanvas, numbersOnly);
    EXPECT_TRUE(inkBounds(t.toImage(1)).isEmpty());
}

} // namespace print_ticketpicture_test
