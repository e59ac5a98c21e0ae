#pragma once
// Fonts from font description strings: rotated fonts, text extents, the
// installed-face list and the font choice.
#include "drawing/fontdesc.h"
#include "platform/gui/drawcontext.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pv::drawing {

// The font record of a description, turned by angle tenths of a degree
// (callers pass 0, 900 and 2700) with clip precision CLIP_LH_ANGLES. A point
// size converts at the screen's 96 dots per inch (windows have no other);
// the second form takes the resolution of another device. A blank face
// gives the all-zero record, unrotated.
pv::gui::LogFont ROTFONT(const QString &desc, int angle, const QWidget *window = nullptr);
pv::gui::LogFont ROTFONT(const QString &desc, int angle, int logPixelsY);

// Width and height of a text in the context's selected font; 0 for no context.
int GETTXLEN(const pv::gui::DrawContext *dc, const QString &text);
int GETTXHGT(const pv::gui::DrawContext *dc, const QString &text);

// The installed face names, each padded to 40, sorted without regard to
// case; empty until the first _FILLAFONTS.
const QStringList &AFONTS();
// Rebuilds AFONTS; false (list kept) when there is no display to ask.
bool _FILLAFONTS();

// The font dialog on a description: a new point-size form string on OK,
// the given string unchanged on Cancel. A face whose name the layout file
// cannot hold is refused with its characters named, and the dialog shown again.
QString FONTSELECT(const QString &desc, QWidget *owner);

// What the font dialog answers.
struct FontChoice
{
    int pointSizeTenths = 100;
    int weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    QString face;
    QColor colour = Qt::black;
};
// Tests answer the font dialog: given the record and colour it opens on,
// the choice, or nothing for Cancel.
using FontAnswerer = std::function<std::optional<FontChoice>(const pv::gui::LogFont &initial, QColor colour)>;
class ScopedFontAnswerer
{
public:
    explicit ScopedFontAnswerer(FontAnswerer answerer);
    ~ScopedFontAnswerer();
private:
    FontAnswerer m_previous;
};

// Font objects of a description (size in points, scaled). A scale outside
// (0, bound] counts as 1; a blank face gives Arial 10 x scale, normal.
QFont FONTOBJECT(const QString &desc, double scale = 1.0);
QFont RFONTOBJECT(const QString &desc, double scale = 1.0);
QFont PFONTOBJECT(const QString &desc, double scale = 1.0);
QFont PRINTFONT(const QString &desc, double scale = 1.0);

} // namespace pv::drawing
