// Rotatable text fields and pictures in the ticket designer: adding them,
// the text edit, the TEXT-mode menu, the picture commands, background and
// frame pictures on the canvas, and files dropped on the canvas.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "designer/contextmenus_logic.h"
#include "drawing/fieldcontrols.h"
#include "drawing/fonts.h"
#include "drawing/picturecontrols.h"
#include "fields/editdesc.h"
#include "platform/gui/commands.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace tickets_objects_test {

using namespace pv;
using pv::designer::MenuKind;
using pv::designer::TICKETS;

namespace {


// The fixture opens the sample layout in layout editing. It records every box request in boxes and
// answers each one with reply, which a test may change before it triggers a box.
struct Objects : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    std::vector<gui::BoxRequest> boxes;
    gui::Reply reply = gui::Reply::Ok;
    // The lambda reads reply at each request, so setting reply later in a test changes the answers
    // that follow.
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return reply;
    }};
    TICKETS *t = nullptr;

    void SetUp() override
    {
        data.enter();
        host.show();
        host.recent = {{QStringLiteral("T401"), QStringLiteral("Sample raffle ticket")}};
        t = host.openTickets(QStringLiteral("T4011"));
        ASSERT_NE(t, nullptr);
        t->EDITLAYOUT();
    }

    QPoint at(QPoint canvas) const { return t->view().widgetFromCanvas(canvas); }

    // Runs a command that adds an object; returns its slot.
    int add(void (TICKETS::*command)(), std::optional<QPoint> point = std::nullopt)
    {
        // OADPOINT carries the point the add command places the object at. nullopt leaves the
        // place to the command. The slot is read before the command runs, because the add is
        // expected to fill the open slot reported here.
        t->OADPOINT = point;
        const int slot = t->__GETOPENLAYOUTNO();
        (t->*command)();
        return slot;
    }

    // Writes a solid-colour image under name in the temporary folder and returns its full path. A
    // failed save is recorded as a non-fatal failure, and the path is still returned.
    QString picture(const QString &name, QColor colour, QSize size = {20, 20}) const
    {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(colour);
        const QString file = data.file(name);
        EXPECT_TRUE(image::save(img, file));
        return file;
    }

    // Builds a URL list from local paths, then sends a drag-enter and a drop to the canvas at the
    // mapped point. Both events are delivered synchronously, and the events do not own mime, so it
    // is deleted only after both have returned.
    void drop(QPoint canvasPoint, const QStringList &files)
    {
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        mime->setUrls(urls);
        // As a desktop drag does: it enters the canvas, then drops.
        QDragEnterEvent enter(at(canvasPoint), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->canvasWidget(), &enter);
        QDropEvent e(QPointF(at(canvasPoint)), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->canvasWidget(), &e);
        delete mime;
    }

    // The sample's picture (330..420 x 15..105) and its control.
    drawing::ACONTROL *samplePicture() const
    {
        // Null when no slot has the Picture kind, or when its control is not an ACONTROL.
        const int n = slotOfKind(layout::ObjectKind::Picture);
        return n ? qobject_cast<drawing::ACONTROL *>(t->ALAYOUT.slot(n).control.data()) : nullptr;
    }

    // Scans slots 1..kSlotCount in order and returns the first one of the given kind. 0 means
    // none, which callers treat as false.
    int slotOfKind(layout::ObjectKind kind) const
    {
        for (int n = 1; n <= layout::kSlotCount; ++n)
            if (t->ALAYOUT.slot(n).descriptor.kind() == kind)
                return n;
        return 0;
    }
};

