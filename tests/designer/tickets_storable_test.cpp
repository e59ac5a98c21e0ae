// Texts and picture names the layout file cannot hold (its code page is
// Windows-1252): typed or pasted texts, fonts, chosen and dropped pictures
// are refused with the characters named before anything is written, and a
// picture can be copied under a name the file can hold.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/fieldcontrols.h"
#include "drawing/fontdesc.h"
#include "drawing/fonts.h"
#include "drawing/picturecontrols.h"
#include "fields/editdesc.h"
#include "layout/savelayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"
#include "tables/layouts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace tickets_storable_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

// The sample layout's name, used by save() to answer the dialog and by stored() to find the row.
const QString kLayout = QStringLiteral("Sample raffle ticket");
// Polish, an arrow, a star and Japanese: none of them but "ó" in the code page.
const QString kForeign = QStringLiteral("Łódź → ★ 名前");
// In the order they appear in kForeign; "ó" is absent because the code page holds it.
const QStringList kForeignNamed = {"Ł", "ź", "→", "★", "名", "前"};
// Every character here, spaces included, is in Windows-1252, so this text is taken wherever it is
// used.
const QString kWestern = QStringLiteral("é € œ");

// Returns an empty array for a file that cannot be opened, so two missing files compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture for the Windows-1252 tests. Every box is recorded. The picture-name question gets
// pictureReply, which defaults to No (decline the copy), and every other box gets Ok.
struct Storable : ::testing::Test
{
    // The optional folder name is passed on to TempDataFolder; StorableUnderForeignFolder uses it.
    explicit Storable(const QString &dataFolderName = {}) : data(true, dataFolderName) {}

    pvtest::TempDataFolder data;
    pvtest::TestHost host;
    std::vector<gui::BoxRequest> boxes;
    gui::Reply pictureReply = gui::Reply::No;
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return r.caption == u"Picture name cannot be stored" ? pictureReply : gui::Reply::Ok;
    }};
    TICKETS *t = nullptr;

    void SetUp() override
    {
        data.enter();
        host.show();
        t = host.openSampleRaffle();
        ASSERT_NE(t, nullptr);
        t->EDITLAYOUT();
    }

    // Searches slots 1 to kSlotCount and returns the first holding `kind`, or 0 when none does.
    int slotOf(layout::ObjectKind kind) const
    {
        for (int n = 1; n <= layout::kSlotCount; ++n)
            if (t->ALAYOUT.slot(n).descriptor.kind() == kind)
                return n;
        return 0;
    }

    // The control of the first object of a kind, and its slot.
    template <typename Control>
    Control *first(layout::ObjectKind kind, int &n) const
    {
        n = slotOf(kind);
        return n > 0 ? qobject_cast<Control *>(t->ALAYOUT.slot(n).control.data()) : nullptr;
    }

    // Both files joined into one array, so a single comparison before and after shows whether
    // anything was written.
    QByteArray layoutFiles() const { return fileBytes(data.file("layout.dbf")) + fileBytes(data.file("layout.dbt")); }

    // Saves under the layout's own name, answering the overwrite question.
    void save()
    {
        // The static_cast assumes the save dialog is the dialog that SAVE shows. The runner types
        // the layout's own name and clicks PUSHBUTTON1.
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            auto &s = static_cast<layout::SAVELAYOUT &>(d);
            s.SINGLELINEEDIT1->setText(kLayout);
            s.PUSHBUTTON1->click();
        });
        ASSERT_TRUE(t->SAVE());
    }

    // The stored descriptor and text of object n (1-based, after compaction
    // the slots keep their order) of the layout, read back from the file.
    std::pair<QString, QString> stored(int n) const
    {
        // Opens the layouts table anew and finds the row for format T401 and kLayout. If there is
        // no such row, the returned pair is empty.
        tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
        f.GOTOP();
        f.LOCATE([&] { return f.FOID().toString().trimmed() == u"T401" && f.LODE().toString().trimmed() == kLayout; });
        std::pair<QString, QString> r;
        if (!f.EOF_())
            r = {f.OB(n).toString(), f.OT(n).toString()};
        f.CLOSE();
        return r;
    }

    // The boxes that refused, by caption; each must name every character.
    void expectNamed(const QString &caption, const QStringList &named) const
    {
        // Exactly one box with this caption when characters are named, and none when the list is
        // empty.
        const auto refusals = std::count_if(boxes.begin(), boxes.end(),
                                            [&](const gui::BoxRequest &b) { return b.caption == caption; });
        EXPECT_EQ(refusals, named.isEmpty() ? 0 : 1) << caption.toStdString();
        for (const gui::BoxRequest &b : boxes)
            if (b.caption == caption)
                for (const QString &c : named) {
                    // One that does not print is named by its code.
                    const char32_t u = c.toUcs4().value(0);
                    const QString shown = QChar::isPrint(u) ? u'"' + c + u'"'
                                                            : QStringLiteral("U+%1").arg(quint32(u), 4, 16, QChar(u'0')).toUpper();
                    EXPECT_TRUE(b.text.contains(shown)) << shown.toStdString() << " in " << b.text.toStdString();
                }
    }

    // Writes a solid 24 × 16 picture, creating any missing folders such as Pictures/użytkownik,
    // and returns the path so it can be used inside an initialiser.
    QString picture(const QString &path, QColor colour) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage img(24, 16, QImage::Format_ARGB32);
        img.fill(colour);
        EXPECT_TRUE(image::save(img, path)) << path.toStdString();
        return path;
    }

    // A file given to a picture, dropped on it at the canvas point or chosen
    // with Insert/replace image.
    void give(QWidget *picture, QPoint canvasPoint, const QString &file, bool dropped)
    {
        if (dropped) {
            drop(canvasPoint, file);
            return;
        }
        // OSELIMAGE is the picture that SELECTIMAGE works on.
        t->OSELIMAGE = picture;
        gui::ScopedFileAnswerer choose([&](const gui::FileDialogRequest &) { return file; });
        t->SELECTIMAGE();
    }

    // The enter event comes before the drop, and both are sent at the widget point that matches
    // the canvas point.
    void drop(QPoint canvasPoint, const QString &file)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = t->view().widgetFromCanvas(canvasPoint);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->canvasWidget(), &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->canvasWidget(), &e);
    }
};

} // namespace

