/*
 * Checks the open-id helpers through tables of cases. parseOpenId splits an id into a format code
 * and a one-digit key, and makeOpenId joins them again. resolveOpening and recentItemOpen turn a
 * key into a position in the recent-layout list. The selection commands supply default ids, and
 * ticketReopen and cardReopen pick the selection command a closing designer sends back to its
 * host. Each row runs under SCOPED_TRACE so that a failure names its input.
 */
#include "designer/openid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_openid {

using namespace pv::designer;

// A blank or empty id takes the class's default code, T301 for Tickets and AU01 for Auction, with
// no key. A space in the key position also gives kNoKey, but any other non-digit reads as key 0.
// Characters after the key are ignored, so T3013extra gives key 3.
TEST(OpenId, FormatCodeAndKey)
{
    struct Case
    {
        const char *id;
        DesignerClass cls;
        const char *code;
        int key;
    };
    const Case cases[] = {
        {"T3010", DesignerClass::Tickets, "T301", 0},
        {"T301", DesignerClass::Tickets, "T301", kNoKey},
        {"C9011", DesignerClass::Tickets, "C901", 1},
        {"T6615", DesignerClass::Tickets, "T661", 5},
        {"T301X", DesignerClass::Tickets, "T301", 0}, // a non-digit counts 0
        {"T301 ", DesignerClass::Tickets, "T301", kNoKey},
        {"", DesignerClass::Tickets, "T301", kNoKey},
        {"    ", DesignerClass::Tickets, "T301", kNoKey},
        {"", DesignerClass::Auction, "AU01", kNoKey},
        {"AU443", DesignerClass::Auction, "AU44", 3},
        {"AU010", DesignerClass::Auction, "AU01", 0},
        {"T3013extra", DesignerClass::Tickets, "T301", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // In these rows the class argument only shows its effect in the blank ids, where it
        // chooses which default code comes back.
        const OpenId id = parseOpenId(QString::fromLatin1(c.id), c.cls);
        EXPECT_EQ(id.formatCode, QLatin1String(c.code));
        EXPECT_EQ(id.key, c.key);
    }
}

// makeOpenId drops trailing blanks from the code, so AU44 plus a space and key 3 gives AU443.
// kNoKey appends nothing.
TEST(OpenId, MadeIdsReadBack)
{
    EXPECT_EQ(makeOpenId("C901", 1), QStringLiteral("C9011"));
    EXPECT_EQ(makeOpenId("AU44 ", 3), QStringLiteral("AU443"));
    EXPECT_EQ(makeOpenId("T301", kNoKey), QStringLiteral("T301"));
    // A short code keeps its key apart from it.
    const OpenId shortCode = parseOpenId(makeOpenId("T30", 2));
    // Parsing the id made from T30 and key 2 gives back T30 and 2, so the key digit is not read as
    // a fourth code character.
    EXPECT_EQ(shortCode.formatCode, QStringLiteral("T30"));
    EXPECT_EQ(shortCode.key, 2);
}

// A key is a 1-based position in the recent list: key 1 opens C901's Gala, and the padded name
// comes back trimmed. Key 0, no key, the blank entry at position 3, and positions 5 and 7 past the
// list all give an empty layout name and offer the selection instead. The format code always comes
// from the id.
TEST(OpenId, OpeningFromTheKey)
{
    const std::vector<RecentLayout> recent{
        {"C901", "Gala                                    "},
        {"T301", "Spring"},
        {" ", " "},
    };
    struct Case
    {
        const char *id;
        const char *code;
        const char *layout;
        bool offer;
    };
    const Case cases[] = {
        {"C9011", "C901", "Gala", false},
        {"T3012", "T301", "Spring", false},
        {"T3010", "T301", "", true},
        {"T601", "T601", "", true},
        {"T3013", "T301", "", true}, // empty position: no layout to open
        {"T3015", "T301", "", true}, // beyond the list
        {"T3017", "T301", "", true}, // no such position
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const Opening o = resolveOpening(parseOpenId(QString::fromLatin1(c.id)), recent);
        EXPECT_EQ(o.formatCode, QLatin1String(c.code));
        EXPECT_EQ(o.layoutName, QLatin1String(c.layout));
        EXPECT_EQ(o.offerSelection, c.offer);
    }
}

// Position n gives the class of that entry's code and an open id of the code followed by n, so
// AU01 at position 4 gives AU014. The entry at position 5 has an empty name and gives nothing, as
// do position 0 and position 6 past the list.
TEST(OpenId, RecentItemsOpenTheirDesigner)
{
    const std::vector<RecentLayout> recent{
        {"C901", "Gala"}, {"T301", "Spring"}, {"AU44", "Buckets"}, {"AU01", "Auction"}, {"T661", ""},
    };
    struct Case
    {
        int position;
        std::optional<DesignerClass> cls;
        const char *id;
    };
    const Case cases[] = {
        {1, DesignerClass::Tickets, "C9011"}, {2, DesignerClass::Tickets, "T3012"},
        {3, DesignerClass::Auction, "AU443"}, {4, DesignerClass::Auction, "AU014"},
        {5, std::nullopt, ""},                {0, std::nullopt, ""}, {6, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        const auto open = recentItemOpen(recent, c.position);
        // ASSERT rather than EXPECT stops the loop before open is dereferenced when it is
        // unexpectedly empty.
        ASSERT_EQ(open.has_value(), c.cls.has_value());
        if (open) {
            EXPECT_EQ(open->cls, *c.cls);
            EXPECT_EQ(open->openId, QLatin1String(c.id));
        }
    }
}

// With no text or an empty text, the command's default id T3010 is used. A non-empty text passes
// through unchanged, even one without a key.
TEST(SelectionCommands, DefaultOpenIdUnlessGivenText)
{
    const SelectionCommand *three = selectionCommandByMethod("OPENTICKETS3");
    ASSERT_TRUE(three);
    EXPECT_EQ(three->id, 30278);
    EXPECT_EQ(selectionOpenId(*three, std::nullopt), QStringLiteral("T3010"));
    EXPECT_EQ(selectionOpenId(*three, QString()), QStringLiteral("T3010"));
    EXPECT_EQ(selectionOpenId(*three, QStringLiteral("T301")), QStringLiteral("T301"));

    const SelectionCommand *bucket = selectionCommandByMethod("OPENBUCKET");
    ASSERT_TRUE(bucket);
    EXPECT_EQ(bucket->cls, DesignerClass::Auction);
    EXPECT_EQ(parseOpenId(selectionOpenId(*bucket, std::nullopt), bucket->cls).formatCode, QStringLiteral("AU44"));
    // A method name that is not among the selection commands gives a null pointer.
    EXPECT_FALSE(selectionCommandByMethod("OPENITEM1"));

    // Every default open id is a Selection command's key 0.
    for (const SelectionCommand &c : selectionCommands())
        EXPECT_EQ(parseOpenId(QString::fromUtf16(c.defaultOpenId), c.cls).key, 0) << c.method;
}

TEST(SelectionCommands, CustomFormatsStayEnabled)
{
    const auto &ids = familyCommandIds();
    EXPECT_EQ(ids.size(), 12u);
    // std::count catches a duplicated id as well as a missing one.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 30288), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 30291), 1);
}

// A closing ticket designer with key 0 or no key sends its family's selection command. In these
// rows the argument is the last opened code when that code is of the same family, so T302 after
// T301 sends T301. Otherwise it is the designer's own code, as the final row shows. Nothing is
// sent for a real position key such as 1, while quitting, for an empty code, or for T001.
TEST(Reopen, TicketDesignerOffersItsFamilyAgain)
{
    struct Case
    {
        const char *code;
        int key;
        bool quitting;
        const char *last;
        const char *method; // nullptr: nothing is sent
        const char *argument;
    };
    const Case cases[] = {
        {"T101", 0, false, "T101", "OPENTICKETS10", "T101"},
        {"T301", kNoKey, false, "T301", "OPENTICKETS3", "T301"},
        {"T302", 0, false, "T301", "OPENTICKETS3", "T301"},
        {"T3L1", 0, false, "T3L1", "OPENTICKETS3L", "T3L1"},
        {"T501", 0, false, "T501", "OPENTICKETS5", "T501"},
        {"T601", 0, false, "T601", "OPENTICKETS6", "T601"},
        {"T661", 0, false, "T661", "OPENTICKETS6D", "T661"},
        {"T6L2", 0, false, "T6L2", "OPENTICKETS6L", "T6L2"},
        {"T801", 0, false, "T801", "OPENTICKETS8", "T801"},
        {"T881", 0, false, "T881", "OPENTICKETS8S", "T881"},
        {"C902", 0, false, "C901", "OPENCUSTOM", "C901"},
        {"T401", 0, false, "T401", "OPENTICKETS4", "T401"},
        {"T001", 0, false, "T001", nullptr, ""},
        {"T301", 1, false, "T301", nullptr, ""},
        {"T301", 0, true, "T301", nullptr, ""},
        {"", 0, false, "T301", nullptr, ""},
        // The last designer opened was of another family: offer this one's.
        {"T301", 0, false, "T601", "OPENTICKETS3", "T301"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 key %2").arg(c.code).arg(c.key).toStdString());
        const auto r = ticketReopen(c.quitting, QString::fromLatin1(c.code), c.key, QString::fromLatin1(c.last));
        ASSERT_EQ(r.has_value(), c.method != nullptr);
        if (r) {
            EXPECT_EQ(r->method, QLatin1String(c.method));
            ASSERT_TRUE(r->argument);
            EXPECT_EQ(*r->argument, QLatin1String(c.argument));
            // The argument opens that family's selection: no key.
            EXPECT_EQ(parseOpenId(*r->argument).key, kNoKey);
        }
    }
}

// Card designers send OPENBUCKET for AU44 and OPENAUCTION for AU02, both without an argument. A
// position key such as 2, or a quitting host, sends nothing.
TEST(Reopen, CardDesignerSendsItsCommandWithoutArgument)
{
    auto bucket = cardReopen(false, "AU44", 0);
    ASSERT_TRUE(bucket);
    EXPECT_EQ(bucket->method, QStringLiteral("OPENBUCKET"));
    EXPECT_FALSE(bucket->argument);
    auto auction = cardReopen(false, "AU02", kNoKey);
    ASSERT_TRUE(auction);
    EXPECT_EQ(auction->method, QStringLiteral("OPENAUCTION"));
    EXPECT_FALSE(cardReopen(false, "AU01", 2));
    EXPECT_FALSE(cardReopen(true, "AU01", 0));
}

// An A-prefixed code gives Auction, while both C901 and T301 give Tickets.
TEST(DesignerClassFor, CardsBeginWithA)
{
    EXPECT_EQ(designerClassFor("AU01"), DesignerClass::Auction);
    EXPECT_EQ(designerClassFor("C901"), DesignerClass::Tickets);
    EXPECT_EQ(designerClassFor("T301"), DesignerClass::Tickets);
}

} // namespace test_openid
