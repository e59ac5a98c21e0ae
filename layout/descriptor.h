#pragma once
// The object descriptor: the 80-character record of one layout object, both
// its in-memory form and what the layout file stores in OB1..OB42.
//
//   1-51  head: font description + colour (N, S, D), ".RTF" + background
//         colour (R), blanks (I)
//   52-71 x, y, width, height: five-character right-aligned numbers
//   72-79 codes of the kind
//   80    kind letter N, S, D, R, I (blank: free slot)

#include "drawing/fontdesc.h"
#include "layout/geometry.h"

#include <QColor>
#include <QString>

#include <optional>

namespace pv::layout {

inline constexpr int kDescriptorLength = 80;
inline constexpr int kHeadLength = 51;

enum class ObjectKind { Free, Number, Seat, Text, RichText, Picture, Unknown };

// The control class a descriptor is built into (TNCONTROL, TSCONTROL,
// DECONTROL, MULTIRICH, ACONTROL, TCONTROL).
enum class ControlKind { None, Number, Seat, Text, RichText, Picture, FrameImage };

inline bool isPicture(ControlKind k)
{
    return k == ControlKind::Picture || k == ControlKind::FrameImage;
}

// Geometry numbers are zero-padded when an object is created and
// blank-padded whenever they are written back from a control.
enum class Padding { Zeros, Blanks };

// Rotation of number, seat and text fields (column 73).
enum class Rotation { None, Left, Right };

// Column 74 of a seat; Other loads as a seat-number control and prints nothing.
enum class SeatCode { Section, Row, NumericRow, Seat, Other };

// Five-character right-aligned number. A value that does not fit is clamped
// rather than written as asterisks, which would read back as 0.
QString formatGeometryNumber(int value, Padding padding);
// Descriptor columns read numbers the way font strings do.
using pv::drawing::readNumber;

class ObjectDescriptor
{
public:
    ObjectDescriptor(); // 80 blanks: a free slot
    // Any text; padded with blanks or cut to 80 characters.
    explicit ObjectDescriptor(const QString &text);

    const QString &text() const { return m_text; }
    bool isFree() const; // all blanks

    // 1-based column access, as the layout file's columns are counted.
    QChar column(int col) const;
    QString columns(int first, int last) const;
    void setColumn(int col, QChar c);
    void setColumns(int first, const QString &text); // as many columns as text has

    QString head() const { return columns(1, kHeadLength); }
    QString fontDescription() const { return columns(1, 42); }
    QString colour() const { return columns(43, 51); } // RRRGGGBBB or blanks
    QString codes() const { return columns(72, 79); }
    QChar kindLetter() const { return column(80); }
    ObjectKind kind() const;
    ControlKind controlKind() const;

    Box geometry() const;
    void setGeometry(const Box &box, Padding padding);
    // Columns 1-51, the box blank-padded, then columns 72-80: the rule for
    // writing an object back from its control (mouse release and save).
    ObjectDescriptor rebuiltWith(const Box &canvasBox) const;

    // Per-kind codes, read with the fallbacks of the file format.
    QChar alignment() const;      // 'L', 'R' or 'C' (anything else reads centre)
    Rotation rotation() const;    // N, S: 'L'/'R' else none; D: 'R' else left
    bool isRoman() const { return column(74) == u'R'; }
    bool isRandom() const { return column(75) == u'R'; }
    SeatCode seatCode() const;
    QChar pictureLayer() const { return column(72); } // 'U', 'B', 'O' or blank
    bool isBackground() const { return kind() == ObjectKind::Picture && column(72) == u'B'; }
    bool isFitted() const { return column(73) == u'B'; }
    bool isFrameImage() const { return column(74) == u'T'; }
    int pictureRotation() const { return readNumber(columns(77, 79)); }
    // Columns 77-79 as three digits with leading zeros ("090").
    void setPictureRotation(int degrees);
    // A quarter turn more, 360 becoming 0 (IMAGEROTATE).
    void rotatePictureQuarter();

    // Columns 43-51 as red, green and blue by value; none when all blank
    // (a transparent rich-text block).
    std::optional<QColor> colourValue() const;
    // Writes three right-aligned three-character numbers, or 9 blanks for none.
    void setBackgroundColour(const std::optional<QColor> &colour);
    bool isStubText() const { return kind() == ObjectKind::RichText && column(79) == u'S'; }

    // Descriptors of newly added objects (positions are zero-padded).
    static ObjectDescriptor newNumber(QPoint at, Rotation rotation);
    static ObjectDescriptor newSeat(QPoint at, SeatCode code, Rotation rotation);
    static ObjectDescriptor newText(QPoint at, Rotation rotation); // Left or Right
    static ObjectDescriptor newRichText(QPoint at);
    static ObjectDescriptor newPicture(QPoint at);
    static ObjectDescriptor newBackground(int width, int height);

    friend bool operator==(const ObjectDescriptor &, const ObjectDescriptor &) = default;

private:
    QString m_text;
};

// The head every new number, seat and text field starts with.
QString defaultFieldHead();
// Default size of an added object.
inline constexpr int kNewObjectSize = 50;

} // namespace pv::layout
