// Receiver pairing and firmware updates, both played from scripts (see HidSim_ScriptPairing
// and HidSim_ScriptFirmware).
#include "HIDUsb.h"

#include "SimState.h"

#include <cstring>
#include <string>
#include <vector>

using namespace hidsim;

namespace {

struct FirmwareHeader {
    uint32_t version = 0;
    uint8_t kind = 0;
    uint8_t cid = 0;
    uint8_t mid = 0;
    std::string model;  // the name the image is made for, at 0x57 (64 bytes, zero-padded)
};

bool readHeader(const uint8_t* image, uint32_t length, FirmwareHeader* header)
{
    if (!image || length < HIDUSB_FIRMWARE_HEADER_SIZE)
        return false;
    header->version = static_cast<uint32_t>(image[0x10]) | static_cast<uint32_t>(image[0x11]) << 8 |
                      static_cast<uint32_t>(image[0x12]) << 16 | static_cast<uint32_t>(image[0x13]) << 24;
    header->kind = image[0x14];
    header->cid = image[0x15];
    header->mid = image[0x16];
    const char* name = reinterpret_cast<const char*>(image + 0x57);
    header->model.assign(name, strnlen(name, 64));
    return true;
}

constexpr uint8_t MouseFirmware = 210;
constexpr uint8_t ReceiverFirmware = 211;

// Where the receiver of the open link stands in its pairing; 0 when it sends nothing.
uint8_t pairingAnswerLocked(State& s, SimInterface& receiver)
{
    PairingSession& p = s.pairing;
    if (p.interfaceId < 0 || p.interfaceId != receiver.id)
        return 0;
    if (s.pairingScript.outcome == 0)  // a receiver that never answers
        return 0;
    if (p.lastAnswer != 1)  // finished: the outcome stays
        return p.lastAnswer;
    if (p.remaining > 0) {
        --p.remaining;
        return 1;
    }
    SimMouse* mouse = nullptr;
    if (s.pairingScript.mouseId >= 0) {
        mouse = mouseByIdLocked(s, s.pairingScript.mouseId);
    } else if (receiver.mouseId >= 0) {
        mouse = mouseByIdLocked(s, receiver.mouseId);
    } else {
        // A mouse of that CID that no receiver holds yet.
        for (auto& entry : s.mice) {
            bool paired = false;
            for (const auto& other : s.interfaces)
                paired = paired || (isReceiverKind(other.second.kind) && other.second.mouseId == entry.first);
            if (!paired && entry.second.cid == p.cid) {
                mouse = &entry.second;
                break;
            }
        }
    }
    const bool success = s.pairingScript.outcome == 3 && mouse && mouse->cid == p.cid;
    p.lastAnswer = success ? 3 : 2;
    if (success) {
        for (auto& other : s.interfaces) {
            if (isReceiverKind(other.second.kind) && other.second.mouseId == mouse->id && other.first != receiver.id) {
                other.second.mouseId = -1;
                rememberInterfaceLocked(s, other.second);
            }
        }
        receiver.mouseId = mouse->id;
        receiver.ownCid = mouse->cid;
        receiver.ownMid = mouse->mid;
        rememberInterfaceLocked(s, receiver);
        mouse->awake = 1;
        postHotplugLocked(s);
    }
    return p.lastAnswer;
}

// The name a receiver's images carry: one per type, as a real receiver's boot loader takes
// only the image made for its own hardware.
const char* receiverImageName(int kind)
{
    switch (kind) {
    case 0: return "KVR-1K";
    case 4: return "KVR-2K";
    case 1: return "KVR-4K";
    case 5: return "KVR-8K";
    default: return "";
    }
}

bool receiverOfModel(const SimInterface& i, const FirmwareHeader& h)
{
    return i.plugged && isReceiverKind(i.kind) && i.ownCid == h.cid && i.ownMid == h.mid;
}

bool imageFitsReceiver(const SimInterface& i, const FirmwareHeader& h)
{
    return h.model == receiverImageName(i.kind);
}

// A mouse is reached through an interface that holds it and is plugged in: its cable, or a
// receiver that works (one in its own boot loader passes nothing on). A mouse reached by
// neither is no device the boot loader search or an update can find.
bool mouseReachableLocked(const State& s, const SimMouse& m)
{
    for (const auto& entry : s.interfaces) {
        const SimInterface& i = entry.second;
        if (i.mouseId == m.id && i.plugged && !(isReceiverKind(i.kind) && i.boot))
            return true;
    }
    return false;
}

bool mouseOfModel(const State& s, const SimMouse& m, const FirmwareHeader& h)
{
    return m.cid == h.cid && m.mid == h.mid && mouseReachableLocked(s, m);
}

int countBootDevicesLocked(State& s, const FirmwareHeader& h)
{
    int count = 0;
    if (h.kind == MouseFirmware) {
        for (const auto& entry : s.mice)
            count += entry.second.boot && mouseOfModel(s, entry.second, h);
    } else if (h.kind == ReceiverFirmware) {
        for (const auto& entry : s.interfaces) {
            const SimInterface& i = entry.second;
            count += i.boot && receiverOfModel(i, h) && imageFitsReceiver(i, h);
        }
    }
    return count;
}

// The device an update writes to, among those plugged in: one waiting in boot mode first, else
// a working one. Where no
// receiver of the header's model takes the image, one of another type is found (*refused set):
// it refuses the image, and the update fails without writing to it.
void findTargetLocked(State& s, const FirmwareHeader& h, int* mouseId, int* interfaceId, bool* refused)
{
    *mouseId = -1;
    *interfaceId = -1;
    *refused = false;
    if (h.kind == MouseFirmware) {
        for (int pass = 0; pass < 2 && *mouseId < 0; ++pass) {
            for (const auto& entry : s.mice) {
                const SimMouse& m = entry.second;
                if (mouseOfModel(s, m, h) && (pass == 1 || m.boot)) {
                    *mouseId = m.id;
                    break;
                }
            }
        }
    } else if (h.kind == ReceiverFirmware) {
        // Passes: waiting and fitting, working and fitting, then the others, which refuse it.
        for (int pass = 0; pass < 4 && *interfaceId < 0; ++pass) {
            for (const auto& entry : s.interfaces) {
                const SimInterface& i = entry.second;
                const bool fits = imageFitsReceiver(i, h);
                if (receiverOfModel(i, h) && (pass % 2 == 1 || i.boot) && (pass < 2) == fits) {
                    *interfaceId = i.id;
                    *refused = !fits;
                    break;
                }
            }
        }
    }
}

// The update begins to write: the device keeps its boot mode until the final report, which
// a library unloaded or killed before it never sends. That mark is written at once, past the
// file's gap, and is on the disk before the first report: a real device is in its boot loader
// from the first block written.
std::vector<MemoryMark> startFlashingLocked(State& s, int mouseId, int interfaceId)
{
    std::vector<MemoryMark> marks;
    if (SimMouse* m = mouseByIdLocked(s, mouseId)) {
        m->flashing = true;
        marks.push_back(rememberMouseAtOnceLocked(s, *m));
    }
    if (SimInterface* i = interfaceByIdLocked(s, interfaceId)) {
        i->flashing = true;
        marks.push_back(rememberInterfaceAtOnceLocked(s, *i));
    }
    return marks;
}

// Before a report: the boot mark written (at once unless the disk hangs).
void waitForMarks(const std::vector<MemoryMark>& marks)
{
    constexpr int MarkWaitMs = 5000;
    for (const MemoryMark& mark : marks) {
        if (!mark.fileName.empty())
            state().memory.waitWritten(mark.fileName, mark.ticket, MarkWaitMs);
    }
}

void finishUpdate(FirmwareHeader header, int mouseId, int interfaceId, bool success, UsbUpgradeCallback callback)
{
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const int version = static_cast<int>(header.version & 0x7FFFFFFF);
        SimMouse* mouse = mouseByIdLocked(s, mouseId);
        SimInterface* receiver = interfaceByIdLocked(s, interfaceId);
        // A device pulled out (or removed) while it was written to took only part of the image:
        // the update fails, and it stays in its boot loader.
        if ((mouseId >= 0 && !(mouse && mouseReachableLocked(s, *mouse)))
            || (interfaceId >= 0 && !(receiver && receiver->plugged)))
            success = false;
        if (SimMouse* m = mouse) {
            m->flashing = false;
            m->boot = success ? 0 : 1;
            if (success)
                m->version = version;
            rememberMouseLocked(s, *m);
        }
        if (SimInterface* i = receiver) {
            i->flashing = false;
            i->boot = success ? 0 : 1;
            if (success)
                i->version = version;
            rememberInterfaceLocked(s, *i);
        }
        if (mouseId >= 0 || interfaceId >= 0)
            postHotplugLocked(s);  // the device starts again (or stays in its boot loader)
    }
    uint8_t status[3] = {7, 2, static_cast<uint8_t>(success ? 1 : 0)};
    callback(status);
}

}  // namespace

