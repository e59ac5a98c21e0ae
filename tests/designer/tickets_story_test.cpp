// A new user's session with the sample raffle ticket, by mouse and menus:
// a rotatable text and a picture added, saved, reopened and printed; the
// paper shows them where the canvas did.
#include "tests/designer/tickets_host.h"
#include "tests/printing/print_fixture.h"
#include "tests/support/tempdata.h"

#include "drawing/fieldcontrols.h"
#include "drawing/picturecontrols.h"
#include "fields/editdesc.h"
#include "layout/savelayoutdlg.h"
#include "platform/gui/commands.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/raffleprintdlg.h"

#include <QApplication>
#include <QMenu>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

namespace tickets_story_test {

using namespace pv;
using pv::designer::MenuKind;
using pv::designer::TICKETS;

namespace {


// Saves the canvas as the user sees it when PVPRO_SHOTS names a folder.
void shot(TICKETS *t, const char *name)
{
    const QString folder = qEnvironmentVariable("PVPRO_SHOTS");
    if (!folder.isEmpty())
        t->grab().save(folder + "/" + name + ".png");
}

} // namespace

TEST(UserStory, TextAndPictureAddedToTheSampleShowOnPaperWhereTheCanvasShowedThem)
{
    pvtest::TempDataFolder data{true};
    data.enter();
    pvtest::TestHost host;
    host.resize(1300, 900);
    host.show();
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    host.recent = {{QStringLiteral("T401"), QStringLiteral("Sample raffle ticket")}};
    TICKETS *t = host.openTickets(QStringLiteral("T4011"));
    ASSERT_NE(t, nullptr);
    QWidget *canvas = t->canvasWidget();
    const auto at = [&](QPoint p) { return t->view().widgetFromCanvas(p); };
    const auto choose = [&](QPoint where, Qt::MouseButton button, const QByteArray &method) {
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind) { return pvtest::findAction(menu, method); });
        QTest::mouseClick(canvas, button, {}, at(where));
    };
    shot(t, "1-opened");

    // A text field rotated right, added where the user right-clicked.
    t->EDITLAYOUT();
    choose(QPoint(560, 30), Qt::RightButton, "ADDDESC270");
    int text = 0;
    for (int n = 1; n <= layout::kSlotCount; ++n)
        if (t->ALAYOUT.slot(n).text == u"TEXT")
            text = n;
    ASSERT_GT(text, 0);
    const layout::Box textBox = t->ALAYOUT.slot(text).descriptor.geometry();
    EXPECT_EQ(textBox, (layout::Box{560, 30, 50, 50}));

    // In TEXT mode a click on it opens its editor.
    t->EDITFORM();
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            auto &dlg = dynamic_cast<fields::EDITDESC1 &>(d);
            dlg.MULTILINEEDIT1->setPlainText(QStringLiteral("Grand prize\nDrawn at nine"));
            dlg.PUSHBUTTON1->click();
        });
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at(QPoint(580, 50)));
    }
    EXPECT_EQ(t->ALAYOUT.slot(text).text, QStringLiteral("Grand prize\r\nDrawn at nine"));

    // A picture from the picture folder, stretched to its box.
    t->EDITLAYOUT();
    choose(QPoint(450, 20), Qt::RightButton, "ADDIMAGE");
    int pic = 0;
    for (int n = 1; n <= layout::kSlotCount; ++n)
        if (t->ALAYOUT.slot(n).descriptor.kind() == layout::ObjectKind::Picture && t->ALAYOUT.slot(n).text.isEmpty())
            pic = n;
    ASSERT_GT(pic, 0);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(QPoint(470, 40))); // select it
    gui::ScopedFileAnswerer files([&](const gui::FileDialogRequest &) { return data.file("assets/sample.bmp"); });
    choose(QPoint(470, 40), Qt::RightButton, "SELECTIMAGE");
    choose(QPoint(470, 40), Qt::RightButton, "IMAGESTRETCH");
    EXPECT_EQ(t->ALAYOUT.slot(pic).descriptor.column(73), u'S');
    t->FORMVIEW();
    QApplication::processEvents();
    shot(t, "2-edited-preview");

    // Saved, closed and reopened, everything is still there.
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            dynamic_cast<layout::SAVELAYOUT &>(d).PUSHBUTTON1->click(); // under its own name
        });
        ASSERT_TRUE(t->SAVE());
    }
    t->close();
    QApplication::processEvents();
    t = host.openTickets(QStringLiteral("T4011"));
    ASSERT_NE(t, nullptr);
    canvas = t->canvasWidget();
    const auto *reText = qobject_cast<drawing::DECONTROL *>(t->ALAYOUT.slot(text).control.data());
    ASSERT_NE(reText, nullptr);
    EXPECT_EQ(reText->CTEXT, QStringLiteral("Grand prize\r\nDrawn at nine"));
    EXPECT_EQ(reText->CROT, u"R");
    const auto *rePic = qobject_cast<drawing::ACONTROL *>(t->ALAYOUT.slot(pic).control.data());
    ASSERT_NE(rePic, nullptr);
    EXPECT_FALSE(rePic->image().isNull());
    EXPECT_FALSE(rePic->IMAGEFIT());
    t->FORMVIEW();
    QApplication::processEvents();
    shot(t, "3-reopened-preview");

    // Eight tickets to a PDF file.
    const QString pdf = data.file("story.pdf");
    QPrinter &printer = print::runDevice().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            auto &dlg = dynamic_cast<printing::TKPRINTDLG &>(d);
            dlg.SINGLELINEEDIT1->setText(QStringLiteral("8"));
            dlg.PUSHBUTTON1->click();
        });
        t->PRINTIT();
    }
    printer.setOutputFileName(QString());
    ASSERT_EQ(pvtest::pdfPages(pdf), 2);

    // On the first ticket the new text stands to the sample's downward text
    // as it did on the canvas: the same distance across, scaled to the paper.
    const auto words = pvtest::pdfWords(pdf);
    const auto first = [&](const QString &w) {
        for (const auto &word : words)
            if (word.page == 1 && word.text == w)
                return word.box;
        return QRectF();
    };
    const QRectF grand = first(QStringLiteral("Grand"));
    const QRectF need = first(QStringLiteral("Need"));
    ASSERT_FALSE(grand.isNull());
    ASSERT_FALSE(need.isNull());
    const double pointsPerPixel = 8.5 * 72 / 850; // the ticket runs the sheet's width
    // Right edges: each first line starts 3 pixels inside its box's right edge.
    const double canvasAcross = (790 + 45) - (textBox.x + textBox.width);
    EXPECT_NEAR(need.right() - grand.right(), canvasAcross * pointsPerPixel, 4);
    EXPECT_GT(grand.height(), grand.width()) << "reads downward";
    t->LCHANGE = false;
    t->close();
}

} // namespace tickets_story_test
