/*
 * Turns a simulated mouse's or receiver's memory into fixed-size file bytes and back. An encoder
 * builds the 12-byte header (magic, kind letter, layout byte, two zero bytes), appends the kind's
 * fields little-endian and seals the result with a checksum of everything before it. A decoder
 * first passes the bytes through checkFrame, then range-checks each field, and writes into *memory
 * only once every check has passed. isLightModeOf and isFileNameCharacter are shared rules that
 * the receiver decoder also applies.
 */
#include "MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace hidsim {

namespace {

constexpr char Magic[8] = {'K', 'A', 'V', 'R', 'O', 'S', 'I', 'M'};
// Checked byte for byte on decode, so a file with any other layout byte is refused as "not a
// device memory file".
constexpr uint8_t Layout = 1;
constexpr size_t ImageBytes = HIDUSB_IMAGE_SIZE;
// Field offsets after the header.
constexpr size_t Fields = MemoryHeaderSize;
constexpr size_t NameField = Fields + 12;

// Little-endian: 0x01020304 is appended as 04 03 02 01.
void putU32(std::string& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t getU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    // Walks from the highest byte down, so the bytes 04 03 02 01 rebuild 0x01020304.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

uint8_t getU8(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]);
}

// Magic (8 bytes), kind, layout and two zeros make exactly MemoryHeaderSize (12) bytes.
std::string header(char kind)
{
    std::string bytes(Magic, sizeof Magic);
    bytes.push_back(kind);
    bytes.push_back(static_cast<char>(Layout));
    bytes.append(2, '\0');
    return bytes;
}

void sealWithChecksum(std::string& bytes)
{
    // The checksum covers every byte already in the buffer, header included, and adds the last
    // four bytes of the file.
    putU32(bytes, memoryFileChecksum(bytes, bytes.size()));
}

bool allZero(const std::string& bytes, size_t from, size_t to)
{
    for (size_t at = from; at < to; ++at) {
        if (bytes[at] != '\0')
            return false;
    }
    return true;
}

// Empty when the bytes are a whole file of that kind, else what is wrong.
std::string checkFrame(const std::string& bytes, char kind, size_t size)
{
    // The size is checked first, so the fixed offsets read below (byte 8, size - 4) are always
    // inside the buffer.
    if (bytes.size() != size)
        return "wrong size";
    if (std::memcmp(bytes.data(), Magic, sizeof Magic) != 0 || bytes[8] != kind || getU8(bytes, 9) != Layout)
        return "not a device memory file";
    if (getU32(bytes, size - 4) != memoryFileChecksum(bytes, size - 4))
        return "checksum mismatch";
    // Bytes the writer leaves zero: a file taken is one it could have written.
    if (!allZero(bytes, 10, MemoryHeaderSize))
        return "a value out of range";
    return std::string();
}

// A file name in the folder: no "/", not "." or "..", nor hidden.
bool isMouseFileName(const std::string& name)
{
    // A name of PairedNameSize characters or more is refused, so it fits the 64-byte field with at
    // least one NUL; a leading '.' rules out ".", ".." and hidden names, and '/' is not a
    // file-name character.
    if (name.empty() || name.size() >= PairedNameSize || name[0] == '.')
        return false;
    for (const char c : name) {
        if (!isFileNameCharacter(c))
            return false;
    }
    return true;
}

}  // namespace

bool isFileNameCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
}

bool isLightModeOf(int receiverKind, int mode)
{
    // For example, kind 1 takes modes 1 to 3 and refuses 0, while kind 4 takes only 0.
    return receiverKind == 1 ? mode >= 1 && mode <= 3 : mode == 0;
}

