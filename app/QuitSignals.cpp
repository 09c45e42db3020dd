#include "app/QuitSignals.h"

#include "common/HeldSteps.h"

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
// The GUI thread has taken the request up.
std::atomic<bool> takenUp{false};

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : QuitSignalNumbers)
        sigaction(number, &action, nullptr);
}

// Async-signal-safe: a write and the default handlers back, nothing else. The byte is the
// signal's number, for the watcher's line.
void onQuitSignal(int number)
{
    const int savedErrno = errno;
    setHandler(SIG_DFL);
    const char byte = char(number);
    for (const std::atomic<int>* end : {&wakeFd, &watchFd}) {
        const int fd = end->load();
        if (fd >= 0)
            [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// The watcher's byte: a quit signal's number, 0 for the end of the QuitSignals object; -1 for none.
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

const char* signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a quit signal";
    }
}

// Appends text to the line at `at`, never past `end`.
char* append(char* at, const char* end, const char* text)
{
    while (*text && at < end)
        *at++ = *text++;
    return at;
}

char* appendNumber(char* at, const char* end, int number)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < int(sizeof digits));
    while (count > 0 && at < end)
        *at++ = digits[--count];
    return at;
}

// Async-signal-safe where it ends the process: the GUI thread may hold any lock meanwhile (the
// allocator's too), so the line is put together without one.
void watchTheQuit(int fd)
{
    int byte = -1;
    while (byte < 0)
        byte = readWatchByte(fd, -1);
    if (byte == 0)
        return;
    const int signalNumber = byte;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(QuitSignals::GraceMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (readWatchByte(fd, int(left.count())) == 0)
            return;
    }
    // Cut short, the quit did not do all it had to: a fault, never a success.
    const int status = QuitSignals::cutShortStatus(signalNumber);
    char line[256];
    const char* end = line + sizeof line - 1;
    char* at = append(line, end, "the quit that ");
    at = append(at, end, signalName(signalNumber));
    at = append(at, end, " asked for had not ended ");
    at = appendNumber(at, end, QuitSignals::GraceMs / 1000);
    // The step it cuts: what the GUI thread is held in.
    if (const char* step = HeldSteps::innermost()) {
        at = append(at, end, " s later, held in ");
        at = append(at, end, step);
    } else {
        at = append(at, end, takenUp.load() ? " s later, held outside its steps" : " s later, the window never having taken it up");
    }
    at = append(at, end, ": the program ends now, with status ");
    at = appendNumber(at, end, status);
    *at++ = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size_t(at - line));
    ::_exit(status);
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
    if (!woken)
        return;
    takenUp.store(true);
    const HeldSteps::Scope step("the close of the window");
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
