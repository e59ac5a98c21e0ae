// Every dialog of the program opened once: nothing cut off, nothing
// overlapping. A new dialog gets a row here.
#include "tests/printing/print_fixture.h"
#include "tests/support/dialogcheck.h"
#include "tests/support/tempdata.h"

#include "app/helpabout.h"
#include "app/helpwindow.h"
#include "app/printsetdlg.h"
#include "drawing/fontdialog.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/print/printingdevice.h"
#include "printing/printadjustdlg.h"
#include "printing/printprogressdlg.h"
#include "printing/auprintdlg.h"
#include "printing/raffleprintdlg.h"
#include "printing/theaterprintdlg.h"
#include "seating/theatersetupdlg.h"
#include "printing/listprintdlg.h"
#include "tools/backup.h"
#include "tools/imagemanager.h"
#include "tools/quickhelp.h"
#include "tools/randselect.h"
#include "tables/datafolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pv;

namespace {

struct EveryDialog : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    printing::DesignerPrintData designer;
    print::PrintingDevice device{data.file(QStringLiteral("out.pdf"))};
    void SetUp() override
    {
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData(QStringLiteral("T401"), designer));
        designer.dataFolder = data.path();
    }
};

TEST_F(EveryDialog, NothingIsCutOffOrOverlaps)
{
    printing::DesignerPrintData random = designer;
    random.hasRandomField = true;
    struct Row
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Row rows[] = {
        {"about", [] { return std::make_unique<app::HELPABOUT>(nullptr); }},
        {"about the edition", [] { return std::make_unique<app::HELPABOUTKVL>(nullptr); }},
        {"help",
         [] {
             auto help = std::make_unique<app::HELPWINDOW>(nullptr);
             help->setAttribute(Qt::WA_DeleteOnClose, false); // owned here
             help->SHOWTOPIC(QStringLiteral("Contents"));
             return help;
         }},
        {"printer setup", [] { return std::make_unique<app::PRINTSETDLG>(nullptr); }},
        {"font", [] { return std::make_unique<drawing::NEWGETFONT>(nullptr); }},
        {"layout selection",
         [] {
             return std::make_unique<layout::SELECTLAYOUT>(nullptr, QStringLiteral("T401"), QString(),
                                                           QStringLiteral("T40"), QString());
         }},
        {"save layout",
         [] { return std::make_unique<layout::SAVELAYOUT>(nullptr, QString(), QString(), QStringLiteral("T401")); }},
        {"rename layout",
         [] { return std::make_unique<layout::RENAMELAYOUT>(nullptr, QStringLiteral("old"), QStringLiteral("T401")); }},
        {"print raffle tickets", [&] { return std::make_unique<printing::TKPRINTDLG>(nullptr, designer, device, 4); }},
        {"print with a random range",
         [&] { return std::make_unique<printing::TKPRINTDLG>(nullptr, random, device, 4); }},
        {"print one-up sheets", [&] { return std::make_unique<printing::TKPRINTDLG>(nullptr, designer, device, 1); }},
        {"print auction cards", [&] { return std::make_unique<printing::AUPRINTDLG>(nullptr, designer, device, 2); }},
        {"print theater tickets",
         [&] { return std::make_unique<printing::TTPRINTDLG>(nullptr, designer, device, 3, data.path()); }},
        {"theater setup", [&] { return std::make_unique<seating::DLGTHEATER>(nullptr, data.path()); }},
        {"saving note", [] { return std::make_unique<seating::SAVEMSG>(nullptr); }},
        {"print adjustments", [] { return std::make_unique<printing::PRINTADJUSTDLG>(nullptr); }},
        {"printing progress", [] { return std::make_unique<printing::PRINTABORTDLG>(nullptr); }},
        {"winner drawing", [] { return std::make_unique<tools::RANDSELECT>(nullptr); }},
        {"print drawn list", [&] { return std::make_unique<printing::RPRINTDLG>(nullptr, device); }},
        {"backup", [] { return std::make_unique<tools::DLGBACKUP>(nullptr, 1); }},
        {"restore", [] { return std::make_unique<tools::DLGBACKUP>(nullptr, 2); }},
        {"newer files", [] { return std::make_unique<tools::DLGNEWER>(nullptr); }},
        {"quick help",
         [] { return std::make_unique<tools::QUICKHELP>(nullptr, tables::quickHelpPath(QStringLiteral("QHBackup.rtf"))); }},
        {"graphics manager", [&] { return std::make_unique<tools::DLGIMAGES>(nullptr, QString(), data.path()); }},
        {"rename picture", [&] { return std::make_unique<tools::DLGRENAME>(nullptr, data.file("assets/logo.bmp")); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> dialog = row.make();
        pvtest::expectDialogLaidOut(*dialog);
        // For a look by eye: PVPRO_DIALOG_SHOTS=<folder> keeps a picture of each.
        if (const QString shots = qEnvironmentVariable("PVPRO_DIALOG_SHOTS"); !shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(QString::fromLatin1(row.name) + QStringLiteral(".png")));
    }
}

} // namespace
