// A journal only ever puts the program's own copies in place over the names
// they stand for: a restore's and a backup's staged copies, the merge's
// merged and delivered tables and the old files it sets aside, and an undo
// of those; and it erases only what the program made for the run. Any other
// rename, undo or erase entry is damage, refused as such with nothing
// changed, whatever the case of the names and whichever version wrote it.
#include "platform/dbf/filejournal.h"
#include "tests/platform/dbf_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace journal_forms_test {

using namespace pv::dbf;
using dbftest::readAll;
using dbftest::writeAll;

namespace {

struct Case
{
    const char *what;
    std::vector<const char *> files; // each holding its own name
    QByteArray journal;
    // Accepted journals: the file and what it holds once finished.
    std::pair<const char *, const char *> after = {nullptr, nullptr};
};

std::map<QString, QByteArray> contents(const QString &folder)
{
    std::map<QString, QByteArray> all;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        all[name] = readAll(QDir(folder).filePath(name));
    return all;
}

// A record line "WAS name ?" with what name holds in folder, in the form
// the journal keeps it: absent, or its size and 64-bit FNV-1a checksum.
QByteArray withRecords(const QString &folder, const QByteArray &journal)
{
    QByteArray out;
    for (const QByteArray &line : journal.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> p = line.split('\t');
        if (p.size() != 3 || p[0] != "WAS" || p[2] != "?") {
            out += line + '\n';
            continue;
        }
        // The file the folder lists under the name, in any case.
        QString listed = QString::fromUtf8(p[1]);
        for (const QString &entry : QDir(folder).entryList(QDir::Files))
            if (entry.compare(listed, Qt::CaseInsensitive) == 0)
                listed = entry;
        QFile file(QDir(folder).filePath(listed));
        if (!file.open(QIODevice::ReadOnly)) {
            out += "WAS\t" + p[1] + "\t-\n";
            continue;
        }
        const QByteArray bytes = file.readAll();
        quint64 sum = 0xcbf29ce484222325ULL;
        for (const char c : bytes) {
            sum ^= quint8(c);
            sum *= 0x100000001b3ULL;
        }
        out += "WAS\t" + p[1] + '\t' + QByteArray::number(bytes.size()) + '\t'
               + QByteArray::number(sum, 16).rightJustified(16, '0') + '\n';
    }
    return out;
}

void putFiles(const QString &folder, const Case &c)
{
    for (const char *name : c.files)
        ASSERT_TRUE(writeAll(QDir(folder).filePath(QString::fromUtf8(name)), name));
    ASSERT_TRUE(writeAll(QDir(folder).filePath(kJournal), withRecords(folder, c.journal)));
}

} // namespace

