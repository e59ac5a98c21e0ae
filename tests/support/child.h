#pragma once
// A step run in a child process, as another user where asked: what it says
// back, and whether it finished at all. A step that hangs (an open of a
// named pipe, say) is stopped after a bound far beyond any real wait, so
// that the test can say so instead of hanging with it.
#include <QByteArray>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace pvtest {

struct SystemUser
{
    uid_t uid;
    gid_t gid;
};

// A user of this system that is not root, by name; nullopt when there is
// none of that name or this process may not act as another user.
std::optional<SystemUser> systemUser(const char *name);

struct ChildOutcome
{
    bool finished = false; // false: still at it when the bound ran out
    QByteArray said;       // what the step returned
};

// Runs step in a forked child, as user when one is given (its group alone),
// and hears what it returns.
ChildOutcome runInChild(const std::function<QByteArray()> &step, std::optional<SystemUser> user = {});

} // namespace pvtest