uint32_t memoryFileChecksum(const std::string& bytes, size_t length)
{
    // 32-bit FNV-1a: each byte is XORed in and then multiplied by the prime, and the product wraps
    // modulo 2^32.
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<uint8_t>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

std::string encodeMouseMemory(const MouseMemory& memory)
{
    std::string bytes = header('M');
    putU32(bytes, memory.version);
    // boot is stored as 0 or 1 and the profile index as activeProfile & 3, the only values the
    // decoder accepts.
    bytes.push_back(static_cast<char>(memory.boot ? 1 : 0));
    bytes.push_back(static_cast<char>(memory.activeProfile & 3));
    bytes.append(2, '\0');
    for (const std::vector<uint8_t>& profile : memory.profiles) {
        // Each profile is cut or zero-padded to exactly ImageBytes, so an empty vector is written
        // as zeros and the file size never changes.
        std::string image(reinterpret_cast<const char*>(profile.data()), std::min(profile.size(), ImageBytes));
        image.resize(ImageBytes, '\0');
        bytes += image;
    }
    sealWithChecksum(bytes);
    return bytes;
}

std::string encodeReceiverMemory(const ReceiverMemory& memory)
{
    const ReceiverKept& kept = memory.kept;
    const std::string& name = memory.pairedMouseFile;
    std::string bytes = header('R');
    putU32(bytes, static_cast<uint32_t>(kept.version));
    // Eight bytes follow the version: boot, light mode, long range, own CID, own MID, a paired
    // flag set when a name is present, and two zero bytes.
    for (const int value : {kept.boot ? 1 : 0, kept.lightMode & 0xFF, kept.longRange ? 1 : 0, int(kept.ownCid),
                            int(kept.ownMid), name.empty() ? 0 : 1, 0, 0})
        bytes.push_back(static_cast<char>(value));
    // The name is cut to 63 characters and padded to 64, so the field always ends in a NUL.
    std::string field = name.substr(0, PairedNameSize - 1);
    field.resize(PairedNameSize, '\0');
    bytes += field;
    sealWithChecksum(bytes);
    return bytes;
}

std::string decodeMouseMemory(const std::string& bytes, MouseMemory* memory)
{
    const std::string why = checkFrame(bytes, 'M', MouseMemoryFileSize);
    if (!why.empty())
        return why;
    // The version must fit a signed 32-bit int, boot must be 0 or 1, the profile index at most 3
    // and the two reserved bytes zero.
    if (getU32(bytes, Fields) > 0x7FFFFFFF || getU8(bytes, Fields + 4) > 1 || getU8(bytes, Fields + 5) > 3
        || !allZero(bytes, Fields + 6, Fields + 8))
        return "a value out of range";
    memory->version = getU32(bytes, Fields);
    memory->boot = getU8(bytes, Fields + 4);
    memory->activeProfile = getU8(bytes, Fields + 5);
    // Profile p starts at Fields + 8 + p * ImageBytes, so profile 2 starts at 20 + 2 * ImageBytes.
    for (size_t p = 0; p < memory->profiles.size(); ++p) {
        const auto* image = reinterpret_cast<const uint8_t*>(bytes.data()) + Fields + 8 + p * ImageBytes;
        memory->profiles[p].assign(image, image + ImageBytes);
    }
    return std::string();
}

std::string decodeReceiverMemory(const std::string& bytes, int receiverKind, ReceiverMemory* memory)
{
    const std::string why = checkFrame(bytes, 'R', ReceiverMemoryFileSize);
    if (!why.empty())
        return why;
    const char* field = bytes.data() + NameField;
    // strnlen bounds the name at 64 bytes even when the field holds no NUL.
    const std::string name(field, strnlen(field, PairedNameSize));
    const uint8_t paired = getU8(bytes, Fields + 9);
    // The name is only ever compared with the mice's file names, but a name that is no file
    // of the folder was never written.
    const bool nameSound = name.empty() || isMouseFileName(name);
    // The paired flag must be 1 exactly when the name is non-empty, and every byte after the name
    // must be zero, as the encoder writes them.
    if (getU32(bytes, Fields) > 0x7FFFFFFF || getU8(bytes, Fields + 4) > 1
        || !isLightModeOf(receiverKind, getU8(bytes, Fields + 5)) || getU8(bytes, Fields + 6) > 1
        || paired > 1 || !allZero(bytes, Fields + 10, Fields + 12) || !nameSound || (paired == 1) == name.empty()
        || !allZero(bytes, NameField + name.size(), NameField + PairedNameSize))
        return "a value out of range";
    ReceiverKept& kept = memory->kept;
    // The range check above keeps the version at 0x7FFFFFFF or below, so it fits an int.
    kept.version = static_cast<int>(getU32(bytes, Fields));
    kept.boot = getU8(bytes, Fields + 4);
    kept.lightMode = getU8(bytes, Fields + 5);
    kept.longRange = getU8(bytes, Fields + 6);
    kept.ownCid = getU8(bytes, Fields + 7);
    kept.ownMid = getU8(bytes, Fields + 8);
    memory->pairedMouseFile = name;
    return std::string();
}

}  // namespace hidsim
