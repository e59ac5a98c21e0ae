#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace gui_msgbox_test {

using namespace pv::gui;

namespace {

// Presses Escape on the box once it is up, the way a user dismisses it.
Reply escapeFrom(const BoxRequest &request)
{
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                QTest::keyClick(box, Qt::Key_Escape);
    });
    return SHOWBOX(request);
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

} // namespace gui_msgbox_test