TEST_F(Storable, TypedOrPastedTextOfATextFieldIsRefusedNamingWhatTheFileCannotHold)
{
    int n = 0;
    auto *control = first<drawing::DECONTROL>(layout::ObjectKind::Text, n);
    ASSERT_NE(control, nullptr);

    struct Case
    {
        QString text;
        QStringList named; // empty: the text is taken
        bool typable = true; // the edit takes no control character from the keyboard
    };
    // typable is false for 0x1A because the edit takes no control character from the keyboard, so
    // that case is only pasted.
    const Case cases[] = {
        {kForeign, kForeignNamed},
        {QStringLiteral("Witaj, użytkownik"), {"ż"}},
        {QStringLiteral("Party 🎉 night"), {"🎉"}},
        {kWestern, {}},
        // A no-break space is in the code page; the end mark of a memo
        // would cut the text short; a zero-width no-break space is not.
        {QStringLiteral("Row\u00A0A\u00A0"), {}},
        {QStringLiteral("Gala") + QChar(0x1A) + QStringLiteral("night"), {QString(QChar(0x1A))}, false},
        {QStringLiteral("Gala\uFEFFnight"), {QStringLiteral("\uFEFF")}},
    };
    for (const Case &c : cases) {
        for (const bool pasted : {false, true}) {
            if (!pasted && !c.typable)
                continue;
            SCOPED_TRACE(c.text.toStdString() + (pasted ? " pasted" : " typed"));
            // Snapshots taken on every pass: the control's text and the layout files, for the
            // checks after a refusal.
            const QString before = control->CTEXT;
            const QByteArray files = layoutFiles();
            boxes.clear();
            t->OSELEDIT = control;
            bool stayedOpen = false;
            QString keptInEdit;
            {
                gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
                    auto &dlg = dynamic_cast<fields::EDITDESC1 &>(d);
                    // Selecting everything first makes the typed or pasted text replace the old
                    // text.
                    dlg.MULTILINEEDIT1->selectAll();
                    if (pasted) {
                        QGuiApplication::clipboard()->setText(c.text);
                        QTest::keySequence(dlg.MULTILINEEDIT1, QKeySequence::Paste);
                    } else {
                        pvtest::typeText(dlg.MULTILINEEDIT1, c.text);
                    }
                    ASSERT_EQ(dlg.MULTILINEEDIT1->document()->toRawText(), c.text);
                    // PUSHBUTTON1 accepts. A refusal keeps the dialog open with RESULT 0 after a
                    // box has been shown.
                    dlg.PUSHBUTTON1->click();
                    stayedOpen = dlg.RESULT() == 0 && !boxes.empty();
                    keptInEdit = dlg.MULTILINEEDIT1->document()->toRawText();
                    if (stayedOpen) {
                        // The first character it cannot hold is shown selected.
                        EXPECT_EQ(dlg.MULTILINEEDIT1->textCursor().selectedText(), c.named.first());
                        // Closes the dialog that stayed open, so that DESCEDIT returns.
                        dlg.PUSHBUTTON2->click();
                    }
                });
                t->DESCEDIT();
            }
            expectNamed(QStringLiteral("Text cannot be stored"), c.named);
            if (!c.named.isEmpty()) {
                EXPECT_TRUE(stayedOpen) << "the text stays in the edit to be mended";
                EXPECT_EQ(keptInEdit, c.text);
                EXPECT_EQ(control->CTEXT, before);
                EXPECT_EQ(t->ALAYOUT.slot(n).text, before);
                EXPECT_EQ(layoutFiles(), files) << "nothing is written";
                // Saving and reading back shows the refused text never reached the stored field.
                save();
                EXPECT_EQ(stored(n).second, before) << "the field keeps its text whole";
            } else {
                EXPECT_EQ(control->CTEXT, c.text);
                save();
                EXPECT_EQ(stored(n).second, c.text) << "read back whole";
            }
        }
    }
}

