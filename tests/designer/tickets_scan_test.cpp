// Scanning into a picture object with SANE's test backend: the scan lands in
// the picture folder as a BMP file and the picture shows it.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/picturecontrols.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tickets_scan_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

// Fixture for the scan tests. Members are built in declaration order, so the box and file
// answerers are already in place when SetUp opens the designer. Every box is answered Ok, and
// every file dialog is answered with whatever `answer` holds at that moment.
struct Scan : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    QStringList boxes;
    // Each box's text is collected so that a failed assertion can print all of them; the reply is
    // always Ok.
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes << r.text;
        return gui::Reply::Ok;
    }};
    QString answer;
    QString shownFolder;
    // Records the folder the dialog opens in and returns `answer`. An empty `answer` acts as a
    // cancelled save, as the last part of the first test relies on.
    gui::ScopedFileAnswerer files{[this](const gui::FileDialogRequest &r) {
        shownFolder = r.folder;
        return answer;
    }};
    // SANE reads the folder's name once per process: every test of it
    // writes its files into the one folder.
    static QTemporaryDir &configFolder()
    {
        // A function-local static, so one temporary folder serves every test in the process and is
        // removed only at exit.
        static QTemporaryDir dir;
        return dir;
    }
    QTemporaryDir &config = configFolder();
    // Read while the fixture is being built, before SetUp overwrites it. A null array means the
    // variable was unset, and TearDown branches on that.
    QByteArray previous = qgetenv("SANE_CONFIG_DIR");
    TICKETS *t = nullptr;

    void SetUp() override
    {
        data.enter();
        // dll.conf names only the test backend. test.conf gives one colour device at 8 bits and 20
        // dots per inch, with a scan area from 0,0 to 40,30.
        for (const auto &[name, text] : {std::pair{"dll.conf", "test\n"},
                                         std::pair{"test.conf", "number_of_devices 1\nmode Color\ndepth 8\n"
                                                                "resolution 20.0\ntest-picture \"Color pattern\"\n"
                                                                "geometry_min 0.0\ngeometry_max 200.0\n"
                                                                "tl_x 0.0\ntl_y 0.0\nbr_x 40.0\nbr_y 30.0\n"}}) {
            // Rewritten on every SetUp because the folder is shared: a test that empties dll.conf
            // would otherwise leave the tests after it with no scanner.
            QFile f(config.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
        host.show();
        // The recent list holds one entry, and the layout is opened with that format followed by
        // "1", the same pattern that Seats::open uses.
        host.recent = {{QStringLiteral("T401"), QStringLiteral("Sample raffle ticket")}};
        t = host.openTickets(QStringLiteral("T4011"));
        ASSERT_NE(t, nullptr);
        t->EDITLAYOUT();
    }
    void TearDown() override
    {
        // Puts the environment back as it was found, unsetting it rather than leaving an empty
        // value when it had none.
        if (previous.isNull())
            qunsetenv("SANE_CONFIG_DIR");
        else
            qputenv("SANE_CONFIG_DIR", previous);
    }
    // Searches slots 1 to kSlotCount and returns the first that holds a picture, or 0 when the
    // layout has none.
    int pictureSlot() const
    {
        for (int n = 1; n <= layout::kSlotCount; ++n)
            if (t->ALAYOUT.slot(n).descriptor.kind() == layout::ObjectKind::Picture)
                return n;
        return 0;
    }
    // The layout's picture, selected.
    drawing::ACONTROL *selectPicture()
    {
        const int n = pictureSlot();
        // qobject_cast yields null when the slot's control is not an ACONTROL. OSELEDIT is
        // assigned even then, so a null result also clears the selection.
        auto *control = n > 0 ? qobject_cast<drawing::ACONTROL *>(t->ALAYOUT.slot(n).control.data()) : nullptr;
        t->OSELEDIT = control;
        return control;
    }
};

} // namespace

TEST_F(Scan, AScannedPictureBecomesThePicturesFile)
{
    auto *control = selectPicture();
    ASSERT_NE(control, nullptr);
    const int n = pictureSlot();
    // Cleared first, so the check below proves that SCANNEW itself marked the layout changed.
    t->LCHANGE = false;
    answer = data.file("Documents/club logo.bmp"); // another folder: only the name counts
    t->SCANNEW();
    // Only the typed file name survives; the folder is always the picture folder `assets`.
    const QString saved = QDir(data.file("assets")).filePath("club logo.bmp");
    // If the file is missing, the message boxes shown during the scan are printed to explain why.
    ASSERT_TRUE(QFile::exists(saved)) << boxes.join(';').toStdString();
    EXPECT_EQ(control->FILENAME(), saved);
    // The slot's text holds the same full path as the control.
    EXPECT_EQ(t->ALAYOUT.slot(n).text, saved);
    EXPECT_TRUE(t->LCHANGE);
    // The scan is 40 mm wide, so 40 / 25.4 × 20 ≈ 31.5 pixels. The tolerance of 2 covers rounding
    // in either direction.
    EXPECT_NEAR(control->IMAGEWIDTH(), 31, 2) << "40 mm at 20 dots per inch";
    EXPECT_FALSE(image::load(saved).isNull());

    // Nothing selected, or a cancelled save: nothing changes.
    t->OSELEDIT = nullptr;
    // With nothing selected, SCANNEW writes no file even though the dialog would answer with a
    // name.
    answer = data.file("other.bmp");
    t->SCANNEW();
    EXPECT_FALSE(QFile::exists(QDir(data.file("assets")).filePath("other.bmp")));
    t->OSELEDIT = control;
    // An empty answer is a cancelled save: the picture keeps its file and the layout stays
    // unchanged.
    answer.clear();
    t->LCHANGE = false;
    t->SCANNEW();
    EXPECT_EQ(control->FILENAME(), saved);
    EXPECT_FALSE(t->LCHANGE);
}

