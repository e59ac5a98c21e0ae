#pragma once
// The recent list: the five most recently saved layouts, newest first.
#include "app/globals.h"

#include <QList>

namespace pv::app {

// Builds "last5.ntx" on "DSTAMP+TSTAMP" over "layout.dbf" and walks back
// from the newest record; stops at the first record without a save time.
// Always five entries, empty positions {" ", " "}.
QList<RecentEntry> readLast5();

// The menu caption of an entry: "Auction card - " for card formats ("AU"),
// "Ticket - " for all others, then the trimmed layout name; empty for an
// empty position.
QString recentCaption(const RecentEntry &entry);

} // namespace pv::app