TEST_F(Storable, AFontWhoseNameTheFileCannotHoldIsRefusedForNumbersSeatsAndTexts)
{
    // Adds a section seat field at 600,100 so the layout holds a seat as well as a number and a
    // text.
    t->OADPOINT = QPoint(600, 100);
    t->ADDSEATFIELD(QStringLiteral("CCT"));
    struct Field
    {
        layout::ObjectKind kind;
        const char *what;
    };
    for (const Field f : {Field{layout::ObjectKind::Number, "number"}, Field{layout::ObjectKind::Seat, "seat"},
                          Field{layout::ObjectKind::Text, "text"}}) {
        const int n = slotOf(f.kind);
        ASSERT_GT(n, 0) << f.what;
        for (const auto &[face, named] : {std::pair{kForeign, kForeignNamed},
                                          std::pair{QStringLiteral("użytkownik Sans"), QStringList{"ż"}},
                                          std::pair{kWestern, QStringList{}}}) {
            SCOPED_TRACE(std::string(f.what) + " " + face.toStdString());
            const QString head = t->ALAYOUT.slot(n).descriptor.head();
            const QByteArray files = layoutFiles();
            boxes.clear();
            int asked = 0;
            // The chosen face, and when refused, Cancel in the dialog shown again.
            drawing::ScopedFontAnswerer fonts(pvtest::faceThenCancel(face, asked));
            t->OSELEDIT = t->ALAYOUT.slot(n).control;
            t->NUMFONT();
            expectNamed(QStringLiteral("Font cannot be stored"), named);
            if (!named.isEmpty()) {
                EXPECT_EQ(asked, 2) << "the font dialog is shown again";
                EXPECT_EQ(t->ALAYOUT.slot(n).descriptor.head(), head);
                EXPECT_EQ(layoutFiles(), files);
            } else {
                EXPECT_EQ(drawing::FontDesc::parse(t->ALAYOUT.slot(n).descriptor.head()).face, face);
            }
            save();
            // The first FontDescLength characters of the stored descriptor must equal the head in
            // memory, e.g. the face "é € œ".
            EXPECT_EQ(stored(n).first.left(drawing::FontDescLength), t->ALAYOUT.slot(n).descriptor.head())
                << "read back whole";
        }
    }
}

