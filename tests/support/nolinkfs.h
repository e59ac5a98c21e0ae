#pragma once
// File systems that lack the calls a rename without replacing needs, as the
// engine meets them while one of these lives.
#include "platform/dbf/fileio.h"

namespace pvtest {

// Can neither link nor rename without replacing (FUSE exFAT, a
// desktop-mounted share): both calls fail with the error such a file
// system gives.
class NoLinkFileSystem
{
public:
    explicit NoLinkFileSystem(int error) : m_before(pv::dbf::io::setNoReplaceUnsupported(error)) {}
    ~NoLinkFileSystem() { pv::dbf::io::setNoReplaceUnsupported(m_before); }
    NoLinkFileSystem(const NoLinkFileSystem &) = delete;
    NoLinkFileSystem &operator=(const NoLinkFileSystem &) = delete;

private:
    int m_before;
};

// Refuses renameat2's flags but links (NFS).
class NoRenameFlagsFileSystem
{
public:
    explicit NoRenameFlagsFileSystem(int error) : m_before(pv::dbf::io::setRenameFlagsUnsupported(error)) {}
    ~NoRenameFlagsFileSystem() { pv::dbf::io::setRenameFlagsUnsupported(m_before); }
    NoRenameFlagsFileSystem(const NoRenameFlagsFileSystem &) = delete;
    NoRenameFlagsFileSystem &operator=(const NoRenameFlagsFileSystem &) = delete;

private:
    int m_before;
};

} // namespace pvtest
