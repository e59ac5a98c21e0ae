// The graphics manager over a real picture folder: listing by type, the
// preview, rename, delete and a scan from SANE's test backend saved into it.
#include "tools/imagemanager.h"

#include "fields/scanning.h"

#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace imagemanager_test {

using namespace pv::tools;

namespace {

// Fixture shared by every manager test: a temporary data folder, a record of the captions of
// message boxes, and a scanner check that always reports no scanner, so PUSHBUTTON4 stays disabled
// and SANE is never touched unless a derived fixture puts the real check back.
struct Manager : ::testing::Test
{
    // Pictures go into its "assets" subfolder; the dialog is given the folder's root path.
    pvtest::TempDataFolder data;
    QStringList boxes;
    // The answer every message box gets; a test sets it before the click that raises the box.
    pv::gui::Reply reply = pv::gui::Reply::Ok;
    // Captures this rather than a copy of reply, so a change to reply between clicks takes effect
    // on the next box; each caption is appended in order.
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        boxes << r.caption;
        return reply;
    }};
    // setScannerCheck hands back the check it replaces; keeping it lets the destructor restore it
    // and lets ScanInto reinstate it. Members are built in declaration order, so this runs after
    // the answerer exists.
    DLGIMAGES::ScannerCheck previousCheck = DLGIMAGES::setScannerCheck([] { return false; });
    ~Manager() override { DLGIMAGES::setScannerCheck(previousCheck); }

    QString assets() const { return data.file("assets"); }
    // Writes an 8x6 picture of one colour under assets, creating the folder first; the default red
    // is used wherever the colour does not matter.
    void picture(const QString &name, QRgb colour = qRgb(200, 10, 10))
    {
        QDir().mkpath(assets());
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = QDir(assets()).filePath(name);
        // The extension picks the format; a name without a known one is
        // written as BMP data.
        if (!pv::image::save(img, path)) {
            // A failing ASSERT here returns only from this helper, not from the calling test,
            // which then goes on without the file.
            ASSERT_TRUE(pv::image::save(img, path + ".bmp"));
            ASSERT_TRUE(QFile::rename(path + ".bmp", path));
        }
    }
    // The dialog is built with no owner and an empty first string; the wait lasts until it reports
    // its scanner check done, up to 10000 ms, so PUSHBUTTON4's state is final before any
    // assertion. A timeout is only an EXPECT, so the dialog is still returned.
    std::unique_ptr<DLGIMAGES> open()
    {
        auto dlg = std::make_unique<DLGIMAGES>(nullptr, QString(), data.path());
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->scannerChecked(); }, 10000));
        return dlg;
    }
};

} // namespace

// The assets folder is never created here. PUSHBUTTON1 is Rename and PUSHBUTTON2 is Delete: with
// nothing listed, neither may raise a dialog or a message box.
TEST_F(Manager, AnEmptyOrMissingFolderShowsNothingAndRenameOnlyBeeps)
{
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select an image"));
    EXPECT_TRUE(dlg->items().isEmpty());
    EXPECT_FALSE(dlg->TWAINIMG->hasPicture());
    int dialogs = 0;
    // Counts every dialog that is run modally while the runner lives.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &) { ++dialogs; });
    dlg->PUSHBUTTON1->click();
    dlg->PUSHBUTTON2->click();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(dlg->PUSHBUTTON4->isEnabled()) << "no scanner";
}

