#include "device/QuitRefusal.h"

#include "common/QuitGate.h"

#include "HIDUsb.h"

#include <atomic>
#include <mutex>

namespace {

// Every open, every arming of the hot-plug watch and every ask of a read holds refusalLock, and
// so does the quit's refusal: one on another thread (a Worker run, the data callback) either
// comes first, and the quit closes or stops it, or finds itself refused.
std::recursive_mutex refusalLock;
std::atomic<bool> linksEnded{false};

}  // namespace

void BeginQuitRefusals()
{
    const std::lock_guard<std::recursive_mutex> lock(refusalLock);
    linksEnded = true;
    StopUsbChanged();
}

void RefuseLibraryCalls()
{
    const std::lock_guard<std::recursive_mutex> lock(refusalLock);
    linksEnded = true;
}

bool DataLinksEnded()
{
    return linksEnded.load();
}

void ResumeDataLinks()
{
    linksEnded = false;
    QuitGate::reopen();
}

bool AskUnlessQuitting(const std::function<void()>& ask)
{
    const std::lock_guard<std::recursive_mutex> lock(refusalLock);
    if (linksEnded.load())
        return false;
    ask();
    return true;
}

bool DeviceOnLine(const QByteArray& path)
{
    return CallUnlessQuitting([&path] { return UsbFinderC_GetDeviceOnLine(path.constData()); }, 0) != 0;
}
