#pragma once
// File helpers shared by the engine's parts: whole reads and writes at an
// offset, open-file-description locks and the lock layout, atomic replace.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace pv::dbf::io {

// Locks live far beyond any real data so that other tools can still read
// the locked bytes of the file.
constexpr off_t kLockBase = 1000000000;
constexpr off_t kOpenByte = kLockBase;       // shared: read lock, exclusive: write lock
constexpr off_t kAppendByte = kLockBase + 1; // held while the record count changes
constexpr off_t kRecordBase = kLockBase + 2; // + record number
constexpr off_t kJournalByte = kLockBase - 1; // held while a record rewrite is logged and made
constexpr off_t kReplaceByte = kLockBase - 2; // held while the file is swapped for a new one
constexpr off_t kMemoAllocByte = kLockBase;  // in the .dbt
constexpr int kBlock = 512;
// The longest memo read or written; past it a memo is damage. It also bounds
// how far past the end of a memo file a writer's claim can reach.
constexpr qint64 kMaxMemo = qint64(4) << 20;

bool setLock(int fd, short type, off_t start, off_t len);
// Retries until the lock is had or waitMs have passed, or what the user
// action under way has left to wait (see BriefWaitBudget); a wait the user
// would notice goes to the wait hook with what. False with errno EAGAIN
// when the time ran out.
bool waitForLock(int fd, short type, off_t start, off_t len, int waitMs, const QString &what);
// Others hold these locks only while they write, but a slow disk or share
// can make that seconds.
inline constexpr int kBriefWaitMs = 15000;
bool lockBriefly(int fd, off_t start);
// Waits for a lock of that type on the byte at start as lockBriefly does.
bool waitBriefly(int fd, short type, off_t start, const QString &what);
// One user action waits for other copies kBriefWaitMs in all, however many
// of their locks it meets, the data folder's included: while one of these
// lives, each wait gets what the waits before it left of that time. An
// inner one adds nothing; a wait outside any is an action of its own. The
// main window keeps one while it lives, begun afresh at each key or click
// of the user's (newUserAction), so that a question answered in between
// does not use it up.
class BriefWaitBudget
{
public:
    BriefWaitBudget();
    explicit BriefWaitBudget(int ms);
    ~BriefWaitBudget();
    BriefWaitBudget(const BriefWaitBudget &) = delete;
    BriefWaitBudget &operator=(const BriefWaitBudget &) = delete;
};
// The user pressed a key or a button: the waits that follow belong to a
// new action.
void newUserAction();
// For tests: a user action waits ms in all instead of kBriefWaitMs, and no
// wait lasts longer (0: as the program does). Returns the length it replaces.
int setActionWaitMs(int ms);
// True when a server, of this process or another, has the table open.
bool heldOpen(const QString &tablePath);
// Whether a description other than fd's holds a lock on the byte at start
// that a lock of that type would conflict with.
bool othersHold(int fd, short type, off_t start);
qint64 readAt(int fd, char *buf, qint64 n, qint64 off); // bytes read
bool writeAt(int fd, const char *buf, qint64 n, qint64 off);
// Writes over bytes the file already has, or cuts it to size, as the fault
// hook allows: a full disk does not stop these, a failing one does.
bool overwriteAt(int fd, const char *buf, qint64 n, qint64 off);
bool truncate(int fd, qint64 size);
// fsync, as the fault hook allows.
bool sync(int fd);
// FNV-1a of n bytes: the engine's own records of its files carry one.
quint32 checksum(const char *p, qsizetype n);
// What the system said about the last failed call.
QString systemError();
// ": " and what the system said about the last failed call, or nothing.
QString reason();
qint64 fileSize(int fd);
// Block number in a memo field, 0 for none or nonsense.
quint32 memoPointer(const char *p);
// The file beside path with another extension, in the case of path's own.
QString withExt(const QString &path, const QString &ext);
// Writes data to a new file beside path and renames it into place. The new
// file is named path + kReplaceTemp + six random characters, so that one
// left by a crash is known for what it is.
inline constexpr char kReplaceTemp[] = ".~";
// With heldFd, the new file is kept open read-write and its kOpenByte and
// kReplaceByte are write-locked before it is renamed into place, so that no
// other copy opens it before the caller has it; *heldFd is the caller's to
// close. Without sync, nothing is forced to the disk (a file that is rebuilt
// whenever it is needed).
bool replaceFile(const QString &path, const QByteArray &data, mode_t mode, int *heldFd = nullptr,
                 bool sync = true);
