#include "common/HeldSteps.h"

#include <atomic>

namespace {

// Deeper than any run of nested dialogs and waits of the program.
constexpr int Slots = 32;
std::atomic<const char*> names[Slots];
// One past the highest slot in use.
std::atomic<int> top{0};

}  // namespace

namespace HeldSteps {

int enter(const char* name)
{
    const int slot = top.load();
    if (slot >= Slots)
        return -1;
    names[slot].store(name);
    top.store(slot + 1);
    return slot;
}

void leave(int slot)
{
    if (slot < 0 || slot >= Slots)
        return;
    names[slot].store(nullptr);
    // Steps left out of order (an outer dialog ended before the one over it) free their slot
    // once those above are gone too.
    int end = top.load();
    while (end > 0 && !names[end - 1].load())
        --end;
    top.store(end);
}

const char* innermost()
{
    for (int slot = top.load(); slot > 0; --slot) {
        if (const char* name = names[slot - 1].load())
            return name;
    }
    return nullptr;
}

}  // namespace HeldSteps
