#include "app/globals.h"
#include "app/shellwindow.h"
#include "platform/gui/commands.h"
#include "platform/gui/msgbox.h"
#include "tests/app/shell_helpers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace unavailable_commands_test {

using namespace pv::app;

namespace {

// Commands of the menus and the toolbar that no window of this version
// carries out; each tells the user so when chosen. When a command gets its
// method, take it off this list.
const QStringList kCommandsWithoutMethod = {
};

class UnavailableCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The edition and a custom format, so that every item is in the menu.
        QFile edition(dir.file("custom_kvl.txt"));
        ASSERT_TRUE(edition.open(QIODevice::WriteOnly));
        edition.close();
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(shell->MENU()->hasItem(ids::CustomFormats));
        ASSERT_TRUE(shell->MENU()->hasItem(ids::Kvl));
    }
    void TearDown() override { shellfx::shutDown(); }

    struct Item
    {
        QAction *action;
        QString method;
    };

    // Every command item of the menus (sub-menus included) and every
    // toolbar button, with the method its binding names.
    QList<Item> commandItems() const
    {
        QList<Item> out;
        std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
            for (QAction *a : actions) {
                if (QMenu *sub = a->menu())
                    walk(sub->actions());
                else if (!a->isSeparator())
                    out.append({a, shell->MENU()->binding(pv::gui::commandId(a))->method});
            }
        };
        walk(shell->MENU()->actions());
        for (const QString &strip : {MYTOOLBAR::kMainStrip, MYTOOLBAR::kSubStrip}) {
            for (int id : shell->TOOLBAR()->stripCommands(strip)) {
                if (id)
                    out.append({shell->TOOLBAR()->button(id), shell->MENU()->binding(id)->method});
            }
        }
        return out;
    }

    pvtest::TempDataFolder dir{true};
    STANDARDSHELLWINDOW *shell = nullptr;
};

} // namespace

TEST_F(UnavailableCommands, ListedCommandsAreExactlyThoseThatReachNoMethod)
{
    const QList<Item> items = commandItems();
    ASSERT_GT(items.size(), 40) << "the walk missed the menus";
    QStringList without;
    for (const Item &item : items) {
        if (!shell->reachesMethod(item.method) && !without.contains(item.method))
            without << item.method;
    }
    QStringList expected = kCommandsWithoutMethod;
    expected.sort();
    without.sort();
    EXPECT_EQ(without, expected);
}

TEST_F(UnavailableCommands, EachSaysSoWhenChosenFromItsMenu)
{
    for (const QString &method : kCommandsWithoutMethod) {
        QAction *item = nullptr;
        for (const Item &i : commandItems()) {
            if (i.method == method)
                item = i.action;
        }
        ASSERT_NE(item, nullptr) << method.toStdString();
        QStringList told;
        {
            pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
                told << r.text;
                EXPECT_EQ(r.owner, shell);
                return pv::gui::Reply::Ok;
            });
            item->trigger();
        }
        ASSERT_EQ(told.size(), 1) << method.toStdString();
        EXPECT_TRUE(told.first().endsWith("is not available in this version of Pellandrovick Pro."))
            << told.first().toStdString();
        EXPECT_FALSE(told.first().contains('&')) << told.first().toStdString();
        EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty()) << method.toStdString();
    }
}

} // namespace unavailable_commands_test