// Each case adds a rotated text field and checks the whole descriptor, the stored word TEXT, the
// control's rotation letter, its id of 3300 plus the slot, and its disabled state.
TEST_F(Objects, AddedTextFieldsCarryTheirRotationAndTheWordText)
{
    struct Case
    {
        void (TICKETS::*command)();
        std::optional<QPoint> at;
        QString codes;
        QPoint origin;
    };
    const Case cases[] = {
        {&TICKETS::ADDDESC90, QPoint(22, 40), QStringLiteral("CLD"), QPoint(22, 40)},
        {&TICKETS::ADDDESC270, QPoint(22, 40), QStringLiteral("CRD"), QPoint(22, 40)},
        {&TICKETS::ADDDESC90, std::nullopt, QStringLiteral("CLD"), QPoint(0, 275 - 76)},
    };
    for (const Case &c : cases) {
        // LCHANGE is cleared in every round, so each add is shown to set it again.
        t->LCHANGE = false;
        const int n = add(c.command, c.at);
        ASSERT_GT(n, 0);
        const auto &s = t->ALAYOUT.slot(n);
        // The expected descriptor is fixed text, then x and y zero-padded to five digits, then the
        // codes and a fixed tail. (22, 40) gives "0002200040". The third case, with no point,
        // lands at y 275 - 76 = 199, giving "0000000199".
        const QString expected = QStringLiteral("10-1370000Arial") + QString(27, u' ') + QStringLiteral("000000000")
                                 + QString::number(c.origin.x()).rightJustified(5, u'0')
                                 + QString::number(c.origin.y()).rightJustified(5, u'0') + QStringLiteral("0005000050")
                                 + c.codes + QStringLiteral("00000D");
        EXPECT_EQ(s.descriptor.text(), expected);
        EXPECT_EQ(s.text, u"TEXT");
        auto *control = qobject_cast<drawing::DECONTROL *>(s.control.data());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->CTEXT, u"TEXT");
        // CROT is the middle code letter: 'L' for ADDDESC90 and 'R' for ADDDESC270.
        EXPECT_EQ(control->CROT, QString(c.codes[1]));
        EXPECT_EQ(control->controlId(), 3300 + n);
        EXPECT_FALSE(control->isEnabled());
        EXPECT_TRUE(t->LCHANGE);
    }
}

TEST_F(Objects, EditDialogStoresTrimmedLinesAndCancelKeepsTheText)
{
    const int n = add(&TICKETS::ADDDESC270, QPoint(400, 100));
    auto *control = qobject_cast<drawing::DECONTROL *>(t->ALAYOUT.slot(n).control.data());
    ASSERT_NE(control, nullptr);
    // DESCEDIT works on OSELEDIT, so the new control is selected by hand.
    t->OSELEDIT = control;
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            auto &dlg = dynamic_cast<fields::EDITDESC1 &>(d);
            EXPECT_EQ(dlg.MULTILINEEDIT1->toPlainText(), u"TEXT");
            dlg.MULTILINEEDIT1->setPlainText(QStringLiteral("  Name ____  \nPhone ____   "));
            dlg.PUSHBUTTON1->click();
        });
        t->DESCEDIT();
    }
    // The text is trimmed only at its two ends: the spaces before "Name" and after the last "____"
    // go, while the two spaces before the line break stay. The break is stored as \r\n.
    EXPECT_EQ(t->ALAYOUT.slot(n).text, QStringLiteral("Name ____  \r\nPhone ____"));
    EXPECT_EQ(control->CTEXT, t->ALAYOUT.slot(n).text);
    // The drawn lines lose their trailing blanks, so the first line draws as "Name ____".
    EXPECT_EQ(control->drawnLines(), (QStringList{"Name ____", "Phone ____"}));

    t->LCHANGE = false;
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            auto &dlg = dynamic_cast<fields::EDITDESC1 &>(d);
            dlg.MULTILINEEDIT1->setPlainText(QStringLiteral("thrown away"));
            dlg.PUSHBUTTON2->click();
        });
        t->DESCEDIT();
    }
    // PUSHBUTTON2 cancels the dialog, and the text stays as the first edit stored it.
    EXPECT_EQ(control->CTEXT, QStringLiteral("Name ____  \r\nPhone ____"));
    EXPECT_TRUE(t->LCHANGE) << "even a cancelled edit marks the layout changed";

    // Without a selected text field there is nothing to edit.
    t->OSELEDIT = t->canvasWidget();
    // This runner fails the test if any dialog opens, proving that DESCEDIT returns at once when
    // OSELEDIT is not a text field.
    gui::ScopedDialogRunner never([](gui::Dialog &) { ADD_FAILURE() << "no dialog expected"; });
    t->DESCEDIT();
}

