#pragma once
// A file name as the program stores it: "\" and "/" both separate folders,
// a drive letter is accepted and ignored on this system, and a name without a
// folder lies in the data folder (the working folder). Names resolve without
// regard to case: "LAYOUT.DBF" finds "layout.dbf".
#include <QString>

#include <functional>

namespace pv::dbf {

class FILESPEC
{
public:
    FILESPEC() = default;
    FILESPEC(const QString &name); // NOLINT: implicit, so a plain name serves wherever a file is asked for

    QString DRIVE() const;     // "D:" or empty
    QString PATH() const;      // folder with a trailing separator, or empty
    QString FILENAME() const;  // without extension
    QString EXTENSION() const; // with the dot, or empty
    QString FULLPATH() const;  // as given, completed with drive/folder
    void setDRIVE(const QString &drive);
    void setPATH(const QString &path);
    void setFILENAME(const QString &name);

    // The file's path on this system: separators turned, drive dropped, the
    // data folder prefixed for a bare name, and an existing file of the same
    // name in another case preferred.
    QString localPath() const;
    bool FIND() const; // the file exists

private:
    QString m_drive, m_path, m_name, m_ext;
};

// True if the named file exists (case-insensitive in its folder).
bool File(const QString &name);
QString CurDrive();
QString CurDir();
// Resolves a name to an existing file regardless of case; returns the
// path as given (with separators turned) when none exists. Its last part is
// spelled as its folder lists it (listedPath).
QString resolvePath(const QString &name);
// A file has one name to the program: the spelling its folder lists. On a
// case-insensitive file system served through FUSE each spelling may be an
// inode of its own, and a lock taken through one is not seen through
// another. This is path with its last part as listed: as given when listed
// so, else the one entry equal to it without regard to case, else as given
// (a new file takes the program's spelling). In a folder that can be
// entered but not listed, the one spelling tried that is there, or the
// program's own, lower case, where the folder answers to every spelling or
// to none. *twin gets another listed entry that differs from it only in
// case (a case-sensitive folder holding both), empty when there is none. It
// reads the folder: call it where a file is opened or made, not at every
// read.
QString listedPath(const QString &path, QString *twin = nullptr);
// Whether anything is at path, a link not followed. In a folder that can be
// entered but not listed, a name counts only where an open does not say it
// is gone: FUSE exFAT keeps answering lstat for another spelling of a file
// erased or renamed a moment ago.
bool nameThere(const QString &path);
// For tests: asked before a name found by lstat in a folder that cannot be
// listed is opened; true makes the open say the file is gone, as FUSE exFAT
// says of a spelling of a file erased a moment ago. Returns the hook it
// replaces.
std::function<bool(const QString &path)> setGoneAtOpenHook(std::function<bool(const QString &path)> hook);
// The absolute path with every folder spelled as its parent lists it (as
// listedPath spells a name in a folder that cannot be listed).
QString listedFolderPath(const QString &path);

} // namespace pv::dbf
