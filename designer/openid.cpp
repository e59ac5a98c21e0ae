/*
 * Translates between open-id text and what a designer opens. A Selection command supplies its
 * default id or its argument through selectionOpenId, and recentItemOpen builds an id whose key is
 * the recent position. The designer splits the id with parseOpenId and settles format, layout and
 * whether to offer the selection with resolveOpening. On close, ticketReopen and cardReopen name
 * the Selection method that brings the family's selection back. Nothing is kept beyond static
 * tables.
 */
#include "designer/openid.h"

namespace pv::designer {

namespace {

constexpr int kCodeLength = 4;

} // namespace

QString defaultFormatCode(DesignerClass cls)
{
    return cls == DesignerClass::Auction ? QStringLiteral("AU01") : QStringLiteral("T301");
}

OpenId parseOpenId(const QString &openId, DesignerClass cls)
{
    OpenId id;
    // Only the first four characters form the code: "T3011" gives "T301" with key 1, "AU010" gives
    // "AU01" with key 0, and "T30" gives "T30" with no key.
    id.formatCode = openId.left(kCodeLength).trimmed();
    if (id.formatCode.isEmpty())
        id.formatCode = defaultFormatCode(cls);
    if (openId.size() > kCodeLength) {
        const QChar k = openId.at(kCodeLength);
        // A blank fifth character means no key, as a missing one does; any non-digit counts as key
        // 0.
        if (k != u' ')
            id.key = k.isDigit() ? k.digitValue() : 0;
    }
    return id;
}

QString makeOpenId(const QString &formatCode, int key)
{
    // Longer codes are cut to four characters and shorter ones blank-padded: ("T30", 2) gives "T30
    // 2", which parses back to "T30" and 2. A key outside 0..9 is left off, so the id parses as
    // having no key.
    QString id = formatCode.trimmed().left(kCodeLength).leftJustified(kCodeLength, u' ');
    if (key >= 0 && key <= 9)
        id += QChar(u'0' + key);
    return id;
}

Opening resolveOpening(const OpenId &id, const std::vector<RecentLayout> &recent)
{
    // The default is to offer the selection for the id's own format. Only a key that names an
    // existing, filled position overrides it.
    Opening o{id.formatCode, QString(), true};
    // Keys above 5, or past the end of the list, fall through to the selection.
    if (id.key >= 1 && id.key <= 5 && id.key <= static_cast<int>(recent.size())) {
        const RecentLayout &r = recent[id.key - 1];
        // An empty position has no menu item; should one arrive anyway the
        // selection is offered rather than opening a designer on no layout.
        if (!r.isEmpty()) {
            o.formatCode = r.formatCode.trimmed();
            o.layoutName = r.layoutName.trimmed();
            o.offerSelection = false;
        }
    }
    return o;
}

DesignerClass designerClassFor(const QString &formatCode)
{
    return formatCode.startsWith(u'A') ? DesignerClass::Auction : DesignerClass::Tickets;
}

std::optional<RecentOpen> recentItemOpen(const std::vector<RecentLayout> &recent, int position)
{
    // Positions are 1-based. A position beyond the list, or an empty entry, has no item to open.
    if (position < 1 || position > 5 || position > static_cast<int>(recent.size()))
        return std::nullopt;
    const RecentLayout &r = recent[position - 1];
    if (r.isEmpty())
        return std::nullopt;
    const QString code = r.formatCode.trimmed();
    // The id's key is the position itself, so the opening designer's NKEY sends it straight to
    // that entry.
    return RecentOpen{designerClassFor(code), makeOpenId(code, position)};
}

const std::array<SelectionCommand, 13> &selectionCommands()
{
    // The array is built on first use. The pointers that selectionCommandByMethod returns point
    // into this static array and stay valid.
    static const std::array<SelectionCommand, 13> commands{{
        {30278, u"&3-up ticket w/ 1 stub", "OPENTICKETS3", u"T3010", DesignerClass::Tickets},
        {30279, u"3-up ticket w/ 1 stub &Jumbo", "OPENTICKETS3L", u"T3L10", DesignerClass::Tickets},
        {30280, u"4-up ticket w/1 stub", "OPENTICKETS4", u"T4010", DesignerClass::Tickets},
        {30281, u"&5-up ticket w/ 1 stub", "OPENTICKETS5", u"T5010", DesignerClass::Tickets},
        {30282, u"&6-up ticket w/ 1 stub", "OPENTICKETS6", u"T6010", DesignerClass::Tickets},
        {30283, u"6-up &ticket w/ 1 stub Jumbo", "OPENTICKETS6L", u"T6L10", DesignerClass::Tickets},
        {30284, u"6-up ticket w/ &2 stubs", "OPENTICKETS6D", u"T6610", DesignerClass::Tickets},
        {30285, u"&8-up ticket w/ no stub", "OPENTICKETS8", u"T8010", DesignerClass::Tickets},
        {30286, u"8-up ticket w/ &1 stub", "OPENTICKETS8S", u"T8810", DesignerClass::Tickets},
        {30287, u"&10-up ticket w/ 1 stub", "OPENTICKETS10", u"T1010", DesignerClass::Tickets},
        {30288, u"&Custom formats", "OPENCUSTOM", u"C9010", DesignerClass::Tickets},
        {30290, u"2-up Chinese &Auction Cards", "OPENAUCTION", u"AU010", DesignerClass::Auction},
        {30291, u"4-up &Bucket Raffle Cards", "OPENBUCKET", u"AU440", DesignerClass::Auction},
    }};
    return commands;
}

const SelectionCommand *selectionCommandByMethod(const QString &method)
{
    // A linear, case-sensitive match on the method name; nullptr when none matches.
    for (const SelectionCommand &c : selectionCommands()) {
        if (method == QLatin1String(c.method))
            return &c;
    }
    return nullptr;
}

QString selectionOpenId(const SelectionCommand &command, const std::optional<QString> &argument)
{
    if (argument && !argument->isEmpty())
        return *argument;
    return QString::fromUtf16(command.defaultOpenId);
}

const std::vector<int> &familyCommandIds()
{
    // Every command id of the table except 30288.
    static const std::vector<int> ids{30278, 30279, 30280, 30281, 30282, 30283,
                                      30284, 30285, 30286, 30287, 30290, 30291};
    return ids;
}

std::optional<ReopenRequest> ticketReopen(bool quitting, const QString &formatCode, int key,
                                          const QString &lastFormat)
{
    const QString code = formatCode.trimmed();
    // A key of 1 or more means the designer came from the recent list. Keys 0 and -1 go on to
    // reopen the selection.
    if (quitting || code.isEmpty() || key >= 1)
        return std::nullopt;
    // Tested in this order: the first prefix that matches decides.
    static const std::pair<const char *, const char *> families[] = {
        {"T10", "OPENTICKETS10"}, {"T30", "OPENTICKETS3"}, {"T3L", "OPENTICKETS3L"},
        {"T50", "OPENTICKETS5"},  {"T60", "OPENTICKETS6"}, {"T66", "OPENTICKETS6D"},
        {"T6L", "OPENTICKETS6L"}, {"T80", "OPENTICKETS8"}, {"T88", "OPENTICKETS8S"},
        {"C", "OPENCUSTOM"},      {"T40", "OPENTICKETS4"},
    };
    for (const auto &[prefix, method] : families) {
        if (!code.startsWith(QLatin1String(prefix)))
            continue;
        // The last-opened format names the selection to offer, but only when
        // it is of this family; a designer of another family opened since
        // would otherwise turn this family's command into another's list.
        QString argument = lastFormat.trimmed();
        // The same family means the same first three characters. Code "T301" with last format
        // "T302" passes "T302"; with last format "T601" it passes "T301".
        if (argument.left(3) != code.left(3))
            argument = code;
        return ReopenRequest{QString::fromLatin1(method), argument};
    }
    // Codes that match no prefix, such as "T70..", get no reopen.
    return std::nullopt;
}

std::optional<ReopenRequest> cardReopen(bool quitting, const QString &formatCode, int key)
{
    if (quitting || key >= 1)
        return std::nullopt;
    // Any code not starting with "AU4", even an empty one, reopens the auction cards; the card
    // designer takes no argument.
    const char *method = formatCode.startsWith(QLatin1String("AU4")) ? "OPENBUCKET" : "OPENAUCTION";
    return ReopenRequest{QString::fromLatin1(method), std::nullopt};
}

} // namespace pv::designer
