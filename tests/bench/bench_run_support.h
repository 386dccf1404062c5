// bench-run as a child process of the tests: a whole call with its exit code and
// both outputs, or a run that the test reads line by line and ends with a signal.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace benchruntest {

inline std::string benchRunPath()
{
    return std::string(KORVANE_BIN_DIR) + "/bench-run";
}

// What bench-run prints after a bad argument, and first of all under --help.
inline const std::string kUsage =
    "usage: bench-run --list\n"
    "       bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] NAME...\n"
    "       bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] --all\n"
    "       bench-run --help\n";

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs "bench-run ARGS" through the shell and waits for it.
inline RunResult benchRun(const std::string& args)
{
    const std::string errFile =
        testing::TempDir() + "bench_run_" + std::to_string(getpid()) + ".err";
    const std::string cmd = "'" + benchRunPath() + "' " + args + " 2>'" + errFile + "'";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        r.out += buf;
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    std::remove(errFile.c_str());
    return r;
}

// bench-run started with `args`, its standard output a pipe to this process. It
// starts with SIGPIPE at its default action, or ignored.
class StartedRun {
public:
    explicit StartedRun(const std::vector<std::string>& args, bool ignoreSigpipe = false)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        const std::string program = benchRunPath();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~StartedRun() { end(SIGKILL); }
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;

    bool started() const { return pid_ > 0 && out_ >= 0; }
    pid_t pid() const { return pid_; }

    // The next line of its output, without the newline; empty at the end.
    std::string readLine()
    {
        std::string line;
        char c;
        while (read(out_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Sends the signal and gives the wait status.
    int end(int sig)
    {
        int status = 0;
        if (pid_ > 0) {
            kill(pid_, sig);
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        closeOutput();
        return status;
    }

    // Closes this end of the output, as a reader that has read enough does
    // (head -n 1), and gives the wait status once the run has ended of itself.
    int closeOutputAndWait()
    {
        closeOutput();
        int status = 0;
        if (pid_ > 0) {
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return status;
    }

private:
    void closeOutput()
    {
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace benchruntest
