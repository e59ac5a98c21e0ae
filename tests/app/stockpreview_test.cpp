/*
 * Checks the preview picture that the shell shows beside the menu while a Selection item is
 * highlighted. The fixture starts a shell in a temporary data folder. highlight() emits the owning
 * popup's hovered signal, which is what a mouse-over raises, so no real pointer is needed.
 * previews() collects every TSIZE under the shell, so each test can check whether exactly one
 * preview is up or none. The last test draws each entry of kPictures to a PDF and to an image,
 * then checks the printed labels and where the tint lands.
 */
#include "app/globals.h"
#include "app/shellwindow.h"
#include "app/stockpreview.h"
#include "platform/gui/dialog.h"
#include "tests/app/shell_helpers.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace stockpreview_test {

using namespace pv::app;

namespace {

// One row per stock picture; the same row drives the menu test and the drawing test.
struct Expected
{
    // Menu command that shows this picture; the drawing test also compares it with the picture's
    // commandId.
    int id;
    const char *resource;
    // Pixel size of the preview widget; also the PDF page size in points and the size stockImage
    // must return.
    int width, height;
    QStringList dimensions; // as the picture prints them, in inches
};

// The stock pictures of the Selection items: name, size and what they measure.
const Expected kPictures[] = {
    {30278, "ID_3UP", 407, 252, {"7.50", "9.75", "2.75", "4.75", "3.25"}},
    {30279, "ID_3UPL", 451, 252, {"8.5", "11", "3.0", "5.5", "3.67"}},
    {30280, "ID_4UPL", 447, 275, {"8.5", "11", "3.0", "5.5", "2.75"}},
    {30281, "ID_5UP", 372, 273, {"7.0", "11", "2.0", "4.0"}},
    {30282, "ID_6UP", 380, 271, {"6.75", "11", "2.25", "4.5", "1.83"}},
    {30283, "ID_6UPL", 447, 275, {"8.5", "11", "3.0", "5.5", "1.83"}},
    {30284, "ID_6UPD", 447, 275, {"8.5", "11", "2.25", "4.0", "1.83"}},
    {30285, "ID_8UP", 388, 276, {"8.5", "11", "4.25", "2.75"}},
    {30286, "ID_8UPS", 429, 220, {"11", "8.5", "1.875", "3.625", "2.125"}},
    {30287, "ID_10UP", 429, 220, {"11", "8.5", "1.75", "3.75", "1.70"}},
    {30290, "ID_A01", 519, 222, {"9.25", "8.5", "4.25", "2.75", "1.3", "0.85"}},
    {30291, "ID_4UPB", 320, 249, {"8.5", "11", "2.25", "0.875"}},
};

class StockPreview : public ::testing::Test
{
protected:
    // A fatal assertion here makes gtest skip the test body, so no test runs against a shell that
    // failed to start or lacks item 30288.
    void SetUp() override
    {
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(shell->MENU()->hasItem(30288));
    }
    void TearDown() override { shellfx::shutDown(); }

    // Fatal assertions and FAIL inside this helper only return from it, so callers follow it with
    // their own checks. findChildren searches recursively, so items in nested popups are found
    // too.
    void highlight(int id)
    {
        QAction *item = shell->MENU()->item(id);
        ASSERT_NE(item, nullptr) << id;
        for (QMenu *m : shell->MENU()->findChildren<QMenu *>()) {
            if (m->actions().contains(item)) {
                emit m->hovered(item);
                return;
            }
        }
        FAIL() << "no popup holds " << id;
    }
    // Recursive search, so a preview parented anywhere under the shell still counts.
    QList<TSIZE *> previews() const { return shell->findChildren<TSIZE *>(); }

