/*
 * Holds the choice page's hot-plug call atomically, with a null call replaced by a no-op, and arms
 * the library's watch with whichever call is current.
 */
#include "device/HotPlugWatch.h"

#include "device/DataLink.h"

#include <atomic>

namespace {
void noChoicePage() {}

std::atomic<UsbChangedCallback> g_choicePageCall{&noChoicePage};
}  // namespace

void SetChoicePageHotPlugCall(UsbChangedCallback call)
{
    g_choicePageCall = call ? call : &noChoicePage;
}

void WatchHotPlugForChoicePage()
{
    ArmHotPlugWatch(g_choicePageCall.load(), HotPlugSettleMs);
}
