#pragma once
// The run-wide data conventions and the start-up flags, free of windows.
#include <QDate>
#include <QString>

namespace pv::app {

// Fixes the conventions that hold for the whole run: "." decimals, ","
// thousands, 24-hour times, no locale lookup. Dates go through the two
// functions below.
void applyRunConventions();

// "MM/DD/YY" with the two-digit year read in 2000-2099; four-digit years are
// taken as given. Invalid text gives an invalid date.
QDate readShortDate(const QString &text);
// The date as "MM/DD/YY".
QString showShortDate(const QDate &date);
// The time of day as "hh:mm:ss", 24-hour.
QString showTime(const QTime &time);

// Makes startedIn, the folder the program was started in by whatever name
// it was reached, the working folder and the data folder (default folder of
// every bare file name), spelled as the folders above list it, and returns
// it so spelled.
QString establishDataFolder(const QString &startedIn);

// True when the edition marker file exists in the data folder; its content
// does not count.
bool editionMarkerPresent();

// True when "formats.dbf" exists and holds a visible record whose FOID
// begins with "C"; deleted records do not count.
bool customFormatsPresent();
// What keeps the data files of the current folder that are there from
// being opened (a link or a pipe under a table's name), one line each;
// empty when nothing does.
QString dataFilesNotOpened();

} // namespace pv::app
