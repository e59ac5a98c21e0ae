/*
 * Runs a test step in a forked child, optionally after switching to another user's uid and gid
 * with no supplementary groups, and collects the bytes the step returns through a pipe. The parent
 * reads until end of file or until a 120-second bound runs out. Reaching end of file marks the
 * outcome finished; otherwise the child is killed. Either way the child is reaped with waitpid.
 * systemUser supplies the identity, and yields nothing unless the process runs as root and the
 * named user exists and is not root.
 */
#include "tests/support/child.h"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pvtest {

namespace {

// A step of these tests takes well under a second; a hang takes forever.
constexpr auto kBound = std::chrono::seconds(120);

// Loops until the whole buffer is written, resuming after short writes and EINTR. It gives up
// silently on any other error or on a zero-byte write.
void sendAll(int fd, const QByteArray &b)
{
    for (qsizetype done = 0; done < b.size();) {
        const ssize_t n = ::write(fd, b.constData() + done, size_t(b.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

std::optional<SystemUser> systemUser(const char *name)
{
    const passwd *p = ::getpwnam(name);
    if (!p || p->pw_uid == 0 || ::geteuid() != 0)
        return std::nullopt;
    return SystemUser{p->pw_uid, p->pw_gid};
}

ChildOutcome runInChild(const std::function<QByteArray()> &step, std::optional<SystemUser> user)
{
    int fd[2];
    if (::pipe(fd) != 0)
        return {true, "no pipe"};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fd[0]);
        ::close(fd[1]);
        return {true, "no fork"};
    }
    if (child == 0) {
        ::close(fd[0]);
        // The order matters: setgroups and setgid need root, so they must come before setuid gives
        // it up. A failure is sent as the step's output, so the parent sees it in said.
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0))
            sendAll(fd[1], "could not act as another user");
        else
            sendAll(fd[1], step());
        ::_exit(0);
    }
    ::close(fd[1]);
    ChildOutcome out;
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (;;) {
        // The remaining time is recomputed on each pass, so output that arrives in pieces still
        // shares one 120-second bound.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        // r == 0 means the bound ran out, which leaves finished false.
        if (r <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(fd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file comes only because the parent closed its own write end before reading. A
        // read error is also counted as finished.
        if (n <= 0) {
            out.finished = true;
            break;
        }
        out.said.append(buf, n);
    }
    ::close(fd[0]);
    // Only a child still running past the bound is killed. The waitpid below reaps it in both
    // cases.
    if (!out.finished)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

} // namespace pvtest
