/*
 * Keeps each simulated mouse's and receiver's changeable settings in one small file per device and
 * restores them when devices are sealed. finishDevicesLocked seals new devices, records their
 * factory values, names their files and loads what was kept. The remember functions encode a
 * device and queue the bytes with MemoryWriter, whose one lazily started thread writes or removes
 * each file with the mutex released, no sooner than GapMs after that file's last write unless the
 * change is due at once or a waiter hurries it. Reads consult the writer's queue before the disk,
 * so a pending change wins over the file. Factory resets restore the recorded values and queue the
 * file's removal.
 */
#include "DeviceMemory.h"

#include "Deliverer.h"
#include "Files.h"
#include "ImageCodec.h"
#include "MemoryFile.h"
#include "SimState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

namespace hidsim {

namespace {

// Only the part after the last slash, or the whole name with none: "dir/mouse-1A.state" gives
// "mouse-1A.state", so a receiver's kept link matches a mouse whatever folder holds the files.
std::string baseName(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Twins (same identity) are told apart by their order: the second is "-2", and so on.
std::string withTwinNumber(const char* base, int twinsBefore)
{
    std::string name = base;
    if (twinsBefore > 0)
        name += "-" + std::to_string(twinsBefore + 1);
    return name + ".state";
}

std::string mouseFileName(State& s, const SimMouse& m)
{
    // Counts only mice with a lower id and the same identity, so the first keeps the plain name
    // and numbering follows id order.
    int twins = 0;
    for (const auto& entry : s.mice) {
        const SimMouse& other = entry.second;
        twins += other.id < m.id && other.cid == m.cid && other.mid == m.mid &&
                 std::memcmp(other.address, m.address, sizeof m.address) == 0;
    }
    char base[48];
    // For cid 0x1A, mid 3 and address bytes 01 02 03, the second such mouse gets
    // "mouse-1A-03-010203-2.state".
    std::snprintf(base, sizeof base, "mouse-%02X-%02X-%02X%02X%02X", m.cid, m.mid, m.address[0], m.address[1],
                  m.address[2]);
    return withTwinNumber(base, twins);
}

// A receiver has no address of its own to show: its file carries the set it came with, so a
// receiver of one set never reads another's (a scenario's 1 kHz receiver and the demo's are
// two devices). Twins in a set are told apart by their order, before the set.
std::string receiverFileName(State& s, const SimInterface& i)
{
    int twins = 0;
    for (const auto& entry : s.interfaces) {
        const SimInterface& other = entry.second;
        twins += other.id < i.id && isReceiverKind(other.kind) && other.vidValue == i.vidValue &&
                 other.pidValue == i.pidValue && other.memorySet == i.memorySet;
    }
    char base[48];
    // For vid 0x1234, pid 0x5678 and set "demo", the second such receiver gets
    // "receiver-1234-5678-2-demo.state", the twin number before the set.
    std::snprintf(base, sizeof base, "receiver-%04lX-%04lX", i.vidValue, i.pidValue);
    std::string name = base;
    if (twins > 0)
        name += "-" + std::to_string(twins + 1);
    return name + "-" + i.memorySet + ".state";
}

std::string encodeMouse(const SimMouse& m)
{
    MouseMemory memory;
    memory.version = static_cast<uint32_t>(m.version);
    // A mouse kept while flashing is stored as in boot, so it comes back in that state.
    memory.boot = static_cast<uint8_t>(m.boot || m.flashing ? 1 : 0);
    // Only the low two bits are kept, so the stored profile index is 0 to 3.
    memory.activeProfile = static_cast<uint8_t>(m.activeProfile & 3);
    memory.profiles = m.profiles;
    return encodeMouseMemory(memory);
}

// keptOf and applyKept copy the same fields; keptOf also records the factory values, so a field
// added to ReceiverKept must be copied in both.
ReceiverKept keptOf(const SimInterface& i)
{
    ReceiverKept kept;
    kept.mouseId = i.mouseId;
    kept.version = i.version;
    kept.boot = i.boot;
    kept.lightMode = i.lightMode;
    kept.longRange = i.longRange;
    kept.ownCid = i.ownCid;
    kept.ownMid = i.ownMid;
    return kept;
}

void applyKept(SimInterface& i, const ReceiverKept& kept)
{
    i.mouseId = kept.mouseId;
    i.version = kept.version;
    i.boot = kept.boot;
    i.lightMode = kept.lightMode;
    i.longRange = kept.longRange;
    i.ownCid = kept.ownCid;
    i.ownMid = kept.ownMid;
}

std::string encodeReceiver(State& s, const SimInterface& i)
{
    const SimMouse* paired = mouseByIdLocked(s, i.mouseId);
    ReceiverMemory memory;
    memory.kept = keptOf(i);
    memory.kept.boot = i.boot || i.flashing ? 1 : 0;
    // Only the paired mouse's base name is stored, empty when there is none or it has no file;
    // loadReceiverLocked matches it against the mice present.
    memory.pairedMouseFile = paired && !paired->memoryFile.empty() ? baseName(paired->memoryFile) : std::string();
    return encodeReceiverMemory(memory);
}

// The name of a device's file (mouseFileName, receiverFileName).
bool isMemoryFileName(const std::string& name)
{
    const std::string ending = ".state";
    // Prefix mouse- or receiver-, longer than ".state" and ending in it, and every character
    // accepted by isFileNameCharacter; removeLeftoverTemporaries uses this as its filter.
    if ((name.rfind("mouse-", 0) != 0 && name.rfind("receiver-", 0) != 0) || name.size() <= ending.size() ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
        return false;
    for (const char c : name) {
        if (!isFileNameCharacter(c))
            return false;
    }
    return true;
}

// A mouse pairs with one receiver: any other that held i's mouse lets it go.
void unpairOthersLocked(State& s, const SimInterface& i, bool remember)
{
    // A negative id is no pairing, so there is nothing to take from other receivers.
    if (i.mouseId < 0)
        return;
    for (auto& entry : s.interfaces) {
        SimInterface& other = entry.second;
        if (other.id != i.id && isReceiverKind(other.kind) && other.mouseId == i.mouseId) {
            other.mouseId = -1;
            // False while loading, so other files are left as they are; true on a factory reset,
            // so the unpaired receivers are saved too.
            if (remember)
                rememberInterfaceLocked(s, other);
        }
    }
}

// Reads the device's file and hands its bytes to `decode`, which takes a sound file of its kind
// and says why it refuses any other. False when nothing is kept (never written, or removed) or
// the file is damaged, which is said on standard error: the device keeps its factory values.
bool readKept(State& s, const std::string& fileName, size_t size,
              const std::function<std::string(const std::string&)>& decode)
{
    bool removed = false;
    std::string bytes;
    std::string why;
    ReadResult result = ReadResult::Read;
    // A change still waiting in the writer wins over the disk: a pending removal reads as nothing
    // kept, pending bytes are decoded as if read.
    if (s.memory.queued(fileName, &bytes, &removed))
        result = removed ? ReadResult::Missing : ReadResult::Read;
    else
        result = readSmallFile(fileName, size, &bytes, &why);
    if (result == ReadResult::Missing)
        return false;
    if (result == ReadResult::Failed && why == "the file is too large")
        why = "wrong size";
    // decode returns an empty reason for a sound file; any reason is printed below and the device
    // keeps what it has.
    if (result == ReadResult::Read)
        why = decode(bytes);
    if (why.empty())
        return true;
    std::fprintf(stderr, "HIDUsb: %s is damaged (%s): the simulated device starts with its factory values\n",
                 fileName.c_str(), why.c_str());
    return false;
}

void loadMouseLocked(State& s, SimMouse& m)
{
    MouseMemory memory;
    if (!readKept(s, m.memoryFile, MouseMemoryFileSize,
                  [&memory](const std::string& bytes) { return decodeMouseMemory(bytes, &memory); }))
        return;
    // Reached only after a sound decode, so a damaged file leaves every factory value in place.
    m.version = static_cast<int>(memory.version);
    m.boot = memory.boot;
    m.activeProfile = memory.activeProfile;
    m.profiles = memory.profiles;
}

void loadReceiverLocked(State& s, SimInterface& i)
{
    ReceiverMemory memory;
    if (!readKept(s, i.memoryFile, ReceiverMemoryFileSize,
                  [&memory, &i](const std::string& bytes) { return decodeReceiverMemory(bytes, i.kind, &memory); }))
        return;
    ReceiverKept kept = memory.kept;
    // The mouse it was paired with, when that mouse is here.
    const std::string& name = memory.pairedMouseFile;
    // The stored id is replaced by the id of the present mouse whose file has the kept name; with
    // no match it stays as decoded.
    for (const auto& entry : s.mice) {
        if (!name.empty() && !entry.second.memoryFile.empty() && baseName(entry.second.memoryFile) == name)
            kept.mouseId = entry.first;
    }
    applyKept(i, kept);
    unpairOthersLocked(s, i, false);
}

}  // namespace

// Takes XDG_STATE_HOME when absolute, else the home's .local/state, the home from HOME when
// absolute or else from the password entry of the effective user; an empty result means no folder,
// and finishDevicesLocked then remembers nothing.
std::string memoryFolderFromEnvironment()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state && state[0] == '/') {
        folder = state;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeFolder = home && home[0] == '/' ? home : "";
        if (homeFolder.empty()) {
            if (const passwd* entry = ::getpwuid(::geteuid()))
                homeFolder = entry->pw_dir ? entry->pw_dir : "";
        }
        if (homeFolder.empty() || homeFolder[0] != '/')
            return std::string();
        folder = homeFolder + "/.local/state";
    }
    return folder + "/kavro-sim";
}

void MemoryWriter::save(const std::string& fileName, std::string bytes)
{
    put(fileName, false, std::move(bytes), false);
}

uint64_t MemoryWriter::saveAtOnce(const std::string& fileName, std::string bytes)
{
    return put(fileName, false, std::move(bytes), true);
}

void MemoryWriter::remove(const std::string& fileName)
{
    put(fileName, true, std::string(), false);
}

// Returns the change's ticket, or 0 after stop, when nothing is queued.
uint64_t MemoryWriter::put(const std::string& fileName, bool remove, std::string bytes, bool atOnce)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop)
        return 0;
    // A file already waiting keeps its due time, so saves made before it is written are merged
    // into one write of the newest bytes.
    const bool waiting = m_entries.count(fileName) != 0;
    Entry& entry = m_entries[fileName];
    if (!waiting) {
        const auto written = m_written.find(fileName);
        // A file written less than GapMs ago waits until its gap ends; run drops older times, so a
        // missing one means due now.
        entry.due = written != m_written.end() ? written->second + std::chrono::milliseconds(GapMs) : Clock::now();
    }
    entry.sequence = ++m_sequence;
    entry.remove = remove;
    entry.bytes = std::move(bytes);
    if (atOnce) {
        entry.atOnceSequence = entry.sequence;
        entry.due = Clock::now();
    }
    // The thread starts with the first change, so a program that never saves never starts it.
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
        pthread_setname_np(m_thread.native_handle(), "hidsim-memory");  // tells the threads apart in /proc and strace
    }
    m_wake.notify_all();
    return entry.sequence;
}