// Eight files, one of them text: notes.txt must be left out, and upper-case extensions such as
// .BMP and .TIF must still match their type.
TEST_F(Manager, ListsTheCheckedTypesSortedAndPreviewsTheFirst)
{
    picture("b.jpg");
    picture("Banana.jpg");
    picture("apple.bmp");
    picture("c.tif");
    picture("d.pcx");
    picture("notes.txt");
    picture("UPPER.BMP");
    picture("Zebra.TIF");
    auto dlg = open();
    // Letter case does not count in the order, as it does not in finding them.
    EXPECT_EQ(dlg->items(), (QStringList{"apple.bmp", "b.jpg", "Banana.jpg", "c.tif", "d.pcx", "UPPER.BMP", "Zebra.TIF"}));
    // selectedItem counts from 1, so 1 is apple.bmp, the first in the list.
    EXPECT_EQ(dlg->selectedItem(), 1);
    EXPECT_EQ(dlg->CFILE, QStringLiteral("apple.bmp"));
    EXPECT_TRUE(dlg->TWAINIMG->hasPicture());

    // Unchecking a type rebuilds the list and selects item 1, which the
    // preview shows: never a picture beside another's name.
    dlg->LISTBOX1->setCurrentRow(1); // the user picks b.jpg
    EXPECT_EQ(dlg->CFILE, QStringLiteral("b.jpg"));
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("b.jpg"));
    // CHECKBOX2 is the box whose unchecking drops both .jpg files.
    dlg->CHECKBOX2->click();
    EXPECT_EQ(dlg->items(), (QStringList{"apple.bmp", "c.tif", "d.pcx", "UPPER.BMP", "Zebra.TIF"}));
    EXPECT_EQ(dlg->selectedItem(), 1);
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("apple.bmp")) << dlg->TWAINIMG->FILENAME().toStdString();
    EXPECT_TRUE(dlg->TWAINIMG->hasPicture());
    // Unchecking the three remaining type boxes leaves no type, so the list is empty.
    for (QCheckBox *c : {dlg->CHECKBOX1, dlg->CHECKBOX3, dlg->CHECKBOX4})
        c->click();
    EXPECT_TRUE(dlg->items().isEmpty());
    EXPECT_FALSE(dlg->TWAINIMG->hasPicture()) << "nothing highlighted, nothing shown";
}

// Pictures copied into the folder after the manager was first opened are
// listed at its next opening, and the preview shows what is highlighted.
TEST_F(Manager, EachOpeningListsTheFolderAsItIsNowAndPreviewsTheHighlightedFile)
{
    picture("sample.bmp", qRgb(200, 10, 10));
    // Cancel hides the dialog, and show lists the folder again; this opening is the first showing.
    auto dlg = open();
    dlg->show();
    EXPECT_EQ(dlg->items(), QStringList{"sample.bmp"});
    dlg->PUSHBUTTON3->click(); // Cancel
    ASSERT_FALSE(dlg->isVisible());

    picture("bike.bmp", qRgb(10, 10, 200));
    picture("anchor.jpg", qRgb(10, 200, 10));
    dlg->show();
    EXPECT_EQ(dlg->items(), (QStringList{"anchor.jpg", "bike.bmp", "sample.bmp"}));
    // sample.bmp is third of the three sorted names, so it is selectedItem 3 even though other
    // files were added before it.
    ASSERT_EQ(dlg->selectedItem(), 3) << "the highlighted picture stays highlighted";
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("sample.bmp"));

    // A picture removed meanwhile leaves the list; the preview follows the highlight.
    dlg->PUSHBUTTON3->click();
    // Removed while the dialog is hidden, so the next show must drop it and move the highlight to
    // item 1.
    ASSERT_TRUE(QFile::remove(QDir(assets()).filePath("sample.bmp")));
    dlg->show();
    EXPECT_EQ(dlg->items(), (QStringList{"anchor.jpg", "bike.bmp"}));
    ASSERT_EQ(dlg->selectedItem(), 1);
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("anchor.jpg"));

    // A type box toggled twice: the list is rebuilt, item 1 highlighted and shown.
    dlg->LISTBOX1->setCurrentRow(1);
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("bike.bmp"));
    // Clicking CHECKBOX1 twice removes and restores the .bmp entries; the rebuilt list moves the
    // highlight from bike.bmp back to item 1, anchor.jpg.
    dlg->CHECKBOX1->click();
    dlg->CHECKBOX1->click();
    ASSERT_EQ(dlg->selectedItem(), 1);
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("anchor.jpg")) << dlg->TWAINIMG->FILENAME().toStdString();
    // What is shown is that file's picture.
    const QImage shown = dlg->TWAINIMG->grab().toImage();
    const QColor centre = shown.pixelColor(shown.rect().center());
    EXPECT_TRUE(centre.green() > 150 && centre.red() < 60 && centre.blue() < 60) << centre.name().toStdString();
}

