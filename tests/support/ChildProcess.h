#pragma once
// Runs part of a test in a child process: as another user of the machine, or
// where a limit or a signal must not touch the test process. The child's text
// comes back to the test; one that a signal ended says which.

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testfiles {

// Runs fn in a child process and returns the text it gave, or, when the
// child was ended by a signal, what it had given and "killed by SIGNAME".
// An exception out of fn gives "threw: " and its what() ("threw" when it is
// not a std::exception).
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
        // An exception must not unwind into the test framework's copy in the
        // child; it comes back as the child's text.
        std::string text;
        try {
            text = fn();
        } catch (const std::exception& e) {
            text = std::string("threw: ") + e.what();
        } catch (...) {
            text = "threw";
        }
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

// Another user of the machine, for the tests that need two.
struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;      // the supplementary groups
    std::optional<mode_t> umask{};  // none: the test process's own
};

// Runs fn in a child process (InChild) that is `user`: its real, effective and
// saved ids, its groups and, when it has one, its umask; fn's text comes back.
// A child that could not become the user gives a text that says so. Needs
// root, as the tests have in CI.
inline std::string AsUser(const User& user, const std::function<std::string()>& fn)
{
    return InChild([&] {
        if (::setgroups(user.groups.size(), user.groups.data()) != 0 ||
            ::setresgid(user.gid, user.gid, user.gid) != 0 ||
            ::setresuid(user.uid, user.uid, user.uid) != 0)
            return "could not become user " + std::to_string(user.uid);
        if (user.umask)
            ::umask(*user.umask);
        return fn();
    });
}

// Sets this process's file size limit (ulimit -f) to `bytes`, as a user's
// shell would, for a child of InChild: the hard limit stays. False when the
// system refuses it (errno tells why).
inline bool LimitFileSize(rlim_t bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace testfiles