// Builds the dialog directly, with no designer, and checks only its geometry. All four controls
// must fit inside it, the label and the second button must reach their size hints, and the buttons
// and the edit must not overlap.
TEST_F(Objects, EditDialogFitsItsControls)
{
    fields::EDITDESC1 dlg(nullptr, QStringLiteral("x"));
    const QRect inside(QPoint(0, 0), dlg.size());
    for (QWidget *w : {static_cast<QWidget *>(dlg.FIXEDTEXT1), static_cast<QWidget *>(dlg.MULTILINEEDIT1),
                       static_cast<QWidget *>(dlg.PUSHBUTTON1), static_cast<QWidget *>(dlg.PUSHBUTTON2)})
        EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_GE(dlg.FIXEDTEXT1->width(), dlg.FIXEDTEXT1->sizeHint().width());
    EXPECT_FALSE(dlg.PUSHBUTTON1->geometry().intersects(dlg.PUSHBUTTON2->geometry()));
    EXPECT_FALSE(dlg.MULTILINEEDIT1->geometry().intersects(dlg.PUSHBUTTON1->geometry()));
    EXPECT_GE(dlg.PUSHBUTTON2->width(), dlg.PUSHBUTTON2->sizeHint().width());
}

TEST_F(Objects, TextModeMenuChangesTheSelectedTextField)
{
    // The sample's field reading downward at 790..835 x 75..260.
    int n = 0;
    // The loop keeps the last Text slot whose column 73 is 'R'.
    for (int s = 1; s <= layout::kSlotCount; ++s) {
        const auto &d = t->ALAYOUT.slot(s).descriptor;
        if (d.kind() == layout::ObjectKind::Text && d.column(73) == u'R')
            n = s;
    }
    ASSERT_GT(n, 0);
    auto *control = qobject_cast<drawing::DECONTROL *>(t->ALAYOUT.slot(n).control.data());
    ASSERT_NE(control, nullptr);
    t->EDITFORM();
    // (810, 150) lies inside the field's 790..835 x 75..260 box.
    const QPoint inField(810, 150);
    // This answerer stands in for the font dialog that NUMFONT opens, returning a 14-point (140
    // tenths) Courier New choice in green.
    drawing::ScopedFontAnswerer fonts([](const gui::LogFont &, QColor) {
        drawing::FontChoice c;
        c.pointSizeTenths = 140;
        c.weight = 700;
        c.face = QStringLiteral("Courier New");
        c.colour = QColor(0, 128, 0);
        return std::optional<drawing::FontChoice>(c);
    });
    struct Case
    {
        QByteArray method;
        QChar align; // column 72 afterwards
    };
    // NUMFONT runs after NUMBERCENTER and still expects 'C' in column 72, so a font change leaves
    // the alignment as it was.
    for (const Case &c : {Case{"NUMBERLEFT", u'L'}, Case{"NUMBERRIGHT", u'R'}, Case{"NUMBERCENTER", u'C'},
                          Case{"NUMFONT", u'C'}}) {
        SCOPED_TRACE(c.method.constData());
        t->LCHANGE = false;
        std::vector<MenuKind> shown;
        // Each case installs its own runner. The menu offered is expected to be the TextField
        // kind.
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind kind) -> QAction * {
            shown.push_back(kind);
            return pvtest::findAction(menu, c.method);
        });
        QTest::mouseClick(t->canvasWidget(), Qt::RightButton, {}, at(inField));
        EXPECT_EQ(shown, std::vector<MenuKind>{MenuKind::TextField});
        const layout::ObjectDescriptor &d = t->ALAYOUT.slot(n).descriptor;
        EXPECT_EQ(d.column(72), c.align);
        EXPECT_EQ(control->CALIGN, QString(c.align));
        EXPECT_EQ(d.column(73), u'R') << "the rotation never changes";
        EXPECT_TRUE(t->LCHANGE);
    }
    // After NUMFONT the descriptor head carries the new face, and CFNT mirrors the whole head.
    EXPECT_TRUE(t->ALAYOUT.slot(n).descriptor.head().contains(u"Courier New"));
    EXPECT_EQ(control->CFNT, t->ALAYOUT.slot(n).descriptor.head());
    EXPECT_EQ(control->CROT, u"R");
}