extern "C" {

int UsbServer_EnterDonglePairOnlyCid(uint8_t cid)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbServer_EnterDonglePairOnlyCid(%d)", cid);
    SimInterface* receiver = linkInterfaceLocked(s);
    if (!receiver || !isReceiverKind(receiver->kind))
        return 0;
    s.pairing.interfaceId = receiver->id;
    s.pairing.cid = cid;
    s.pairing.remaining = s.pairingScript.pairingAnswers > 0 ? s.pairingScript.pairingAnswers : 0;
    s.pairing.lastAnswer = 1;
    return 1;
}

int UsbServer_ReadDonglePairStatus(void)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbServer_ReadDonglePairStatus()");
    SimInterface* receiver = linkInterfaceLocked(s);
    if (!receiver)
        return 0;
    const uint8_t answer = pairingAnswerLocked(s, *receiver);
    if (!answer)
        return 0;
    return queueAnswerLocked(s, 6, 0, 0, &answer, 1) ? 1 : 0;
}

int UsbUpgradeC_FindBootDevices(const uint8_t* image, uint32_t length, int* count)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbUpgradeC_FindBootDevices(%u)", length);
    FirmwareHeader header;
    if (!count || !readHeader(image, length, &header))
        return 0;
    *count = countBootDevicesLocked(s, header);
    return 1;
}

