#pragma once
// What the raffle print dialog, the page selection and the number list
// decide, without their windows.
#include "printing/sheetplan.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pv::printing {

struct Message
{
    QString caption;
    QString text;
    bool operator==(const Message &) const = default;
};

// The entries of the mode list: text and value, in list order.
struct ModeEntry
{
    QString text;
    int value = 1;
};
std::vector<ModeEntry> raffleModes(bool hasNumberField);

// Captions of the dialog; a "1 up" format speaks of sheets.
struct RaffleTexts
{
    QString caption;
    QString quantityLabel;
    QString startLabel;
    QString prefixLabel;
};
bool isOneUpFormat(const QString &formatDescription);
RaffleTexts raffleTexts(const QString &formatDescription);

// The quantity box shows four characters, blank-padded.
QString quantityBoxText(qint64 quantity);
// The quantity proposed by the numbering buttons: the quantity itself, or
// five times it for booklets, kept within the four-digit box.
qint64 proposedQuantity(qint64 quantity, bool booklets);

// What a press of Print (in every mode but 5) reads from the boxes.
struct RaffleInput
{
    QString quantityText;
    QString startText;
    bool prefixChecked = true;
    int mode = 1;
    bool hasRandomField = false;
    QString poolFirstText;
    QString poolSecondText;
    qint64 listEntries = 0; // mode 5: entries of the number list
};

enum class RaffleVerdict {
    Refuse,       // show `message` as a warning; the dialog stays open
    AskOverflow,  // ask `message` with OK/Cancel; OK prints without page selection
    SelectPages,  // mode 4: open the page selection
    Print,        // close with result 1
};

struct RaffleCheck
{
    RaffleVerdict verdict = RaffleVerdict::Print;
    Message message;
    qint64 NCARDS = 0;
    QString NSTART;
    bool LNONO = false;
    qint64 NPOOLFROM = 0;
    qint64 NPOOLTO = 0;
    bool poolRead = false; // NPOOLFROM/NPOOLTO were read this time
};

RaffleCheck checkRafflePrint(const RaffleInput &input);

// First number a ticket of this typed start can no longer print in full:
// 10 to the power of the digits the number renderer writes (the start's
// leading-zero width, else six plain figures).
qint64 printedNumberLimit(const QString &typedStart);

Message insufficientRandomMessage();
Message overflowQuestion();

// The number map of booklet recalculation: one {number, page} pair for each
// position of each sheet of the job. Pass positionsPerSheet() of the stock,
// so that a sixteen-position sheet is recalculated as it was printed.
NumberMap NUMMAP(qint64 quantity, const QString &typedStart, bool consecutive, int positionsPerSheet);

// Page selection: the two display boxes.
QString firstNumberText(const QString &typedStart);
QString lastNumberText(const QString &typedStart, qint64 quantity);

enum class PageChoice { None, Count, AllRemaining };
struct PageSelection
{
    PageChoice choice = PageChoice::None;
    QString ticketText; // the ticket-number box of the chosen line
    QString countText;  // sheet count of the first line
};
struct PageRange
{
    qint64 NSITEM = 0;
    qint64 NPAGES = 0;
    bool operator==(const PageRange &) const = default;
};
// The map index of the first position to print and the sheet count; none
// when the choice is refused ("Numbers out of range"). With no choice the
// current range is kept.
std::optional<PageRange> CLIPARRAY(const NumberMap &map, const QString &typedStart, qint64 quantity,
                                   const PageSelection &selection, PageRange current);
Message pagesOutOfRangeMessage();
// "Print pages" with neither line ticked.
Message noPagesChosenMessage();

// The number list: entries whose value is above 0, as typed, in box order.
QStringList GETARRAY(const QStringList &boxes);

// Print adjustments: the wording beside each spinner and the scaled outline.
enum class AdjustAxis { Horizontal, Vertical, Scale };
QString adjustmentWording(AdjustAxis axis, int value);
QSize scaledOutline(int percent);

} // namespace pv::printing
