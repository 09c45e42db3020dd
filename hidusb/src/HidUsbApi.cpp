// The 37 functions the program calls, answered by the simulated devices.
#include "HIDUsb.h"

#include "ImageCodec.h"
#include "SimState.h"

#include <cstring>
#include <string>
#include <vector>

using namespace hidsim;

namespace {

// The longest UsbServer_Exit waits for the closing link's callbacks before it logs that it gave
// up.
constexpr int CloseWaitMs = 1000;

// Log lines format paths with %s, so a null pointer is printed as "(null)" instead.
const char* safe(const char* text)
{
    return text ? text : "(null)";
}

// The finders' answer belongs to the library until the next find call; each thread has its
// own, so a find on one thread never pulls the array away from another.
struct FoundPaths {
    // Owns the strings whose buffers the pointers below point into.
    std::vector<std::string> paths;
    // One pointer per path plus a trailing nullptr; rebuilt on every find.
    std::vector<char*> pointers;
};
// thread_local, so each calling thread keeps its own copy of the answer.
thread_local FoundPaths t_found;

// Returns a nullptr-terminated array and sets *count to the number of entries; a vid or pid that
// does not parse (negative) matches nothing, which gives an array holding only nullptr and a count
// of 0.
char** findPaths(const char* vid, const char* pid, int maxCount, int* count)
{
    State& s = state();
    const long vidValue = parseHexId(vid);
    const long pidValue = parseHexId(pid);
    // An incoming positive *count caps the answer when it is lower than maxCount or maxCount sets
    // no cap: maxCount 0 with *count 5 gives 5, maxCount 3 with *count 5 gives 3, maxCount 10 with
    // *count 2 gives 2.
    int limit = maxCount;
    if (count && *count > 0 && (limit <= 0 || *count < limit))
        limit = *count;
    std::vector<std::string> paths;
    {
        // The mutex is held only for the scan; the matches are moved into the thread's slot after
        // it is released.
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& entry : s.interfaces) {
            const SimInterface& i = entry.second;
            if (!interfaceListedLocked(i) || vidValue < 0 || pidValue < 0)
                continue;
            if (i.vidValue != vidValue || i.pidValue != pidValue)
                continue;
            // Checked before the push, so at most limit paths are returned.
            if (limit > 0 && static_cast<int>(paths.size()) >= limit)
                break;
            paths.push_back(i.path);
        }
    }
    // The pointers are taken only after the move, so they point into t_found's own strings and
    // stay valid until this thread's next find.
    t_found.paths = std::move(paths);
    t_found.pointers.clear();
    for (std::string& path : t_found.paths)
        t_found.pointers.push_back(&path[0]);
    t_found.pointers.push_back(nullptr);
    if (count)
        *count = static_cast<int>(t_found.paths.size());
    return t_found.pointers.data();
}

// Queues an answer built from the open link's mouse when it answers.
template <typename Build>
int readFromMouse(const char* name, Build build)
{
    // runLinkCallHook runs before the mutex is taken; the result is 0 without a mouse on the open
    // link, otherwise 1 when build queued its answer.
    State& s = ensureStarted();
    runLinkCallHook(name);
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "%s()", name);
    SimMouse* mouse = linkMouseLocked(s);
    if (!mouse)
        return 0;
    return build(s, *mouse) ? 1 : 0;
}

const uint8_t* activeImage(const SimMouse& mouse)
{
    // Masking keeps the index among the four profiles; for example, a stored 6 reads profile 2.
    return mouse.profiles[static_cast<size_t>(mouse.activeProfile & 3)].data();
}

// Only a listed 4K receiver (kind 1) has a light the program sets.
SimInterface* lightReceiverLocked(State& s, const char* path)
{
    // Any other kind, or an unlisted path, answers as if it had no light.
    SimInterface* i = listedInterfaceByPathLocked(s, path);
    return i && i->kind == 1 ? i : nullptr;
}

