#include "seating/cellchecks.h"

#include <gtest/gtest.h>

namespace cellchecks_test {

using namespace pv::seating;

TEST(SeatingCellChecks, TableOfValidAndInvalidEntries)
{
    // The text expected with every refusal that does not supply its own.
    const QString restore = "Previous value will be restored.";
    // The only text expected with Warn. It appears when the edited row end is of one kind (letters
    // or numbers) and the other end is of the other kind, e.g. '5' typed against 'C'.
    const QString mixed = "Row values must be both alpha or both numeric or the section will be ignored.";
    struct Case
    {
        const char *column;
        const char *typed;
        bool useRowI;
        // The value stored at the opposite end of the row range. 'C  ' passing and '   ' raising
        // no warning show that this end is judged trimmed, and that a blank end is not checked
        // against.
        const char *otherEnd;
        CellVerdict verdict;
        const char *caption;
        const char *text = nullptr; // of a refusal, when not the usual one
    };
    const Case cases[] = {
        {"FIRSTROW", "A", false, "C  ", CellVerdict::Accept, ""},
        {"FIRSTROW", "I", false, "K", CellVerdict::Refuse, "Invalid Row value"},
        {"FIRSTROW", "I", true, "K", CellVerdict::Accept, ""},
        {"FIRSTROW", "A", true, "III", CellVerdict::Accept, ""},
        {"LASTROW", "III", false, "A", CellVerdict::Refuse, "Invalid Row value"},
        {"FIRSTROW", "5", false, "C", CellVerdict::Warn, "Warning"},
        {"LASTROW", "C", false, "5", CellVerdict::Warn, "Warning"},
        {"FIRSTROW", "A", false, "   ", CellVerdict::Accept, ""},
        {"FIRSTROW", "12", false, "999", CellVerdict::Accept, ""},
        {"FIRSTROW", "", false, "A", CellVerdict::Refuse, "Invalid Row value"},
        {"FIRSTROW", "0", false, "A", CellVerdict::Refuse, "Invalid Row value"},
        {"FIRSTROW", "007", false, "A", CellVerdict::Refuse, "Invalid Row value"},
        {"FIRSTROW", "AB", false, "A", CellVerdict::Refuse, "Invalid Row value"},
        {"LASTROW", "1000", false, "1", CellVerdict::Refuse, "Invalid Row value"},
        // The other end is judged with the edited row's I permission.
        {"FIRSTROW", "A", false, "I", CellVerdict::Warn, "Warning"},
        {"ODDEVENALL", "B", false, "", CellVerdict::Accept, ""},
        {"ODDEVENALL", "O", false, "", CellVerdict::Accept, ""},
        {"ODDEVENALL", " E ", false, "", CellVerdict::Accept, ""},
        {"ODDEVENALL", "", false, "", CellVerdict::Refuse, "Invalid value"},
        {"ODDEVENALL", "X", false, "", CellVerdict::Refuse, "Invalid value"},
        {"ODDEVENALL", "b", false, "", CellVerdict::Refuse, "Invalid value"},
        // Seat numbers are what their four-digit fields hold.
        {"FIRSTSEAT", "1", false, "", CellVerdict::Accept, ""},
        {"LASTSEAT", " 9999 ", false, "", CellVerdict::Accept, ""},
        {"FIRSTSEAT", "0", false, "", CellVerdict::Accept, ""},
        {"FIRSTSEAT", "abc", false, "", CellVerdict::Refuse, "Invalid value"},
        {"FIRSTSEAT", "12a", false, "", CellVerdict::Refuse, "Invalid value"},
        {"LASTSEAT", "10000", false, "", CellVerdict::Refuse, "Invalid value"},
        {"LASTSEAT", "9999999", false, "", CellVerdict::Refuse, "Invalid value"},
        {"FIRSTSEAT", "99999999999999999999", false, "", CellVerdict::Refuse, "Invalid value"},
        {"FIRSTSEAT", "-3", false, "", CellVerdict::Refuse, "Invalid value"},
        {"FIRSTSEAT", "2.5", false, "", CellVerdict::Refuse, "Invalid value"},
        {"FIRSTSEAT", "", false, "", CellVerdict::Refuse, "Invalid value"},
        {"THEATER", "", false, "", CellVerdict::Accept, ""},
        {"THEATER", "Théâtre « Zoë » €", false, "", CellVerdict::Accept, ""},
        {"SECTION", "Театр", false, "", CellVerdict::Refuse, "Invalid value",
         "The seating table cannot hold these characters: Т е а т р\nPrevious value will be restored."},
        {"THEATER", "Hall \xF0\x9F\x8E\xAD", false, "", CellVerdict::Refuse, "Invalid value",
         "The seating table cannot hold these characters: \xF0\x9F\x8E\xAD\nPrevious value will be restored."},
        {"USEROWI", "I", false, "", CellVerdict::Accept, ""},
    };
    for (const Case &c : cases) {
        const CellCheck r = checkSeatingCell(c.column, QString::fromUtf8(c.typed), c.useRowI, c.otherEnd);
        // Labels each failure with the column, the typed text and the other end, since the cases
        // carry no names.
        const std::string what = std::string(c.column) + " '" + c.typed + "' other '" + c.otherEnd + "'";
        EXPECT_EQ(r.verdict, c.verdict) << what;
        EXPECT_EQ(r.caption, c.caption) << what;
        // Text is checked only for Refuse and Warn; for Accept only the verdict and the empty
        // caption are compared.
        if (c.verdict == CellVerdict::Refuse)
            EXPECT_EQ(r.text, c.text ? QString::fromUtf8(c.text) : restore) << what;
        if (c.verdict == CellVerdict::Warn)
            EXPECT_EQ(r.text, mixed) << what;
    }
}

} // namespace cellchecks_test
