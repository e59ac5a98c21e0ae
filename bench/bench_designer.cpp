// Opening a ticket designer on a layout whose 42 slots are all number
// fields (record read, controls built, canvas painted), and saving it.
#include <benchmark/benchmark.h>

#include "designer/tickets.h"
#include "layout/saveform.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "layout/savelayoutdlg.h"
#include "platform/image/picture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace pv;

// Stands in for the main window so a designer can be built without one: every call is ignored or
// answered with a fixed value, a 1000 by 700 client area and one recent layout.
class QuietHost : public designer::DesignerHost
{
public:
    QWidget *hostWindow() override { return nullptr; }
    bool hasDesignerToolbar() const override { return false; }
    void enableToolbarItem(int, bool) override {}
    bool isToolbarItemEnabled(int) const override { return true; }
    void showDesignerToolbar(bool) override {}
    void setFontBoxesEnabled(bool) override {}
    void enableMenuItem(int, bool) override {}
    void setStatusPermanentText(const QString &) override {}
    void setStatusMessage(const QString &) override {}
    QSize clientArea() const override { return {1000, 700}; }
    bool isQuitting() const override { return true; }
    int openDesignerCount() const override { return 0; }
    void designerActivated(QWidget *) override {}
    void REMOVECHILD(QWidget *) override {}
    void GETLAST5(bool) override {}
    std::vector<designer::RecentLayout> recentLayouts() const override
    {
        return {{QStringLiteral("T401"), QStringLiteral("Bench")}};
    }
    void openSelection(const QString &, const std::optional<QString> &) override {}
    void showHelp(const QString &) override {}
};

struct BenchData
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    BenchData()
    {
        // Copies every delivered file into the temporary folder and makes it current, so the
        // layout written below and every save go there and the delivered folder is left untouched.
        const QString from = QStringLiteral(PVPRO_DELIVERED_DIR);
        QDirIterator it(from, QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile::copy(f, dir.filePath(QFileInfo(f).fileName()));
        }
        QDir::setCurrent(dir.path());
        layout::LayoutRecordValues v;
        // Fills every slot with a number field, 18 pixels apart across and over five rows 50
        // pixels apart: slot 5 lands at (100, 10), slot 6 at (118, 60).
        for (int n = 0; n < layout::kSlotCount; ++n)
            v.descriptors[n] = layout::ObjectDescriptor::newNumber(QPoint(10 + n * 18, 10 + (n % 5) * 50),
                                                                   layout::Rotation::None)
                                   .text();
        v.stubSide = QStringLiteral("L");
        layout::writeLayoutRecord(QStringLiteral("T401"), QStringLiteral("Bench"), v);
    }
    // The destructor body runs before the members are destroyed, so the working directory is
    // restored before the temporary folder is removed.
    ~BenchData() { QDir::setCurrent(previous); }
};

void BM_OpenFullDesigner(benchmark::State &state)
{
    BenchData data;
    QuietHost host;
    for (auto _ : state) {
        // Each iteration builds, paints and destroys a whole designer; grab forces the canvas to
        // paint now.
        auto *t = new designer::TICKETS(nullptr, &host, QStringLiteral("T4011"));
        benchmark::DoNotOptimize(t->canvasWidget()->grab());
        delete t;
    }
}
BENCHMARK(BM_OpenFullDesigner)->Unit(benchmark::kMillisecond);

void BM_SaveFullDesigner(benchmark::State &state)
{
    BenchData data;
    QuietHost host;
    // Every message box is answered Ok, and every dialog is taken to be SAVELAYOUT and driven by
    // clicking its PUSHBUTTON1, so the save runs with no user.
    gui::ScopedAnswerer answers([](const gui::BoxRequest &) { return gui::Reply::Ok; });
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        static_cast<layout::SAVELAYOUT &>(d).PUSHBUTTON1->click();
    });
    // Built once outside the loop, so only SAVE is timed, repeatedly on the same designer.
    auto *t = new designer::TICKETS(nullptr, &host, QStringLiteral("T4011"));
    for (auto _ : state)
        benchmark::DoNotOptimize(t->SAVE());
    delete t;
}
BENCHMARK(BM_SaveFullDesigner)->Unit(benchmark::kMillisecond);

// A layout of large photographs, a plain picture over a background: the
// canvas repainted in SELECT and TEXT mode, as while the selection frame is
// dragged or a text typed. The pictures are composed once, not per paint.
void BM_RepaintCanvasWithLargePictures(benchmark::State &state)
{
    BenchData data;
    QuietHost host;
    QDir().mkpath(QStringLiteral("assets"));
    // A 3000 by 2000 image whose pixel values vary with position, saved below both as a bitmap and
    // as a JPEG.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    image::save(photo, QStringLiteral("assets/photo.bmp"));
    image::save(photo, QStringLiteral("assets/back.jpg"));
    layout::LayoutRecordValues v;
    layout::ObjectDescriptor plain = layout::ObjectDescriptor::newPicture(QPoint(40, 40));
    // The picture is placed in 300 by 200 pixels and the background is 800 by 250, both far
    // smaller than the file they show.
    plain.setGeometry({40, 40, 300, 200}, layout::Padding::Blanks);
    v.descriptors[0] = plain.text();
    v.texts[0] = QStringLiteral("photo.bmp");
    v.descriptors[1] = layout::ObjectDescriptor::newBackground(800, 250).text();
    v.texts[1] = QStringLiteral("back.jpg");
    v.stubSide = QStringLiteral("L");
    layout::writeLayoutRecord(QStringLiteral("T401"), QStringLiteral("Bench"), v);
    auto *t = new designer::TICKETS(nullptr, &host, QStringLiteral("T4011"));
    // Argument 1 calls EDITFORM before timing starts; argument 0 repaints in the designer's
    // starting mode.
    if (state.range(0) == 1)
        t->EDITFORM();
    for (auto _ : state) {
        // update only schedules a paint; grab renders the canvas at once, so each iteration
        // measures one full repaint.
        t->canvasWidget()->update();
        benchmark::DoNotOptimize(t->canvasWidget()->grab());
    }
    delete t;
}
BENCHMARK(BM_RepaintCanvasWithLargePictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