// The long-range calls answer only for a listed interface that has the mode.
SimInterface* longRangeInterfaceLocked(State& s, const char* path)
{
    SimInterface* i = listedInterfaceByPathLocked(s, path);
    return i && i->hasLongRange ? i : nullptr;
}

}  // namespace

extern "C" {

char** UsbFinderC_FindHidDevicesByDeviceId(const char* vid, const char* pid, int interfaceNumber, int maxCount,
                                          int* count)
{
    State& s = ensureStarted();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        logCallLocked(s, "UsbFinderC_FindHidDevicesByDeviceId(%s, %s, %d, %d)", safe(vid), safe(pid), interfaceNumber,
                      maxCount);
    }
    // The log lock has already been released: findPaths takes s.mutex itself, and std::mutex is
    // not recursive.
    return findPaths(vid, pid, maxCount, count);
}

char** UsbFinderC_FindHidDevicesByDefaultDeviceId(const char* vid, const char* pid, int* count)
{
    State& s = ensureStarted();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        logCallLocked(s, "UsbFinderC_FindHidDevicesByDefaultDeviceId(%s, %s)", safe(vid), safe(pid));
    }
    // maxCount 0 leaves *count as the only cap.
    return findPaths(vid, pid, 0, count);
}

UsbDeviceInfo UsbFinderC_GetDeviceInfo(const char* path)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_GetDeviceInfo(%s)", safe(path));
    // An unlisted path gets all zeros.
    UsbDeviceInfo info{0, 0, 0};
    SimInterface* i = listedInterfaceByPathLocked(s, path);
    if (!i)
        return info;
    info.kind = static_cast<uint8_t>(i->kind);
    // A countdown: with identifyAfter at 2, the first two calls report only the kind, and the
    // third also reports CID and MID.
    if (i->identifyAfter > 0) {
        --i->identifyAfter;
        return info;
    }
    // With no mouse behind the interface, CID and MID stay 0.
    if (const SimMouse* mouse = mouseBehindLocked(s, *i)) {
        info.cid = mouse->cid;
        info.mid = mouse->mid;
    }
    return info;
}

int UsbFinderC_GetUsbDeviceAttribute(const char* path, UsbDeviceAttribute* attribute)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_GetUsbDeviceAttribute(%s)", safe(path));
    const SimInterface* i = listedInterfaceByPathLocked(s, path);
    if (!i || !attribute)
        return 0;
    // Little-endian: vid 0x1A2B puts 0x2B in b[0] and 0x1A in b[1]; the version goes in b[8] and
    // b[9], and the other bytes are left untouched.
    uint8_t* b = attribute->bytes;
    b[0] = static_cast<uint8_t>(i->vidValue & 0xFF);
    b[1] = static_cast<uint8_t>((i->vidValue >> 8) & 0xFF);
    b[2] = static_cast<uint8_t>(i->pidValue & 0xFF);
    b[3] = static_cast<uint8_t>((i->pidValue >> 8) & 0xFF);
    b[8] = static_cast<uint8_t>(i->version & 0xFF);
    b[9] = static_cast<uint8_t>((i->version >> 8) & 0xFF);
    return 1;
}

int UsbFinderC_GetDeviceOnLine(const char* path)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_GetDeviceOnLine(%s)", safe(path));
    // Uses interfaceByPathLocked instead of the listed lookup that most other path calls here use.
    const SimInterface* i = interfaceByPathLocked(s, path);
    return i && interfaceOnlineLocked(s, *i) ? 1 : 0;
}

int UsbFinderC_GetDeviceOnLineWithUsbAddress(const char* path, UsbAddressStatus* status)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_GetDeviceOnLineWithUsbAddress(%s)", safe(path));
    const SimInterface* i = listedInterfaceByPathLocked(s, path);
    if (!i)
        return 0;
    // Byte 6 carries the online flag and bytes 7 to 9 the mouse's address; the return value is the
    // flag even when status is null.
    const int online = interfaceOnlineLocked(s, *i) ? 1 : 0;
    if (status) {
        status->bytes[6] = static_cast<uint8_t>(online);
        if (const SimMouse* mouse = mouseBehindLocked(s, *i))
            std::memcpy(status->bytes + 7, mouse->address, 3);
    }
    return online;
}