TEST_F(Storable, AChosenOrDroppedPictureWhosePathTheFileCannotHoldIsCopiedOrRefused)
{
    int n = 0;
    auto *control = first<drawing::ACONTROL>(layout::ObjectKind::Picture, n);
    ASSERT_NE(control, nullptr);
    const QDir assets(data.file("assets"));

    struct Case
    {
        QString file;
        QStringList named; // empty: the path is stored as it is
        QString copiedAs;  // in the picture folder, when the copy is taken
    };
    // Refused characters are replaced to make the copy's name. In "Łódź → ★ 名前.bmp", Ł→L and ź→z
    // while ó stays, and the arrow, the star and each of the two Japanese characters become "_",
    // giving "Lódz _ _ __.bmp". A folder that cannot be held is dropped, leaving "club.bmp". 0x1A
    // becomes "_".
    const Case cases[] = {
        {picture(data.file(kForeign + ".bmp"), Qt::red), kForeignNamed, QStringLiteral("Lódz _ _ __.bmp")},
        {picture(data.file("Pictures/użytkownik/club.bmp"), Qt::green), {"ż"}, QStringLiteral("club.bmp")},
        {picture(data.file(kWestern + ".bmp"), Qt::blue), {}, {}},
        {picture(data.file("Gala" + QString(QChar(0x1A)) + "night.bmp"), Qt::yellow), {QString(QChar(0x1A))},
         QStringLiteral("Gala_night.bmp")},
    };
    for (const Case &c : cases) {
        for (const bool dropped : {false, true}) {
            // No declines the copy and Yes takes it. A path the file can hold asks nothing, so its
            // No round is skipped.
            for (const gui::Reply reply : {gui::Reply::No, gui::Reply::Yes}) {
                if (c.named.isEmpty() && reply == gui::Reply::No)
                    continue; // nothing is asked
                SCOPED_TRACE(c.file.toStdString() + (dropped ? " dropped" : " chosen")
                             + (reply == gui::Reply::Yes ? ", copy taken" : ", copy declined"));
                // Each round starts from the sample's own picture.
                ASSERT_FALSE(control->setFILENAME(data.file("assets/sample.bmp")).isEmpty());
                // The slot's text is brought into line with the reset control.
                t->ALAYOUT.slot(n).text = control->FILENAME();
                const QString before = control->FILENAME();
                const QStringList inAssets = assets.entryList(QDir::Files);
                const QByteArray files = layoutFiles();
                boxes.clear();
                pictureReply = reply;
                t->LCHANGE = false;
                // 370,60 is a canvas point on the sample's picture.
                give(control, QPoint(370, 60), c.file, dropped);
                expectNamed(QStringLiteral("Picture name cannot be stored"), c.named);
                if (reply == gui::Reply::No) {
                    EXPECT_EQ(control->FILENAME(), before);
                    EXPECT_FALSE(t->LCHANGE);
                    EXPECT_EQ(assets.entryList(QDir::Files), inAssets) << "nothing copied";
                    EXPECT_EQ(layoutFiles(), files) << "nothing written";
                    save();
                    EXPECT_EQ(stored(n).second, before) << "the picture keeps its file";
                    continue;
                }
                // A path the file can hold is kept as given; otherwise the picture now points at
                // its copy in the picture folder.
                const QString expected = c.named.isEmpty() ? c.file : assets.filePath(c.copiedAs);
                EXPECT_EQ(control->FILENAME(), expected);
                // The copy is byte for byte the chosen file.
                EXPECT_EQ(fileBytes(expected), fileBytes(c.file));
                EXPECT_TRUE(t->LCHANGE);
                if (!c.named.isEmpty())
                    for (const gui::BoxRequest &b : boxes)
                        EXPECT_TRUE(b.text.contains(c.copiedAs)) << "the copy's name is said";
                save();
                const QString back = stored(n).second;
                EXPECT_EQ(back, expected) << "read back whole";
                EXPECT_EQ(fileBytes(back), fileBytes(c.file)) << "and the link holds";
            }
        }
    }
    // Taken twice, the same picture is copied once.
    EXPECT_EQ(assets.entryList({"Lódz*", "club*"}, QDir::Files).size(), 2);
}

