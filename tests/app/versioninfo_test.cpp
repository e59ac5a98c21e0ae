/*
 * Checks that readVersionBlock takes the version strings of a program image built by the PE
 * fixture from the string table named by its translation, and that productVersion reads them from
 * a file on disk. Each test builds an image with peImage, sometimes from a PeVersionSpec, and
 * inspects the returned strings map. Truncated, damaged or randomly altered images must give an
 * empty map, or at least return.
 */
#include "platform/version/versioninfo.h"
#include "tests/app/pe_fixture.h"
#include "tests/support/tempdata.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace versioninfo_test {

using pv::version::readVersionBlock;

TEST(VersionInfo, ReadsStringsOfTheFirstTranslation)
{
    const auto block = readVersionBlock(pvtest::peImage());
    EXPECT_EQ(block.translation, "040904b0");
    EXPECT_EQ(block.strings.value("ProductVersion"), "3.10");
    EXPECT_EQ(block.strings.value("FileVersion"), "3.1.0.7");
}

TEST(VersionInfo, ReadsA64BitProgramFile)
{
    pvtest::PeVersionSpec spec;
    spec.pe32plus = true;
    const QByteArray img = pvtest::peImage(spec);
    EXPECT_EQ(readVersionBlock(img).strings.value("ProductVersion"), "3.10");
    // Every proper prefix of the 64-bit image, from zero bytes to one byte short, must give no
    // strings, so a partial read never yields a version.
    for (qsizetype n = 0; n < img.size(); ++n)
        ASSERT_TRUE(readVersionBlock(img.left(n)).strings.isEmpty()) << "cut at " << n;
}

TEST(VersionInfo, TranslationSelectsTheStringTable)
{
    struct Case { const char *name; pvtest::PeVersionSpec spec; QString expected; };
    pvtest::PeVersionSpec upper;
    upper.tableKey = "040904B0"; // tables are named in either case
    pvtest::PeVersionSpec otherTable;
    otherTable.tableKey = "040704b0";
    pvtest::PeVersionSpec noTranslation;
    noTranslation.withTranslation = false;
    pvtest::PeVersionSpec noProduct;
    noProduct.strings = {{"FileVersion", "1.0"}};
    pvtest::PeVersionSpec empty;
    empty.strings = {{"ProductVersion", ""}};
    // The key "040704b0" differs from the translation, so no table matches and ProductVersion is
    // empty; a stored empty value reads the same as a missing one.
    const Case cases[] = {
        {"upper-case table key", upper, "3.10"},
        {"table of another language", otherTable, ""},
        {"no translation table", noTranslation, ""},
        {"no product version", noProduct, ""},
        {"empty product version", empty, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readVersionBlock(pvtest::peImage(c.spec)).strings.value("ProductVersion"), c.expected) << c.name;
}

TEST(VersionInfo, ProductVersionOfAFile)
{
    pvtest::TempDataFolder dir;
    ASSERT_TRUE(pvtest::writePe(dir.file("pvpro.exe")));
    EXPECT_EQ(pv::version::productVersion(dir.file("pvpro.exe")), "3.10");
    // A file that does not exist gives an empty string, not a failure.
    EXPECT_EQ(pv::version::productVersion(dir.file("missing.exe")), "");
}

TEST(VersionInfo, TruncatedImageNeverGivesAVersion)
{
    const QByteArray full = pvtest::peImage();
    for (qsizetype n = 0; n < full.size(); ++n)
        EXPECT_TRUE(readVersionBlock(full.left(n)).strings.isEmpty()) << "cut at " << n;
}

TEST(VersionInfo, DamagedHeadersGiveNoVersion)
{
    struct Case { const char *name; qsizetype at; std::uint32_t value; };
    // Each case overwrites one 32-bit value in a valid image. Offsets follow the PE32 layout: 0x3C
    // holds the PE offset, 0x40 the signature, and 0x58 the optional header, whose resource
    // directory entry sits at 96 + 16. The section table starts at 0x58 + 224, and the resource
    // data at 0x200.
    const Case cases[] = {
        {"no MZ", 0, 0},
        {"PE offset past the end", 0x3C, 0x7FFFFFF0},
        {"wrong PE signature", 0x40, 0x12345678},
        {"unknown optional magic", 0x58, 0x999},
        {"resource RVA outside every section", 0x58 + 96 + 16, 0x9000},
        {"resource size past the section", 0x58 + 96 + 20, 0x100000},
        {"section raw data past the file", 0x58 + 224 + 20, 0x7FFF0000},
        {"root entry points outside", 0x200 + 20, 0x8000FFF0},
        {"data entry size huge", 0x200 + 0x4C, 0xFFFFFFFF},
        {"version block length zero", 0x200 + 0x58, 0},
    };
    for (const Case &c : cases) {
        QByteArray img = pvtest::peImage();
        pvtest::pe_detail::put32(img, c.at, c.value);
        EXPECT_TRUE(readVersionBlock(img).strings.isEmpty()) << c.name;
    }
}

TEST(VersionInfo, RandomDamageDoesNotCrash)
{
    const QByteArray full = pvtest::peImage();
    // The fixed seed makes the 3000 damaged images identical on every run, so a failure
    // reproduces.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 3000; ++round) {
        QByteArray img = full;
        // bounded(4) gives 0 to 3, so each round changes one to four bytes.
        const int flips = 1 + rng.bounded(4);
        for (int i = 0; i < flips; ++i)
            img[rng.bounded(int(img.size()))] = char(rng.bounded(256));
        (void)readVersionBlock(img); // must return, whatever it finds
    }
    // Reaching this line means every call returned.
    SUCCEED();
}

} // namespace versioninfo_test
