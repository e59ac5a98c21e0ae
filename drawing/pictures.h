#pragma once
// Picture files drawn stretched and rotated into a rectangle of a device
// context, ANDed with what is there (background) or with the key colour
// transparent (frame pictures), and the fit size of a picture object.
#include "platform/gui/drawcontext.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstddef>
#include <optional>

class QWidget;

namespace pv::drawing {

// Every routine returns false, drawing nothing, for a missing or unreadable
// file, an empty or negative rectangle, or an inactive context.

// A picture's own transparent parts (a PNG's, a TIFF's, a 32-bit bitmap's)
// let what lies beneath show in every scheme: they count as white under the
// AND and as key colour in the transparent scheme.

// Loaded, turned by degrees, ANDed into the rectangle.
bool _STRETCHDIBA(pv::gui::DrawContext &dc, int x, int y, int width, int height, const QString &file, int degrees);
// Loaded, turned, key colour transparent (mask ANDed, then picture ORed).
bool _STRETCHDIBT(pv::gui::DrawContext &dc, int x, int y, int width, int height, const QString &file, int degrees);
// Unturned, over what lies beneath.
bool _STRETCHDIB(pv::gui::DrawContext &dc, int x, int y, int width, int height, const QString &file);
// A picture file loaded and turned by degrees, to be drawn over what lies
// beneath: the corners the turn leaves bare are transparent. Null for a
// missing or unreadable file.
QImage turnedPicture(const QString &file, int degrees);
// An image already loaded, over what lies beneath; a null pointer or image gives false.
bool _STRETCHDIBPTR(pv::gui::DrawContext &dc, int x, int y, int width, int height, const QImage *picture);

// Bytes of a 32-bit picture of that size; nothing for sizes that are zero,
// negative or too large to hold.
std::optional<std::size_t> pictureBytes(long long width, long long height);
// Mask of 32-bit pixels (blue, green, red, fourth byte): white at key
// pixels, black elsewhere, fourth byte copied. Returns mask.
unsigned char *_MASKCOPY(unsigned char *mask, const unsigned char *bits, std::size_t nBytes);
// Blackens the pixels under white mask pixels (fourth byte from the mask). Returns bits.
unsigned char *_TRANCOPY(unsigned char *bits, const unsigned char *mask, std::size_t nBytes);

// Picture controls tell the fit rule their size and their picture's.
class ZoomSource
{
public:
    virtual ~ZoomSource() = default;
    virtual QSize zoomControlSize() const = 0;   // SIZE
    virtual QSize zoomImageSize() const = 0;     // IMAGEWIDTH x IMAGEHEIGHT
};

// The size at which a picture is shown in a control keeping its proportions
// (its own size when it fits both ways with room). A picture without width
// or height gives the control's size.
QSize fitSize(QSize control, QSize picture);
// 100 for anything but a picture control.
int GETZOOMWIDTH(const QObject *control);
int GETZOOMHEIGHT(const QObject *control);

// Open dialog for one picture file; empty when cancelled.
QString GETIMAGEFILE(QWidget *owner);

} // namespace pv::drawing
