// A key press or a click of the user's begins a new user action: the time
// the actions before it spent waiting for other copies is not held against
// it. The main window watches for them from its start.
#include "tests/app/shell_helpers.h"

#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/waitwindow.h"
#include "tests/support/tempdata.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace one_wait_input_test {

namespace dbf = pv::dbf;

namespace {

constexpr int kActionMs = 1000;

// A byte of a file another open of it holds, as another copy holds one of
// its locks while it writes.
class HeldByte
{
public:
    explicit HeldByte(const QString &path)
        : m_mine(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)),
          m_other(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
    }
    ~HeldByte()
    {
        ::close(m_mine);
        ::close(m_other);
    }
    // Whether a wait for the byte gets it. The holder keeps it throughout,
    // or lets go at the wait's first pause: then only a wait that has time
    // left at all gets it.
    bool waitFor(bool letGo)
    {
        if (!dbf::io::setLock(m_other, F_WRLCK, 0, 1))
            return false;
        const dbf::WaitPump pump = dbf::setWaitPump([&](int ms) {
            if (letGo)
                dbf::io::setLock(m_other, F_UNLCK, 0, 1);
            else
                QThread::msleep(ms);
        });
        const bool got = dbf::io::waitForLock(m_mine, F_WRLCK, 0, 1, 60000, QString());
        dbf::io::setLock(m_mine, F_UNLCK, 0, 1);
        dbf::setWaitPump(pump);
        return got;
    }

private:
    int m_mine, m_other;
};

struct ShortActions
{
    ShortActions() { dbf::io::setActionWaitMs(kActionMs); }
    ~ShortActions() { dbf::io::setActionWaitMs(0); }
};

struct Input
{
    const char *what;
    std::function<void(QWidget *)> give;
    bool newAction;
};

const Input kInputs[] = {
    {"a key press", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Shift); }, true},
    {"a click", [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }, true},
    {"no input", [](QWidget *) {}, false},
};

} // namespace

TEST(OneWaitInput, AKeyPressOrAClickBeginsANewActionWithItsWholeWait)
{
    ShortActions shortActions;
    QWidget window;
    window.resize(100, 100);
    window.show();
    pv::gui::watchUserActions(&window);
    pvtest::TempDataFolder tmp;
    HeldByte held(tmp.file("held"));
    for (const Input &input : kInputs) {
        SCOPED_TRACE(input.what);
        const dbf::io::BriefWaitBudget action;
        ASSERT_FALSE(held.waitFor(false)) << "the holder let go";
        ASSERT_FALSE(held.waitFor(true)) << "the action waited past its time";
        input.give(&window);
        EXPECT_EQ(held.waitFor(true), input.newAction);
    }
}

TEST(OneWaitInput, TheMainWindowTakesEachKeyPressForANewAction)
{
    ShortActions shortActions;
    pvtest::TempDataFolder dir(true);
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    pv::app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    {
        HeldByte held(dir.file("held"));
        ASSERT_FALSE(held.waitFor(false)) << "the holder let go";
        ASSERT_FALSE(held.waitFor(true)) << "the window's action waited past its time";
        QTest::keyClick(shell, Qt::Key_Shift);
        EXPECT_TRUE(held.waitFor(true));
    }
    shellfx::shutDown();
}

} // namespace one_wait_input_test
