#include "designer/paintplan.h"

namespace pv::designer {

std::optional<GreyBand> greyBand(const QString &formatCode, int w, int h, std::optional<int> quarterInch)
{
    if (formatCode.startsWith(u'C') || !quarterInch || *quarterInch <= 0)
        return std::nullopt;
    const int q = *quarterInch;
    const int half = q / 2;
    GreyBand band;
    band.penWidth = q;
    band.lines = {
        {{w - half, 0}, {w - half, h}},
        {{0, h - half}, {w, h - half}},
        {{0, half}, {w, half}},
        {{half, 0}, {half, h}},
    };
    return band;
}

QColor greyBandColour()
{
    return QColor(242, 242, 242);
}

PicturePlacement placePicture(const layout::ObjectDescriptor &d, const layout::Box &c, QSize fitted)
{
    PicturePlacement p;
    p.left = c.x + 1;
    p.top = c.y + c.height - 2;
    p.rotation = d.pictureRotation();
    const bool fit = d.isFitted();
    if (d.column(72) == u'B') {
        p.routine = PictureRoutine::Background;
        p.width = fit ? fitted.width() : c.width;
        p.height = fit ? fitted.height() : c.height;
        return p;
    }
    const bool frame = d.isFrameImage();
    p.routine = frame ? PictureRoutine::KeyColour : PictureRoutine::Control;
    if (fit) {
        p.width = fitted.width();
        p.height = fitted.height();
    } else if (frame) {
        p.width = c.width - 2;
        p.height = c.height - 2;
    } else {
        p.width = c.width;
        p.height = c.height;
    }
    return p;
}

} // namespace pv::designer