TEST_F(Objects, PictureCommandsWriteTheDescriptorAndTheControl)
{
    const int n = add(&TICKETS::ADDIMAGE, QPoint(500, 60));
    ASSERT_GT(n, 0);
    auto &s = t->ALAYOUT.slot(n);
    // Counting columns from 1: columns 1..51 are blank, and 52..71 hold 500, 60, 50 and 50 as
    // zero-padded five-digit fields. Column 72 is 'O' and 73 is 'B', the letters SETOVER and
    // IMAGESTRETCH write below. Columns 74..79 are blank and column 80 is 'I'.
    EXPECT_EQ(s.descriptor.text(), QString(51, u' ') + QStringLiteral("00500000600005000050OB") + QString(6, u' ') + u'I');
    auto *control = qobject_cast<drawing::ACONTROL *>(s.control.data());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->controlId(), 4100 + n);
    EXPECT_TRUE(control->IMAGEFIT());
    EXPECT_TRUE(control->FILENAME().isEmpty());

    // A file chosen in the open dialog; the dialog starts in the picture
    // folder, proposing no name for a picture without a file.
    const QString red = picture("red.bmp", Qt::red, {40, 20});
    // proposed starts as a marker string, so the empty-name check below shows that the request
    // really carried an empty name.
    QString startedIn, proposed = QStringLiteral("unasked");
    gui::ScopedFileAnswerer files([&](const gui::FileDialogRequest &r) {
        startedIn = r.folder;
        proposed = r.initialName;
        return red;
    });
    // Rotation is set to 180 first, so the "000" check below proves that choosing a file resets
    // it.
    s.descriptor.setPictureRotation(180);
    // SELECTIMAGE acts on the selected picture, so both selection members point at the new
    // control.
    t->OSELIMAGE = t->OSELEDIT = control;
    t->LCHANGE = false;
    t->SELECTIMAGE();
    EXPECT_EQ(startedIn, QDir(data.path()).filePath("assets"));
    EXPECT_EQ(proposed, QString());
    EXPECT_EQ(control->FILENAME(), red);
    EXPECT_EQ(s.text, red);
    EXPECT_EQ(s.descriptor.columns(77, 79), u"000");
    // IMAGEWIDTH reports the chosen file's 40-pixel width.
    EXPECT_EQ(control->IMAGEWIDTH(), 40);
    EXPECT_TRUE(t->LCHANGE);

    // Stretch toggles between "B" and "S"; rotation steps by 90 and wraps.
    t->IMAGESTRETCH();
    // The first IMAGESTRETCH turns 'B' into 'S' and clears IMAGEFIT. The second one restores 'B'.
    EXPECT_EQ(s.descriptor.column(73), u'S');
    EXPECT_FALSE(control->IMAGEFIT());
    t->IMAGESTRETCH();
    EXPECT_EQ(s.descriptor.column(73), u'B');
    // Starting from 000, four IMAGEROTATE calls step through 090, 180 and 270 and wrap back to
    // 000. The control's rotation mirrors the columns as a number.
    for (const char *expected : {"090", "180", "270", "000"}) {
        t->IMAGEROTATE();
        EXPECT_EQ(s.descriptor.columns(77, 79), QLatin1String(expected));
        EXPECT_EQ(control->rotation(), QString(expected).toInt());
    }
    t->SETUNDER();
    EXPECT_EQ(s.descriptor.column(72), u'U');
    t->SETOVER();
    EXPECT_EQ(s.descriptor.column(72), u'O');

    // A cancelled dialog changes nothing.
    gui::ScopedFileAnswerer cancel([](const gui::FileDialogRequest &) { return QString(); });
    t->SELECTIMAGE();
    EXPECT_EQ(control->FILENAME(), red);
}

TEST_F(Objects, TheOpenDialogOfANewPictureShowsThePictureFolderAndNoName)
{
    // The system's file dialog itself, as the user sees it.
    const int n = add(&TICKETS::ADDIMAGE, QPoint(500, 60));
    // No file answerer is installed here, so SELECTIMAGE opens the real QFileDialog.
    ASSERT_GT(n, 0);
    t->OSELIMAGE = t->OSELEDIT = t->ALAYOUT.slot(n).control;
    QString nameBox = QStringLiteral("no dialog"), folder;
    // A 20 ms timer polls for the dialog as the active modal widget. Once it is visible, the timer
    // stops, reads the dialog's name box and folder, and rejects it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameBox = name->text();
        folder = dialog->directory().absolutePath();
        // reject is queued with singleShot, so it runs after this slot returns, inside the
        // dialog's own event loop.
        QTimer::singleShot(0, dialog, &QDialog::reject);
    });
    poll.start(20);
    t->SELECTIMAGE();
    EXPECT_EQ(nameBox, QString());
    EXPECT_EQ(folder, QDir(QDir(data.path()).filePath("assets")).absolutePath());
    // A rejected dialog stores no file name in the slot.
    EXPECT_TRUE(t->ALAYOUT.slot(n).text.isEmpty());
}

