#pragma once

#include <signal.h>
#include <time.h>

// Keeps a write's SIGXFSZ from ending the program: a write past the file size
// limit (ulimit -f) then fails with EFBIG, as a full disk fails with ENOSPC, and
// is handled as any failed write. The kernel sends the signal to the thread that
// wrote, so it is blocked for the calling thread only, while the object lives, and
// one that a write raised meanwhile is taken before the old mask comes back. The
// disposition of the signal is left alone, so that other threads and the programs
// this one starts see the signal as they would without it. A thread that had the
// signal blocked already keeps its mask and whatever is pending for it.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGXFSZ);
        m_blocked = ::pthread_sigmask(SIG_BLOCK, &m_set, &m_old) == 0;
    }
    ~FileSizeSignalHeld()
    {
        if (!m_blocked || sigismember(&m_old, SIGXFSZ))
            return;  // blocked before: what is pending is the caller's
        const timespec none{};
        while (::sigtimedwait(&m_set, nullptr, &none) == SIGXFSZ) {
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_blocked = false;
};
