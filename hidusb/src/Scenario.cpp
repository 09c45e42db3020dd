// Scenario files: a plain text list of simulated devices (format in docs/simulated-devices.md).
#include "Files.h"
#include "SimState.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

namespace hidsim {

namespace {

// Upper bound in bytes passed to readSmallFile, so a scenario file of more than 64 KiB is refused
// instead of parsed.
constexpr size_t MaxScenarioSize = 64 * 1024;

// Decimal, or hexadecimal after "0x": a leading zero does not make a number octal.
bool parseNumber(const std::string& text, long low, long high, long* value)
{
    // The prefix only counts when something follows it: "0x" alone stays decimal text, and then
    // fails the digit check.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Sixteen digits are enough for any range a caller asks for here; strtol's errno still reports
    // a value too large for long.
    if (digits.empty() || digits.size() > 16)
        return false;
    for (const char c : digits) {
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    }
    // strtol sets errno only on failure, so a value left over from an earlier call would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    // Both bounds are inclusive. For example, battery=101 with high 100 fails, and battery=100
    // passes.
    if (errno || !end || *end || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// Each colon-separated part is read as hexadecimal by prefixing "0x", so "4B:10:01" gives 0x4B,
// 0x10, 0x01. An empty part or a part that already has "0x" fails, and the n >= 3 test stops a
// fourth part before it is written past address[2].
bool parseAddress(const std::string& text, uint8_t* address)
{
    std::istringstream in(text);
    std::string part;
    int n = 0;
    while (std::getline(in, part, ':')) {
        long v = 0;
        if (n >= 3 || !parseNumber("0x" + part, 0, 255, &v))
            return false;
        address[n++] = static_cast<uint8_t>(v);
    }
    return n == 3;
}

// "key=value", split at the first '='; false when there is none.
bool splitKeyValue(const std::string& pair, std::string* key, std::string* value)
{
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". "=5" gives an empty key,
    // which the callers later reject as unknown.
    const size_t eq = pair.find('=');
    if (eq == std::string::npos)
        return false;
    *key = pair.substr(0, eq);
    *value = pair.substr(eq + 1);
    return true;
}

// Parsed receiver or cable line held until the whole file is accepted. kind -1 means not given and
// fails both kind checks. light -1 means not given and keeps addInterfaceLocked's default. mouse
// "-" means no mouse.
struct InterfaceLine {
    std::string mouse;
    std::string vid;
    std::string pid;
    long kind = -1;
    long version = 0;
    long longRange = 0;
    long light = -1;
    long identify = 0;
    long plugged = 1;
};

// The memory set of a scenario's receivers: its file's name without folder and extension, in
// the characters of the library's file names (any other becomes '-'), at most 64 of them.
std::string scenarioSet(const std::string& fileName)
{
    std::string name = fileName.substr(fileName.rfind('/') == std::string::npos ? 0 : fileName.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    // The dot > 0 test keeps a name such as ".hidden" whole instead of leaving it empty.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // Truncated before the characters are replaced, so the set name is at most 64 characters after
    // "scenario-".
    if (name.size() > 64)
        name.resize(64);
    for (char& c : name) {
        if (!isFileNameCharacter(c))
            c = '-';
    }
    // An empty name, from an empty path or one ending in '/', falls back to plain "scenario".
    return name.empty() ? std::string("scenario") : "scenario-" + name;
}

}  // namespace

// Replaces the error only for a missing file. Other failures keep the text readSmallFile wrote.
// The result is true only when the file was actually read.
bool readScenarioFile(const std::string& fileName, std::string* text, std::string* error)
{
    const ReadResult result = readSmallFile(fileName, MaxScenarioSize, text, error);
    if (result == ReadResult::Missing)
        *error = "cannot open the file";
    return result == ReadResult::Read;
}

// Every line is checked before the state is touched, so any error returns with the existing
// devices left as they were. The caller holds s.mutex, as ensureStarted does.
bool loadScenarioTextLocked(State& s, const std::string& text, const std::string& fileName, std::string* error)
{
    std::istringstream file(text);

    // The map gives name lookup, but it iterates in sorted order. mouseOrder keeps the file's
    // order, so mouse ids follow the file.
    std::map<std::string, SimMouse> mice;
    std::vector<std::string> mouseOrder;
    std::vector<InterfaceLine> interfaces;
    bool remember = false;
    std::string line;
    int lineNumber = 0;
    // lineNumber counts every line read, including blank and comment lines, so messages match the
    // file as written.
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(file, line)) {
        ++lineNumber;
        // '#' starts a comment anywhere on a line, so no name or value can contain it.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string word;
        std::string name;
        if (!(in >> word))
            continue;
        if (word == "remember") {
            // The devices keep their memory through a restart, as the demo devices do.
            if (in >> name)
                return fail("\"remember\" stands alone on its line");
            remember = true;
            continue;
        }
        // Reached for any word other than "remember", so an unknown word standing alone reports a
        // missing name, not an unknown device.
        if (!(in >> name))
            return fail("a device needs a name after \"" + word + "\"");
        if (word == "mouse") {
            // "-" is reserved for a receiver with no mouse behind it.
            if (name == "-" || mice.count(name))
                return fail("mouse name \"" + name + "\" is missing or used twice");
            SimMouse m;
            bool haveCid = false;
            bool haveMid = false;
            std::string pair;
            while (in >> pair) {
                std::string key;
                std::string value;
                if (!splitKeyValue(pair, &key, &value))
                    return fail("expected key=value, found \"" + pair + "\"");
                long v = 0;
                if (key == "address") {
                    if (!parseAddress(value, m.address))
                        return fail("address must be three hexadecimal bytes like 4B:10:01");
                    continue;
                }
                // The bound depends on the key and is checked before the key is matched. An
                // unknown key with a bad value therefore reports "bad value", not "unknown mouse
                // key".
                const long high = key == "version" ? 0xFFFF : (key == "battery" ? 100 : 255);
                if (!parseNumber(value, 0, high, &v))
                    return fail("bad value for " + key);
                if (key == "cid") {
                    m.cid = static_cast<uint8_t>(v);
                    haveCid = true;
                } else if (key == "mid") {
                    m.mid = static_cast<uint8_t>(v);
                    haveMid = true;
                } else if (key == "version")
                    m.version = static_cast<int>(v);
                else if (key == "battery")
                    m.battery = static_cast<int>(v);
                else if (key == "charging")
                    m.charging = v != 0;
                else if (key == "awake")
                    m.awake = v != 0;
                else if (key == "boot")
                    m.boot = v != 0;
                else
                    return fail("unknown mouse key \"" + key + "\"");
            }
            // Keys not given keep SimMouse's defaults. Only cid and mid are required.
            if (!haveCid || !haveMid)
                return fail("a mouse needs cid= and mid=");
            mice[name] = m;
            mouseOrder.push_back(name);
        } else if (word == "cable" || word == "receiver") {
            InterfaceLine i;
            i.mouse = name;
            // A mouse must be declared on an earlier line. Later mouse lines are not seen yet.
            if (name != "-" && !mice.count(name))
                return fail("no mouse named \"" + name + "\" above this line");
            if (word == "cable" && name == "-")
                return fail("a cable needs its mouse");
            std::string pair;
            while (in >> pair) {
                std::string key;
                std::string value;
                if (!splitKeyValue(pair, &key, &value))
                    return fail("expected key=value, found \"" + pair + "\"");
                if (key == "vid" || key == "pid") {
                    // parseHexId accepts the id with or without "0x", so vid=3554 equals
                    // vid=0x3554. The text itself is stored and converted again by
                    // addInterfaceLocked.
                    const long id = parseHexId(value.c_str());
                    if (id < 0 || id > 0xFFFF)
                        return fail(key + " must be a hexadecimal id like 0x3554");
                    (key == "vid" ? i.vid : i.pid) = value;
                    continue;
                }
                long v = 0;
                if (!parseNumber(value, 0, key == "version" ? 0xFFFF : 255, &v))
                    return fail("bad value for " + key);
                if (key == "kind")
                    i.kind = v;
                else if (key == "version")
                    i.version = v;
                else if (key == "longrange")
                    i.longRange = v;
                else if (key == "light")
                    i.light = v;
                else if (key == "identify")
                    i.identify = v;
                else if (key == "plugged")
                    i.plugged = v;
                else
                    return fail("unknown key \"" + key + "\"");
            }
            if (i.vid.empty() || i.pid.empty())
                return fail("vid= and pid= are needed");
            // A kind left at -1 matches neither set, so kind= is effectively required.
            const bool cableKind = i.kind == 2 || i.kind == 3;
            const bool receiverKind = isReceiverKind(static_cast<int>(i.kind));
            if (word == "cable" ? !cableKind : !receiverKind)
                return fail(word == "cable" ? "a cable has kind=2 or kind=3" : "a receiver has kind=0, 1, 4 or 5");
            // The light mode is validated only when light= was given.
            if (i.light >= 0 && !isLightModeOf(static_cast<int>(i.kind), static_cast<int>(i.light)))
                return fail("light=1, 2 or 3 is for a receiver with a light (kind=1)");
            interfaces.push_back(i);
        } else {
            return fail("unknown device \"" + word + "\" (mouse, cable or receiver)");
        }
    }

    // Everything is replaced, and removeAllDevicesLocked resets the id counters, so the first
    // mouse in the file gets id 0.
    removeAllDevicesLocked(s);
    std::map<std::string, int> ids;
    for (const std::string& name : mouseOrder)
        ids[name] = addMouseLocked(s, mice[name]);
    for (const InterfaceLine& i : interfaces) {
        // ids has an entry for every name checked during parsing, so this lookup never inserts a
        // new name.
        const int mouseId = i.mouse == "-" ? -1 : ids[i.mouse];
        const int id = addInterfaceLocked(s, i.vid, i.pid, static_cast<int>(i.kind), static_cast<int>(i.version),
                                          mouseId, static_cast<int>(i.longRange), static_cast<int>(i.identify));
        // If addInterfaceLocked refused the values and returned -1, no interface is found and
        // these settings are skipped.
        if (SimInterface* added = interfaceByIdLocked(s, id)) {
            if (i.light >= 0)
                added->lightMode = static_cast<int>(i.light);
            added->plugged = i.plugged != 0;
            // All interfaces of one scenario share a memory set derived from its file name.
            added->memorySet = scenarioSet(fileName);
        }
    }
    // "remember" anywhere in the file applies to all of the scenario's devices.
    finishDevicesLocked(s, remember);
    return true;
}

}  // namespace hidsim
