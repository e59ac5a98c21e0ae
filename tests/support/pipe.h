#pragma once
// A pipe between a test and a process it forked, to release it or hear from it.
#include <QByteArray>

#include <gtest/gtest.h>

#include <unistd.h>

namespace pvtest {

struct Pipe
{
    int fd[2]{-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fd), 0); }
    ~Pipe()
    {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    void send(const QByteArray &b) const { (void)!::write(fd[1], b.constData(), size_t(b.size())); }
    // Everything sent until the other side closes its end.
    QByteArray receiveAll()
    {
        ::close(fd[1]);
        fd[1] = -1;
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd[0], buf, sizeof buf)) > 0;)
            out.append(buf, n);
        return out;
    }
    // One byte, or 0 when the other side is gone. A side that receives
    // never sends, so its own write end goes first: a peer that ends
    // early, a failed test's parent say, then ends this wait too.
    char receiveOne()
    {
        if (fd[1] >= 0) {
            ::close(fd[1]);
            fd[1] = -1;
        }
        char c = 0;
        return ::read(fd[0], &c, 1) == 1 ? c : 0;
    }
};

} // namespace pvtest