TEST_F(Objects, DropOnAPictureReplacesItsFileAndElsewhereChangesNothing)
{
    drawing::ACONTROL *control = samplePicture();
    ASSERT_NE(control, nullptr);
    const int n = t->__GETLAYOUTBYOBJECT(control);
    const QString before = control->FILENAME();
    // The descriptor text is kept so the end of the test can show that drops never touch it.
    const QString descriptor = t->ALAYOUT.slot(n).descriptor.text();
    const QString blue = picture("blue.jpg", Qt::blue);

    struct Case
    {
        const char *where;
        QPoint point;
        QStringList files;
        bool replaced;
    };
    // Only the last case replaces the file. The bare canvas and the text field take nothing, and a
    // file that does not exist is refused. With two files listed, the result is blue.jpg, the
    // first of them.
    for (const Case &c : {Case{"bare canvas", QPoint(600, 80), {blue}, false},
                          Case{"text field", QPoint(810, 150), {blue}, false},
                          Case{"picture, missing file", QPoint(370, 60), {data.file("none.bmp")}, false},
                          Case{"picture", QPoint(370, 60), {blue, data.file("other.bmp")}, true}}) {
        SCOPED_TRACE(c.where);
        t->LCHANGE = false;
        drop(c.point, c.files);
        EXPECT_EQ(t->LCHANGE, c.replaced);
        EXPECT_EQ(control->FILENAME(), c.replaced ? blue : before);
        EXPECT_FALSE(control->isEnabled()) << "pictures go back to leaving the mouse to the designer";
    }
    EXPECT_EQ(t->ALAYOUT.slot(n).descriptor.text(), descriptor) << "a drop leaves the descriptor alone";
    // liveText reports the new path even though the descriptor is unchanged.
    EXPECT_EQ(t->liveText(control), std::optional<QString>(blue));
}

