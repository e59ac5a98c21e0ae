#include "platform/gui/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

QMessageBox *shownBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

int toButton(Reply r)
{
    switch (r) {
    case Reply::Ok: return QMessageBox::Ok;
    case Reply::Cancel: return QMessageBox::Cancel;
    case Reply::Abort: return QMessageBox::Abort;
    case Reply::Retry: return QMessageBox::Retry;
    case Reply::Ignore: return QMessageBox::Ignore;
    case Reply::Yes: return QMessageBox::Yes;
    case Reply::No: return QMessageBox::No;
    case Reply::Closed: break;
    }
    return QMessageBox::NoButton;
}

} // namespace

// Escape and the close box answer what a Windows box gives them: Cancel
// where the set has it, OK alone, Closed on a closable box; a Yes/No or an
// Abort/Retry/Ignore question keeps both from answering and has no close
// button, so it stays up until one of its buttons is pressed.
TEST(MessageBoxes, EscapeAndTheCloseBoxAnswerOnlyWhereTheSetHasAWayBack)
{
    struct Case { Buttons buttons; bool closable; std::optional<Reply> expected; Reply pressedAfter; };
    const Case cases[] = {
        {Buttons::YesNo, false, std::nullopt, Reply::Yes},
        {Buttons::AbortRetryIgnore, false, std::nullopt, Reply::Retry},
        {Buttons::YesNoCancel, false, Reply::Cancel, Reply::Yes},
        {Buttons::RetryCancel, false, Reply::Cancel, Reply::Retry},
        {Buttons::OkCancel, false, Reply::Cancel, Reply::Ok},
        {Buttons::Ok, false, Reply::Ok, Reply::Ok},
        // A question with a close button is closed, not answered.
        {Buttons::YesNo, true, Reply::Closed, Reply::Yes},
    };
    struct Way { const char *name; std::function<void(QMessageBox &)> leave; };
    const Way ways[] = {
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"the close box", [](QMessageBox &box) { box.close(); }},
    };
    for (const Case &c : cases) {
        for (const Way &way : ways) {
            SCOPED_TRACE(testing::Message() << int(c.buttons) << (c.closable ? " closable, " : ", ") << way.name);
            BoxRequest r{nullptr, QStringLiteral("Changes have been made and not saved"),
                         QStringLiteral("Save changes before Returning?"), c.buttons, Icon::Question};
            r.closable = c.closable;
            EXPECT_EQ(escapeReply(r), c.expected);
            bool upAfter = false;
            bool closeButton = false;
            QTimer::singleShot(0, [&] {
                QMessageBox *box = shownBox();
                ASSERT_TRUE(box);
                closeButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                way.leave(*box);
                QCoreApplication::processEvents();
                upAfter = box->isVisible();
                if (upAfter)
                    box->button(QMessageBox::StandardButton(toButton(c.pressedAfter)))->click();
            });
            const Reply reply = SHOWBOX(r);
            EXPECT_EQ(upAfter, !c.expected.has_value());
            EXPECT_EQ(closeButton, c.expected.has_value());
            EXPECT_EQ(reply, c.expected.value_or(c.pressedAfter));
        }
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
