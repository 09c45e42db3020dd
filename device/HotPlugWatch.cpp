#include "device/HotPlugWatch.h"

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
    StartUsbChanged(g_choicePageCall.load(), HotPlugSettleMs);
}