// Rows 0 to 2 are a.bmp, b.bmp and c.bmp; row 2 is the last one, c.bmp.
TEST_F(Manager, DeleteSelectsTheNeighbourAndAsksFirst)
{
    for (const char *n : {"a.bmp", "b.bmp", "c.bmp"})
        picture(n);
    auto dlg = open();
    dlg->LISTBOX1->setCurrentRow(2); // c, the last
    // Cancel declines the deletion, yet the highlight still steps back to item 2.
    reply = pv::gui::Reply::Cancel;
    dlg->PUSHBUTTON2->click();
    EXPECT_EQ(boxes, QStringList{"Delete selected image file?"});
    EXPECT_EQ(dlg->items().size(), 3) << "declined";
    EXPECT_EQ(dlg->selectedItem(), 2) << "the item before the last, even when declined";

    reply = pv::gui::Reply::Ok;
    // This time Ok deletes c.bmp; item 2 is now b.bmp, the last item left, and the preview follows
    // it.
    dlg->LISTBOX1->setCurrentRow(2);
    dlg->PUSHBUTTON2->click();
    EXPECT_EQ(dlg->items(), (QStringList{"a.bmp", "b.bmp"}));
    EXPECT_EQ(dlg->selectedItem(), 2);
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("b.bmp"));

    // Row 0 is a.bmp; once it is deleted, b.bmp moves up to item 1.
    dlg->LISTBOX1->setCurrentRow(0); // a, in the middle sense: the next follows
    dlg->PUSHBUTTON2->click();
    EXPECT_EQ(dlg->items(), QStringList{"b.bmp"});
    EXPECT_EQ(dlg->selectedItem(), 1);
    EXPECT_FALSE(QFile::exists(QDir(assets()).filePath("a.bmp")));
    // CFILE still names the deleted picture: the first Rename only beeps.
    EXPECT_EQ(dlg->CFILE, QStringLiteral("a.bmp"));
    // Ends every rename dialog at once with result 0, so a click returns immediately.
    int dialogs = 0;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        ++dialogs;
        d.ENDDIALOG(0);
    });
    // Rename sees that CFILE no longer exists, opens nothing, and takes the highlighted name
    // instead; only the second click opens the dialog.
    dlg->PUSHBUTTON1->click();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(dlg->CFILE, QStringLiteral("b.bmp"));
    dlg->PUSHBUTTON1->click();
    EXPECT_EQ(dialogs, 1);

    // reply is still Ok, so b.bmp is deleted and the list is empty.
    dlg->PUSHBUTTON2->click();
    EXPECT_TRUE(dlg->items().isEmpty());
}

// acceptableNewName is given the old full path and the typed name. Empty, dot and dot-dot names
// are refused, as are names holding either slash or an existing file's name in any letter case,
// and the unchanged name. A change of case only, a space, or no extension is accepted.
TEST_F(Manager, RenameRefusals)
{
    picture("logo.bmp");
    picture("other.bmp");
    const QString old = QDir(assets()).filePath("logo.bmp");
    struct Case
    {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        {"", false},
        {".", false},
        {"..", false},
        {"../logo.bmp", false},
        {"sub/logo.bmp", false},
        {"..\\logo.bmp", false},
        {"other.bmp", false},
        {"OTHER.BMP", false},
        {"logo.bmp", false},
        {"LOGO.BMP", true},
        {"new logo.bmp", true},
        {"new", true},
    };
    // The typed name is printed with any failure, so the failing case can be seen.
    for (const Case &c : cases)
        EXPECT_EQ(acceptableNewName(old, c.name), c.accepted) << c.name.toStdString();
}