int UsbFinderC_GetVersion(const char* path)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_GetVersion(%s)", safe(path));
    const SimInterface* i = interfaceByPathLocked(s, path);
    // Answers 0 both when the interface is offline and when no mouse is behind it.
    if (!i || !interfaceOnlineLocked(s, *i))
        return 0;
    const SimMouse* mouse = mouseBehindLocked(s, *i);
    return mouse ? mouse->version : 0;
}

int UsbFinderC_GetSlaveVersion(const char* path, int* version)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_GetSlaveVersion(%s)", safe(path));
    const SimInterface* i = listedInterfaceByPathLocked(s, path);
    // Only receiver kinds answer, each with its own version.
    if (!i || !isReceiverKind(i->kind))
        return 0;
    if (version)
        *version = i->version;
    return 1;
}

int StartUsbChanged(UsbChangedCallback callback, int settleMs)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "StartUsbChanged(%d)", settleMs);
    ++s.hotplugGeneration;
    s.hotplugCallback = callback;
    // A negative settle time is clamped, so -5 becomes 0; a null callback is still stored and
    // posted, but the call returns 0.
    s.settleMs = settleMs < 0 ? 0 : settleMs;
    // Nothing has changed yet: the new callback runs on the event loop's next turn, and the
    // settle time applies to the plug changes that follow.
    postHotplugLocked(s, false);
    return callback ? 1 : 0;
}

int StopUsbChanged(void)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "StopUsbChanged()");
    // Unlike a start, a stop posts nothing.
    ++s.hotplugGeneration;
    s.hotplugCallback = nullptr;
    return 1;
}

int UsbServerC_Start(const char* path, const char* path2, UsbDataCallback callback)
{
    State& s = ensureStarted();
    runLinkCallHook("UsbServerC_Start");
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbServerC_Start(%s, %s)", safe(path), safe(path2));
    // An open link is closed first, so each start replaces the previous link.
    closeLinkLocked(s);
    // The link opens only with both a path and a callback; 1 is returned only when the path also
    // names a known interface.
    s.linkOpen = path != nullptr && callback != nullptr;
    s.linkPath = path ? path : "";
    s.linkCallback = callback;
    return s.linkOpen && interfaceByPathLocked(s, path) ? 1 : 0;
}

void UsbServer_Exit(void)
{
    State& s = ensureStarted();
    runLinkCallHook("UsbServer_Exit");
    // unique_lock rather than lock_guard, because the lock object itself is handed to the callback
    // wait.
    std::unique_lock<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbServer_Exit()");
    // The generation is read before closeLinkLocked, so the wait targets the link being closed.
    const uint64_t closing = s.linkGeneration;
    closeLinkLocked(s);
    // An answer of this link being delivered has returned when the close does: after it, the
    // caller's callback never runs again for this link. Not when called from that callback
    // itself; and a callback that waits for the caller cannot hang the close for more than
    // CloseWaitMs. Callbacks of other links (one replaced by a start, one opened meanwhile)
    // are not waited for, so one that never returns holds up one close at most: its own.
    if (!waitForLinkCallbacksLocked(s, lock, closing, CloseWaitMs))
        logCallLocked(s, "link close gave up: its callback still ran after %d ms", CloseWaitMs);
}

int UsbServer_SetPCDriverStatus(uint8_t status)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbServer_SetPCDriverStatus(%d)", status);
    // Only stored; no answer is queued.
    s.pcDriverStatus = status;
    return 1;
}

int UsbServer_ReadAllFlashData(void)
{
    return readFromMouse("UsbServer_ReadAllFlashData", [](State& s, SimMouse& mouse) {
        // Sized to FullAnswerSize and sent with code 8; ProtocolDataParser unpacks the same
        // layout.
        uint8_t answer[FullAnswerSize];
        // An image written with more than eight macros comes back with its first eight.
        packFullAnswer(activeImage(mouse), answer);
        return queueAnswerLocked(s, 8, 0, 0, answer, FullAnswerSize);
    });
}

