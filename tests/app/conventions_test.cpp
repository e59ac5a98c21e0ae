/*
 * Checks the program's run conventions. Short dates in month/day/year form read into the years
 * 2000 to 2099, while four-digit years stand as written. Dates, times and numbers show in fixed
 * forms whatever the default locale. The edition marker counts by its mere existence. Custom
 * formats count only when formats.dbf holds a format beginning with C that is not deleted.
 */
#include "app/conventions.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/tempdata.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace conventions_test {

using namespace pv::app;

TEST(RunConventions, ShortDatesReadInTheWindow2000To2099)
{
    struct Case { const char *text; QDate expected; };
    // "12/31/99" gives 2099, not 1999, which shows the window. "02/29/00" is valid because 2000 is
    // a leap year. A month of 13, 30 February, an empty text and dots as separators all give an
    // invalid QDate.
    const Case cases[] = {
        {"01/02/03", QDate(2003, 1, 2)},
        {"12/31/99", QDate(2099, 12, 31)},
        {"02/29/00", QDate(2000, 2, 29)},
        {"07/04/1976", QDate(1976, 7, 4)},
        {"13/01/03", QDate()},
        {"02/30/03", QDate()},
        {"", QDate()},
        {"1.2.03", QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readShortDate(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(RunConventions, DatesAndTimesShowWithoutTheLocale)
{
    // A German default is set first so the checks show that applyRunConventions overrides it.
    // 1234.5 must come out with a comma grouping and a dot decimal point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    applyRunConventions();
    EXPECT_EQ(showShortDate(QDate(2003, 1, 2)), "01/02/03");
    EXPECT_EQ(showTime(QTime(17, 5, 9)), "17:05:09");
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), "1,234.50");
}

TEST(StartupFlags, EditionMarkerCountsByExistenceOnly)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    // The checks look in the entered folder, so the marker is absent until it is written below.
    EXPECT_FALSE(editionMarkerPresent());
    QFile marker(dir.file("custom_kvl.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly)); // empty file
    marker.close();
    EXPECT_TRUE(editionMarkerPresent());
}

TEST(StartupFlags, CustomFormatsNeedAVisibleCRecord)
{
    struct Case { const char *name; std::vector<shellfx::FormatRow> rows; bool expected; };
    // The second FormatRow value marks a record as deleted. A deleted C format therefore counts
    // only if a visible one is also present.
    const Case cases[] = {
        {"no C format", {{"T301"}, {"AU01"}}, false},
        {"one C format", {{"T301"}, {"C901"}}, true},
        {"C formats only deleted", {{"T301"}, {"C901", true}, {"C902", true}}, false},
        {"deleted and visible C", {{"C901", true}, {"C902"}}, true},
        {"empty table", {}, false},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        dir.enter();
        shellfx::writeFormats(dir.file("formats.dbf"), c.rows);
        EXPECT_EQ(customFormatsPresent(), c.expected) << c.name;
    }
    // A folder with no formats.dbf at all must also report no custom formats.
    pvtest::TempDataFolder none;
    none.enter();
    EXPECT_FALSE(customFormatsPresent()) << "no formats.dbf";
}

} // namespace conventions_test