// A name typed without an extension gets ".bmp" appended, and the dialog starts in the picture
// folder rather than where the name points.
TEST_F(Scan, AScanNamedWithoutExtensionBecomesABmpPictureOfThePictureFolder)
{
    auto *control = selectPicture();
    ASSERT_NE(control, nullptr);
    answer = data.file("Documents/scan1");
    t->SCANNEW();
    const QString saved = QDir(data.file("assets")).filePath("scan1.bmp");
    // Both sides are canonicalised so that a symlinked temporary folder or a trailing separator
    // does not make equal folders differ.
    EXPECT_EQ(QDir(shownFolder).canonicalPath(), QDir(data.file("assets")).canonicalPath());
    ASSERT_TRUE(QFile::exists(saved)) << boxes.join(';').toStdString();
    // No extension-less file is left beside the BMP.
    EXPECT_FALSE(QFile::exists(QDir(data.file("assets")).filePath("scan1")));
    EXPECT_EQ(control->FILENAME(), saved);
}

// An empty dll.conf leaves SANE with no backend, so the only box shown is the failure to open the
// source, and the picture keeps its file.
TEST_F(Scan, WithoutAScannerTheUserIsTold)
{
    QFile dll(config.filePath("dll.conf"));
    // Truncate empties the shared file; the next SetUp writes it again.
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dll.close();
    const int n = pictureSlot();
    ASSERT_GT(n, 0);
    auto *control = t->ALAYOUT.slot(n).control.data();
    t->OSELEDIT = control;
    const QString before = qobject_cast<drawing::ACONTROL *>(control)->FILENAME();
    t->SCANNEW();
    EXPECT_EQ(boxes, QStringList{"Unable to open Datasource"});
    EXPECT_EQ(qobject_cast<drawing::ACONTROL *>(control)->FILENAME(), before);
}

TEST_F(Scan, AScanNameTheLayoutFileCannotHoldIsAskedForAgain)
{
    auto *control = selectPicture();
    ASSERT_NE(control, nullptr);
    const int n = pictureSlot();
    QFile dbf(data.file("layout.dbf")), dbt(data.file("layout.dbt"));
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly) && dbt.open(QIODevice::ReadOnly));
    // The layout files' bytes before the scan, used at the end to show that refusing and accepting
    // names writes nothing until the layout is saved.
    const QByteArray files = dbf.readAll() + dbt.readAll();
    dbf.close();
    dbt.close();

    // Typed one after another: each refused name brings the dialog back,
    // offering the name without what the layout file cannot hold.
    struct Case
    {
        QString typed;
        QStringList named; // empty: taken
        QString offeredNext;
    };
    // The first two names are refused, and each refusal brings the dialog back with offeredNext.
    // The third name is held entirely by the code page, so it is taken and the loop of dialogs
    // ends.
    const std::vector<Case> cases = {
        {QStringLiteral("Łódź → ★ 名前.bmp"), {"Ł", "ź", "→", "★", "名", "前"}, QStringLiteral("Lódz _ _ __.bmp")},
        {QStringLiteral("użytkownik.bmp"), {"ż"}, QStringLiteral("uzytkownik.bmp")},
        {QStringLiteral("é € œ.bmp"), {}, {}},
    };
    QStringList offered;
    size_t call = 0;
    // Answers each dialog with the next typed name and records the name it offered. Past the last
    // case it returns empty, which cancels.
    gui::ScopedFileAnswerer names([&](const gui::FileDialogRequest &r) {
        offered << r.initialName;
        // `call` advances only when a case is returned, so it ends equal to the number of dialogs
        // that got an answer.
        return call < cases.size() ? data.file("Documents/" + cases[call++].typed) : QString();
    });
    t->LCHANGE = false;
    t->SCANNEW();
    ASSERT_EQ(call, cases.size());
    // One refusal box for each refused name, and none for the name that was taken.
    ASSERT_EQ(boxes.size(), 2u) << boxes.join(';').toStdString();
    // `i + 1 < cases.size()` skips the accepted last case. offered[i + 1] is the name offered by
    // the dialog shown after case i was refused.
    for (size_t i = 0; i + 1 < cases.size(); ++i) {
        for (const QString &c : cases[i].named)
            EXPECT_TRUE(boxes[int(i)].contains(u'"' + c + u'"')) << c.toStdString() << " in " << boxes[int(i)].toStdString();
        EXPECT_EQ(offered[int(i) + 1], cases[i].offeredNext);
        EXPECT_FALSE(QFile::exists(QDir(data.file("assets")).filePath(cases[i].typed)));
    }
    const QString saved = QDir(data.file("assets")).filePath(QStringLiteral("é € œ.bmp"));
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(control->FILENAME(), saved);
    EXPECT_EQ(t->ALAYOUT.slot(n).text, saved);
    EXPECT_TRUE(t->LCHANGE);
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly) && dbt.open(QIODevice::ReadOnly));
    // Unchanged bytes show that the scan only changed the layout in memory.
    EXPECT_EQ(dbf.readAll() + dbt.readAll(), files) << "the layout is written only when saved";
}

} // namespace tickets_scan_test