int UsbServer_ReadBatteryLevel(void)
{
    return readFromMouse("UsbServer_ReadBatteryLevel", [](State& s, SimMouse& mouse) {
        // Battery level and charging flag in the first two bytes, padded to the 4 that
        // GetDeviceBatteryStatus copies.
        const uint8_t answer[4] = {static_cast<uint8_t>(mouse.battery), static_cast<uint8_t>(mouse.charging ? 1 : 0),
                                   0, 0};
        return queueAnswerLocked(s, 4, 0, 0, answer, 4);
    });
}

int UsbServer_ReadConfig(void)
{
    return readFromMouse("UsbServer_ReadConfig", [](State& s, SimMouse& mouse) {
        // The active profile index, as one byte.
        const uint8_t answer = static_cast<uint8_t>(mouse.activeProfile);
        return queueAnswerLocked(s, 14, 0, 0, &answer, 1);
    });
}

int UsbServer_ReadVersion(void)
{
    return readFromMouse("UsbServer_ReadVersion",
                         [](State& s, SimMouse&) { return queueAnswerLocked(s, 18, 0, 0, nullptr, 0); });
}

int UsbServer_ReadCurrentDPI(void)
{
    return readFromMouse("UsbServer_ReadCurrentDPI", [](State& s, SimMouse& mouse) {
        // Sent from byte 2 of the active profile's image.
        const uint8_t answer = activeImage(mouse)[2];
        return queueAnswerLocked(s, 8, 0, 4, &answer, 1);
    });
}

int UsbServer_ReadReportRate(void)
{
    return readFromMouse("UsbServer_ReadReportRate", [](State& s, SimMouse& mouse) {
        const uint8_t answer = activeImage(mouse)[0];
        return queueAnswerLocked(s, 8, 0, 0, &answer, 1);
    });
}

int UsbServer_ReadDPILed(void)
{
    return readFromMouse("UsbServer_ReadDPILed", [](State& s, SimMouse& mouse) {
        // Image bytes 63 to 66 go into an 8-byte answer whose other bytes are zero; BufferToDPILed
        // reads back those 4.
        uint8_t answer[8] = {0};
        std::memcpy(answer, activeImage(mouse) + 63, 4);
        return queueAnswerLocked(s, 8, 0, 0x4C, answer, 8);
    });
}

int UsbServer_ReadLedBar(void)
{
    return readFromMouse("UsbServer_ReadLedBar", [](State& s, SimMouse& mouse) {
        // Image bytes 67 to 73 go into a 9-byte answer; BufferToLedBar reads back those 7.
        uint8_t answer[9] = {0};
        std::memcpy(answer, activeImage(mouse) + 67, 7);
        return queueAnswerLocked(s, 8, 0, 0xA0, answer, 9);
    });
}

// image must point to at least ImageSize bytes; unlike the reads, this runs no link hook and
// queues no answer.
int ProtocolDataUpdate(struct FlashDataMap* image)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "ProtocolDataUpdate(%s)", image ? "image" : "(null)");
    SimMouse* mouse = linkMouseLocked(s);
    if (!mouse || !image)
        return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(image);
    // Overwrites only the active profile; lastWritten and writeCount record the write, and
    // rememberMouseLocked stores the new state.
    mouse->profiles[static_cast<size_t>(mouse->activeProfile & 3)].assign(bytes, bytes + ImageSize);
    mouse->lastWritten.assign(bytes, bytes + ImageSize);
    ++mouse->writeCount;
    rememberMouseLocked(s, *mouse);
    return 1;
}