    pvtest::TempDataFolder dir{true}; // the delivered formats have custom ones
    STANDARDSHELLWINDOW *shell = nullptr;
};

// If pdftotext cannot start or takes longer than 30 seconds, waitForFinished returns false and the
// text is empty. Every dimension check for that picture then fails instead of hanging.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The items are highlighted one after another without closing the menu, so each highlight must
// replace the previous preview rather than add a second one.
TEST_F(StockPreview, EachSelectionItemShowsItsPictureBesideTheMenu)
{
    const QPoint canvas = shell->mdiArea()->mapTo(shell, QPoint(0, 0));
    for (const Expected &e : kPictures) {
        highlight(e.id);
        const QList<TSIZE *> shown = previews();
        ASSERT_EQ(shown.size(), 1) << e.resource << ": the next highlight replaces the preview";
        TSIZE *preview = shown.first();
        EXPECT_EQ(preview->resource(), QString::fromLatin1(e.resource));
        EXPECT_EQ(preview->size(), QSize(e.width, e.height)) << e.resource;
        // The preview's top-left must sit 280 right of and 19 below the MDI area's origin, both
        // mapped into shell coordinates.
        EXPECT_EQ(preview->mapTo(shell, QPoint(0, 0)), canvas + QPoint(280, 19)) << e.resource;
        EXPECT_TRUE(preview->isVisible()) << e.resource;
        // It is drawn over the designers' area, not under it.
        EXPECT_GT(shell->children().indexOf(preview), shell->children().indexOf(shell->mdiArea())) << e.resource;
    }
}

// Each case first brings up the 30278 preview, so an empty result proves that this action removed
// a preview that was showing.
TEST_F(StockPreview, ItemsWithoutAPictureAndClosingTheMenuRemoveIt)
{
    struct Case { const char *name; std::function<void()> act; };
    const Case cases[] = {
        {"custom formats", [&] { highlight(30288); }},
        {"an item of another menu", [&] { highlight(30299); }},
        {"exit", [&] { highlight(30297); }},
        {"the menu closes", [&] { emit shell->MENU()->popup(30277)->aboutToHide(); }},
    };
    for (const Case &c : cases) {
        highlight(30278);
        ASSERT_EQ(previews().size(), 1) << c.name;
        c.act();
        EXPECT_TRUE(previews().isEmpty()) << c.name;
    }
}

// With a designer open and its toolbar shown, highlighting an item that normally previews must
// leave none.
TEST_F(StockPreview, NoPreviewWhileADesignerIsOpen)
{
    shellfx::openDesigner(shell);
    shell->showDesignerToolbar(true);
    highlight(30278);
    EXPECT_TRUE(previews().isEmpty());
}

TEST_F(StockPreview, ChoosingTheItemEndsThePreview)
{
    highlight(30279);
    ASSERT_EQ(previews().size(), 1);
    // The runner ends the dialog the triggered command opens, so trigger() returns and the check
    // below runs.
    pv::gui::ScopedDialogRunner cancel([](pv::gui::Dialog &d) { d.ENDDIALOG(0); }); // the layout selection
    shell->MENU()->item(30279)->trigger();
    EXPECT_TRUE(previews().isEmpty());
}

// Checks the table geometry, the printed labels and the tint for every entry of kPictures.
TEST_F(StockPreview, PicturesPrintTheirDimensionsAndTintTheFirstTicket)
{
    QTemporaryDir tmp;
    for (const Expected &e : kPictures) {
        // A null result means the name is not in the picture table; the assertion stops the test
        // there.
        const StockPicture *picture = stockPictureNamed(QString::fromLatin1(e.resource));
        ASSERT_NE(picture, nullptr) << e.resource;
        EXPECT_EQ(picture->commandId, e.id) << e.resource;
        // The tickets fill the sheet (with its margin strips): a table error
        // would draw them off it.
        EXPECT_NEAR(picture->columns * picture->ticketWidth() + 2 * picture->margin, picture->sheetWidth, 0.01) << e.resource;
        // The tolerance is looser than the width check's 0.01, so the heights may round a little
        // more.
        EXPECT_NEAR(picture->rows * picture->ticketHeight() + 2 * picture->margin, picture->sheetHeight, 0.02) << e.resource;

        const QString pdf = tmp.filePath(QString::fromLatin1(e.resource) + ".pdf");
        {
            QPdfWriter writer(pdf);
            writer.setResolution(96);
            writer.setPageSize(QPageSize(QSizeF(e.width, e.height), QPageSize::Point));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter p(&writer);
            // At 96 dpi the writer has more device pixels than points: a 407-point page is about
            // 542 pixels wide. The scale of about 1.33 lets the picture draw in its own 407×252
            // units and fill the page.
            p.scale(writer.width() / double(e.width), writer.height() / double(e.height));
            drawStockPicture(p, *picture);
        }
        const QString text = pdfText(pdf);
        for (const QString &d : e.dimensions)
            EXPECT_TRUE(text.contains(d + " in")) << e.resource << ": " << d.toStdString() << " in\n" << text.toStdString();

        // The tint lies in the sheet's first ticket (top left) and in the
        // ticket drawn alone on the right, nowhere else on the sheet.
        const QImage image = stockImage(*picture);
        ASSERT_EQ(image.size(), QSize(e.width, e.height));
        const QRgb tint = qRgb(255, 236, 160);
        // The bounds start at the opposite extremes so the first tinted pixel sets them. With no
        // tinted pixel, left stays at the full width and the checks below fail.
        int left = image.width(), right = 0, top = image.height();
        int tinted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == tint) {
                    ++tinted;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                }
            }
        }
        // For ID_3UP at 407×252, integer division gives the limits left < 135, right > 203 and top
        // < 63.
        EXPECT_GT(tinted, 200) << e.resource;
        EXPECT_LT(left, image.width() / 3) << e.resource << ": the sheet's first ticket";
        EXPECT_GT(right, image.width() / 2) << e.resource << ": the ticket alone";
        EXPECT_LT(top, image.height() / 4) << e.resource;
    }
}

} // namespace stockpreview_test
