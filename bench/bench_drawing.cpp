// Drawing services that run for every text and picture of every ticket:
// font strings, rotated text and picture files drawn with the key colour.
#include <benchmark/benchmark.h>

#include "drawing/fontdesc.h"
#include "drawing/fonts.h"
#include "drawing/pictures.h"
#include "platform/image/picture.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace pv::drawing;

void BM_FontStringParseFormat(benchmark::State &state)
{
    // Parses and then reformats the same string each iteration, so both directions are timed.
    const QString s = "!  12700" "00" + QString("Times New Roman").leftJustified(32) + "255  0  0";
    for (auto _ : state) {
        const FontDesc d = FontDesc::parse(s);
        benchmark::DoNotOptimize(d.format());
    }
}
BENCHMARK(BM_FontStringParseFormat);

// One ticket number, turned as the angle says, onto a ticket-sized image.
void BM_RotatedNumber(benchmark::State &state)
{
    QImage ticket(600, 250, QImage::Format_RGB32);
    ticket.fill(Qt::white);
    pv::gui::DrawContext dc(&ticket);
    dc.setBkMode(pv::gui::BkMode::Transparent);
    const QString font = defaultObjectFont();
    int n = 0;
    for (auto _ : state) {
        // The turned font is selected anew each iteration, so building the font is timed with the
        // text.
        dc.selectFont(ROTFONT(font, int(state.range(0))));
        // Numbers are zero-padded to six digits, 42 becoming "000042", and centred on x = 300 by
        // subtracting half the measured width.
        const QString text = QString::number(++n).rightJustified(6, u'0');
        dc.textOut(300 - GETTXLEN(&dc, text) / 2, 120, text);
    }
}
BENCHMARK(BM_RotatedNumber)->Arg(0)->Arg(900)->Arg(2700);

struct PictureFile
{
    QTemporaryDir dir;
    QString path;
    PictureFile()
    {
        // Alternating 20-pixel squares of one fixed colour and of a gradient, on an image with
        // alpha.
        QImage pic(400, 200, QImage::Format_ARGB32);
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                pic.setPixel(x, y, (x / 20 + y / 20) % 2 ? 0xFFDCC4DF : qRgb(x % 256, y, 90));
        path = dir.filePath("frame.bmp");
        pv::image::save(pic, path);
    }
};

// A frame picture over a ticket: load, convert, mask, two raster operations.
void BM_FramePicture(benchmark::State &state)
{
    // Static, so the file is written once and shared by every run of this benchmark.
    static PictureFile file;
    QImage ticket(600, 250, QImage::Format_RGB32);
    ticket.fill(Qt::white);
    pv::gui::DrawContext dc(&ticket);
    std::optional<pv::image::ScopedLoadCache> cache;
    // Argument 1 holds a load cache for the whole run and argument 0 none, so the two runs show
    // what the cache saves.
    if (state.range(0))
        cache.emplace();
    for (auto _ : state)
        benchmark::DoNotOptimize(_STRETCHDIBT(dc, 0, 0, 600, 250, file.path, 0));
}
BENCHMARK(BM_FramePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BackgroundPictureTurned(benchmark::State &state)
{
    static PictureFile file;
    QImage ticket(600, 250, QImage::Format_RGB32);
    ticket.fill(Qt::white);
    pv::gui::DrawContext dc(&ticket);
    pv::image::ScopedLoadCache cache;
    for (auto _ : state)
        benchmark::DoNotOptimize(_STRETCHDIBA(dc, 0, 0, 250, 600, file.path, int(state.range(0))));
}
BENCHMARK(BM_BackgroundPictureTurned)->Arg(0)->Arg(90)->Arg(15)->Unit(benchmark::kMicrosecond);

} // namespace
