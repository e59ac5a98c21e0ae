// The printer Setup of the print dialogs, driven as a user drives the
// system's print dialog, against the private print scheduler the tests run
// with (scripts/with-private-cups.sh): what was chosen there stays chosen
// when the print system changes under the running program.
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/raffleprintdlg.h"
#include "tests/printing/print_fixture.h"
#include "tests/support/tempdata.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace print_setup_test {

using namespace pv::printing;

namespace {

// The print system's administration, on the private scheduler.
QString cupsAdmin(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("lpadmin"), args);
    if (!p.waitForFinished(30000))
        return QStringLiteral("lpadmin did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("lpadmin: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// What the system's print dialog shows and what the user does there.
struct SetupView
{
    QString printer;      // the destination chosen in the list
    QString file;         // the file name field
    bool fileEnabled = false;
};
using SetupAction = std::function<void(QPrintDialog &, const SetupView &)>;

// Runs the action on the system's print dialog once it is up; what it saw is
// kept. The dialog runs its own loop, as for a user.
class SetupDriver : public QObject
{
public:
    explicit SetupDriver(SetupAction action) : m_action(std::move(action))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_TRUE(printers && file);
            seen = {printers->currentText(), file->text(), file->isEnabled()};
            ran = true;
            m_action(*dialog, seen);
        });
        m_poll.start(20);
    }
    SetupView seen;
    bool ran = false;

private:
    SetupAction m_action;
    QTimer m_poll;
};

void choose(QPrintDialog &dialog, const QString &printer, const QString &file = {})
{
    auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
    const int index = printers->findText(printer);
    ASSERT_GE(index, 0) << printer.toStdString();
    printers->setCurrentIndex(index);
    if (!file.isEmpty())
        dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->setText(file);
}

void confirm(QPrintDialog &dialog)
{
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

const QString kToFile = QStringLiteral("Print to File (PDF)");

// One Print command: Setup first when asked, then Print with a quantity of 4.
PrintReport printFour(DesignerPrintData &designer, pv::print::PrintingDevice &device, bool setupFirst,
                      const PrinterSettings &settings)
{
    pv::gui::ScopedDialogRunner runner([setupFirst](pv::gui::Dialog &d) {
        auto &k = dynamic_cast<TKPRINTDLG &>(d);
        if (setupFirst)
            k.PUSHBUTTON2->click();
        k.SINGLELINEEDIT1->setText(QStringLiteral("4"));
        k.PUSHBUTTON1->click();
    });
    DesignerJobValues values;
    return PRINTIT(designer, settings, device, values);
}

// A message box of the system's print dialog, answered when it comes up.
class QuestionDriver : public QObject
{
public:
    explicit QuestionDriver(QMessageBox::StandardButton answer)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, answer] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible() || box->property("pvAnswered").toBool())
                    continue;
                box->setProperty("pvAnswered", true);
                asked << box->text();
                // Outside this slot: the box's own loop must not run inside it.
                QTimer::singleShot(0, box, [box, answer] { box->button(answer)->click(); });
            }
        });
        m_poll.start(20);
    }
    QStringList asked;

private:
    QTimer m_poll;
};

// Print commands with the system's Setup on a PDF file, no print scheduler needed.
class SetupOfAFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData(QStringLiteral("T401"), designer));
        designer.dataFolder = data.path();
    }

    // One Print command of the layout so named.
    PrintReport print(pv::print::PrintingDevice &device, const QString &layoutName, bool setupFirst)
    {
        designer.layoutName = layoutName;
        return printFour(designer, device, setupFirst, PrinterSettings{});
    }

    QStringList toldCaptions() const
    {
        QStringList out;
        for (const pv::gui::BoxRequest &r : told)
            out << r.caption;
        return out;
    }

    pvtest::TempDataFolder data{true};
    DesignerPrintData designer;
    std::vector<pv::gui::BoxRequest> told;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        told.push_back(r);
        return pv::gui::Reply::Yes;
    }};
};

class PrintSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jobs = qEnvironmentVariable("PVPRO_CUPS_JOBS");
        if (jobs.isEmpty())
            GTEST_SKIP() << "no private print scheduler: run under scripts/with-private-cups.sh";
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData(QStringLiteral("T401"), designer));
        designer.dataFolder = data.path();
        queue = QStringLiteral("pvpro-plugged-%1").arg(QCoreApplication::applicationPid());
        // A folder of this queue's own: other tests print to the shared one meanwhile.
        kept = QDir(jobs).filePath(queue);
        ASSERT_TRUE(QDir().mkpath(kept));
        QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        previousDefault = qgetenv("LPDEST");
    }
    void TearDown() override
    {
        if (jobs.isEmpty())
            return;
        cupsAdmin({QStringLiteral("-x"), queue});
        if (previousDefault.isNull())
            qunsetenv("LPDEST");
        else
            qputenv("LPDEST", previousDefault);
    }

    // A printer plugged in: the system gets a queue, and it becomes this
    // user's default printer (for this program only: other tests print
    // meanwhile).
    void plugIn()
    {
        ASSERT_EQ(cupsAdmin({QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"), "pvkeep:" + kept}),
                  QString());
        qputenv("LPDEST", queue.toLocal8Bit());
    }

    PrintReport print(pv::print::PrintingDevice &device, bool setupFirst)
    {
        PrinterSettings settings;
        settings.LPJSPOOL = true;
        return printFour(designer, device, setupFirst, settings);
    }

    // Setup from a print dialog that is then left; whether Setup came up.
    bool setupFrom(pv::print::PrintingDevice &device, SetupAction action)
    {
        SetupDriver setup(std::move(action));
        TKPRINTDLG dialog(nullptr, designer, device, 4);
        dialog.PUSHBUTTON2->click();
        return setup.ran;
    }

    int jobsKept() const { return int(QDir(kept).entryList({QStringLiteral("job-*.prn")}, QDir::Files).size()); }

    pvtest::TempDataFolder data{true};
    DesignerPrintData designer;
    QString jobs, queue, kept;
    QByteArray previousDefault;
    std::vector<pv::gui::BoxRequest> told;
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        told.push_back(r);
        return pv::gui::Reply::Yes;
    }};
};

} // namespace

TEST_F(PrintSetup, APrinterPluggedInDuringTheRunTakesNoJobMeantForTheChosenFile)
{
    const QString pdf = data.file(QStringLiteral("tickets.pdf"));
    pv::print::PrintingDevice device; // the system's default printer, as at start-up
    {
        SetupDriver setup([&](QPrintDialog &d, const SetupView &) {
            choose(d, kToFile, pdf);
            confirm(d);
        });
        const PrintReport report = print(device, true);
        ASSERT_TRUE(setup.ran);
        ASSERT_EQ(report.files, QStringList{pdf});
    }
    // Setup opened again after the printer came, looked at, and left by
    // Cancel or by OK without a change.
    struct Case
    {
        const char *name;
        bool ok;
    };
    for (const Case c : {Case{"cancelled", false}, Case{"confirmed unchanged", true}}) {
        SCOPED_TRACE(c.name);
        plugIn();
        ASSERT_TRUE(QFile::remove(pdf));
        told.clear();
        SetupDriver setup([&](QPrintDialog &d, const SetupView &) {
            if (c.ok)
                confirm(d);
            else
                d.reject();
        });
        const PrintReport report = print(device, true);
        ASSERT_TRUE(setup.ran);
        EXPECT_EQ(setup.seen.printer, kToFile) << "Setup opens on what was chosen";
        EXPECT_EQ(setup.seen.file, pdf);
        EXPECT_TRUE(setup.seen.fileEnabled);
        EXPECT_EQ(report.files, QStringList{pdf});
        EXPECT_EQ(pvtest::pdfPages(pdf), 1);
        EXPECT_EQ(jobsKept(), 0) << "the new printer got a job";
        EXPECT_TRUE(told.empty()) << told.front().text.toStdString();
        cupsAdmin({QStringLiteral("-x"), queue});
    }
}

TEST_F(PrintSetup, AChosenPrinterThatWasRemovedIsToldAndNoOtherOneIsTaken)
{
    plugIn();
    pv::print::PrintingDevice device;
    EXPECT_TRUE(setupFrom(device, [&](QPrintDialog &d, const SetupView &) {
        choose(d, queue);
        confirm(d);
    }));
    ASSERT_EQ(cupsAdmin({QStringLiteral("-x"), queue}), QString());
    qunsetenv("LPDEST");

    // Setup says the chosen printer went; the user cancels it.
    told.clear();
    EXPECT_TRUE(setupFrom(device, [](QPrintDialog &d, const SetupView &) { d.reject(); }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, QStringLiteral("Print Setup"));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("\"%1\"").arg(queue))) << told[0].text.toStdString();

    // Print is refused, naming the printer, while Setup is at hand; the
    // system's default printer does not stand in for it.
    told.clear();
    const PrintReport report = print(device, false);
    EXPECT_FALSE(report.printed);
    EXPECT_EQ(report.tickets, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, QStringLiteral("No printer available"));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("\"%1\" chosen in Setup is no longer installed").arg(queue)))
        << told[0].text.toStdString();

    // The printer back: Setup shows it again, and it prints there.
    plugIn();
    told.clear();
    EXPECT_TRUE(setupFrom(device, [&](QPrintDialog &d, const SetupView &seen) {
        EXPECT_EQ(seen.printer, queue);
        d.reject();
    }));
    EXPECT_TRUE(told.empty()) << told.front().text.toStdString();
    const PrintReport back = print(device, false);
    EXPECT_TRUE(back.printed);
    EXPECT_EQ(back.tickets, 4);
    EXPECT_TRUE(QTest::qWaitFor([this] { return jobsKept() == 1; }, 60000)) << jobsKept();

    // Gone once more; choosing again in Setup (which says what went) ends it.
    ASSERT_EQ(cupsAdmin({QStringLiteral("-x"), queue}), QString());
    qunsetenv("LPDEST");
    EXPECT_TRUE(setupFrom(device, [](QPrintDialog &d, const SetupView &) { d.reject(); }));
    const QString pdf = data.file(QStringLiteral("again.pdf"));
    SetupDriver setup([&](QPrintDialog &d, const SetupView &) {
        choose(d, kToFile, pdf);
        confirm(d);
    });
    told.clear();
    const PrintReport again = print(device, true);
    ASSERT_TRUE(setup.ran);
    EXPECT_EQ(again.files, QStringList{pdf});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, QStringLiteral("Print Setup"));
    told.clear();
    EXPECT_TRUE(setupFrom(device, [](QPrintDialog &d, const SetupView &) { d.reject(); }));
    EXPECT_TRUE(told.empty()) << "nothing lost any more";
}

