/*
 * Checks FINDITEMCS and the keyboard handling of the SLESPECIAL and SMARTSLE edits. Each search
 * case runs on a fresh QListWidget and checks three things: the row it returns, the current row
 * and selection it leaves, and that no selection signal fires. The key tests place the edits in a
 * Shown window, which must be active before any key is sent. They then drive Return, Enter and the
 * arrows through release and check where focus goes.
 */
#include "drawing/edithelpers.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace edithelpers_test {

using namespace pv::drawing;

TEST(FindItemCs, ExactTrimmedCaseSensitiveSearch)
{
    // found is the 1-based row of the first match, or 0 when there is none: "  Beta " matches "
    // Beta  " at row 2 because both are trimmed, and "" matches a row of blanks.
    struct Case { QStringList items; QString text; int found; };
    const QList<Case> cases = {
        {{"Alpha", "Beta", "Gamma"}, "Beta", 2},
        {{"Alpha", "  Beta  ", "Gamma"}, "  Beta ", 2},
        {{"Alpha", "Beta"}, "beta", 0},
        {{}, "Beta", 0},
        {{"Beta", "Beta"}, "Beta", 1},
        {{"Alpha", "   ", "Gamma"}, "", 2},
        {{"Alpha", "Alphabet"}, "Alphabet", 2},
        {{"Alpha"}, "Alp", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QListWidget list;
        list.addItems(c.items);
        QSignalSpy selections(&list, &QListWidget::itemSelectionChanged);
        EXPECT_EQ(FINDITEMCS(&list, c.text), c.found);
        // With found 0 this expects -1, that is, no current row.
        EXPECT_EQ(list.currentRow(), c.found - 1);
        EXPECT_EQ(list.selectedItems().size(), c.found ? 1 : 0);
        EXPECT_EQ(selections.count(), 0);   // the program's own moves are not user selections
    }
}

namespace {
// Each add puts a new child at the end of the vertical layout, so the controls stand in the order
// of the add calls.
struct Shown
{
    QWidget window;
    explicit Shown() { window.setLayout(new QVBoxLayout); }
    template <class T> T *add(const QString &name)
    {
        auto *e = new T(&window);
        e->setObjectName(name);
        window.layout()->addWidget(e);
        return e;
    }
    // Keys sent through QTest move focus only in an active window, hence the wait; false if the
    // window never became active.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

void release(QWidget *w, Qt::Key key)
{
    QTest::keyPress(w, key);
    QTest::keyRelease(w, key);
}
} // namespace

TEST(EnterAsTab, MovesToTheNextControl)
{
    Shown s;
    auto *first = s.add<SLESPECIAL>("E1");
    auto *second = s.add<SLESPECIAL>("E2");
    auto *plain = s.add<QLineEdit>("after");
    ASSERT_TRUE(s.show());
    first->setFocus();
    QTest::keyClicks(first, "12");
    release(first, Qt::Key_Return);
    // Return moved focus on without adding anything to the text.
    EXPECT_EQ(first->text(), "12");
    EXPECT_TRUE(second->hasFocus());
    // Key_Enter, the keypad key, acts like Return.
    release(second, Qt::Key_Enter);
    EXPECT_TRUE(plain->hasFocus());
    // Other keys behave as in any edit.
    second->setFocus();
    QTest::keyClicks(second, "7");
    release(second, Qt::Key_Left);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(second->text(), "7");
}

TEST(SmartEdits, EnterWrapsUpAndDownStopAtTheEnds)
{
    Shown s;
    auto *a = s.add<SMARTSLE>("A");
    s.add<QLineEdit>("between");
    auto *b = s.add<SMARTSLE>("B");
    auto *c = s.add<SMARTSLE>("C");
    ASSERT_TRUE(s.show());
    c->setText("third");
    c->setFocus();
    // Return on the last SMARTSLE wraps round to the first one.
    release(c, Qt::Key_Return);
    EXPECT_TRUE(a->hasFocus());
    release(a, Qt::Key_Down);
    EXPECT_TRUE(b->hasFocus());   // the plain edit between is passed over
    release(b, Qt::Key_Up);
    EXPECT_TRUE(a->hasFocus());
    // Up on the first edit stays put; Down on the last does too, and selects its whole text.
    release(a, Qt::Key_Up);
    EXPECT_TRUE(a->hasFocus());
    c->setFocus();
    c->deselect();
    release(c, Qt::Key_Down);
    EXPECT_TRUE(c->hasFocus());
    EXPECT_EQ(c->selectedText(), "third");
}

// Edits with empty object names still find their neighbours, starting from the focused edit
// itself.
TEST(SmartEdits, UnnamedEditsMoveFromThemselves)
{
    Shown s;
    s.add<QLineEdit>("");
    auto *a = s.add<SMARTSLE>("");
    auto *b = s.add<SMARTSLE>("");
    ASSERT_TRUE(s.show());
    b->setFocus();
    release(b, Qt::Key_Up);
    EXPECT_TRUE(a->hasFocus());
    release(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
}

} // namespace edithelpers_test
