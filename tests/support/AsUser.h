#pragma once
// Another user of the machine, for the tests that need two: a function run in a
// child process that has become that user, with a umask of its own. Becoming
// another user needs root, as the tests have in CI.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testusers {

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // the supplementary groups
    mode_t umask = 022;
};

// Runs fn in a child process that is `user` (real, effective and saved ids)
// and gives fn's text back; a child that could not become the user gives a
// text that says so, and one that ended without a word "(no answer)".
inline std::string AsUser(const User& user, const std::function<std::string()>& fn)
{
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "no child process";
    if (pid == 0) {
        ::close(out[0]);
        const bool became = ::setgroups(user.groups.size(), user.groups.data()) == 0 &&
                            ::setresgid(user.gid, user.gid, user.gid) == 0 &&
                            ::setresuid(user.uid, user.uid, user.uid) == 0;
        ::umask(user.umask);
        const std::string text =
            became ? fn() : "could not become user " + std::to_string(user.uid);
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
    return text.empty() ? "(no answer)" : text;
}

}  // namespace testusers