TEST_F(SetupOfAFile, SetupConfirmsWithOkAndAFileIsReplacedAfterOneQuestion)
{
    const QString pdf = data.file(QStringLiteral("tickets.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older job");
    }
    pv::print::PrintingDevice device; // the system's default printer, as at start-up
    QString okText;
    SetupDriver setup([&](QPrintDialog &d, const SetupView &) {
        okText = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->text();
        choose(d, kToFile, pdf);
        confirm(d);
    });
    QuestionDriver yes(QMessageBox::Yes);
    const PrintReport report = print(device, QStringLiteral("Spring raffle"), true);
    ASSERT_TRUE(setup.ran);
    // Setup only chooses: the print dialog it came from prints.
    EXPECT_EQ(okText, QStringLiteral("OK"));
    EXPECT_EQ(yes.asked.size(), 1) << "the system's dialog asked about the file";
    EXPECT_EQ(toldCaptions(), QStringList()) << "and the program did not ask again";
    EXPECT_EQ(report.files, QStringList{pdf});
    EXPECT_EQ(pvtest::pdfPages(pdf), 1);

    // Printed again without Setup, nobody has agreed yet to replace it: asked once.
    const PrintReport again = print(device, QStringLiteral("Spring raffle"), false);
    EXPECT_EQ(yes.asked.size(), 1);
    EXPECT_EQ(toldCaptions(), QStringList{"Replace file?"});
    EXPECT_EQ(again.files, QStringList{pdf});
}

TEST_F(SetupOfAFile, EachJobProposesAFileOfItsOwnInTheFolderChosenLast)
{
    const QString folder = data.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString theater = QDir(folder).filePath(QStringLiteral("theater.pdf"));
    pv::print::PrintingDevice device;
    // Setup asks only about a file that exists: none of these is proposed again.
    QuestionDriver asked(QMessageBox::Yes);
    {
        SetupDriver setup([&](QPrintDialog &d, const SetupView &) {
            choose(d, kToFile, theater);
            confirm(d);
        });
        ASSERT_EQ(print(device, QStringLiteral("Theater night"), true).files, QStringList{theater});
        ASSERT_TRUE(setup.ran);
    }
    // Another layout: its own name in that folder, in Setup and when printed.
    const QString raffle = QDir(folder).filePath(QStringLiteral("Spring raffle.pdf"));
    {
        SetupDriver setup([](QPrintDialog &d, const SetupView &) { confirm(d); });
        EXPECT_EQ(print(device, QStringLiteral("Spring raffle"), true).files, QStringList{raffle});
        EXPECT_EQ(setup.seen.file, raffle);
    }
    EXPECT_EQ(print(device, QStringLiteral("Spring raffle"), false).files, QStringList{raffle});
    // A name a file cannot carry as it is.
    EXPECT_EQ(print(device, QStringLiteral("../2024/25 draw"), false).files,
              QStringList{QDir(folder).filePath(QStringLiteral("_2024_25 draw.pdf"))});
    // The first layout goes on with the file chosen for it.
    {
        SetupDriver setup([](QPrintDialog &d, const SetupView &) { d.reject(); });
        EXPECT_EQ(print(device, QStringLiteral("Theater night"), true).files, QStringList{theater});
        EXPECT_EQ(setup.seen.file, theater);
    }
    EXPECT_EQ(toldCaptions(), (QStringList{"Replace file?", "Replace file?"})) << "each file replaced was asked about";
    EXPECT_EQ(asked.asked, QStringList()) << "Setup proposed a file of another job";
}

} // namespace print_setup_test
