#include "ui/ExitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, which may run on any thread; lock-free atomics
// are safe to use there.
std::atomic<int> g_writeFd{-1};
std::atomic<int> g_count{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_previous[std::size(kSignals)];

// Async-signal-safe calls only: write, signal, raise.
extern "C" void OnExitSignal(int sig)
{
    if (g_count.fetch_add(1) > 0) {
        // The second one: the program is not to wait for anything any more.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    const int fd = g_writeFd.load();
    if (fd >= 0 && ::write(fd, &byte, 1) != 1) {
        // A full pipe already holds a signal; nothing else can be done here.
    }
    errno = savedErrno;
}

}  // namespace

ExitSignals::ExitSignals(QObject* parent)
    : QObject(parent)
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_count = 0;
    g_writeFd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ExitSignals::OnReadable);

    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    // System calls that a signal interrupts go on, on every thread.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal that the program was started to ignore (nohup) stays ignored.
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) == 0 &&
            g_previous[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

ExitSignals::~ExitSignals()
{
    if (m_pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void ExitSignals::OnReadable()
{
    unsigned char byte = 0;
    while (::read(m_pipe[0], &byte, 1) == 1) {
        if (m_received == 0) {
            m_received = byte;
            emit received(byte);
        }
    }
}

void ExitSignals::EndByReceivedSignal()
{
    if (m_received == 0)
        return;
    std::signal(m_received, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, m_received);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(m_received);
}