int UsbServer_SetCurrentConfig(uint8_t profile)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbServer_SetCurrentConfig(%d)", profile);
    SimMouse* mouse = linkMouseLocked(s);
    // profile is unsigned, so any value above 3 is refused.
    if (!mouse || profile > 3)
        return 0;
    mouse->activeProfile = profile;
    rememberMouseLocked(s, *mouse);
    // Sent with code 10, its 7 bytes match what GetDeviceStatusChanged copies.
    const uint8_t changed[7] = {0, 0, 1, 0, 0, 0, 0};
    queueAnswerLocked(s, 10, 0, 0, changed, 7);
    return 1;
}

int UsbServer_SetClearSetting(void)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbServer_SetClearSetting()");
    SimMouse* mouse = linkMouseLocked(s);
    if (!mouse)
        return 0;
    // Every profile goes back to the factory image and profile 0 becomes active; resetCount counts
    // the resets.
    for (Image& profile : mouse->profiles)
        profile = mouse->factory;
    mouse->activeProfile = 0;
    ++mouse->resetCount;
    rememberMouseLocked(s, *mouse);
    const uint8_t changed[7] = {0, 0, 1, 0, 0, 0, 0};
    queueAnswerLocked(s, 10, 0, 0, changed, 7);
    return 1;
}

void ProtocolDataParser(uint8_t* data, struct FlashDataMap* image)
{
    if (!data || !image)
        return;
    // data must hold a whole full answer, the layout packFullAnswer builds.
    parseFullAnswer(data, reinterpret_cast<uint8_t*>(image));
}

void BufferToDPILed(uint8_t* data, uint8_t* dpiLight)
{
    // Each of these copies is skipped when either pointer is null, and copies as many bytes as the
    // matching answer above carries.
    if (data && dpiLight)
        std::memcpy(dpiLight, data, 4);
}

void BufferToLedBar(uint8_t* data, uint8_t* lightBar)
{
    if (data && lightBar)
        std::memcpy(lightBar, data, 7);
}

void GetDeviceBatteryStatus(uint8_t* data, BatteryStatus* status)
{
    if (data && status)
        std::memcpy(status->bytes, data, 4);
}

void GetDeviceStatusChanged(uint8_t* data, DeviceStatusFlags* flags)
{
    if (data && flags)
        std::memcpy(flags->bytes, data, 7);
}

int UsbFinderC_Set4KDongleRGB(const char* path, DongleRGB* record)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_Set4KDongleRGB(%s, %d)", safe(path), record ? record->bytes[0] : -1);
    SimInterface* i = lightReceiverLocked(s, path);
    // A mode the receiver does not have is refused like a receiver without a light.
    if (!i || !record || !isLightModeOf(i->kind, record->bytes[0]))
        return 0;
    // With isLightModeOf, a kind 1 receiver takes modes 1 to 3, so mode 2 is stored and 0 or 4 is
    // refused.
    i->lightMode = record->bytes[0];
    rememberInterfaceLocked(s, *i);
    return 1;
}

int UsbFinderC_Get4KDongleRGBValue(const char* path, DongleRGB* record)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_Get4KDongleRGBValue(%s)", safe(path));
    const SimInterface* i = lightReceiverLocked(s, path);
    if (!i || !record)
        return 0;
    // Reads back the stored mode.
    record->bytes[0] = static_cast<uint8_t>(i->lightMode);
    return 1;
}

int UsbFinderC_SetLongRangeMode(const char* path, uint8_t on)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_SetLongRangeMode(%s, %d)", safe(path), on);
    SimInterface* i = longRangeInterfaceLocked(s, path);
    if (!i)
        return 0;
    // Any non-zero value is stored as 1, for example on = 7, and the new state is kept.
    i->longRange = on ? 1 : 0;
    rememberInterfaceLocked(s, *i);
    return 1;
}

int UsbFinderC_GetLongRangeMode(const char* path, uint8_t* mode)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbFinderC_GetLongRangeMode(%s)", safe(path));
    const SimInterface* i = longRangeInterfaceLocked(s, path);
    if (!i || !mode)
        return 0;
    *mode = static_cast<uint8_t>(i->longRange);
    return 1;
}

}  // extern "C"