TEST(JournalForms, AnEntryNotOfTheProgramsOwnFormIsDamageAndNothingChanges)
{
    dbftest::useMergeNames();
    const Case cases[] = {
        {"a memo over another table", {"layout.dbt", "formats.dbf"}, "KIND\trestore\nRENAME\tlayout.dbt\tformats.dbf\nEND\n"},
        {"a memo over another table, by an older version",
         {"layout.dbt", "formats.dbf"},
         "RENAME\tlayout.dbt\tformats.dbf\nEND\n"},
        {"a memo over another table, by the version before",
         {"layout.dbt", "formats.dbf"},
         "KIND\trestore\nHOLD\t1:2\nRENAME\tlayout.dbt\tformats.dbf\nEND\n"},
        {"after a rename of the program's own",
         {"layout.dbf", "layout.dbf.new", "layout.dbt", "formats.dbf"},
         "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nRENAME\tlayout.dbt\tformats.dbf\nEND\n"},
        {"a staged copy over another name",
         {"layout.dbf.new", "formats.dbf"},
         "KIND\trestore\nRENAME\tlayout.dbf.new\tformats.dbf\nEND\n"},
        {"a table over its staged name", {"layout.dbf"}, "KIND\tundo\nRENAME\tlayout.dbf\tlayout.dbf.new\nEND\n"},
        {"the merged table over a memo", {"temp.dbf", "layout.dbt"}, "KIND\tmerge\nRENAME\ttemp.dbf\tlayout.dbt\nEND\n"},
        {"the merged table over an old file", {"temp.dbf", "layout.olf"}, "KIND\tmerge\nRENAME\ttemp.dbf\tlayout.olf\nEND\n"},
        {"a delivered table over another", {"xlayout.dbf", "formats.dbf"}, "KIND\tmerge\nRENAME\txlayout.dbf\tformats.dbf\nEND\n"},
        {"a table with another first letter", {"ylayout.dbf", "layout.dbf"}, "KIND\tmerge\nRENAME\tylayout.dbf\tlayout.dbf\nEND\n"},
        {"a table set aside as another's old file",
         {"layout.dbf", "formats.olf"},
         "KIND\tmerge\nRENAME\tlayout.dbf\tformats.olf\nEND\n"},
        // Only an undo takes a set-aside or an installed table back.
        {"an old file put back by a merge", {"layout.olf", "layout.dbf"}, "KIND\tmerge\nRENAME\tlayout.olf\tlayout.dbf\nEND\n"},
        {"an old file put back by an older version", {"layout.olf", "layout.dbf"}, "RENAME\tlayout.olf\tlayout.dbf\nEND\n"},
        {"a table sent back as delivered by a merge",
         {"formats.dbf", "xformats.dbf"},
         "KIND\tmerge\nRENAME\tformats.dbf\txformats.dbf\nEND\n"},
        // An undo entry is put back as a rename is: from the old copy alone.
        {"an undo from the user's other table",
         {"layout.dbf", "layout.dbf.new", "formats.dbf"},
         "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nUNDO\tformats.dbf\tlayout.dbf\nEND\n"},
        {"an undo from another table's old copy",
         {"layout.dbf", "layout.dbf.new", "seating.dbf.prv"},
         "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nUNDO\tseating.dbf.prv\tlayout.dbf\nEND\n"},
        {"an undo from another table's old file",
         {"layout.dbf", "layout.olf.new", "seating.olf"},
         "KIND\tmerge\nRENAME\tlayout.olf.new\tlayout.olf\nUNDO\tseating.olf\tlayout.dbf\nEND\n"},
        // Only what the program made for the run is erased.
        {"a user's memo erased", {"layout.dbt"}, "KIND\trestore\nERASE\tlayout.dbt\nEND\n"},
        {"a user's memo erased after a rename of the program's own",
         {"layout.dbf", "layout.dbf.new", "layout.dbt"},
         "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nERASE\tlayout.dbt\nEND\n"},
        {"a user's table erased by an older version", {"formats.dbf"}, "ERASE\tFORMATS.DBF\nEND\n"},
        {"a set-aside table erased", {"layout.olf"}, "KIND\tmerge\nERASE\tlayout.olf\nEND\n"},
        {"a table that only begins as a delivered one", {"xmas.dbf"}, "KIND\tmerge\nERASE\txmas.dbf\nEND\n"},
        {"the lock file erased", {"pvpro.lck"}, "KIND\tmerge\nERASE\tpvpro.lck\nEND\n"},
        {"a user's picture erased", {"logo.bmp"}, "KIND\tbackup\nERASE\tlogo.bmp\nEND\n"},
        // The merge's own forms, in a journal of a kind that never writes them.
        {"delivered layouts put in place by a restore",
         {"xlayout.dbf", "xlayout.dbt", "layout.dbf", "layout.dbt"},
         "KIND\trestore\nRENAME\txlayout.dbt\tlayout.dbt\nRENAME\txlayout.dbf\tlayout.dbf\nEND\n"},
        {"the layouts set aside by a restore",
         {"layout.dbf", "layout.dbt"},
         "KIND\trestore\nRENAME\tlayout.dbf\tlayout.olf\nRENAME\tlayout.dbt\tlayout.olt\nEND\n"},
        {"the merged table put in place by a backup", {"temp.dbf", "layout.dbf"}, "KIND\tbackup\nRENAME\ttemp.dbf\tlayout.dbf\nEND\n"},
        {"the merged table put in place by an undo", {"temp.dbf", "layout.dbf"}, "KIND\tundo\nRENAME\ttemp.dbf\tlayout.dbf\nEND\n"},
        {"the merged table erased by a restore", {"temp.dbf"}, "KIND\trestore\nERASE\ttemp.dbf\nEND\n"},
        {"a delivered table erased by an undo", {"xlayout.dbf"}, "KIND\tundo\nERASE\txlayout.dbf\nEND\n"},
        {"a staged copy erased by a backup", {"layout.dbf.new"}, "KIND\tbackup\nERASE\tlayout.dbf.new\nEND\n"},
        // The merge's forms hold for its tables and memos alone.
        {"a picture over another, as delivered", {"xlogo.bmp", "logo.bmp"}, "KIND\tmerge\nRENAME\txlogo.bmp\tlogo.bmp\nEND\n"},
        {"a picture over another, as delivered, by an older version",
         {"xlogo.bmp", "logo.bmp"},
         "RENAME\txlogo.bmp\tlogo.bmp\nEND\n"},
        {"a picture over another, as merged", {"temp.bmp", "logo.bmp"}, "KIND\tmerge\nRENAME\ttemp.bmp\tlogo.bmp\nEND\n"},
        {"a memo merged onto a table without one", {"temp.dbt", "formats.dbt"}, "KIND\tmerge\nRENAME\ttemp.dbt\tformats.dbt\nEND\n"},
        {"a check of a file no merge checks", {"logo.bmp"}, "KIND\tmerge\nCHECK\tlogo.bmp\t0\nEND\n"},
        {"a user's file that only ends as a rewrite log", {"notes.pvr"}, "KIND\trestore\nERASE\tnotes.pvr\nEND\n"},
        {"a table not merged set aside", {"sysset.dbf"}, "KIND\tmerge\nRENAME\tsysset.dbf\tsysset.olf\nEND\n"},
        // An undo reverses what one run did, never two kinds at once.
        {"an undo of a set-aside erasing a restore's old copy",
         {"layout.olf", "layout.dbf.prv"},
         "KIND\tundo\nRENAME\tlayout.olf\tlayout.dbf\nERASE\tlayout.dbf.prv\nEND\n"},
        {"a restore's and a set-aside's steps together, by an older version",
         {"layout.dbf.new", "formats.dbf"},
         "RENAME\tlayout.dbf.new\tlayout.dbf\nRENAME\tformats.dbf\tformats.olf\nEND\n"},
        // Every journal says what it is for, and records what its kind
        // records.
        {"delivered layouts installed with no record of what they replace",
         {"xlayout.dbf", "xlayout.dbt", "layout.dbf", "layout.dbt"},
         "KIND\tmerge\nRENAME\txlayout.dbt\tlayout.dbt\nRENAME\txlayout.dbf\tlayout.dbf\nEND\n"},
        {"delivered layouts installed, saying for nothing",
         {"xlayout.dbf", "xlayout.dbt", "layout.dbf", "layout.dbt"},
         "RENAME\txlayout.dbt\tlayout.dbt\nRENAME\txlayout.dbf\tlayout.dbf\nEND\n"},
        {"staged copies put in place, saying for nothing",
         {"layout.dbf.new", "layout.dbt.new", "layout.dbf", "layout.dbt"},
         "RENAME\tlayout.dbt.new\tlayout.dbt\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n"},
        {"a restore that keeps old copies with no record",
         {"layout.dbf.new", "layout.dbf", "layout.dbf.prv"},
         "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nUNDO\tlayout.dbf.prv\tlayout.dbf\nEND\n"},
        {"a backup with a record", {"layout.dbf.new", "layout.dbf"},
         "KIND\tbackup\nWAS\tlayout.dbf\t?\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n"},
        {"a record of another order",
         {"temp.dbf", "layout.dbf", "layout.olf.new"},
         "KIND\tmerge\nWAS\tlayout.dbf\t?\nWAS\tlayout.olf\t?\nRENAME\tlayout.olf.new\tlayout.olf\nRENAME\ttemp.dbf\t"
         "layout.dbf\nUNDO\tlayout.olf\tlayout.dbf\nEND\n"},
        // A restore and a backup handle the backup set alone.
        {"a restore of a table not in the set",
         {"sysset.dbf.new", "sysset.dbf"},
         "KIND\trestore\nRENAME\tsysset.dbf.new\tsysset.dbf\nEND\n"},
        {"a backup of a table not in the set",
         {"sysset.dbf.new", "sysset.dbf"},
         "KIND\tbackup\nRENAME\tsysset.dbf.new\tsysset.dbf\nEND\n"},
        {"a user's old copy erased by a restore", {"notes.prv"}, "KIND\trestore\nERASE\tnotes.prv\nEND\n"},
        {"a user's old copy erased by an undo", {"notes.prv"}, "KIND\tundo\nERASE\tnotes.prv\nEND\n"},
        {"a user's new file erased by an undo", {"notes.new"}, "KIND\tundo\nERASE\tnotes.new\nEND\n"},
        {"a rewrite log of a table no restore replaces", {"sysset.dbf.pvr"},
         "KIND\trestore\nERASE\tsysset.dbf.pvr\nEND\n"},
        // The merge's rewrite-log erasure is its merged table's own, and a
        // merge journal is of one table.
        {"a rewrite log of a table no merge replaces", {"sysset.dbf.pvr"},
         "KIND\tmerge\nERASE\tsysset.dbf.pvr\nEND\n"},
        {"another table's rewrite log in a merge",
         {"xformats.dbf", "layout.dbf.pvr"},
         "KIND\tmerge\nWAS\tformats.dbf\t?\nERASE\tlayout.dbf.pvr\nRENAME\txformats.dbf\tformats.dbf\nEND\n"},
        {"one merge erasing another table's delivered copy",
         {"layout.dbf", "_layout.dbf", "xseating.dbf"},
         "KIND\tmerge\nERASE\t_layout.dbf\nERASE\txseating.dbf\nEND\n"},
        {"two tables installed by one journal",
         {"xformats.dbf", "xseating.dbf"},
         "KIND\tmerge\nWAS\tformats.dbf\t?\nWAS\tseating.dbf\t?\nRENAME\txformats.dbf\tformats.dbf\nRENAME\t"
         "xseating.dbf\tseating.dbf\nEND\n"},
        {"two tables put back by one merge's undo",
         {"layout.dbf.pbk", "formats.dbf.pbk", "layout.dbf", "formats.dbf"},
         "KIND\tundo\nRENAME\tlayout.dbf.pbk\tlayout.dbf\nRENAME\tformats.dbf.pbk\tformats.dbf\nERASE\ttemp.dbf\n"
         "END\n"},
        {"an old copy kept of a table no restore replaces",
         {"layout.dbf.new", "layout.dbf", "sysset.dbf.prv"},
         "KIND\trestore\nWAS\tlayout.dbf\t?\nRENAME\tlayout.dbf.new\tlayout.dbf\nUNDO\tsysset.dbf.prv\tsysset.dbf\nEND\n"},
        {"two installs sent back by one undo",
         {"formats.dbf", "seating.dbf"},
         "KIND\tundo\nRENAME\tformats.dbf\txformats.dbf\nRENAME\tseating.dbf\txseating.dbf\nEND\n"},
        // An undo puts back only its own copies, of the files its kind
        // replaced: never a staged copy a forward journal reads.
        {"an undo putting a staged copy in place",
         {"layout.dbf.new", "layout.dbf"},
         "KIND\tundo\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n"},
        {"an undo putting back a table no restore or merge replaces",
         {"sysset.dbf.pbk", "sysset.dbf"},
         "KIND\tundo\nRENAME\tsysset.dbf.pbk\tsysset.dbf\nEND\n"},
        // The merge keeps an old file of a merged table alone, and checks
        // a merged table, never its memo.
        {"a kept old file put over a picture",
         {"layout.olf.new", "logo.bmp"},
         "KIND\tmerge\nWAS\tlogo.bmp\t?\nRENAME\tlayout.olf.new\tlogo.bmp\nEND\n"},
        {"a kept old file put over another table",
         {"layout.olf.new", "formats.dbf"},
         "KIND\tmerge\nWAS\tformats.dbf\t?\nRENAME\tlayout.olf.new\tformats.dbf\nEND\n"},
        {"a check of a merged memo", {"layout.dbt"}, "KIND\tmerge\nCHECK\tlayout.dbt\t1\nEND\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        putFiles(dir.path(), c);
        const auto before = contents(dir.path());
        const FileFolder f(dir.path());
        EXPECT_FALSE(readJournal(f).has_value());
        const Recovered r = recoverJournal(f);
        EXPECT_EQ(r.how, Recovery::Damaged);
        // Told as every damaged journal is, with the way out.
        EXPECT_EQ(recoveryNotice(r).toStdString(),
                  "The data folder holds a journal of a restore or a merge (merge.jnl) that is damaged: the data files "
                  "may be half replaced, and they are not read or saved while it is there. Move it out of the data "
                  "folder once its files have been checked.");
        EXPECT_EQ(contents(dir.path()), before);
    }
}

// A case-sensitive folder that lists the journal under two spellings holds
// what the program takes for one journal under two names: it is told as
// such, naming both, whether the two hold one journal or two, and neither
// is carried out.
TEST(JournalForms, AJournalListedUnderTwoSpellingsIsToldAsTwoNamesForOneNamingBoth)
{
    const QByteArray journal = "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n";
    const struct
    {
        const char *what, *twin;
        QByteArray twinHolds;
    } cases[] = {
        {"the same journal twice", "MERGE.JNL", journal},
        {"another journal", "Merge.Jnl", "KIND\tbackup\nRENAME\tseating.dbf.new\tseating.dbf\nEND\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(writeAll(QDir(dir.path()).filePath("layout.dbf"), "layout.dbf"));
        ASSERT_TRUE(writeAll(QDir(dir.path()).filePath("layout.dbf.new"), "layout.dbf.new"));
        ASSERT_TRUE(writeAll(QDir(dir.path()).filePath(kJournal), journal));
        ASSERT_TRUE(writeAll(QDir(dir.path()).filePath(QString::fromLatin1(c.twin)), c.twinHolds));
        const auto before = contents(dir.path());
        const Recovered r = recoverJournal(FileFolder(dir.path()));
        EXPECT_EQ(r.how, Recovery::Damaged);
        EXPECT_EQ(recoveryNotice(r).toStdString(),
                  QStringLiteral("The data folder holds the journal of a restore or a merge under two names that "
                                 "differ only in case, %1 and merge.jnl: Pellandrovick takes them for one journal, "
                                 "cannot tell which one is meant, and carries out neither. The data files may be half "
                                 "replaced, and they are not read or saved while both are there. Move the one that "
                                 "does not belong there out of the data folder once the files have been checked.")
                      .arg(QString::fromLatin1(c.twin))
                      .toStdString());
        EXPECT_FALSE(recoveryNotice(r).contains("plain file"));
        EXPECT_EQ(contents(dir.path()), before);
    }
}

// The forms as restore, backup, the merge and the undo of each write them,
// in whatever case the folder lists the names, are carried out.
TEST(JournalForms, TheProgramsOwnRenamesAreCarriedOutInAnyCase)
{
    dbftest::useMergeNames();
    const Case cases[] = {
        {"a restore",
         {"layout.dbf", "LAYOUT.DBF.NEW", "LAYOUT.DBF.PRV"},
         "KIND\trestore\nWAS\tlayout.dbf\t?\nRENAME\tLAYOUT.DBF.NEW\tlayout.dbf\nERASE\tlayout.dbf.pvr\nUNDO\t"
         "LAYOUT.DBF.PRV\tlayout.dbf\nERASE\tLAYOUT.DBF.PRV\nEND\n",
         {"layout.dbf", "LAYOUT.DBF.NEW"}},
        {"a restore into a folder without the files",
         {"layout.dbf.new"},
         "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nERASE\tlayout.dbf.pvr\nERASE\tlayout.dbf.prv\nEND\n",
         {"layout.dbf", "layout.dbf.new"}},
        {"a backup", {"seating.dbf", "seating.dbf.new"}, "KIND\tbackup\nRENAME\tseating.dbf.new\tseating.dbf\nEND\n",
         {"seating.dbf", "seating.dbf.new"}},
        {"a merge",
         {"layout.dbf", "layout.dbt", "layout.olf.new", "layout.olt.new", "temp.dbf", "temp.dbt", "xlayout.dbf"},
         "KIND\tmerge\nWAS\tlayout.olf\t?\nWAS\tlayout.olt\t?\nWAS\tlayout.dbf\t?\nWAS\tLayout.dbt\t?\nRENAME\t"
         "layout.olf.new\tlayout.olf\nRENAME\tlayout.olt.new\tlayout.olt\nRENAME\ttemp.dbf\tlayout.dbf\nERASE\t"
         "layout.dbf.pvr\nRENAME\tTEMP.DBT\tLayout.dbt\nUNDO\tLAYOUT.OLF\tlayout.dbf\nUNDO\t"
         "layout.olt\tlayout.dbt\nERASE\txlayout.dbf\nEND\n",
         {"layout.dbt", "temp.dbt"}},
        {"a delivered table installed",
         {"xformats.dbf"},
         "KIND\tmerge\nWAS\tformats.dbf\t?\nERASE\tformats.dbf.pvr\nRENAME\tXFORMATS.DBF\tformats.dbf\nEND\n",
         {"formats.dbf", "xformats.dbf"}},
        {"the user's tables set aside",
         {"layout.dbf", "layout.dbt", "seating.dbf"},
         "KIND\tmerge\nWAS\tlayout.olf\t?\nWAS\tLAYOUT.OLT\t?\nWAS\tseating.olf\t?\nRENAME\tlayout.dbf\tlayout.olf\n"
         "RENAME\tlayout.dbt\tLAYOUT.OLT\nRENAME\tseating.dbf\tseating.olf\nEND\n",
         {"layout.olt", "layout.dbt"}},
        {"a set-aside undone",
         {"layout.olf", "layout.olt"},
         "KIND\tundo\nRENAME\tlayout.olf\tLAYOUT.DBF\nRENAME\tlayout.olt\tlayout.dbt\nEND\n",
         {"layout.dbf", "layout.olf"}},
        {"an older layout table merged, past its renames",
         {"layout.dbf", "_layout.dbf", "_LAYOUT.DBT", "xlayout.dbf"},
         "KIND\tmerge\nERASE\txlayout.dbf\nERASE\t_layout.dbf\nERASE\t_LAYOUT.DBT\nEND\n",
         {"layout.dbf", "layout.dbf"}},
        {"an install undone", {"formats.dbf"}, "KIND\tundo\nRENAME\tformats.dbf\txformats.dbf\nEND\n",
         {"xformats.dbf", "formats.dbf"}},
        {"a restore undone",
         {"layout.dbf", "layout.dbf.pbk", "layout.dbt.new"},
         "KIND\tundo\nRENAME\tlayout.dbf.pbk\tlayout.dbf\nERASE\tlayout.dbt.new\nERASE\tlayout.dbf.prv\nEND\n",
         {"layout.dbf", "layout.dbf.pbk"}},
        {"a merge undone",
         {"layout.dbf", "layout.dbf.pbk", "temp.dbt"},
         "KIND\tundo\nRENAME\tLAYOUT.DBF.PBK\tlayout.dbf\nERASE\ttemp.dbt\nEND\n",
         {"layout.dbf", "layout.dbf.pbk"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        putFiles(dir.path(), c);
        const FileFolder f(dir.path());
        EXPECT_TRUE(readJournal(f).has_value());
        EXPECT_EQ(recoverJournal(f).how, Recovery::Finished) << f.lastError().toStdString();
        EXPECT_EQ(readAll(f.path(QString::fromUtf8(c.after.first))), c.after.second);
        EXPECT_FALSE(f.exists(kJournal));
    }
}

// The undo journals the program writes, which erase what a run made and
// never used (a restore's staged copies and old copies, the merge's merged
// table and staged old files), are carried out wherever they are found.
TEST(JournalForms, TheProgramsOwnUndoErasuresAreCarriedOut)
{
    dbftest::useMergeNames();
    const Case cases[] = {
        {"a merge undone before its table went in",
         {"temp.dbf", "temp.dbt"},
         "KIND\tundo\nERASE\ttemp.dbf\nERASE\ttemp.dbt\nEND\n"},
        {"a merge undone before its old file went in",
         {"layout.olf.new", "temp.dbf"},
         "KIND\tundo\nERASE\tlayout.olf.new\nERASE\ttemp.dbf\nEND\n"},
        {"a restore undone", {"layout.dbf.new", "layout.dbf.prv"}, "KIND\tundo\nERASE\tlayout.dbf.new\nERASE\tlayout.dbf.prv\nEND\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        putFiles(dir.path(), c);
        const FileFolder f(dir.path());
        EXPECT_TRUE(readJournal(f).has_value());
        const Recovered r = recoverJournal(f);
        EXPECT_EQ(r.how, Recovery::Finished) << f.lastError().toStdString();
        EXPECT_EQ(r.kind, JournalKind::Undo);
        EXPECT_EQ(contents(dir.path()), (std::map<QString, QByteArray>{}));
    }
}

// A journal is written only where it would be read back: steps no writer of
// its kind puts there are refused before anything is written.
TEST(JournalForms, AJournalOfStepsItsKindDoesNotWriteIsNeverWritten)
{
    dbftest::useMergeNames();
    const std::pair<JournalKind, JournalOp> cases[] = {
        {JournalKind::Restore, journal::installDelivered("layout.dbf")},
        {JournalKind::Backup, journal::eraseOldCopy("layout.dbf")},
        {JournalKind::Merge, journal::putStaged("layout.dbf")},
        {JournalKind::Undo, journal::setAside("layout.dbf")},
        {JournalKind::Restore, {JournalOp::Rename, "layout.dbt", "formats.dbf"}},
        // Names that fit a step of the writer, under another step's label:
        // the undo of each step follows from its label.
        {JournalKind::Restore,
         {JournalOp::Rename, "layout.dbf.new", "layout.dbf", 0, JournalStep::SetAside}},
        {JournalKind::Merge, {JournalOp::Rename, "layout.dbf", "layout.olf", 0, JournalStep::PutBackSetAside}},
    };
    for (const auto &[kind, op] : cases) {
        SCOPED_TRACE(op.a.toStdString() + " " + op.b.toStdString());
        QTemporaryDir dir;
        const FileFolder f(dir.path());
        EXPECT_FALSE(writeJournal(f, {op}, kind));
        EXPECT_EQ(f.lastError().toStdString(), "merge.jnl: its steps are not ones Pellandrovick writes");
        EXPECT_EQ(contents(dir.path()), (std::map<QString, QByteArray>{}));
    }
}

} // namespace journal_forms_test
