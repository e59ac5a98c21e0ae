// A dialog that ends while it sets itself up (nothing to show, a table that
// cannot be opened) is never shown to the user, and its SHOW returns what it
// ended with.
#include "platform/gui/dialog.h"

#include <gtest/gtest.h>

namespace dialog_setup_end_test {

using namespace pv::gui;

namespace {

class EndingDialog : public Dialog
{
public:
    EndingDialog(bool modal, bool inPreinit) : Dialog(nullptr, modal), m_inPreinit(inPreinit) {}
    void PREINIT() override
    {
        if (m_inPreinit)
            ENDDIALOG(7);
    }
    void POSTINIT() override
    {
        ++postinits;
        if (!m_inPreinit)
            ENDDIALOG(7);
    }
    int postinits = 0;
    bool everShown = false;

protected:
    void showEvent(QShowEvent *e) override
    {
        everShown = true;
        Dialog::showEvent(e);
    }

private:
    bool m_inPreinit;
};

} // namespace

TEST(DialogSetUp, ADialogEndedWhileItSetsItselfUpIsNotShown)
{
    struct Case
    {
        const char *what;
        bool modal;
        bool inPreinit;
        int postinits; // POSTINIT runs only for a dialog that got as far as showing
    };
    const Case cases[] = {
        {"a modal dialog ended before it is shown", true, true, 0},
        {"a modeless dialog ended before it is shown", false, true, 0},
        {"a modal dialog ended right after it is set up", true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int ran = 0;
        ScopedDialogRunner runner([&](Dialog &) { ++ran; });
        EndingDialog d(c.modal, c.inPreinit);
        const int shown = d.SHOW();
        EXPECT_EQ(ran, 0) << "the dialog was run for the user";
        EXPECT_FALSE(d.everShown);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.postinits, c.postinits);
        if (c.modal)
            EXPECT_EQ(shown, 7);
    }
}

} // namespace dialog_setup_end_test
