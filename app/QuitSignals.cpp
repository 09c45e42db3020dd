#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const int QuitSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> wakeFd{-1};
std::atomic<int> watchFd{-1};

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : QuitSignalNumbers)
        sigaction(number, &action, nullptr);
}

// Async-signal-safe: a write and the default handlers back, nothing else.
void onQuitSignal(int)
{
    const int savedErrno = errno;
    setHandler(SIG_DFL);
    const char byte = 1;
    for (const std::atomic<int>* end : {&wakeFd, &watchFd}) {
        const int fd = end->load();
        if (fd >= 0)
            [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// The watcher's byte: 1 for a quit signal, 0 for the end of the QuitSignals object; -1 for none.
int readWatchByte(int fd, int timeoutMs)
{
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, timeoutMs);
    if (ready == 0)
        return -1;
    char byte = 0;
    const ssize_t got = ready > 0 ? ::read(fd, &byte, 1) : -1;
    if (got < 0 && errno == EINTR)
        return readWatchByte(fd, timeoutMs);
    return got == 1 ? byte : 0;  // a closed pipe or an error: no more watching
}

// Async-signal-safe where it ends the process: the GUI thread may hold any lock meanwhile.
void watchTheQuit(int fd)
{
    int byte = -1;
    while (byte < 0)
        byte = readWatchByte(fd, -1);
    if (byte == 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(QuitSignals::GraceMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (readWatchByte(fd, int(left.count())) == 0)
            return;
    }
    static const char line[] = "the quit did not end within its time: the program ends now\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(0);
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    wakeFd.store(ends[1]);
    // The watcher's end blocks; the handler's end never does.
    if (::pipe2(m_watchEnds, O_CLOEXEC) == 0) {
        ::fcntl(m_watchEnds[1], F_SETFL, O_NONBLOCK);
        watchFd.store(m_watchEnds[1]);
        m_watcher = std::thread(watchTheQuit, m_watchEnds[0]);
    }
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    setHandler(onQuitSignal);
}

QuitSignals::~QuitSignals()
{
    setHandler(SIG_DFL);
    const int writeEnd = wakeFd.exchange(-1);
    if (m_watcher.joinable()) {
        watchFd.store(-1);
        const char end = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_watchEnds[1], &end, 1);
        m_watcher.join();
        ::close(m_watchEnds[0]);
        ::close(m_watchEnds[1]);
    }
    delete m_notifier;
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (m_readEnd >= 0)
        ::close(m_readEnd);
}

void QuitSignals::drain()
{
    char bytes[16];
    bool woken = false;
    while (::read(m_readEnd, bytes, sizeof bytes) > 0)
        woken = true;
    if (woken)
        emit quitRequested();
}

void QuitSignals::closeOnRequest(QWidget* window)
{
    // The close does the program's own quit; the exit then ends every event loop, also when
    // another window (a dialog left open) would keep the application running after the close.
    connect(this, &QuitSignals::quitRequested, window, [window] {
        window->close();
        QCoreApplication::exit(0);
    });
}
