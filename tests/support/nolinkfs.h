#pragma once
// A file system that can neither link nor rename without replacing (FUSE
// exFAT, a desktop-mounted share), as the engine meets it while one of these
// lives: both calls fail with the error such a file system gives.
#include "platform/dbf/fileio.h"

namespace pvtest {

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

} // namespace pvtest