// A refused name raises "Error renaming file" and leaves the rename dialog open (RESULT 0). The
// second name, with spaces around it, is trimmed and accepted; it sorts before other.bmp, hence
// item 1.
TEST_F(Manager, RenameKeepsTheNewNameSelectedOrRetries)
{
    picture("logo.bmp");
    picture("other.bmp");
    auto dlg = open();
    ASSERT_EQ(dlg->CFILE, QStringLiteral("logo.bmp"));
    int shown = 0;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        ++shown;
        // The runner receives the base Dialog; the rename dialog is known to be a DLGRENAME.
        auto &r = static_cast<DLGRENAME &>(d);
        EXPECT_EQ(r.SINGLELINEEDIT1->text(), QStringLiteral("logo.bmp"));
        r.SINGLELINEEDIT1->setText("other.bmp");
        r.PUSHBUTTON1->click();
        EXPECT_EQ(r.RESULT(), 0) << "stays open";
        r.SINGLELINEEDIT1->setText("  club logo.bmp ");
        r.PUSHBUTTON1->click();
    });
    dlg->PUSHBUTTON1->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxes, QStringList{"Error renaming file"});
    EXPECT_EQ(dlg->items(), (QStringList{"club logo.bmp", "other.bmp"}));
    EXPECT_EQ(dlg->selectedItem(), 1);
    EXPECT_EQ(dlg->CFILE, QStringLiteral("club logo.bmp"));
    EXPECT_TRUE(dlg->TWAINIMG->FILENAME().endsWith("club logo.bmp"));
    EXPECT_TRUE(QFile::exists(QDir(assets()).filePath("other.bmp")));
}

TEST_F(Manager, RenameAsksAgainForANameTheLayoutsCannotKeep)
{
    // As a scan is saved: the characters are named, a name without them is
    // proposed, and nothing is renamed until one is accepted.
    picture("logo.bmp");
    auto dlg = open();
    std::vector<pv::gui::BoxRequest> told;
    // Declared after the fixture's answerer, it records each whole request here, so both caption
    // and text can be checked.
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        told.push_back(r);
        return pv::gui::Reply::Ok;
    });
    QString proposed;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        auto &r = static_cast<DLGRENAME &>(d);
        r.SINGLELINEEDIT1->setText(QStringLiteral("logo ★.bmp"));
        r.PUSHBUTTON1->click();
        EXPECT_EQ(r.RESULT(), 0) << "stays open";
        // The refusal renames nothing: logo.bmp is still on disk while the dialog waits.
        EXPECT_TRUE(QFile::exists(QDir(assets()).filePath("logo.bmp")));
        // The edit now holds the proposed name, "logo _.bmp", with the star replaced by an
        // underscore; the second click accepts it.
        proposed = r.SINGLELINEEDIT1->text();
        r.PUSHBUTTON1->click();
    });
    dlg->PUSHBUTTON1->click();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, QStringLiteral("Name cannot be stored"));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("\"★\""))) << told[0].text.toStdString();
    EXPECT_EQ(proposed, QStringLiteral("logo _.bmp"));
    EXPECT_EQ(dlg->items(), QStringList{"logo _.bmp"});
    EXPECT_EQ(dlg->CFILE, QStringLiteral("logo _.bmp"));
}

// A left press on the preview starts a drag carrying the full path of the previewed file; the
// release ends the press.
TEST_F(Manager, ThePreviewDragsItsFile)
{
    picture("logo.bmp");
    auto dlg = open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    QTest::mousePress(dlg->TWAINIMG, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dlg->TWAINIMG->dragList(), QStringList{QDir(assets()).filePath("logo.bmp")});
    QTest::mouseRelease(dlg->TWAINIMG, Qt::LeftButton, {}, QPoint(10, 10));
}

