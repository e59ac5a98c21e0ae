/*
 * Tests the toolbar's font face box and font size box against RecordingHost. The host reports a
 * fixed current font and sample point, and logs each FONTSHOW call as "face@points". The boxes
 * must ask for a preview only while their list is open and only when the highlight moves to a
 * different entry. A chosen signal must come only from picking an entry in the open list.
 */
#include "drawing/toolbarfonts.h"

#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>

namespace toolbarfonts_test {

using pv::drawing::CBSPECIAL;
using pv::drawing::CBSPECIALSIZE;

namespace {

// Records what the boxes ask of the main window.
struct RecordingHost : pv::drawing::FontHost
{
    // These fixed values give a preview its font; the size box test expects this face paired with
    // the highlighted size.
    QString fontFace() const override { return QStringLiteral("Liberation Sans"); }
    int fontPoints() const override { return 11; }
    bool fontBold() const override { return false; }
    bool fontItalic() const override { return false; }
    bool fontUnderline() const override { return false; }
    QColor fontColor() const override { return Qt::black; }
    void FONTSHOW(const QPoint &point, const QString &face, int points) override
    {
        // The face entries are padded to 40 characters, so trimming turns the padded "Courier New"
        // into "Courier New@11".
        shown << QStringLiteral("%1@%2").arg(face.trimmed()).arg(points);
        where = point;
    }
    // A distinctive point, so the test can tell that the box passes the host's sample point on to
    // FONTSHOW.
    QPoint fontSamplePoint(const QWidget *) const override { return {123, 45}; }
    QStringList shown;
    QPoint where;
};

} // namespace

TEST(ToolbarFontBoxes, FaceBoxPreviewsEachNewHighlightOnce)
{
    RecordingHost host;
    CBSPECIAL box(&host, nullptr, 4711, 250);
    box.addItems({QStringLiteral("Arial").leftJustified(40), QStringLiteral("Courier New").leftJustified(40),
                  QStringLiteral("Times").leftJustified(40)});
    box.setCurrentIndex(0);

    // The list is not open, so this highlight must not ask for a preview.
    emit box.highlighted(1); // list closed: nothing to preview
    EXPECT_TRUE(host.shown.isEmpty());

    box.setCurrentIndex(0);
    box.showPopup();
    emit box.highlighted(0); // the current entry, drawn as the list opens
    EXPECT_TRUE(host.shown.isEmpty());
    emit box.highlighted(1);
    // Only a repeat of the entry just shown is skipped. Moving 1, 1, 2, 1 yields three previews,
    // because the last 1 follows a 2.
    emit box.highlighted(1); // drawn again, not changed
    emit box.highlighted(2);
    emit box.highlighted(1); // back to one shown before
    EXPECT_EQ(host.shown, (QStringList{"Courier New@11", "Times@11", "Courier New@11"}));
    EXPECT_EQ(host.where, QPoint(123, 45));
    box.hidePopup();
}

TEST(ToolbarFontBoxes, SizeBoxPreviewsTheFaceAtTheHighlightedSize)
{
    RecordingHost host;
    CBSPECIALSIZE box(&host, nullptr, 4712, 140);
    box.addItems({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("24")});
    box.setCurrentIndex(0);
    box.showPopup();
    // The size box previews the host's face at the highlighted entry's size, so "24" gives
    // "Liberation Sans@24".
    emit box.highlighted(2);
    EXPECT_EQ(host.shown, QStringList{"Liberation Sans@24"});
    box.hidePopup();
}

TEST(ToolbarFontBoxes, OnlyAChoiceFromTheOpenListCounts)
{
    RecordingHost host;
    CBSPECIALSIZE box(&host, nullptr, 4712, 140);
    box.addItems({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("24")});
    int dropped = 0, closed = 0, chosen = 0;
    QObject::connect(&box, &CBSPECIAL::dropDown, [&] { ++dropped; });
    QObject::connect(&box, &CBSPECIAL::closeUp, [&] { ++closed; });
    QObject::connect(&box, &CBSPECIAL::chosen, [&] { ++chosen; });

    // Typed and confirmed with Enter: not a choice.
    box.lineEdit()->setText(QStringLiteral("12"));
    // Enter in the edit field sets the text but must not count as a choice.
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(chosen, 0);

    // Opened and closed without a choice.
    box.showPopup();
    box.hidePopup();
    // Lets any queued signals arrive before the counters are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(std::tuple(dropped, closed, chosen), std::tuple(1, 1, 0));

    // Opened, moved to "24", Enter.
    box.showPopup();
    // Moving the view's current row to 2 and pressing Return picks "24" from the open list, which
    // is the only way chosen fires.
    box.view()->setCurrentIndex(box.model()->index(2, 0));
    QTest::keyClick(box.view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::tuple(dropped, closed, chosen), std::tuple(2, 2, 1));
    EXPECT_EQ(box.currentText(), "24");
}

} // namespace toolbarfonts_test
