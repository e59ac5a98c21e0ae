// The delivered layouts with blocks of their memo file overwritten by zeros,
// as a disk fault or a crash on a file system that keeps sizes but not data
// leaves them, or a memo's end written over: the open names what it could not read, a save under the
// layout's own name is asked first, and a zeroed header says how to mend it.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "layout/savelayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tickets_zeroed_memo_test {

using namespace pv;
using pv::designer::TICKETS;

namespace {

const QString kRaffle = QStringLiteral("Sample raffle ticket");
constexpr int kBlock = 512;

// dd if=/dev/zero of=layout.dbt bs=512 seek=<block> count=1 conv=notrunc
void zeroBlock(int block)
{
    QFile f(QStringLiteral("layout.dbt"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GE(f.size(), qint64(block + 1) * kBlock);
    ASSERT_TRUE(f.seek(qint64(block) * kBlock));
    ASSERT_EQ(f.write(QByteArray(kBlock, '\0')), kBlock);
}

QByteArray memoFile()
{
    QFile f(QStringLiteral("layout.dbt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ZeroedMemo : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    std::vector<gui::BoxRequest> boxes;
    std::function<gui::Reply(const gui::BoxRequest &)> answer = [](const gui::BoxRequest &) { return gui::Reply::Ok; };
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return answer(r);
    }};

    void SetUp() override
    {
        data.enter();
        designer::CLASTFORMAT.clear();
        designer::CLASTLAYOUT.clear();
        host.show();
    }

    TICKETS *openRaffle()
    {
        host.recent = {{QStringLiteral("T401"), kRaffle}};
        return host.openTickets(QStringLiteral("T4011"));
    }

    bool saveAs(TICKETS *t, const QString &typed)
    {
        bool typedOnce = false;
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto &s = static_cast<layout::SAVELAYOUT &>(d);
            if (std::exchange(typedOnce, true)) {
                s.PUSHBUTTON2->click();
                return;
            }
            s.SINGLELINEEDIT1->setText(typed);
            s.PUSHBUTTON1->click();
        });
        return t->SAVE();
    }
};

} // namespace

// Block 5 holds the rotatable text "Need not be present to win", block 6 the
// headline, block 7 the picture's file name; each zeroed memo read on runs
// through the zeros into the next one's text.
TEST_F(ZeroedMemo, TheOpenNamesTheObjectsWhoseTextsWereZeroedAndASaveOverThemIsAsked)
{
    struct Case
    {
        const char *name;
        std::vector<int> zeroed;
        std::vector<int> lostSlots;
        const char *missing;
        bool endOverwritten = false; // block 5's end and padding written over with blanks
    };
    const Case cases[] = {
        {"the rotatable text's block", {5}, {4}, "The text of one object is missing: a rotatable text field."},
        {"the headline's block", {6}, {5}, "The text of one object is missing: a text field."},
        {"both", {5, 6}, {4, 5}, "The texts of 2 objects are missing: a text field and a rotatable text field."},
        // No zeros at all: the text runs on into the headline's blocks.
        {"the rotatable text's end overwritten", {}, {4}, "The text of one object is missing: a rotatable text field.",
         true},
    };
    const QByteArray sound = memoFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(QStringLiteral("layout.dbt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        for (int b : c.zeroed)
            zeroBlock(b);
        if (c.endOverwritten) {
            QFile f(QStringLiteral("layout.dbt"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const qint64 end = sound.indexOf("\x1a\x1a", 5 * kBlock);
            ASSERT_GT(end, 5 * kBlock);
            ASSERT_LT(end, 6 * kBlock);
            ASSERT_TRUE(f.seek(end));
            ASSERT_EQ(f.write(QByteArray(6 * kBlock - end, ' ')), 6 * kBlock - end);
        }
        const QByteArray damaged = memoFile();

        boxes.clear();
        answer = [](const gui::BoxRequest &) { return gui::Reply::Ok; };
        TICKETS *t = openRaffle();
        ASSERT_NE(t, nullptr);
        for (int slot : c.lostSlots)
            EXPECT_EQ(t->ALAYOUT.slot(slot).text, QString()) << "slot " << slot << " holds no junk";
        for (int slot = 1; slot <= 42; ++slot)
            EXPECT_FALSE(t->ALAYOUT.slot(slot).text.contains(QChar(0))) << slot;
        EXPECT_TRUE(t->ALAYOUT.slot(6).text.endsWith(u"sample.bmp")) << "the memos after the zeros read as they are";
        EXPECT_TRUE(t->ALAYOUT.slot(2).text.startsWith(u"Name ___")) << "and those before";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Layout damaged");
        EXPECT_TRUE(boxes[0].text.contains(u"\"Sample raffle ticket\"")) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(u"layout.dbt is damaged")) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(c.missing))) << boxes[0].text.toStdString();

        // Enter, and No, keep the damaged record for a mend; only Yes writes it.
        boxes.clear();
        answer = [](const gui::BoxRequest &r) {
            return r.buttons == gui::Buttons::YesNo ? r.defaultReply : gui::Reply::Ok;
        };
        t->LCHANGE = true;
        EXPECT_FALSE(saveAs(t, kRaffle));
        const auto asked = std::find_if(boxes.begin(), boxes.end(), [](const gui::BoxRequest &b) {
            return b.caption == u"Layout damaged" && b.buttons == gui::Buttons::YesNo;
        });
        ASSERT_NE(asked, boxes.end());
        EXPECT_EQ(asked->defaultReply, gui::Reply::No);
        EXPECT_TRUE(asked->text.contains(QLatin1String(c.missing))) << asked->text.toStdString();
        EXPECT_EQ(memoFile(), damaged) << "nothing written over the damaged layout";
        t->LCHANGE = false;
        t->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(ZeroedMemo, AZeroedHeaderSaysWhatIsLostAndHowToMendIt)
{
    zeroBlock(0);
    struct Case
    {
        const char *name;
        const char *openId;
        const char *caption;
    };
    const Case cases[] = {
        {"a recent item", "T4011", "Layout not opened"},
        {"the layout selection", "T4010", "Layouts not available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.recent = {{QStringLiteral("T401"), kRaffle}};
        boxes.clear();
        gui::ScopedDialogRunner runner([](gui::Dialog &d) { d.ENDDIALOG(0); });
        EXPECT_EQ(host.openTickets(QString::fromLatin1(c.openId)), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QLatin1String(c.caption));
        const QString text = boxes[0].text;
        EXPECT_TRUE(text.contains(u"layout.dbt is damaged")) << text.toStdString();
        EXPECT_TRUE(text.contains(u"texts of every layout")) << "what is lost: " << text.toStdString();
        EXPECT_TRUE(text.contains(u"restore the data files from your latest backup (Utilities > Restore)"))
            << "how to mend it: " << text.toStdString();
    }
}

} // namespace tickets_zeroed_memo_test