TEST_F(Storable, AFramePictureChecksAFileBeforeACopyOfItIsOffered)
{
    // A frame picture over the sample, then files with names the layout
    // file cannot hold: one the frame refuses, one it takes.
    t->OADPOINT = QPoint(500, 40);
    const int n = t->__GETOPENLAYOUTNO();
    ASSERT_GT(n, 0);
    t->ADDIMAGE();
    // Column 74 set to 'T' makes the new object a frame picture. __RELOAD rebuilds the controls so
    // that the slot gets a TCONTROL.
    t->ALAYOUT.slot(n).descriptor.setColumn(74, u'T');
    t->__RELOAD();
    auto *frame = qobject_cast<drawing::TCONTROL *>(t->ALAYOUT.slot(n).control.data());
    ASSERT_NE(frame, nullptr);
    // Drops at 510,50 reach the frame rather than the sample picture underneath.
    ASSERT_EQ(t->pictureSeenAt(QPoint(510, 50)), frame) << "a drop there lands on the frame";
    const QDir assets(data.file("assets"));
    // Named with "ż" but holding text, so it is not a picture.
    const QString unusable = data.file(QStringLiteral("ramka ż.bmp"));
    {
        QFile junk(unusable);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("words, not a picture");
    }
    const QString usable = picture(data.file(QStringLiteral("ramka ł.bmp")), Qt::blue);
    struct Case
    {
        QString file;
        QStringList asked; // captions, in order
        QString taken;     // the frame's file afterwards
    };
    // The unusable file gets only "Invalid image file" and no copy question, because the frame
    // checks the file first. The usable one is asked about and copied as "ramka l.bmp" (ł→l).
    const Case cases[] = {
        {unusable, {"Invalid image file"}, QString()},
        {usable, {"Picture name cannot be stored"}, assets.filePath(QStringLiteral("ramka l.bmp"))},
    };
    for (const Case &c : cases) {
        for (const bool dropped : {false, true}) {
            SCOPED_TRACE(c.file.toStdString() + (dropped ? " dropped" : " chosen"));
            const QString before = frame->FILENAME();
            const QStringList inAssets = assets.entryList(QDir::Files);
            boxes.clear();
            // Yes is given to every copy question this test asks.
            pictureReply = gui::Reply::Yes;
            give(frame, QPoint(510, 50), c.file, dropped);
            QStringList asked;
            for (const gui::BoxRequest &b : boxes)
                asked << b.caption;
            EXPECT_EQ(asked, c.asked);
            if (c.taken.isEmpty()) {
                EXPECT_EQ(frame->FILENAME(), before);
                // A refused file leaves no copy in the picture folder.
                EXPECT_EQ(assets.entryList(QDir::Files), inAssets) << "no copy left for a refused file";
            } else {
                EXPECT_EQ(frame->FILENAME(), c.taken);
                EXPECT_EQ(fileBytes(c.taken), fileBytes(c.file));
            }
        }
    }
}

namespace {

// A user whose home folder is named in another script: the data folder's own
// path cannot be stored, its picture folder's can, as seen from the data folder.
struct StorableUnderForeignFolder : Storable
{
    // Places the data folder under "użytkownik/tickets", so its absolute path contains "ż", which
    // the code page cannot hold.
    StorableUnderForeignFolder() : Storable(QStringLiteral("użytkownik/tickets")) {}
};

} // namespace

TEST_F(StorableUnderForeignFolder, PicturesOfThePictureFolderAreStoredFromTheDataFolder)
{
    int n = 0;
    auto *control = first<drawing::ACONTROL>(layout::ObjectKind::Picture, n);
    ASSERT_NE(control, nullptr);

    // As loaded (the sample names its picture without a folder), as chosen
    // in the picture folder and as dropped from the graphics manager.
    const QString chosen = picture(data.file("assets/chosen.bmp"), Qt::red);
    const QString dropped = picture(data.file("assets/dropped.bmp"), Qt::blue);
    QString dialogStartedAt;
    struct Case
    {
        const char *how;
        std::function<void()> give;
        QString stored;
    };
    // Each case must be stored relative to the data folder ("assets/…"), which the file can hold
    // even though the absolute path cannot.
    const Case cases[] = {
        {"loaded", [] {}, QStringLiteral("assets/sample.bmp")},
        {"chosen",
         [&] {
             t->OSELIMAGE = control;
             gui::ScopedFileAnswerer choose([&](const gui::FileDialogRequest &r) {
                 dialogStartedAt = r.initialName;
                 return chosen;
             });
             t->SELECTIMAGE();
             EXPECT_EQ(dialogStartedAt, data.file("assets/sample.bmp")) << "the dialog opens in the picture's folder";
         },
         QStringLiteral("assets/chosen.bmp")},
        {"dropped", [&] { drop(QPoint(370, 60), dropped); }, QStringLiteral("assets/dropped.bmp")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        boxes.clear();
        c.give();
        // The relative path can be stored, so no box is shown.
        EXPECT_TRUE(boxes.empty()) << "nothing to ask";
        save();
        EXPECT_EQ(stored(n).second, c.stored);
        // The stored relative path resolves against the data folder to a real file.
        EXPECT_TRUE(QFileInfo(data.file(c.stored)).isFile());
    }
    // Opened again, the picture is there.
    t->LCHANGE = false;
    t->close();
    t = host.openSampleRaffle();
    ASSERT_NE(t, nullptr);
    // The reopened layout's picture is looked up afresh, since the slots belong to a new TICKETS.
    auto *again = qobject_cast<drawing::ACONTROL *>(t->ALAYOUT.slot(slotOf(layout::ObjectKind::Picture)).control.data());
    ASSERT_NE(again, nullptr);
    // 24 is the width of every picture that picture() writes, so the stored relative path loaded a
    // real file.
    EXPECT_EQ(again->IMAGEWIDTH(), 24);
}

} // namespace tickets_storable_test
