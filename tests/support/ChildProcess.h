#pragma once
// Runs part of a test in a child process: as another user of the machine, or
// where a limit or a signal must not touch the test process. The child's text
// comes back to the test; one that a signal ended says which.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testfiles {

// Runs fn in a child process and returns the text it gave, or, when the
// child was ended by a signal, what it had given and "killed by SIGNAME".
inline std::string InChild(const std::function<std::string()>& fn)
{
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "no child process";
    if (pid == 0) {
        ::close(out[0]);
        const std::string text = fn();
        const ssize_t written = ::write(out[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        text += std::string("killed by SIG") + ::sigabbrev_np(WTERMSIG(status));
    return text;
}

// Runs fn in a child process that has become the user uid of group gid and
// the supplementary groups, as another user of the machine; fn's text comes
// back. Needs root.
inline std::string AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                          const std::function<std::string()>& fn)
{
    return InChild([&] {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0)
            return std::string("could not become user ") + std::to_string(uid);
        return fn();
    });
}

}  // namespace testfiles