bool MemoryWriter::waitWritten(const std::string& fileName, uint64_t ticket, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto written = [&] {
        const auto it = m_done.find(fileName);
        // m_done holds the sequence of the last change written for the file; any ticket up to it
        // is on disk.
        return it != m_done.end() && it->second >= ticket;
    };
    // A negative time-out counts as zero; the wait also ends when the thread has exited, after
    // which nothing more is written.
    m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                    [&] { return written() || m_exited; });
    return written();
}

bool MemoryWriter::queued(const std::string& fileName, std::string* bytes, bool* removed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(fileName);
    if (it == m_entries.end())
        return false;
    *bytes = it->second.bytes;
    *removed = it->second.remove;
    return true;
}

bool MemoryWriter::idle()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return idleLocked();
}

bool MemoryWriter::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // While m_hurry is above zero, run ignores due times and writes every waiting file at once.
    ++m_hurry;
    m_wake.notify_all();
    const bool done = m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                      [this] { return idleLocked() || m_exited; });
    --m_hurry;
    return done && idleLocked();
}

void MemoryWriter::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (m_entries.empty()) {
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stop || !m_entries.empty(); });
            continue;
        }
        auto next = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            // The entry due soonest is taken first, whatever order the files were queued in.
            if (it->second.due < next->second.due)
                next = it;
        }
        const Clock::time_point due = next->second.due;
        if (m_hurry == 0 && due > Clock::now()) {
            // A new file, a waiting caller or the end may come first.
            m_wake.wait_until(lock, due);
            continue;
        }
        const std::string fileName = next->first;
        const Entry taken = next->second;
        m_writing = true;
        // The file is written with the mutex released, so callers keep queuing changes during slow
        // disk access.
        lock.unlock();
        std::string error;
        const bool done = taken.remove ? removeFile(fileName, &error) : writeFileAtomically(fileName, taken.bytes, &error);
        lock.lock();
        m_writing = false;
        const Clock::time_point now = Clock::now();
        // Times older than GapMs no longer delay anything, so they are dropped to keep m_written
        // small.
        for (auto it = m_written.begin(); it != m_written.end();)
            it = now - it->second >= std::chrono::milliseconds(GapMs) ? m_written.erase(it) : std::next(it);
        m_written[fileName] = now;
        m_done[fileName] = taken.sequence;
        // Kept while a newer change waits: a device made meanwhile must read that one, and the
        // file is written again after its gap, or at once for a change due at once.
        const auto it = m_entries.find(fileName);
        // Erased only when no newer change came during the write; otherwise the newer one is
        // rescheduled.
        if (it != m_entries.end() && it->second.sequence == taken.sequence)
            m_entries.erase(it);
        else if (it != m_entries.end())
            it->second.due = it->second.atOnceSequence > taken.sequence ? now : now + std::chrono::milliseconds(GapMs);
        m_idle.notify_all();
        // Only the first failure is printed, with the mutex released during the print.
        if (!done && !m_warned) {
            m_warned = true;
            lock.unlock();
            std::fprintf(stderr, "HIDUsb: the simulated devices cannot keep their memory: %s\n", error.c_str());
            lock.lock();
        }
    }
    m_exited = true;
    m_idle.notify_all();
}

