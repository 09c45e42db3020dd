#include "device/DataLink.h"
#include "device/RepairRecords.h"

#include "common/BlockingDelivery.h"
#include "common/Registry.h"
#include "device/CurrentDevice.h"
#include "device/DataCallback.h"
#include "device/DeviceCache.h"
#include "device/WorkingImage.h"

#include "HIDUsb.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::atomic<unsigned> closes{0};
// Every open, every arming of the hot-plug watch and every ask of a read holds openLock, and so
// does the quit's refusal: one on another thread (a Worker run, the data callback) either comes
// first, and the quit closes or stops it, or finds itself refused.
// Recursive: a call made under it may lead to another (a library hook, a helper that asks).
std::recursive_mutex openLock;
std::atomic<bool> linksEnded{false};
std::mutex askLock;
FullReadAsk lastAsk;
std::atomic<unsigned> imagesSent{0};
unsigned reaskedIn = ~0u;

// Only the GUI thread serves the blocking deliveries; a device thread waiting here would
// make every delivery give up for nothing.
std::unique_ptr<BlockingDelivery::WaitScope> scopeOnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return std::make_unique<BlockingDelivery::WaitScope>();
    return nullptr;
}

}  // namespace

int OpenDataLink(const QByteArray& path)
{
    const std::lock_guard<std::recursive_mutex> lock(openLock);
    if (linksEnded.load())
        return 0;
    WorkingImageLinkOpened(path);
    const auto scope = scopeOnGuiThread();
    return UsbServerC_Start(path.constData(), path.constData(), OnUsbData);
}

void CloseDataLink()
{
    WorkingImageLinkClosed();
    // The program is done with this mouse for now: its cache holds all it took.
    FlushDeviceCache();
    ++closes;
    const auto scope = scopeOnGuiThread();
    UsbServer_Exit();
}

void BeginQuitRefusals()
{
    const std::lock_guard<std::recursive_mutex> lock(openLock);
    linksEnded = true;
    StopUsbChanged();
}

void EndDataLinks()
{
    {
        const std::lock_guard<std::recursive_mutex> lock(openLock);
        linksEnded = true;
    }
    // Outside the lock: the library's close waits for an answer being delivered.
    CloseDataLink();
    // No answer comes after the close: what the callbacks handed over is written now.
    MakeHandedOverRecordChanges();
    Registry::writeHandedOver();
}

void ArmHotPlugWatch(UsbChangedCallback call, int settleMs)
{
    const std::lock_guard<std::recursive_mutex> lock(openLock);
    if (!linksEnded.load())
        StartUsbChanged(call, settleMs);
}

bool DataLinksEnded()
{
    return linksEnded.load();
}

void ResumeDataLinks()
{
    linksEnded = false;
}

int OpenPairingLink(const QByteArray& path, UsbDataCallback callback)
{
    const std::lock_guard<std::recursive_mutex> lock(openLock);
    if (linksEnded.load())
        return 0;
    // The pairing link replaces the data link: as a close, the image is no longer loaded and
    // no full read is asked of it until the data link opens again.
    WorkingImageLinkClosed();
    ++closes;
    const auto scope = scopeOnGuiThread();
    return UsbServerC_Start(path.constData(), path.constData(), callback);
}

unsigned DataLinkGeneration()
{
    return WorkingImageLinkGeneration();
}

unsigned DataLinkCloseCount()
{
    return closes.load();
}

bool AskUnlessQuitting(const std::function<void()>& ask)
{
    const std::lock_guard<std::recursive_mutex> lock(openLock);
    if (linksEnded.load())
        return false;
    ask();
    return true;
}

bool DeviceOnLine(const QByteArray& path)
{
    return CallUnlessQuitting([&path] { return UsbFinderC_GetDeviceOnLine(path.constData()); }, 0) != 0;
}

void RequestFullRead()
{
    AskUnlessQuitting([] {
        {
            std::lock_guard<std::mutex> lock(askLock);
            const unsigned generation = DataLinkGeneration();
            const DeviceAllInfo device = CurrentDeviceRecord();
            if (!WorkingImageLinkCurrent() || DataLinkGeneration() != generation)
                return;
            lastAsk.generation = generation;
            lastAsk.cacheName = DeviceCacheFileName(device.cid, device.mid);
            lastAsk.imagesSent = imagesSent.load();
            lastAsk.runRequests = RunRequests();
        }
        UsbServer_ReadAllFlashData();
    });
}

void NoteImageSent()
{
    ++imagesSent;
}

unsigned ImagesSent()
{
    return imagesSent.load();
}

FullReadAsk LastFullReadAsk()
{
    std::lock_guard<std::mutex> lock(askLock);
    return lastAsk;
}

bool RequestFullReadOncePerLink()
{
    {
        std::lock_guard<std::mutex> lock(askLock);
        const unsigned generation = DataLinkGeneration();
        if (reaskedIn == generation || !WorkingImageLinkCurrent())
            return false;
        reaskedIn = generation;
    }
    RequestFullRead();
    return true;
}
