/*
 * Checks how printer settings move between the sysset.dbf table, the five process-wide globals and
 * the printer setup dialog. Each case enters a fresh temporary data folder, so that is where the
 * start-up merge, loadPrinterSettings and the dialog find their tables. The globals are scrambled
 * before each load, so a matching result must have come from the load itself. The dialog tests
 * give the runner a lambda that clicks buttons on the shown dialog, then check SHOW's result, the
 * globals and the table.
 */
#include "app/printsetdlg.h"
#include "app/printsettings.h"
#include "app/startup_merge.h"
#include "platform/dbf/filespec.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/tempdata.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace printsettings_test {

using namespace pv::app;

namespace {

// These are the values a load falls back on when it gets no record from the table.
const PrinterSettings kDefaults{true, true, false, false, false};

// Sets the globals to something that differs from every case's answer.
void scramble()
{
    // This is the exact inverse of kDefaults, and it differs from every loaded value below.
    setPrinterSettings({false, false, true, true, true});
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array instead of failing the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PrinterSettings, DeliveredTableSwap)
{
    struct Case { const char *name; bool user; bool delivered; bool sysset; bool nu; PrinterSettings loaded; };
    // A delivered syssetnu.dbf takes the place of a missing sysset.dbf, and it is erased when the
    // user's table exists. With neither table, the load yields kDefaults.
    const Case cases[] = {
        {"first start: delivered takes its place", false, true, true, false, {false, true, true, false, true}},
        {"both: delivered erased, user's kept", true, true, true, false, {true, false, false, true, false}},
        {"only the user's", true, false, true, false, {true, false, false, true, false}},
        {"neither", false, false, false, false, kDefaults},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        dir.enter();
        if (c.user)
            shellfx::writeSysset(dir.file("sysset.dbf"), {{true, false, false, true, false}});
        if (c.delivered)
            shellfx::writeSysset(dir.file("syssetnu.dbf"), {{false, true, true, false, true}});
        ASSERT_TRUE(pv::app::runStartupMerge(dir.path()));
        EXPECT_EQ(QFile::exists(dir.file("sysset.dbf")), c.sysset) << c.name;
        EXPECT_EQ(QFile::exists(dir.file("syssetnu.dbf")), c.nu) << c.name;
        scramble();
        loadPrinterSettings();
        EXPECT_EQ(currentPrinterSettings(), c.loaded) << c.name;
    }
}

TEST(PrinterSettings, DefaultsWhenTheTableCannotBeRead)
{
    // A missing file, bytes that are not a dBASE table, and a table with no record all make the
    // load report failure and reset the globals to kDefaults.
    struct Case { const char *name; std::function<void(const QString &)> make; };
    const Case cases[] = {
        {"missing", [](const QString &) {}},
        {"not a table", [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("this is no dBASE file");
         }},
        {"no record", [](const QString &p) { shellfx::writeSysset(p, {}); }},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        dir.enter();
        c.make(dir.file("sysset.dbf"));
        scramble();
        EXPECT_FALSE(loadPrinterSettings()) << c.name;
        EXPECT_EQ(currentPrinterSettings(), kDefaults) << c.name;
    }
}

TEST(PrinterSetupDialog, ShowsTheGlobals)
{
    // The first field maps to RADIOBUTTON1, with RADIOBUTTON2 as its other side. The second maps
    // to RADIOBUTTON3, and the last three map to CHECKBOX1 through CHECKBOX3.
    setPrinterSettings({false, true, true, false, true});
    PRINTSETDLG dlg(nullptr);
    EXPECT_FALSE(dlg.RADIOBUTTON1->isChecked());
    EXPECT_TRUE(dlg.RADIOBUTTON2->isChecked());
    EXPECT_TRUE(dlg.RADIOBUTTON3->isChecked());
    EXPECT_FALSE(dlg.RADIOBUTTON4->isChecked());
    EXPECT_TRUE(dlg.CHECKBOX1->isChecked());
    EXPECT_FALSE(dlg.CHECKBOX2->isChecked());
    EXPECT_TRUE(dlg.CHECKBOX3->isChecked());
    // The two radio pairs switch independently.
    QTest::mouseClick(dlg.RADIOBUTTON4, Qt::LeftButton);
    EXPECT_TRUE(dlg.RADIOBUTTON4->isChecked());
    EXPECT_TRUE(dlg.RADIOBUTTON2->isChecked());
}

TEST(PrinterSetupDialog, UpdateStoresAllFiveFields)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    shellfx::writeSysset(dir.file("sysset.dbf"), {{true, true, false, false, false}});
    setPrinterSettings(kDefaults);
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        auto &dlg = static_cast<PRINTSETDLG &>(d);
        // Starting from kDefaults, CHECKBOX1 sets the third field and RADIOBUTTON2 clears the
        // first, which gives {false, true, true, false, false}.
        QTest::mouseClick(dlg.CHECKBOX1, Qt::LeftButton);
        QTest::mouseClick(dlg.RADIOBUTTON2, Qt::LeftButton);
        QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    });
    PRINTSETDLG dlg(nullptr);
    EXPECT_EQ(dlg.SHOW(), 1);
    EXPECT_EQ(currentPrinterSettings(), (PrinterSettings{false, true, true, false, false}));
    // Reloading after scramble shows that the file, and not just the globals, holds the change.
    EXPECT_EQ(shellfx::readFirstRecordIndependently(dir.file("sysset.dbf")), "F T T F F");
    scramble();
    loadPrinterSettings();
    EXPECT_EQ(currentPrinterSettings(), (PrinterSettings{false, true, true, false, false}));
}

TEST(PrinterSetupDialog, CancelChangesNothing)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    shellfx::writeSysset(dir.file("sysset.dbf"), {{true, true, false, false, false}});
    const QByteArray before = bytesOf(dir.file("sysset.dbf"));
    setPrinterSettings(kDefaults);
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        auto &dlg = static_cast<PRINTSETDLG &>(d);
        // Every widget that maps to a field is clicked before PUSHBUTTON2.
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(dlg.RADIOBUTTON2), static_cast<QAbstractButton *>(dlg.RADIOBUTTON4),
                                   static_cast<QAbstractButton *>(dlg.CHECKBOX1), static_cast<QAbstractButton *>(dlg.CHECKBOX2),
                                   static_cast<QAbstractButton *>(dlg.CHECKBOX3)})
            QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseClick(dlg.PUSHBUTTON2, Qt::LeftButton);
    });
    PRINTSETDLG dlg(nullptr);
    EXPECT_EQ(dlg.SHOW(), 0);
    EXPECT_EQ(currentPrinterSettings(), kDefaults);
    EXPECT_EQ(bytesOf(dir.file("sysset.dbf")), before);
}

TEST(PrinterSetupDialog, UpdateWithoutTheTableStillChangesTheRun)
{
    pvtest::TempDataFolder dir;
    dir.enter();
    setPrinterSettings(kDefaults);
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        auto &dlg = static_cast<PRINTSETDLG &>(d);
        QTest::mouseClick(dlg.CHECKBOX3, Qt::LeftButton);
        QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    });
    PRINTSETDLG dlg(nullptr);
    EXPECT_EQ(dlg.SHOW(), 1);
    // CHECKBOX3 sets the fifth field, seen here through LPSETSIZ, even though no table exists and
    // none is created.
    EXPECT_TRUE(LPSETSIZ);
    EXPECT_FALSE(QFile::exists(dir.file("sysset.dbf")));
}

} // namespace printsettings_test
