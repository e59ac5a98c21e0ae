#pragma once
// Scanning over SANE: the list of scanners and one acquisition of one frame
// into a 32-bit image. Failures come back as the program's scan error codes.
#include <QImage>
#include <QList>
#include <QString>

namespace pv::scan {

// The program's scan error codes and their messages.
enum ScanError {
    SourceManagerFailed = 0,  // SANE cannot be initialised
    OpenSourceFailed = 1,     // the device cannot be opened
    EnableSourceFailed = 2,   // the scan cannot be started or read
    AllocationFailed = 100,   // the picture would be too large
};
QString errorText(int code);

struct Device
{
    QString name;    // what acquire() takes ("test:0")
    QString label;   // vendor, model and kind, for a chooser
};

// The scanners attached to this computer; empty when SANE cannot be
// initialised or finds none. Network scanners are not searched for.
QList<Device> devices();
// True when at least one scanner is there.
bool available();

struct Acquired
{
    QImage image;  // Format_RGB32 on success
    int error = -1; // a ScanError when image is null
};

// Scans one picture from the named device.
Acquired acquire(const QString &deviceName);

} // namespace pv::scan
