#pragma once
// A test function whose code may wait without limit when the program is at fault (a settings
// write that waits for a lock for ever): the guard ends the test program with a FAIL line that
// names the test function and what it waited for once `limitMs` have passed, instead of a hang
// that only CTest's time-out ends, with nothing said.
#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>

class HangGuard {
public:
    HangGuard(const QByteArray& what, int limitMs);
    ~HangGuard();

    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;
};
