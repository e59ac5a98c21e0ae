/*
 * The window-free decisions of the raffle print dialog, the page selection, the number list and
 * the print adjustments. checkRafflePrint turns the boxes' texts into a ticket count, a start and
 * a verdict. NUMMAP lays the job's numbers onto sheets, and CLIPARRAY searches that map to find
 * the first position and the sheet count to print again. GETARRAY filters the number list, while
 * adjustmentWording and scaledOutline feed the adjustments dialog. None of these functions keeps
 * state between calls.
 */
#include "printing/printchecks.h"

#include "layout/numbering.h"

#include <algorithm>
#include <cmath>

namespace pv::printing {

using pv::layout::fixedWidthNumber;
using pv::layout::leadingZeroWidth;
using pv::layout::overflowLimit;
using pv::layout::textValue;

namespace {

// 9999 / 5 = 1999 is the largest quantity whose fivefold still fits the box.
constexpr qint64 kQuantityBoxMax = 9999; // four-digit quantity box
constexpr int kPoolBoxDigits = 6;
constexpr int kPlainDigits = 6; // plain figures print at most six digits

Message invalidQuantityMessage()
{
    return {QStringLiteral("Invalid quantity"), QStringLiteral("The quantity to print must be at least 1.")};
}

Message poolOutOfRangeMessage()
{
    return {QStringLiteral("Random numbers out of range"),
            QStringLiteral("The range of random numbers specified will not fit the number range for the specified starting number.")};
}

} // namespace

qint64 printedNumberLimit(const QString &typedStart)
{
    // A zero width means no leading-zero width applies, and six plain figures are assumed.
    const int width = leadingZeroWidth(typedStart);
    qint64 limit = 1;
    // For example, width 4 gives 10^4 = 10000, and width 0 gives 10^6 = 1000000.
    for (int i = 0; i < (width > 0 ? width : kPlainDigits); ++i)
        limit *= 10;
    return limit;
}

std::vector<ModeEntry> raffleModes(bool hasNumberField)
{
    if (!hasNumberField)
        return {{QStringLiteral("Standard print mode"), 1}};
    // The list order differs from the values (1, 3, 2, 4, 5), so callers must act on the value
    // rather than on the row index.
    return {{QStringLiteral("Standard print mode"), 1},
            {QStringLiteral("Print numbers only"), 3},
            {QStringLiteral("Print text and images only"), 2},
            {QStringLiteral("Booklet recalculation mode"), 4},
            {QStringLiteral("Print ticket numbers from list"), 5}};
}

bool isOneUpFormat(const QString &formatDescription)
{
    // The prefix match is case-sensitive and allows no leading blanks.
    return formatDescription.startsWith(QLatin1String("1 up"));
}

RaffleTexts raffleTexts(const QString &formatDescription)
{
    if (isOneUpFormat(formatDescription))
        return {QStringLiteral("Print Sheets"), QStringLiteral("Enter number of sheets required"),
                QStringLiteral("Enter starting number"), QStringLiteral("Print ''No. ''  before each number")};
    return {QStringLiteral("Print Raffle Tickets"), QStringLiteral("Enter number of tickets required"),
            QStringLiteral("Enter starting ticket number"),
            QStringLiteral("Print ''No. ''  before each ticket number")};
}

QString quantityBoxText(qint64 quantity)
{
    return fixedWidthNumber(quantity, 4, false);
}

qint64 proposedQuantity(qint64 quantity, bool booklets)
{
    if (!booklets)
        return quantity;
    // Five books' worth, but never more than the box can show.
    return quantity > kQuantityBoxMax / 5 ? kQuantityBoxMax : quantity * 5;
}

Message insufficientRandomMessage()
{
    return {QStringLiteral("Insufficient random numbers available"),
            QStringLiteral("The range of random numbers specified will not allow for the number of tickets requested.")};
}

Message overflowQuestion()
{
    return {QStringLiteral("Warning! Overflow will occur"),
            QStringLiteral("Quantity requested will excede number range for specified starting number. Continue print?")};
}

RaffleCheck checkRafflePrint(const RaffleInput &input)
{
    RaffleCheck check;
    // LNONO is the inverse of the prefix box: ticked means the "No." prefix is printed.
    check.LNONO = !input.prefixChecked;
    // Mode 5 skips every other check: the count is the number of list entries, and the start is
    // fixed at "1".
    if (input.mode == 5) {
        check.NCARDS = input.listEntries;
        check.NSTART = QStringLiteral("1");
        check.verdict = RaffleVerdict::Print;
        return check;
    }
    check.NCARDS = textValue(input.quantityText);
    check.NSTART = input.startText;
    const qint64 limit = overflowLimit(check.NSTART);

    // The quantity is refused before any pool text is read, so poolRead stays false on this path.
    if (check.NCARDS < 1) {
        check.verdict = RaffleVerdict::Refuse;
        check.message = invalidQuantityMessage();
        return check;
    }
    if (input.hasRandomField) {
        // Any pool text longer than six characters after trimming is refused before its value is
        // used.
        if (input.poolFirstText.trimmed().size() > kPoolBoxDigits
            || input.poolSecondText.trimmed().size() > kPoolBoxDigits) {
            check.verdict = RaffleVerdict::Refuse;
            check.message = poolOutOfRangeMessage();
            return check;
        }
        const qint64 a = textValue(input.poolFirstText);
        const qint64 b = textValue(input.poolSecondText);
        // Either order of the two boxes works. For example, 500 and 101 give a pool of 101..500,
        // which is 400 numbers, so 401 tickets are refused.
        check.NPOOLFROM = std::min(a, b);
        check.NPOOLTO = std::max(a, b);
        check.poolRead = true;
        if (check.NPOOLTO - check.NPOOLFROM + 1 < check.NCARDS) {
            check.verdict = RaffleVerdict::Refuse;
            check.message = insufficientRandomMessage();
            return check;
        }
    }
    // A pool number wider than the digits the renderer prints comes out as
    // asterisks: the same overflow as a quantity past the start's range.
    const bool poolOverflows = check.poolRead && check.NPOOLTO >= printedNumberLimit(check.NSTART);
    // Overflow is only a question; answering OK prints anyway.
    if (poolOverflows || textValue(check.NSTART) + check.NCARDS > limit) {
        check.verdict = RaffleVerdict::AskOverflow;
        check.message = overflowQuestion();
        return check;
    }
    // Mode 4 reaches the page selection only when no refusal or overflow question came first.
    check.verdict = input.mode == 4 ? RaffleVerdict::SelectPages : RaffleVerdict::Print;
    return check;
}

NumberMap NUMMAP(qint64 quantity, const QString &typedStart, bool consecutive, int positionsPerSheet)
{
    NumberMap map;
    // Clamped to at least 1, so a stock without a position count cannot divide by zero.
    const int u = std::max(positionsPerSheet, 1);
    if (quantity < 1)
        return map;
    // Rounds up, and the map is padded to whole sheets. For example, quantity 10 with 4 positions
    // gives 3 sheets and 12 entries.
    const qint64 pages = (quantity + u - 1) / u;
    const qint64 start = textValue(typedStart);
    map.reserve(size_t(pages * u));
    for (qint64 p = 1; p <= pages; ++p) {
        for (int i = 1; i <= u; ++i) {
            // With start 1, 3 sheets and 4 positions, consecutive numbering gives sheet 1 = 1, 2,
            // 3, 4. Otherwise sheet 1 = 1, 4, 7, 10 and sheet 2 = 2, 5, 8, 11. Numbers past the
            // quantity (11 and 12 here) are still mapped.
            const qint64 n = consecutive ? start + (p - 1) * u + (i - 1) : start + (p - 1) + pages * (i - 1);
            map.push_back({n, int(p)});
        }
    }
    return map;
}

QString firstNumberText(const QString &typedStart)
{
    return typedStart;
}

QString lastNumberText(const QString &typedStart, qint64 quantity)
{
    // The value is start + quantity − 1, as a trimmed figure, for both the display and the upper
    // bound of CLIPARRAY.
    return fixedWidthNumber(textValue(typedStart) + quantity - 1, 6, false).trimmed();
}

Message pagesOutOfRangeMessage()
{
    return {QStringLiteral("Numbers out of range"),
            QStringLiteral("Ticket numbers must be between specified start and end.")};
}

Message noPagesChosenMessage()
{
    return {QStringLiteral("Nothing to print"),
            QStringLiteral("No pages are chosen. Tick one of the two lines and type the ticket number of the first "
                           "page to print.")};
}

std::optional<PageRange> CLIPARRAY(const NumberMap &map, const QString &typedStart, qint64 quantity,
                                   const PageSelection &selection, PageRange current)
{
    // With no choice made, nothing is checked and the current range is returned unchanged.
    if (selection.choice == PageChoice::None)
        return current;
    const qint64 t = textValue(selection.ticketText);
    // The bounds come from the same texts the dialog shows, so a padded map number past the last
    // ticket is refused here.
    if (t < textValue(firstNumberText(typedStart)) || t > textValue(lastNumberText(typedStart, quantity)))
        return std::nullopt;
    qint64 k = 0;
    if (selection.choice == PageChoice::Count) {
        k = textValue(selection.countText);
        // Only the Count line reads a count, and it must be positive; AllRemaining ignores
        // countText.
        if (k <= 0)
            return std::nullopt;
    }
    if (map.empty())
        return PageRange{0, 0};
    const auto found = std::find_if(map.begin(), map.end(), [t](const MapEntry &e) { return e.number == t; });
    // A map made for another job need not hold the number: refuse rather than guess.
    if (found == map.end())
        return std::nullopt;
    const int page = found->page;
    // Entries of one sheet are contiguous because NUMMAP builds the map sheet by sheet, so the
    // first match marks the start of the sheet.
    const auto first = std::find_if(map.begin(), map.end(), [page](const MapEntry &e) { return e.page == page; });
    PageRange range;
    // NSITEM is 1-based. In the non-consecutive example above, ticket 8 lies on sheet 2, whose
    // first entry is index 4, so NSITEM = 5. The remaining count is 3 − 2 + 1 = 2, and a count of
    // 5 is cut to 2.
    range.NSITEM = qint64(first - map.begin()) + 1;
    const qint64 remaining = qint64(map.back().page) - page + 1;
    range.NPAGES = selection.choice == PageChoice::Count ? std::min(k, remaining) : remaining;
    return range;
}

QStringList GETARRAY(const QStringList &boxes)
{
    QStringList list;
    for (const QString &text : boxes) {
        // Kept entries are returned exactly as typed, untrimmed.
        if (textValue(text) > 0)
            list << text;
    }
    return list;
}

QString adjustmentWording(AdjustAxis axis, int value)
{
    // The sign is carried by the wording, so only the magnitude is printed.
    const QString n = QString::number(std::abs(value));
    if (value == 0)
        return axis == AdjustAxis::Scale ? QStringLiteral("0%") : QStringLiteral("0");
    switch (axis) {
    case AdjustAxis::Horizontal:
        return (value > 0 ? QStringLiteral("Right ") : QStringLiteral("Left ")) + n + QStringLiteral("/32 Inch");
    case AdjustAxis::Vertical:
        return (value > 0 ? QStringLiteral("Up ") : QStringLiteral("Down ")) + n + QStringLiteral("/32 Inch");
    case AdjustAxis::Scale:
        return n + (value > 0 ? QStringLiteral("% larger than normal") : QStringLiteral("% smaller than normal"));
    }
    return {};
}

QSize scaledOutline(int percent)
{
    // Truncates toward zero. For example, −15% gives trunc(34) x trunc(51) = 34 x 51, and 7% gives
    // trunc(42.8) x trunc(64.2) = 42 x 64.
    return QSize(int(std::trunc(40 + 40 * percent / 100.0)), int(std::trunc(60 + 60 * percent / 100.0)));
}

} // namespace pv::printing