int UsbUpgrade_Start(const uint8_t* image, uint32_t length, UsbUpgradeCallback callback, int timeoutMs)
{
    State& s = ensureStarted();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCallLocked(s, "UsbUpgrade_Start(%u, %d)", length, timeoutMs);
    if (!callback)
        return 0;
    FirmwareHeader header;
    const bool valid = readHeader(image, length, &header);
    int mouseId = -1;
    int interfaceId = -1;
    bool refused = false;
    if (valid)
        findTargetLocked(s, header, &mouseId, &interfaceId, &refused);
    if (refused) {
        // Refused before a block is written: the device stays as it was, the update fails.
        s.firmware.post(0, [callback] {
            uint8_t status[3] = {7, 2, 0};
            callback(status);
        });
        return 1;
    }
    const bool found = mouseId >= 0 || interfaceId >= 0;
    const std::vector<MemoryMark> marks = startFlashingLocked(s, mouseId, interfaceId);
    // Even a refused update ends with its one final report (at once, as a failure), so a
    // caller never waits forever.
    const FirmwareScript script = s.firmwareScript;
    const int delay = found && !s.zeroDelays ? script.delayMs : 0;
    const int steps = found && script.steps > 0 ? script.steps : 0;
    // A failing (or silent) update may stop partway: no report beyond its stop percentage.
    const int stop = script.success == 1 ? 100 : script.stopPercent;
    for (int step = 1; step <= steps && step * 100 / steps <= stop; ++step) {
        const uint8_t percent = static_cast<uint8_t>(step * 100 / steps);
        s.firmware.post(delay, [callback, percent, marks] {
            waitForMarks(marks);
            uint8_t status[3] = {7, 1, percent};
            callback(status);
        });
    }
    if (found && script.success == HIDSIM_FIRMWARE_SILENT)
        return valid ? 1 : 0;  // a library that never finishes: no final report at all
    const bool success = found && script.success == 1;
    s.firmware.post(delay, [header, mouseId, interfaceId, success, callback, marks] {
        waitForMarks(marks);
        finishUpdate(header, mouseId, interfaceId, success, callback);
    });
    return valid ? 1 : 0;
}

}  // extern "C"
