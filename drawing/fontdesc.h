#pragma once
// The 51-character font description string of number, seat and text
// objects, read and written as a plain value.
//
//   point-size form: "!" + size(4) + weight(3) + italic + underline + face(32) + RRRGGGBBB
//   raw-height form: nominal size(2) + height(3) + weight(3) + italic + underline + face(32) + RRRGGGBBB
#include "platform/gui/drawcontext.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace pv::drawing {

inline constexpr int FontDescLength = 51;

// Reads a number field by value: leading blanks skipped, reading stops at
// the first character that cannot continue the number; blank gives 0.
int readNumber(QStringView field);

// red + green * 256 + blue * 65536, each component taken modulo 256.
int RGBCOLOR(int red, int green, int blue);

// MulDiv: a * b / c rounded half away from zero; -1 when c is 0.
int mulDiv(int a, int b, int c);

struct FontDesc
{
    enum class Form { PointSize, RawHeight };

    Form form = Form::RawHeight;
    int pointSize = 0;        // point-size form: columns 2-5
    int nominalSize = 0;      // raw-height form: columns 1-2
    int height = 0;           // raw-height form: columns 3-5, logical units
    int weight = 0;           // columns 6-8
    char16_t italic = 0;      // column 9 as written; 0 when missing
    char16_t underline = 0;   // column 10 as written; 0 when missing
    QString face;             // columns 11-42, trimmed
    int red = 0, green = 0, blue = 0;   // columns 43-51

    static FontDesc parse(QStringView text);
    // Always 51 characters; fields too wide for their columns are clamped.
    QString format() const;

    bool hasFace() const { return !face.isEmpty(); }
    // The flag byte of the font record: 0 for "0" or a missing column,
    // else the character's code.
    static std::uint8_t flagByte(char16_t c);
    int colour() const { return RGBCOLOR(red, green, blue); }

    // The font record: all zero when no face is given; otherwise the height
    // from the point size at logPixelsY (point-size form) or the raw height.
    // No rotation, clip precision 0.
    pv::gui::LogFont toLogFont(int logPixelsY) const;

    bool operator==(const FontDesc &) const = default;
};

// The point-size form string made from a font dialog's choice. Sizes below
// 4 or above 400 points become 10, an empty face Arial.
QString fontStringFromChoice(int pointSizeTenths, int weight, std::uint8_t italic, std::uint8_t underline,
                             const QString &face, int red, int green, int blue);

// Default strings of a new number, seat or text object and of a control given none.
QString defaultObjectFont();    // "10-1370000Arial" ...
QString defaultControlFont();   // "10-1380000Arial" ...

} // namespace pv::drawing
