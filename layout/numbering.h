#pragma once
// The text a number field prints on one ticket, and the number-field codes
// of an object descriptor. Pure functions: no window, no printer.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pv::layout {

class RandomPool;

// Roman numeral of n; the empty text outside 1..3998.
QString NUMROMAN(qint64 n);

// Numeric value of a typed text the way the number boxes are read: leading
// blanks skipped, an optional sign, then digits up to the first other
// character ("12abc" is 12, "" and "abc" are 0).
qint64 textValue(QStringView text);

// Digits of every ticket number for a typed start number: 0 when the start
// does not begin with "0" (plain figures), else its trimmed length when that
// is 2..6, else 6.
int leadingZeroWidth(QStringView typedStart);

// First number the typed start can no longer print in its width: 10^length
// for a trimmed start of 1..6 characters beginning with "0", else 1000000.
qint64 overflowLimit(QStringView typedStart);

// v written in exactly `width` characters; a value that needs more is
// written as asterisks filling the width. zeroFill pads with zeros, else the
// text is right-aligned with blanks.
QString fixedWidthNumber(qint64 v, int width, bool zeroFill);

// Arabic value text: zero-filled to the leading-zero width, else plain
// figures (at most six; wider values become "******").
QString arabicNumberText(qint64 v, QStringView typedStart);

enum class FieldAlign { Left, Right, Centre };
enum class FieldRotation { None, Left, Right };

// Columns 72..75 of a number descriptor (kind "N").
struct NumberFieldCodes
{
    FieldAlign align = FieldAlign::Centre;   // column 72
    FieldRotation rotation = FieldRotation::None; // column 73
    bool roman = false;                      // column 74 "R"
    bool random = false;                     // column 75 "R"

    static NumberFieldCodes fromDescriptor(QStringView descriptor);
    // Roman numerals always show the ticket's own number, even when a stored
    // descriptor also carries the random flag.
    bool printsFromPool() const { return random && !roman; }
};

// What one ticket's number field prints: "No. " (unless noPrefix) and the
// value text. The pool is read only for a random arabic field; without a
// pool such a field prints 0, as a ticket outside the pool does.
QString numberFieldText(const NumberFieldCodes &codes, qint64 ticketNumber,
                        QStringView typedStart, bool noPrefix,
                        const RandomPool *pool);

// The designer's preview sample: "No. MM" for roman, else "No. 000001".
QString numberPreviewSample(const NumberFieldCodes &codes);

// Descriptor edits of the arabic/roman and random/sequential switches.
// Choosing roman clears the random flag; choosing random makes the field
// arabic. Descriptors shorter than 80 characters are padded with blanks.
QString NUMCHANGE(const QString &descriptor);
QString NUMCHANGER(const QString &descriptor);

// True when a descriptor is a number field whose column 75 is "R" (roman
// ones included: the print dialog then still asks for a range).
bool isRandomNumberDescriptor(QStringView descriptor);

// Whether any descriptor of a layout is a random number field.
bool ISRAND(const QStringList &descriptors);

} // namespace pv::layout
