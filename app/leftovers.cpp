#include "app/leftovers.h"

#include "seating/setupfiles.h"
#include "tools/backup.h"

namespace pv::app {

void discardDataFolderLeftovers(const pv::dbf::FileFolder &f)
{
    using pv::dbf::discardLeftovers;
    // The tables and memos the program writes, each kept while it is open.
    discardLeftovers(f, pv::tools::backupSet()
                            + QStringList{QStringLiteral("sysset.dbf"), QStringLiteral("SEATLIST.DBF"),
                                          // the start-up merge's scratch
                                          QStringLiteral("nustru.dbf"), QStringLiteral("nustru.dbt"),
                                          pv::dbf::mergeNames().mergedBase + QStringLiteral(".dbf"),
                                          pv::dbf::mergeNames().mergedBase + QStringLiteral(".dbt")});
    // Indexes, kept while the table they are built on is open.
    discardLeftovers(f, {QStringLiteral("dt.ntx"), QStringLiteral("last5.ntx")}, QStringLiteral("layout.dbf"));
    discardLeftovers(f, {QStringLiteral("lname.ntx")}, QStringLiteral("nustru.dbf"));
    pv::seating::discardSetupScratch(f.dir());
}

} // namespace pv::app
