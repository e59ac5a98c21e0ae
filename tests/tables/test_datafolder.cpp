// Names of data files resolve in the data folder whatever their case.
#include <gtest/gtest.h>

#include <QDir>

#include "tables/datafolder.h"
#include "tests/support/tempdata.h"

namespace test_datafolder {

using namespace pv::tables;

TEST(DataFolder, NamesResolveWithoutRegardToCase)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    // Both sides are canonical because the temporary path may reach the folder through a symbolic
    // link.
    const QString folder = QDir(data.path()).canonicalPath() + "/";
    EXPECT_EQ(QDir(dataFolder()).canonicalPath() + "/", folder);

    struct Case { QString given; QString found; bool exists; };
    const Case cases[] = {
        {"LAYOUT.DBF", "layout.dbf", true},
        {"Formats.dbf", "formats.dbf", true},
        {"assets\\SAMPLE.BMP", "assets/sample.bmp", true},
        {"QHFILES\\qhbackup.rtf", "qhfiles/QHBackup.rtf", true},
        {"missing.dbf", "missing.dbf", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.given));
        // canonicalFilePath is empty for a file that does not exist.
        EXPECT_EQ(QFileInfo(dataPath(c.given)).canonicalFilePath().isEmpty(), !c.exists);
        // Backslashes become slashes and each part takes the case found on disk; a name that
        // matches nothing comes back as given.
        EXPECT_TRUE(dataPath(c.given).endsWith(c.found)) << qPrintable(dataPath(c.given));
        EXPECT_EQ(dataFileExists(c.given), c.exists);
    }
    EXPECT_TRUE(QFileInfo::exists(assetsPath("Sample.bmp")));
    EXPECT_TRUE(QFileInfo::exists(quickHelpPath("QHBACKUP.RTF")));
}

} // namespace test_datafolder