void MemoryWriter::shutdown(int timeoutMs)
{
    // Pending writes get up to timeoutMs before the thread is told to stop; later puts return 0
    // and are not written.
    waitIdle(timeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stop = true;
    m_wake.notify_all();
    // A write that never returns (a file system that hangs) must not hang the process at exit.
    endThread(lock, m_idle, m_exited, m_thread);
}

void finishDevicesLocked(State& s, bool remember)
{
    // Nothing is named, read or removed without a memory folder, even when remember is asked for.
    const bool remembering = remember && !s.memoryFolder.empty();
    bool readFolder = false;
    // Mice first: a receiver finds the mouse it was paired with by that mouse's file.
    for (auto& entry : s.mice) {
        SimMouse& m = entry.second;
        // Sealed devices are skipped, so calling this again only finishes devices added since.
        if (m.sealed)
            continue;
        m.sealed = true;
        // Factory values are recorded before the file is loaded, so a reset returns to the values
        // the device was made with, not the kept ones.
        m.factoryVersion = m.version;
        m.factoryBoot = m.boot;
        if (remembering) {
            m.memoryFile = s.memoryFolder + "/" + mouseFileName(s, m);
            loadMouseLocked(s, m);
            readFolder = true;
        }
    }
    for (auto& entry : s.interfaces) {
        SimInterface& i = entry.second;
        if (i.sealed)
            continue;
        i.sealed = true;
        i.factory = keptOf(i);
        if (remembering && isReceiverKind(i.kind)) {
            i.memoryFile = s.memoryFolder + "/" + receiverFileName(s, i);
            loadReceiverLocked(s, i);
            readFolder = true;
        }
    }
    // Leftover temporaries are removed only once the folder was read for some device.
    if (readFolder)
        removeLeftoverTemporaries(s.memoryFolder, isMemoryFileName);
}

void rememberMouseLocked(State& s, const SimMouse& mouse)
{
    // No file means nothing is remembered for this device, and the call does nothing.
    if (!mouse.memoryFile.empty())
        s.memory.save(mouse.memoryFile, encodeMouse(mouse));
}

void rememberInterfaceLocked(State& s, const SimInterface& i)
{
    if (!i.memoryFile.empty())
        s.memory.save(i.memoryFile, encodeReceiver(s, i));
}

MemoryMark rememberMouseAtOnceLocked(State& s, const SimMouse& mouse)
{
    // The mark carries the file and its ticket for waitWritten; it stays empty when the device has
    // no file.
    MemoryMark mark;
    if (!mouse.memoryFile.empty())
        mark = MemoryMark{mouse.memoryFile, s.memory.saveAtOnce(mouse.memoryFile, encodeMouse(mouse))};
    return mark;
}

MemoryMark rememberInterfaceAtOnceLocked(State& s, const SimInterface& i)
{
    MemoryMark mark;
    if (!i.memoryFile.empty())
        mark = MemoryMark{i.memoryFile, s.memory.saveAtOnce(i.memoryFile, encodeReceiver(s, i))};
    return mark;
}

void factoryResetMouseLocked(State& s, SimMouse& mouse)
{
    // Every profile, not only the active one, is set back to the factory image.
    for (Image& profile : mouse.profiles)
        profile = mouse.factory;
    mouse.activeProfile = 0;
    mouse.version = mouse.factoryVersion;
    mouse.boot = mouse.factoryBoot;
    if (!mouse.memoryFile.empty())
        s.memory.remove(mouse.memoryFile);
    // When this mouse is the one linkMouseLocked returns, an answer is queued with
    // queueAnswerLocked; other mice are reset without one.
    if (linkMouseLocked(s) == &mouse) {
        const uint8_t changed[7] = {0, 0, 1, 0, 0, 0, 0};
        queueAnswerLocked(s, 10, 0, 0, changed, 7);
    }
}

void factoryResetInterfaceLocked(State& s, SimInterface& i)
{
    ReceiverKept factory = i.factory;
    // A factory pairing with a mouse no longer present becomes no pairing rather than a dangling
    // id.
    if (!mouseByIdLocked(s, factory.mouseId))
        factory.mouseId = -1;
    applyKept(i, factory);
    // Any other receiver that held the same mouse lets it go, and that change is saved.
    unpairOthersLocked(s, i, true);
    if (!i.memoryFile.empty())
        s.memory.remove(i.memoryFile);
}

}  // namespace hidsim
