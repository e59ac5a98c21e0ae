// The stock-format file: its opening rules, the write-back of the print
// adjustments and the description lookup, on a small fixture file.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"
#include "tables/formats.h"
#include "tests/support/tempdata.h"

namespace test_formats {

using namespace pv::tables;

namespace {

// Counts message boxes and answers each with OK, so an unexpected box shows up in count and never
// waits for a user.
struct Boxes
{
    int count = 0;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &) {
        ++count;
        return pv::gui::Reply::Ok;
    }};
};

struct Row { const char *foid; const char *fode; };

// A formats file with the described fields plus FSCL and FVER.
void makeFormats(const QString &path, std::initializer_list<Row> rows)
{
    std::vector<pv::dbf::FieldDef> fields;
    for (const FieldRow &r : FORMATS::fieldRows())
        fields.push_back({QString::fromLatin1(r.name), r.type, r.width, r.decimals});
    // Two fields that FORMATS does not describe, to show that undescribed columns can still be
    // read by name.
    fields.push_back({"FSCL", 'N', 6, 3});
    fields.push_back({"FVER", 'C', 8, 0});
    // An ASSERT here leaves only this helper; the calling test goes on afterwards.
    ASSERT_TRUE(pv::dbf::DBSERVER::CREATE(pv::dbf::FILESPEC(path), fields, true));
    pv::dbf::DBSERVER t(pv::dbf::FILESPEC(path), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty());
    for (const Row &r : rows) {
        t.APPEND();
        t.FIELDPUT("FOID", QString::fromLatin1(r.foid));
        t.FIELDPUT("FODE", QString::fromLatin1(r.fode));
        t.FIELDPUT("FSCL", 1.25);
        t.FIELDPUT("FVER", "1.0");
    }
    t.CLOSE();
}

struct Adjust { int x, y, s; };

// Reads XDEV, YDEV and SDEV of every record in file order through a fresh FORMATS, so each call
// sees what earlier writes left on disk.
std::vector<Adjust> adjustments()
{
    std::vector<Adjust> out;
    FORMATS f;
    for (f.GOTOP(); !f.EOF_(); f.SKIP())
        out.push_back({f.XDEV().toInt(), f.YDEV().toInt(), f.SDEV().toInt()});
    f.CLOSE();
    return out;
}

// A hash of the whole file, so any byte written, header included, changes it.
QByteArray digest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

class FormatsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.enter();
        // Two T401 records show which one a code picks, and the padded first description shows
        // trimming.
        makeFormats(data.file("formats.dbf"), {{"T401", "  first  "}, {"T301", "three"}, {"T401", "second"}});
    }
    pvtest::TempDataFolder data;
    Boxes boxes;
};

} // namespace

TEST_F(FormatsFile, OpensSharedOnFirstRecordWithExtraFieldsByName)
{
    FORMATS f;
    ASSERT_TRUE(f.STATUS().isEmpty()) << qPrintable(f.STATUS());
    EXPECT_EQ(f.CNAME(), "Formats.dbf");
    EXPECT_EQ(f.CDBFPATH(), "");
    EXPECT_TRUE(f.LSHAREDMODE().toBool()); // the exclusive setting is off
    EXPECT_TRUE(f.isShared());
    // 35 means the described fields only; FSCL and FVER are reached through FIELDGET instead.
    EXPECT_EQ(f.boundCount(), 35);
    EXPECT_EQ(f.RECNO(), 1);
    EXPECT_EQ(f.FOID().toString(), "T401");
    EXPECT_DOUBLE_EQ(f.FIELDGET("FSCL").toDouble(), 1.25);
    EXPECT_EQ(f.FIELDGET("FVER").toString().trimmed(), "1.0");
    EXPECT_EQ(boxes.count, 0);
}

TEST_F(FormatsFile, GivenNameIsOpenedUnchanged)
{
    ASSERT_TRUE(QFile::copy(data.file("formats.dbf"), data.file("other.dbf")));
    FORMATS f(QStringLiteral("other.dbf"));
    EXPECT_TRUE(f.STATUS().isEmpty());
    EXPECT_EQ(f.CNAME(), "other.dbf");
    EXPECT_EQ(f.CDBFPATH(), "");
}

TEST_F(FormatsFile, UpdateAdjWritesTheFirstRecordOfTheCodeOnly)
{
    // The code is given padded, yet the first T401 record is changed, so the update trims the code
    // it is given; the second T401 record stays at zero.
    _UPDATEADJ(QStringLiteral(" T401  "), PrintAdjustments{5, -3, 7});
    const auto adj = adjustments();
    ASSERT_EQ(adj.size(), 3u);
    EXPECT_EQ(adj[0].x, 5);
    EXPECT_EQ(adj[0].y, -3);
    EXPECT_EQ(adj[0].s, 7);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(adj[i].x, 0);
        EXPECT_EQ(adj[i].y, 0);
        EXPECT_EQ(adj[i].s, 0);
    }

    // Keeping zeros stores zeros; the range ends fit the fields.
    _UPDATEADJ(QStringLiteral("T301"), PrintAdjustments{-64, 64, -20});
    // A second update of the same code overwrites the first record again, here back to zeros.
    _UPDATEADJ(QStringLiteral("T401"), PrintAdjustments{0, 0, 0});
    const auto after = adjustments();
    EXPECT_EQ(after[0].x, 0);
    EXPECT_EQ(after[1].x, -64);
    EXPECT_EQ(after[1].y, 64);
    EXPECT_EQ(after[1].s, -20);
    EXPECT_EQ(boxes.count, 0);
}

TEST_F(FormatsFile, UpdateAdjOfAnUnknownCodeWritesNothing)
{
    const QByteArray before = digest(data.file("formats.dbf"));
    _UPDATEADJ(QStringLiteral("T999"), PrintAdjustments{1, 2, 3});
    // An empty code matches no record either.
    _UPDATEADJ(QString(), PrintAdjustments{1, 2, 3});
    EXPECT_EQ(digest(data.file("formats.dbf")), before);
}

TEST_F(FormatsFile, FormatDescriptionLookup)
{
    struct Case { QString code; QString desc; };
    // Unlike the update, the lookup does not trim the given code, so a padded code finds nothing.
    const Case cases[] = {
        {"T401", "first"},   // the first of two, trimmed
        {"T301", "three"},
        {"T401 ", ""},       // only the record side is trimmed
        {" T401", ""},
        {"T999", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable("[" + c.code + "]"));
        EXPECT_EQ(_GETFORMATDESC(c.code), c.desc);
    }
}

// With no formats file, neither the open, the update nor the lookup shows a box or creates the
// file under either case of its name.
TEST(Formats, MissingFileShowsNothingAndChangesNothing)
{
    pvtest::TempDataFolder data;
    data.enter();
    Boxes boxes;
    {
        FORMATS f;
        EXPECT_FALSE(f.STATUS().isEmpty());
        EXPECT_EQ(f.boundCount(), 0);
        EXPECT_FALSE(f.FOID().isValid());
    }
    _UPDATEADJ(QStringLiteral("T401"), PrintAdjustments{1, 1, 1});
    EXPECT_EQ(_GETFORMATDESC(QStringLiteral("T401")), "");
    EXPECT_EQ(boxes.count, 0);
    EXPECT_FALSE(QFile::exists(data.file("Formats.dbf")));
    EXPECT_FALSE(QFile::exists(data.file("formats.dbf")));
}

} // namespace test_formats
