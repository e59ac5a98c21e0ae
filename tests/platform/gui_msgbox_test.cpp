#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace gui_msgbox_test {

using namespace pv::gui;

namespace {

// Presses a key on the box once it is up, the way a user answers it.
Reply pressOn(const BoxRequest &request, Qt::Key key)
{
    QTimer::singleShot(0, [key] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                QTest::keyClick(box, key);
    });
    return SHOWBOX(request);
}

Reply escapeFrom(const BoxRequest &request)
{
    return pressOn(request, Qt::Key_Escape);
}

} // namespace

TEST(MessageBoxes, EscapeAnswersTheButtonSetsOwnRefusal)
{
    struct Case { Buttons buttons; bool closable; Reply expected; };
    const Case cases[] = {
        {Buttons::YesNo, false, Reply::No},
        {Buttons::YesNoCancel, false, Reply::Cancel},
        {Buttons::RetryCancel, false, Reply::Cancel},
        // A question with a close button is closed, not answered.
        {Buttons::YesNo, true, Reply::Closed},
    };
    for (const Case &c : cases) {
        BoxRequest r{nullptr, QStringLiteral("WARNING!!!"), QStringLiteral("Go on?"), c.buttons};
        r.closable = c.closable;
        EXPECT_EQ(escapeFrom(r), c.expected) << int(c.buttons) << ' ' << c.closable;
    }
}

TEST(MessageBoxes, EnterAnswersTheDefaultButton)
{
    struct Case { Buttons buttons; Reply chosen; Reply expected; };
    const Case cases[] = {
        {Buttons::YesNo, Reply::Closed, Reply::Yes},
        {Buttons::YesNo, Reply::No, Reply::No},
        {Buttons::YesNoCancel, Reply::Cancel, Reply::Cancel},
        {Buttons::OkCancel, Reply::Cancel, Reply::Cancel},
        // A default the set does not have leaves the set's own.
        {Buttons::OkCancel, Reply::No, Reply::Ok},
    };
    for (const Case &c : cases) {
        BoxRequest r{nullptr, QStringLiteral("Layout damaged"), QStringLiteral("Save it anyway?"), c.buttons};
        r.defaultReply = c.chosen;
        EXPECT_EQ(pressOn(r, Qt::Key_Return), c.expected) << int(c.buttons) << ' ' << int(c.chosen);
    }
}

} // namespace gui_msgbox_test
