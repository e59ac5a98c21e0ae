#pragma once
// Run-wide state of the program, one value each for the whole process.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace pv::app {

class STANDARDSHELLWINDOW;

// The one main window; null until its creation (post-initialisation
// included) has returned, and null again once it is destroyed.
extern QPointer<STANDARDSHELLWINDOW> OSHELL;
// The splash; reads as null once it has been destroyed.
extern QPointer<QWidget> OSPLASH;
// The edition marker "custom_kvl.txt" exists in the data folder.
extern bool LEDITION;
// "formats.dbf" holds a visible format whose code begins with "C".
extern bool LCUSTOMFORMATS;

// One recently saved layout, as stored: format code (4) and layout name (40),
// blank padding included. An empty position is {" ", " "}.
struct RecentEntry
{
    QString foid;
    QString lode;
    bool isEmpty() const { return lode.trimmed().isEmpty(); }
    friend bool operator==(const RecentEntry &, const RecentEntry &) = default;
};

// The five most recently saved layouts, newest first (empty before the first
// rebuild).
extern QList<RecentEntry> ARECENT;

} // namespace pv::app