// The same in two steps, for a file another writer fills by name: a new
// empty file beside path, named as replaceFile names its own (empty when it
// cannot be made), and, once written, the step that syncs it, gives it mode
// and renames it into place, or removes it when that fails.
QString newReplacement(const QString &path);
bool renameIntoPlace(const QString &replacement, const QString &path, mode_t mode);
// The mode for a file that takes the place of path: that of the plain file
// there; for none, that of the lock file of its folder, which every user of
// a shared folder may write; else 0644.
mode_t modeOf(const QString &path);
// Gives fd, a file of ours about to take the place of path, mode and, where
// this process may, the group of the plain file at path, so that whoever
// could write the old file can write the new one. False when the mode
// could not be set.
bool givePermissions(int fd, const QString &path, mode_t mode);

// Any name in a shared folder may have been planted by another user: a link
// out of the folder, a named pipe that blocks whoever opens it, a second
// name of a file elsewhere. The program's own files (journals, logs, staged
// copies) are plain files with one name; a data file (a table, memo, index
// or backup file) may also have other names, as snapshots and deduplicating
// tools make them: it is read like any file, and made a file of its own
// before it is written (DbTable). A file the program makes itself may get
// other names the same way (a snapshot of the folder): OwnLinked reads it
// as the program's own, but only when this user or the folder's owner owns
// it; such a file is never written through, only replaced or removed by
// name. Which a name must be:
enum class Names { One, Several, OwnLinked };
// Why the file at path is not one the program opens, as the user is told
// it; empty when it is one, or when nothing is there.
QString notOwn(const QString &path, Names names = Names::One);
// Opens such a file with flags (O_RDONLY or O_RDWR), never through a link
// and never waiting on a pipe; -1 for anything else, with errno set and
// *why, when given, saying why.
int openOwn(const QString &path, int flags, QString *why = nullptr, Names names = Names::One);
// Whether the open file has names besides the one it was opened by.
bool hasOtherNames(int fd);
// The same for the plain file at path, not following a link.
bool hasOtherNames(const QString &path);
// Makes path a new empty file of mode, open for reading and writing:
// whatever stands under the name is removed first and the file created
// exclusively, so nothing found there is written through or reused. -1 as
// openOwn says.
int createOwn(const QString &path, mode_t mode, QString *why = nullptr);
// Makes the folder path where nothing has that name, as umask allows; true
// when a folder is there afterwards. Nothing found under the name is
// followed or changed: for a file or a link there errno is EEXIST, and *why
// says, as for any other failure, what kept the folder from being made.
bool makeFolder(const QString &path, QString *why);
// Renames from to to where nothing has that name; false with errno EEXIST
// when something has. Where the file system can neither rename without
// replacing nor link (FUSE exFAT, desktop-mounted shares), it looks and then
// renames plainly: for a caller that keeps every other writer of the name out
// meanwhile.
bool renameNew(const QString &from, const QString &to);
// For tests: both calls fail with error (EPERM, EINVAL...), as such a file
// system fails them; 0: as the system answers. Returns the one it replaces.
int setNoReplaceUnsupported(int error);
// For tests: only renameat2's flags fail with error, as NFS fails them,
// while link() works. Returns the one it replaces.
int setRenameFlagsUnsupported(int error);
// The header's YY MM DD of last change.
QByteArray dateBytes();
// Puts today's date and the record count into a table header.
void stampHeader(QByteArray &header, quint32 count);

} // namespace pv::dbf::io
