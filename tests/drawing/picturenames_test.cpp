// The names a layout can store for picture files, and the characters named
// when it cannot.
#include "drawing/picturecontrols.h"
#include "platform/dbf/dbserver.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace picturenames_test {

using namespace pv;

// Letters with a plain base form lose their marks (ż to z, Ł to L), the ligature ﬁ becomes fi, and
// é, € and œ are kept; anything else becomes one underscore per character, the emoji included,
// even though it takes two UTF-16 units.
TEST(PictureNames, AFileNameLosesOnlyWhatTheLayoutFileCannotHold)
{
    struct Case
    {
        QString name, storable;
    };
    const Case cases[] = {
        {QStringLiteral("użytkownik.bmp"), QStringLiteral("uzytkownik.bmp")},
        {QStringLiteral("Łódź → ★ 名前.bmp"), QStringLiteral("Lódz _ _ __.bmp")},
        {QStringLiteral("é € œ.bmp"), QStringLiteral("é € œ.bmp")},
        {QStringLiteral("Ärger ﬁsh Ŧest.JPG"), QStringLiteral("Ärger fish Test.JPG")},
        {QStringLiteral("🎉.tif"), QStringLiteral("_.tif")},
        {QStringLiteral("plain.pcx"), QStringLiteral("plain.pcx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(drawing::storableFileName(c.name), c.storable);
        // Each converted name must pass dbf::unstorable with nothing left over, so the conversion
        // and the check agree on what a layout file can hold.
        EXPECT_TRUE(dbf::unstorable(drawing::storableFileName(c.name)).isEmpty());
    }
}

TEST(PictureNames, APathIsStoredAsItIsOrFromTheDataFolderWhenOnlyThatCanBe)
{
    // The data folder's own path contains ż, so for files inside it only a path relative to the
    // folder can be stored.
    pvtest::TempDataFolder data(false, QStringLiteral("użytkownik/tickets"));
    const QString outside = QDir(data.path()).filePath(QStringLiteral("../elsewhere/logo.bmp"));
    // The three files are created on disk before their names are checked.
    for (const QString &f : {data.file("assets/logo.bmp"), data.file("assets/żółw.bmp"), outside}) {
        QDir().mkpath(QFileInfo(f).path());
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        QString path, stored;
    };
    // A storable absolute path is kept whole, a file in the folder with a storable relative name
    // gets that relative name, and an unstorable relative name or a file outside the folder gives
    // an empty string.
    const Case cases[] = {
        {QStringLiteral("/srv/pictures/é € œ.bmp"), QStringLiteral("/srv/pictures/é € œ.bmp")},
        {data.file("assets/logo.bmp"), QStringLiteral("assets/logo.bmp")},
        {data.file("assets/żółw.bmp"), {}},
        {outside, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(drawing::storablePictureName(c.path, data.path()), c.stored);
    }
}

TEST(PictureNames, TheCharactersAreNamedOnceEachAndALongListIsCut)
{
    struct Case
    {
        QString text, named;
    };
    // Each unstorable character is quoted once, in order of first appearance, and an invisible one
    // such as the zero-width space is shown as its code point; after twelve the rest are counted,
    // so fourteen Greek letters end in "and 2 more". Text with nothing unstorable gives an empty
    // string.
    const Case cases[] = {
        {QStringLiteral("é € œ"), {}},
        {QStringLiteral("użytkownik żółw"), QStringLiteral("\"ż\", \"ł\"")},
        {QStringLiteral("Łódź → ★ 名前"), QStringLiteral("\"Ł\", \"ź\", \"→\", \"★\", \"名\", \"前\"")},
        {QStringLiteral("a\u200Bb"), QStringLiteral("U+200B")},
        {QStringLiteral("αβγδεζηθικλμνξ"),
         QStringLiteral("\"α\", \"β\", \"γ\", \"δ\", \"ε\", \"ζ\", \"η\", \"θ\", \"ι\", \"κ\", \"λ\", \"μ\" and 2 more")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dbf::unstorableNamed(c.text), c.named) << c.text.toStdString();
}

} // namespace picturenames_test
