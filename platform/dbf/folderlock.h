#pragma once
// The data folder's lock between copies of the program. Every open and
// every write of a table in the folder holds it shared for its length;
// whatever replaces or copies the set of tables as a whole (restore, the
// start-up merge, backup) holds it alone, so that no other copy opens a
// half-replaced set or writes into a set being copied. Whoever takes it
// anew first finishes or undoes a replacement that was cut short.
#include "platform/dbf/fileio.h"

#include <QString>

#include <functional>

namespace pv::dbf {

// The file in the data folder that carries the lock; it holds no data.
inline const QString kFolderLockFile = QStringLiteral("pvpro.lck");

// The byte of the lock file that a folder's lock is taken on, from the
// folder's own inode number: a snapshot made with hard links (cp -al) names
// the same lock file from another folder, and so locks another byte. Every
// client of a share and every path to a folder sees one inode number, where
// device numbers differ.
off_t folderLockByte(quint64 folderInode);
// Also taken while the lock file has no other name, by every copy alike:
// the one byte that keeps copies out of each other's way when they see the
// folder through views that number it differently (a Samba server's own
// disk and its clients, a share mounted without the server's numbers).
inline constexpr off_t kFolderCommonByte = 0;

// Makes folder the one whose tables take the lock: the program's data
// folder. Tables elsewhere (a backup folder) are not locked. Returns the
// folder guarded until then (empty: none).
QString guardFolder(const QString &folder);
// Whether filePath names a file of the guarded folder.
bool inGuardedFolder(const QString &filePath);

// Called when a wait for another copy begins, with what is waited for, and
// with an empty text when it ends: the program shows that it waits.
using WaitHook = std::function<void(const QString &what)>;
// Returns the hook it replaces.
WaitHook setWaitHook(WaitHook hook);
// Runs the hook, if any; waits call this.
void notifyWait(const QString &what);
// Called for each pause of a wait with its length in milliseconds: the
// program keeps its windows alive meanwhile. Without one the thread sleeps.
using WaitPump = std::function<void(int ms)>;
WaitPump setWaitPump(WaitPump pump);
void pauseForWait(int ms);

// Called with what to tell the user when a replacement of the data files
// that was cut short has been finished or undone by this copy.
using NoticeHook = std::function<void(const QString &text)>;
NoticeHook setNoticeHook(NoticeHook hook);

// Empty while this process holds the folder alone on the file the folder
// still names as its lock, or holds nothing alone. Otherwise why it must
// stop: a lock file removed or replaced meanwhile no longer keeps other
// copies out, so nothing more of the set may be replaced or copied.
QString folderHoldLost();

// Whether the hold was lost because the data folder no longer has its name
// (moved away, or a folder above it renamed), whether another folder was
// put under that name since, and where the folder this process holds is
// now: empty when it cannot be found (deleted since). Looked at while the
// hold lives.
struct HeldFolderMove
{
    bool moved = false;
    QString nowAt;
    bool replaced = false; // something is under the name now
};
HeldFolderMove heldFolderMove();

// How long the lock is waited for before the operation gives up and says
// so, at most: as every wait for another copy, it is part of the one
// bounded wait of a user action (io::BriefWaitBudget).
inline constexpr int kFolderWaitMs = io::kBriefWaitMs;

// Holds the folder lock shared while it lives, when path names a file of
// the guarded folder; otherwise does nothing. Copies nest.
class FolderShare
{
public:
    explicit FolderShare(const QString &filePath);
    ~FolderShare();
    FolderShare(const FolderShare &) = delete;
    FolderShare &operator=(const FolderShare &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // Why the lock could not be had.
    QString error() const { return m_error; }

private:
    bool m_held = false;
    QString m_error;
};

// Holds the folder lock alone, once taken, until it goes.
class FolderHold
{
public:
    FolderHold() = default;
    ~FolderHold();
    FolderHold(const FolderHold &) = delete;
    FolderHold &operator=(const FolderHold &) = delete;

    // Waits up to waitMs while other copies read or write; false, with
    // error(), when they keep on past it or the lock cannot be had at all. A
    // folder that is not guarded, or on a read-only file system where no
    // copy can write, is taken trivially; on the latter, a replacement cut
    // short that no copy can finish there is refused with the reason.
    bool take(const QString &folder, int waitMs = kFolderWaitMs);
    void release();
    QString error() const { return m_error; }

private:
    bool m_held = false;
    QString m_error;
};

} // namespace pv::dbf
