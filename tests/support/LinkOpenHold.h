#pragma once
// Holds the opening of the library's links (UsbServerC_Start) on the opening thread (the
// Worker's) until released, at most ten seconds: the program reaches a point of its own (a
// paint, a build) before the mouse's link opens and its answers come. The hold goes with the
// object; the thread that opened a link is to be done with it by then.
#include "HIDUsbControl.h"

#include <QThread>

#include <atomic>
#include <cstring>

class LinkOpenHold {
public:
    LinkOpenHold() { HidSim_SetLinkCallHook(&LinkOpenHold::hold, &m_released); }
    ~LinkOpenHold()
    {
        release();
        HidSim_SetLinkCallHook(nullptr, nullptr);
    }
    LinkOpenHold(const LinkOpenHold&) = delete;
    LinkOpenHold& operator=(const LinkOpenHold&) = delete;

    // Safe on any thread.
    void release() { m_released = true; }

private:
    static void hold(const char* name, void* context)
    {
        if (std::strcmp(name, "UsbServerC_Start") != 0)
            return;
        const auto* released = static_cast<const std::atomic<bool>*>(context);
        for (int i = 0; i < 1000 && !released->load(); ++i)
            QThread::msleep(10);
    }

    std::atomic<bool> m_released{false};
};
