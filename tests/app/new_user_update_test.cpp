// A user who installs an update: the delivered update tables lie beside the
// user's own. The start asks the previous-version question, merges, and the
// merged layouts open in the designer.
#include "designer/tickets.h"
#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"
#include "tests/app/shell_helpers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace new_user_update_test {

using namespace pv::app;
using pv::dbf::DBSERVER;
using pv::dbf::FILESPEC;

namespace {

// Copies the delivered tables to their update names and adds one layout that
// only the update holds, newest of all.
void prepareUpdate(pvtest::TempDataFolder &dir)
{
    for (const char *name : {"layout.dbf", "layout.dbt", "formats.dbf", "seating.dbf"})
        ASSERT_TRUE(QFile::copy(dir.file(name), dir.file(QStringLiteral("x") + name)));
    DBSERVER x(FILESPEC(dir.file("xlayout.dbf")), false, false);
    ASSERT_TRUE(x.STATUS().isEmpty()) << x.STATUS().toStdString();
    ASSERT_TRUE(x.LOCATE([&] { return x.FIELDGET("FOID").toString().trimmed() == "T401"; }));
    std::vector<QVariant> values;
    for (int i = 1; i <= x.FCOUNT(); ++i)
        values.push_back(x.FIELDGET(i));
    ASSERT_TRUE(x.APPEND());
    for (int i = 1; i <= x.FCOUNT(); ++i)
        x.FIELDPUT(i, values[i - 1]);
    x.FIELDPUT("LODE", QStringLiteral("Update raffle ticket"));
    x.FIELDPUT("DSTAMP", QStringLiteral("20991231"));
    x.FIELDPUT("TSTAMP", QStringLiteral("23:59:59"));
    ASSERT_TRUE(x.CLOSE());
}

int layoutCount(const QString &path)
{
    DBSERVER t(FILESPEC(path), true, true);
    int n = 0;
    for (t.GOTOP(); !t.EOF_(); t.SKIP())
        ++n;
    return n;
}

} // namespace

TEST(NewUserUpdate, QuestionMergeAndTheMergedLayoutOpens)
{
    pvtest::TempDataFolder dir(true);
    prepareUpdate(dir);
    const int userLayouts = layoutCount(dir.file("layout.dbf"));

    QStringList asked;
    pv::gui::ScopedAnswerer answers([&](const pv::gui::BoxRequest &r) {
        asked << r.text.section(u'\n', 0, 0);
        return r.text.contains("INCLUDE ANY UNIQUE RECORDS") ? pv::gui::Reply::Yes : pv::gui::Reply::No;
    });
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();

    // The update's own layout joined the user's; the update tables are gone,
    // the user's old tables kept beside.
    EXPECT_EQ(layoutCount(dir.file("layout.dbf")), userLayouts + 1);
    for (const char *gone : {"xlayout.dbf", "xlayout.dbt", "xformats.dbf", "xseating.dbf"})
        EXPECT_FALSE(QFile::exists(dir.file(gone))) << gone;
    for (const char *kept : {"layout.olf", "layout.olt", "formats.olf", "seating.olf"})
        EXPECT_TRUE(QFile::exists(dir.file(kept))) << kept;

    // Newest first in the recent list, and it opens with its number fields.
    ASSERT_FALSE(ARECENT.isEmpty());
    EXPECT_EQ(ARECENT.at(0).lode.trimmed(), "Update raffle ticket");
    EXPECT_TRUE(shell->COMMAND(13001));
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    auto *designer = qobject_cast<pv::designer::DesignerWindow *>(shell->ACHILDWINDOWS.first().data());
    ASSERT_NE(designer, nullptr);
    EXPECT_TRUE(designer->windowTitle().contains("Update raffle ticket"));
    int numbers = 0;
    for (int n = 1; n <= designer->ALAYOUT.size(); ++n) {
        const auto &slot = designer->ALAYOUT.slot(n);
        if (slot.descriptor.kind() == pv::layout::ObjectKind::Number) {
            ++numbers;
            EXPECT_TRUE(slot.hasControl()) << "slot " << n;
        }
    }
    EXPECT_EQ(numbers, 2);
    shellfx::shutDown();
}

} // namespace new_user_update_test