namespace {

// Where the picture lies in the grab, pixel for pixel; none when nowhere.
std::optional<QPoint> find(const QImage &grab, const QImage &picture)
{
    // Tries every top-left offset where the picture fits wholly inside the grab, comparing exact
    // pixel values; an 8x6 picture in a 100x80 grab tries x 0 to 92 and y 0 to 74. If the picture
    // is larger than the grab, no offset is tried and the result is nullopt.
    for (int oy = 0; oy + picture.height() <= grab.height(); ++oy) {
        for (int ox = 0; ox + picture.width() <= grab.width(); ++ox) {
            bool all = true;
            // The && all in both conditions stops at the first differing pixel of this offset.
            for (int y = 0; y < picture.height() && all; ++y)
                for (int x = 0; x < picture.width() && all; ++x)
                    all = grab.pixel(ox + x, oy + y) == picture.pixel(x, y);
            if (all)
                return QPoint(ox, oy);
        }
    }
    return std::nullopt;
}

} // namespace

// The preview shows bitmaps of every kind with their own pixels (small
// ones at their own size), and transparent parts on white paper.
TEST_F(Manager, ThePreviewShowsEveryBitmapAndTransparencyAsPrinted)
{
    // The folder is made before the writers put every test bitmap into it.
    QDir().mkpath(assets());
    const std::vector<pvtest::bmp::Variant> variants = pvtest::bmp::everyVariant();
    for (const auto &v : variants)
        ASSERT_TRUE(pvtest::bmp::writeFile(v, QDir(assets()).filePath(v.name())));
    // 8x6 and fully transparent except the left four columns, which are opaque blue.
    QImage clear(8, 6, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            clear.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(pvtest::bmp::writeTransparent(clear, QDir(assets()).filePath("zz-clear.bmp")));
    auto dlg = open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    const QStringList items = dlg->items();
    // Every variant, plus the transparent file, must be listed; none is filtered out by type.
    ASSERT_EQ(items.size(), int(variants.size()) + 1);
    for (const auto &v : variants) {
        SCOPED_TRACE(v.name().toStdString());
        // items is in row order, so its index is the LISTBOX1 row.
        dlg->LISTBOX1->setCurrentRow(int(items.indexOf(v.name())));
        // Both grabs are converted to RGB32, so pixel values are compared in one format.
        const QImage grab = dlg->TWAINIMG->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(find(grab, pvtest::bmp::expected(v)));
    }
    dlg->LISTBOX1->setCurrentRow(int(items.indexOf("zz-clear.bmp")));
    // The expected print: the blue left half, with the transparent right half shown as white.
    QImage onPaper(8, 6, QImage::Format_RGB32);
    onPaper.fill(Qt::white);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            onPaper.setPixel(x, y, qRgb(0, 0, 255));
    EXPECT_TRUE(find(dlg->TWAINIMG->grab().toImage().convertToFormat(QImage::Format_RGB32), onPaper));
}

namespace {
// b.bmp has a picture extension but only text in it. Opening highlights a.bmp, so no box appears
// until the user chooses b.bmp; choosing a.bmp again shows its picture without a box.
TEST_F(Manager, APictureThatCannotBeShownSaysWhyWhenChosen)
{
    picture("a.bmp");
    QFile junk(QDir(assets()).filePath("b.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("only words, no picture");
    junk.close();
    auto dlg = open();
    EXPECT_TRUE(boxes.isEmpty()) << "opening chose nothing";
    dlg->LISTBOX1->setCurrentRow(1); // the user picks b.bmp
    EXPECT_EQ(boxes, QStringList{"Image not shown"});
    EXPECT_FALSE(dlg->TWAINIMG->hasPicture());
    boxes.clear();
    dlg->LISTBOX1->setCurrentRow(0);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(dlg->TWAINIMG->hasPicture());
}

// Puts back the real scanner check and points SANE's configuration at a folder set up for its
// "test" backend, so PUSHBUTTON4 scans a generated picture.
struct ScanInto : Manager
{
    // SANE reads the folder's name once per process: every test of it
    // writes its files into the one folder.
    static QTemporaryDir &configFolder()
    {
        // A function-local static: created on first use, removed when the process ends, and shared
        // by every ScanInto test.
        static QTemporaryDir dir;
        return dir;
    }
    QTemporaryDir &config = configFolder();
    // qgetenv gives a null array when the variable is unset, which TearDown uses to choose between
    // unsetting and restoring.
    QByteArray previous = qgetenv("SANE_CONFIG_DIR");
    // The path the save dialog answers with; empty stands for a cancelled dialog.
    QString answer;
    QString shownFolder;
    // Checks the save dialog's caption, records the folder it opened in, and answers with the
    // current answer.
    pv::gui::ScopedFileAnswerer files{[this](const pv::gui::FileDialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("Save scanned image as .BMP file"));
        shownFolder = r.folder;
        return answer;
    }};
    void SetUp() override
    {
        // dll.conf enables the "test" backend alone; test.conf sets one 8-bit colour device at 20
        // dpi with a 50 by 40 mm scan area. The files are rewritten on each SetUp, since
        // AScannerThatCannotBeOpenedIsReported empties dll.conf.
        for (const auto &[name, text] : {std::pair{"dll.conf", "test\n"},
                                         std::pair{"test.conf", "number_of_devices 1\nmode Color\ndepth 8\n"
                                                                "resolution 20.0\ntest-picture \"Color pattern\"\n"
                                                                "geometry_min 0.0\ngeometry_max 200.0\n"
                                                                "tl_x 0.0\ntl_y 0.0\nbr_x 50.0\nbr_y 40.0\n"}}) {
            QFile f(config.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // Set only after the files are written, for this process.
        qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
        DLGIMAGES::setScannerCheck(previousCheck);
    }
    void TearDown() override
    {
        // Leaves the environment as it was before the test.
        if (previous.isNull())
            qunsetenv("SANE_CONFIG_DIR");
        else
            qputenv("SANE_CONFIG_DIR", previous);
    }
};
} // namespace

TEST_F(ScanInto, AScanIsSavedAsBmpListedAndSelected)
{
    picture("a.bmp");
    auto dlg = open();
    EXPECT_TRUE(dlg->PUSHBUTTON4->isEnabled());
    // A name from another folder, with a JPG extension: BMP data in the picture folder.
    answer = data.file("elsewhere/scan.jpg");
    // The scan is saved into the picture folder under the chosen file name, ignoring the other
    // folder.
    dlg->PUSHBUTTON4->click();
    const QString saved = QDir(assets()).filePath("scan.jpg");
    ASSERT_TRUE(QFile::exists(saved));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(30);
    // The standard BMP layout: "BM" at byte 0, the info header's size at byte 14 and its bits per
    // pixel at byte 28, so 40 and 24 mean a 40-byte header with 24-bit pixels.
    EXPECT_EQ(uchar(head[28]), 24) << "bits per pixel";
    EXPECT_EQ(head.left(2), QByteArray("BM"));
    EXPECT_EQ(uchar(head[14]), 40) << "40-byte info header";
    f.close();
    const QImage back = pv::image::load(saved);
    ASSERT_FALSE(back.isNull());
    // 50 mm at 20 dpi is 50 / 25.4 x 20, about 39.4 pixels, hence 39 with a margin of 2.
    EXPECT_NEAR(back.width(), 39, 2);
    EXPECT_EQ(qAlpha(back.pixel(back.width() / 2, back.height() / 2)), 255) << "shown opaque";
    EXPECT_EQ(dlg->CFILE, QStringLiteral("scan.jpg"));
    EXPECT_EQ(dlg->items(), (QStringList{"a.bmp", "scan.jpg"}));
    // scan.jpg sorts after a.bmp, so it is item 2.
    EXPECT_EQ(dlg->selectedItem(), 2);

    // Saving over it asks first; No leaves it as it was.
    const QByteArray before = [&] {
        QFile g(saved);
        return g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
    }();
    // Shrinking the file to 100 bytes makes a rewrite visible by its size.
    QFile::resize(saved, 100);
    reply = pv::gui::Reply::No;
    boxes.clear();
    dlg->PUSHBUTTON4->click();
    EXPECT_EQ(boxes, QStringList{"Replace picture?"});
    EXPECT_EQ(QFileInfo(saved).size(), 100);
    // With Yes the same scan is written again, restoring the full size.
    reply = pv::gui::Reply::Yes;
    dlg->PUSHBUTTON4->click();
    EXPECT_EQ(QFileInfo(saved).size(), before.size());

    // Cancelled: nothing written, CFILE kept.
    answer.clear();
    // Cancelled: CFILE is kept and the folder still holds only its two files.
    dlg->PUSHBUTTON4->click();
    EXPECT_EQ(dlg->CFILE, QStringLiteral("scan.jpg"));
    EXPECT_EQ(QDir(assets()).entryList(QDir::Files).size(), 2);
}

TEST_F(ScanInto, AScanNamedWithoutExtensionIsSavedAsBmpAndListed)
{
    picture("a.bmp");
    auto dlg = open();
    ASSERT_TRUE(dlg->PUSHBUTTON4->isEnabled());
    struct Case
    {
        const char *typed;
        const char *saved;
    };
    // No extension, or a trailing dot, gets ".bmp" (the dot is not doubled); "poster.v2" already
    // has an extension and is kept.
    const Case cases[] = {
        {"scan1", "scan1.bmp"},
        {"Club logo.", "Club logo.bmp"},
        {"poster.v2", "poster.v2"}, // an extension of its own stays, as any other
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared so each case shows the save dialog was asked again and opened in the picture
        // folder; both paths are made canonical before comparing.
        shownFolder.clear();
        answer = data.file(QStringLiteral("elsewhere/") + c.typed);
        dlg->PUSHBUTTON4->click();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(", ").toStdString();
        EXPECT_EQ(QDir(shownFolder).canonicalPath(), QDir(assets()).canonicalPath()) << "the dialog opens there";
        EXPECT_TRUE(QFile::exists(QDir(assets()).filePath(c.saved)));
        EXPECT_EQ(dlg->CFILE, QString::fromLatin1(c.saved));
    }
    EXPECT_FALSE(QFile::exists(QDir(assets()).filePath("scan1")));
    // Listed under its type and selected.
    EXPECT_TRUE(dlg->items().contains("scan1.bmp")) << dlg->items().join(", ").toStdString();
    EXPECT_TRUE(dlg->items().contains("Club logo.bmp"));
}

TEST_F(ScanInto, AScannerThatCannotBeOpenedIsReported)
{
    // Opening with Truncate and closing again empties dll.conf, so SANE has no backend and the
    // check finds no scanner.
    QFile dll(config.filePath("dll.conf"));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dll.close();
    auto dlg = open();
    EXPECT_FALSE(dlg->PUSHBUTTON4->isEnabled());
    // The designer offers scanning whatever is attached; the failure is told.
    QStringList texts;
    pv::gui::ScopedAnswerer told([&](const pv::gui::BoxRequest &r) {
        texts << r.text;
        return pv::gui::Reply::Ok;
    });
    // scanPicture is called directly, as the designer does, and gives a null image after one box.
    EXPECT_TRUE(pv::fields::scanPicture(dlg.get()).isNull());
    EXPECT_EQ(texts, QStringList{"Unable to open Datasource"});
}

} // namespace imagemanager_test