// Three unusable files are each tried twice, once chosen in the file dialog and once dropped.
// Every attempt must raise exactly one "Image not shown" box naming the file and its reason, keep
// the shown picture and leave LCHANGE false.
TEST_F(Objects, APictureFileThatCannotBeShownIsRefusedWithItsReason)
{
    drawing::ACONTROL *control = samplePicture();
    ASSERT_NE(control, nullptr);
    const QString before = control->FILENAME();

    QFile junk(data.file("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all, only words");
    junk.close();
    QImage varied(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            varied.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    ASSERT_TRUE(image::save(varied, data.file("whole.pcx")));
    QFile in(data.file("whole.pcx"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile cut(data.file("cut.pcx"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(in.readAll().chopped(769 + 10)); // inside the rows, before any trailing palette
    cut.close();
    QImage vast(7000, 6000, QImage::Format_Mono); // 42 million pixels, a small file
    vast.fill(0);
    ASSERT_TRUE(vast.save(data.file("vast.png")));

    struct Case
    {
        QString file;
        const char16_t *says;
    };
    // The three files are plain text with a .bmp name, a truncated PCX and a very large mono PNG.
    for (const Case &c : {Case{data.file("junk.bmp"), u"is not a picture"},
                          Case{data.file("cut.pcx"), u"is damaged"},
                          Case{data.file("vast.png"), u"too large"}}) {
        SCOPED_TRACE(c.file.toStdString());
        for (const char *how : {"chosen", "dropped"}) {
            SCOPED_TRACE(how);
            boxes.clear();
            t->LCHANGE = false;
            // how is a const char pointer, so it is compared through std::string rather than by
            // address.
            if (how == std::string("chosen")) {
                t->OSELIMAGE = control;
                gui::ScopedFileAnswerer choose([&](const gui::FileDialogRequest &) { return c.file; });
                t->SELECTIMAGE();
            } else {
                drop(QPoint(370, 60), {c.file});
            }
            // boxes is cleared before each attempt, so its size counts the messages that attempt
            // raised.
            ASSERT_EQ(boxes.size(), 1u) << "said once";
            EXPECT_EQ(boxes[0].caption, u"Image not shown");
            EXPECT_TRUE(boxes[0].text.contains(QFileInfo(c.file).fileName()));
            EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf16(c.says))) << boxes[0].text.toStdString();
            EXPECT_EQ(control->FILENAME(), before) << "the picture shown stays";
            EXPECT_FALSE(t->LCHANGE);
        }
    }
}

// The layout is reopened after the sample's picture file has been deleted. The slot keeps
// "sample.bmp" while the control holds no file, and liveText still reports the stored name.
TEST_F(Objects, AMissingPictureKeepsItsFileNameThroughRebuildAndSave)
{
    // The sample's picture file is gone when the layout is opened.
    t->LCHANGE = false;
    t->close();
    ASSERT_TRUE(QFile::remove(data.file("assets/sample.bmp")));
    // t now points at the reopened designer. The closed one is not used again.
    t = host.openTickets(QStringLiteral("T4011"));
    ASSERT_NE(t, nullptr);
    const int n = slotOfKind(layout::ObjectKind::Picture);
    ASSERT_GT(n, 0);
    const QString stored = t->ALAYOUT.slot(n).text;
    ASSERT_EQ(stored, u"sample.bmp");
    auto *control = qobject_cast<drawing::ACONTROL *>(t->ALAYOUT.slot(n).control.data());
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->FILENAME().isEmpty());
    EXPECT_EQ(t->liveText(control), std::optional<QString>(stored));
    // Two rebuilds in a row show that the name survives a rebuild that starts from a control
    // already without a file.
    t->__RELOAD();
    t->__RELOAD();
    EXPECT_EQ(t->ALAYOUT.slot(n).text, stored);
    EXPECT_EQ(t->liveText(t->ALAYOUT.slot(n).control), std::optional<QString>(stored));
}

TEST_F(Objects, FrameImageRefusesAnUnusableFileWithItsMessage)
{
    // A frame control is built directly with id 4701. A readable file is accepted and its path
    // returned.
    drawing::TCONTROL frame(nullptr, 4701);
    const QString good = picture("frame.bmp", Qt::blue);
    EXPECT_EQ(frame.setFILENAME(good), good);
    QFile junk(data.file("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    junk.close();
    boxes.clear();
    // An unreadable file gives an empty result and one box with a fixed caption and text, and the
    // earlier picture stays.
    EXPECT_TRUE(frame.setFILENAME(data.file("junk.bmp")).isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Invalid image file");
    EXPECT_EQ(boxes[0].text, u"File chosen is invalid for use as frame image.");
    EXPECT_EQ(frame.FILENAME(), good) << "the control keeps its picture";
    // A plain picture takes an unreadable file silently and shows nothing.
    drawing::ACONTROL plain(nullptr, 4101);
    boxes.clear();
    // A plain ACONTROL returns the junk path unchanged, holds a null image and raises no box.
    EXPECT_EQ(plain.setFILENAME(data.file("junk.bmp")), data.file("junk.bmp"));
    EXPECT_TRUE(plain.image().isNull());
    EXPECT_TRUE(boxes.empty());
    // Once sized, the control still renders to a non-null pixmap.
    plain.resize(30, 30);
    EXPECT_FALSE(plain.grab().isNull());
}

TEST_F(Objects, BackgroundAndFramePicturesShowOnTheCanvas)
{
    // A black background: in PREVIEW mode the canvas is dark inside it.
    reply = gui::Reply::Yes;
    // reply is Yes here, so EDITBACK's question is answered Yes. It returns true and leaves the
    // background control in OSELEDIT.
    ASSERT_TRUE(t->EDITBACK());
    const int back = t->__GETLAYOUTBYOBJECT(t->OSELEDIT);
    ASSERT_GT(back, 0);
    // setLiveText gives the background control a black picture.
    t->setLiveText(t->ALAYOUT.slot(back).control, picture("black.bmp", Qt::black));

    // A frame image of layer "O": a blue border around key-colour pixels.
    QImage frame(40, 40, QImage::Format_ARGB32);
    frame.fill(QColor(0, 0, 255));
    // The inner square 8..31 on each axis is set to the key colour with full alpha, leaving an
    // 8-pixel blue border.
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x)
            frame.setPixel(x, y, 0xFF000000u | image::KeyColour);
    ASSERT_TRUE(image::save(frame, data.file("frame.bmp")));
    const int n = add(&TICKETS::ADDIMAGE, QPoint(500, 40));
    auto &fs = t->ALAYOUT.slot(n);
    // Column 74 'T' and column 73 'S' are written by hand. After __RELOAD the slot's control is
    // rebuilt as a TCONTROL with id 4700 plus the slot.
    fs.descriptor.setColumn(74, u'T');
    fs.descriptor.setColumn(73, u'S');
    t->setLiveText(fs.control, data.file("frame.bmp"));
    t->__RELOAD();
    auto *control = qobject_cast<drawing::TCONTROL *>(fs.control.data());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->controlId(), 4700 + n);

    // The frame shows its border, and the background through its key colour,
    // also in SELECT mode, which shows no background elsewhere.
    QApplication::processEvents();
    const QImage own = t->canvasWidget()->grab().toImage();
    const QRect box = t->view().widgetRectFromCanvas(fs.descriptor.geometry());
    // One sample is 2 pixels inside the frame's top-left corner, on the blue border. The other is
    // the box centre, in the key-colour square, where the black background should show.
    const QRgb edge = own.pixel(box.topLeft() + QPoint(2, 2));
    const QRgb middle = own.pixel(box.center());
    EXPECT_GT(qBlue(edge), 200);
    EXPECT_LT(qRed(edge), 60);
    EXPECT_LT(qRed(middle) + qGreen(middle) + qBlue(middle), 100) << "the black background shows through";

    // In PREVIEW the canvas inside the background is dark at (600, 100). At (10, 5) its red
    // component stays above 150.
    t->FORMVIEW();
    QApplication::processEvents();
    const QImage canvas = t->canvasWidget()->grab().toImage();
    const QRgb inBackground = canvas.pixel(at(QPoint(600, 100)));
    EXPECT_LT(qRed(inBackground) + qGreen(inBackground) + qBlue(inBackground), 100);
    const QRgb outside = canvas.pixel(at(QPoint(10, 5)));
    EXPECT_GT(qRed(outside), 150) << "outside the background the canvas keeps its colour";
}

} // namespace

namespace {

// Each rotated field is added at (460, 20), set to alignment 'L' and previewed. The dark pixels
// within 10 pixels around its box are gathered into one bounding rectangle.
TEST_F(Objects, PreviewDrawsATextFieldAlongItsBoxInsetFromTheReadingEdge)
{
    struct Case
    {
        void (TICKETS::*command)();
        QChar align;
    };
    for (const Case &c : {Case{&TICKETS::ADDDESC270, u'L'}, Case{&TICKETS::ADDDESC90, u'L'}}) {
        const int n = add(c.command, QPoint(460, 20));
        ASSERT_GT(n, 0);
        auto &s = t->ALAYOUT.slot(n);
        s.descriptor.setColumn(72, c.align);
        t->FORMVIEW();
        QApplication::processEvents();
        const QImage img = t->canvasWidget()->grab().toImage();
        const QRect box = t->view().widgetRectFromCanvas(s.descriptor.geometry());
        // ink starts as an empty QRect, and uniting an empty rect with another yields the other,
        // so the first dark pixel found starts the bounds.
        QRect ink;
        for (int y = box.top() - 10; y <= box.bottom() + 10; ++y)
            for (int x = box.left() - 10; x <= box.right() + 10; ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        // Ink taller than it is wide shows that the text runs along the box's long side.
        EXPECT_GT(ink.height(), ink.width()) << "reads along the box";
        if (c.command == &TICKETS::ADDDESC270) {
            // Reading downward from 3 pixels below the top, glyph tops to the right edge.
            EXPECT_GE(ink.top(), box.top() + 3);
            EXPECT_LE(ink.top(), box.top() + 6);
            EXPECT_LE(ink.right(), box.right() - 2);
            EXPECT_GE(ink.right(), box.right() - 8);
        } else {
            // Reading upward from 3 pixels above the bottom, glyph tops to the left edge.
            EXPECT_LE(ink.bottom(), box.bottom() - 3);
            EXPECT_GE(ink.bottom(), box.bottom() - 6);
            EXPECT_GE(ink.left(), box.left() + 2);
            EXPECT_LE(ink.left(), box.left() + 8);
        }
        // Put the field away so the next case has the spot to itself.
        t->EDITLAYOUT();
        // DELETEOBJECT acts on OSELEDIT, so the field is selected after EDITLAYOUT has left
        // preview.
        t->OSELEDIT = s.control;
        t->DELETEOBJECT();
    }
}

} // namespace

} // namespace tickets_objects_test
