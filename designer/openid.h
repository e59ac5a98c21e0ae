#pragma once
// The open id a designer is created with: a four-character format code and
// one key character ("0" a Selection command, "1".."5" a recent position),
// and what the designers do with it when they open and when they close.

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace pv::designer {

enum class DesignerClass { Tickets, Auction };

inline constexpr int kNoKey = -1;

struct OpenId
{
    QString formatCode; // never empty: the class's default stands in
    int key = kNoKey;   // NKEY: -1 none, 0 Selection command, 1..5 recent position
};

// Reads an open id. The first four characters, trimmed, are the format code
// (the default when they are blank); the fifth is the key: a digit gives its
// value, another character 0, a blank or a missing one -1.
OpenId parseOpenId(const QString &openId, DesignerClass cls = DesignerClass::Tickets);
QString defaultFormatCode(DesignerClass cls); // "T301" / "AU01"

// Builds an open id. The code is padded to four characters so that the key
// can never be read as part of a short code.
QString makeOpenId(const QString &formatCode, int key);

// One entry of the recent list ARECENT, blank-padded as stored.
struct RecentLayout
{
    QString formatCode;
    QString layoutName;
    bool isEmpty() const { return layoutName.trimmed().isEmpty(); }
};

// What a designer does with its open id.
struct Opening
{
    QString formatCode;   // CFORMAT
    QString layoutName;   // CLAYOUT
    bool offerSelection;  // show the layout selection of the family
};

// A key 1..5 naming a filled recent position opens that layout directly;
// any other key offers the layout selection (key 0 with an empty layout name).
Opening resolveOpening(const OpenId &id, const std::vector<RecentLayout> &recent);

// Which designer class opens layouts of a format code: "A..." the card
// designer, anything else (custom formats too) the ticket designer.
DesignerClass designerClassFor(const QString &formatCode);

// The recent item n (1..5): the class and the open id it creates.
struct RecentOpen
{
    DesignerClass cls;
    QString openId;
};
std::optional<RecentOpen> recentItemOpen(const std::vector<RecentLayout> &recent, int position);

// The thirteen Selection commands of the main menu.
struct SelectionCommand
{
    int id;
    const char16_t *caption;
    const char *method;
    const char16_t *defaultOpenId;
    DesignerClass cls;
};
const std::array<SelectionCommand, 13> &selectionCommands();
const SelectionCommand *selectionCommandByMethod(const QString &method);

// The open id a Selection command uses: its argument when that is non-empty
// text, its default otherwise.
QString selectionOpenId(const SelectionCommand &command, const std::optional<QString> &argument);

// The Selection commands a designer disables once its layout is chosen and
// every close enables again ("&Custom formats" is not among them).
const std::vector<int> &familyCommandIds();

// What a closing designer asks of the main window so that the layout
// selection of its family comes up again. None when the program is quitting,
// when the designer was opened from the recent list, or for a code of no
// family.
struct ReopenRequest
{
    QString method;               // e.g. "OPENTICKETS3"
    std::optional<QString> argument; // open id to pass, none for the card designer
};
std::optional<ReopenRequest> ticketReopen(bool quitting, const QString &formatCode, int key,
                                          const QString &lastFormat);
std::optional<ReopenRequest> cardReopen(bool quitting, const QString &formatCode, int key);

} // namespace pv::designer
