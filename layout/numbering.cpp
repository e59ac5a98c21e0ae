/*
 * Turns a ticket number and a field's descriptor codes into the printed number: roman through
 * NUMROMAN, arabic at a fixed width whose zero padding comes from how the start number was typed,
 * or a random value drawn from a RandomPool. It also reads typed numbers, says where zero-padded
 * numbering runs out, and toggles the roman and random columns of a descriptor so that turning one
 * on turns the other off.
 */
#include "layout/numbering.h"

#include "layout/randompool.h"

#include <algorithm>

namespace pv::layout {

namespace {

constexpr int kPlainWidth = 6;          // plain figures never print wider
constexpr qint64 kPlainLimit = 1000000; // first number plain figures cannot hold

// Column c (1-based) of a descriptor, or a blank past its end.
QChar column(QStringView descriptor, int c)
{
    // A descriptor shorter than c reads blank there, so fromDescriptor falls back to centre, no
    // rotation, arabic, not random.
    return c <= descriptor.size() ? descriptor.at(c - 1) : QLatin1Char(' ');
}

QString padded80(const QString &descriptor)
{
    // Padding makes indexes 73 and 74 exist before NUMCHANGE and NUMCHANGER write to them.
    return descriptor.size() >= 80 ? descriptor : descriptor.leftJustified(80, QLatin1Char(' '));
}

} // namespace

QString NUMROMAN(qint64 n)
{
    // Outside 1..3998 the result is empty. Example: 1994 gives M + CM + XC + IV = MCMXCIV.
    if (n < 1 || n > 3998)
        return {};
    static const char *const thousands[] = {"", "M", "MM", "MMM"};
    static const char *const hundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    static const char *const tens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char *const units[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    return QString::fromLatin1(thousands[n / 1000]) + QString::fromLatin1(hundreds[n / 100 % 10])
           + QString::fromLatin1(tens[n / 10 % 10]) + QString::fromLatin1(units[n % 10]);
}

qint64 textValue(QStringView text)
{
    // Skips leading spaces, takes one sign, then digits up to the first non-digit: "  -12ab" gives
    // −12, "abc" and "+" give 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Stop growing long before qint64 would overflow; no box holds such a number.
        if (value < Q_INT64_C(100000000000000000))
            value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

int leadingZeroWidth(QStringView typedStart)
{
    // Example: "007" gives 3, "0" and "00000001" give 6, "12" gives 0 (no zero padding).
    const QStringView start = typedStart.trimmed();
    if (!start.startsWith(QLatin1Char('0')))
        return 0;
    return start.size() >= 2 && start.size() <= kPlainWidth ? int(start.size()) : kPlainWidth;
}

qint64 overflowLimit(QStringView typedStart)
{
    // Example: "007" gives 1000; "12" and a zero-led start over six characters give 1000000.
    const QStringView start = typedStart.trimmed();
    if (!start.startsWith(QLatin1Char('0')) || start.size() > kPlainWidth)
        return kPlainLimit;
    qint64 limit = 1;
    for (qsizetype i = 0; i < start.size(); ++i)
        limit *= 10;
    return limit;
}

QString fixedWidthNumber(qint64 v, int width, bool zeroFill)
{
    // Examples: (42, 5, zero) "00042", (−42, 5, zero) "-0042", (42, 5, blank) "   42", and 123456
    // at width 5 "*****"; the minus sign counts toward the width.
    if (width <= 0)
        return {};
    const QString digits = QString::number(v < 0 ? -v : v);
    const int needed = int(digits.size()) + (v < 0 ? 1 : 0);
    if (needed > width)
        return QString(width, QLatin1Char('*'));
    if (zeroFill)
        return (v < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(width - (v < 0 ? 1 : 0), QLatin1Char('0'));
    return ((v < 0 ? QStringLiteral("-") : QString()) + digits).rightJustified(width, QLatin1Char(' '));
}

QString arabicNumberText(qint64 v, QStringView typedStart)
{
    // A plain number is trimmed, so it prints only its own digits, but a seventh digit turns it
    // into six asterisks.
    const int width = leadingZeroWidth(typedStart);
    if (width > 0)
        return fixedWidthNumber(v, width, true);
    return fixedWidthNumber(v, kPlainWidth, false).trimmed();
}

NumberFieldCodes NumberFieldCodes::fromDescriptor(QStringView descriptor)
{
    NumberFieldCodes codes;
    const QChar align = column(descriptor, 72);
    codes.align = align == QLatin1Char('L') ? FieldAlign::Left
                  : align == QLatin1Char('R') ? FieldAlign::Right
                                              : FieldAlign::Centre;
    const QChar rotation = column(descriptor, 73);
    codes.rotation = rotation == QLatin1Char('L') ? FieldRotation::Left
                     : rotation == QLatin1Char('R') ? FieldRotation::Right
                                                    : FieldRotation::None;
    codes.roman = column(descriptor, 74) == QLatin1Char('R');
    codes.random = column(descriptor, 75) == QLatin1Char('R');
    return codes;
}

QString numberFieldText(const NumberFieldCodes &codes, qint64 ticketNumber, QStringView typedStart,
                        bool noPrefix, const RandomPool *pool)
{
    QString value;
    // Roman ignores the typed start and the random code; a random field with no pool prints 0 in
    // its arabic form.
    if (codes.roman) {
        value = NUMROMAN(ticketNumber);
    } else {
        qint64 v = ticketNumber;
        if (codes.random)
            v = pool ? pool->NUMRANDOM(ticketNumber, typedStart) : 0;
        value = arabicNumberText(v, typedStart);
    }
    return noPrefix ? value : QStringLiteral("No. ") + value;
}

QString numberPreviewSample(const NumberFieldCodes &codes)
{
    // The preview shows a fixed sample, not the real start number.
    return codes.roman ? QStringLiteral("No. MM") : QStringLiteral("No. 000001");
}

QString NUMCHANGE(const QString &descriptor)
{
    QString d = padded80(descriptor);
    // Index 73 is column 74: turning roman on also writes '0' into column 75, so random goes off;
    // turning it off writes 'A'.
    if (d.at(73) != QLatin1Char('R')) {
        d[73] = QLatin1Char('R');
        d[74] = QLatin1Char('0');
    } else {
        d[73] = QLatin1Char('A');
    }
    return d;
}

QString NUMCHANGER(const QString &descriptor)
{
    QString d = padded80(descriptor);
    // Index 74 is column 75: turning random on writes 'A' into column 74, so roman goes off;
    // turning it off writes '0'.
    if (d.at(74) != QLatin1Char('R')) {
        d[74] = QLatin1Char('R');
        d[73] = QLatin1Char('A');
    } else {
        d[74] = QLatin1Char('0');
    }
    return d;
}

bool isRandomNumberDescriptor(QStringView descriptor)
{
    // Needs the 'N' that newNumberDescriptor puts in column 80 as well as 'R' in column 75.
    return column(descriptor, 80) == QLatin1Char('N') && column(descriptor, 75) == QLatin1Char('R');
}

bool ISRAND(const QStringList &descriptors)
{
    return std::any_of(descriptors.begin(), descriptors.end(),
                       [](const QString &d) { return isRandomNumberDescriptor(d); });
}

} // namespace pv::layout
