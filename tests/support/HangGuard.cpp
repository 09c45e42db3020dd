/*
 * Construction starts a watcher thread that waits up to `limitMs` for the destructor to set
 * m_done. If the limit passes first, the thread prints a QtTest-style FAIL line and ends the whole
 * process at once.
 */
#include "support/HangGuard.h"

#include <QtTest>

#include <chrono>
#include <cstdio>
#include <unistd.h>

HangGuard::HangGuard(const QByteArray& what, int limitMs)
{
    const QByteArray tag = QTest::currentDataTag() ? QByteArray("(") + QTest::currentDataTag() + ")" : QByteArray();
    const QByteArray line = QByteArray("FAIL!  : ") + QTest::currentTestFunction() + tag + " " + what + " had not ended after " + QByteArray::number(limitMs)
        + " ms: a wait without limit\n";
    m_watch = std::thread([this, line, limitMs] {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate covers spurious wakeups and a notify sent before this wait began.
        if (m_ended.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_done; }))
            return;
        // The test's own thread is stuck: nothing of it can be waited for, only the line said.
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        ::_exit(1);
    });
}

HangGuard::~HangGuard()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_done = true;
    }
    m_ended.notify_all();
    m_watch.join();
}
