#pragma once
#include "HIDUsb.h"

// How long the library lets the bus settle after a plug change before its hot-plug call (ms).
constexpr int HotPlugSettleMs = 600;

// The device-choice page names its hot-plug call here when it is built. A window below the
// shell that borrowed the library's hot-plug watch (the pairing dialog) hands it back to the
// choice page through here, without knowing the page. Before a page named its call the watch
// is handed to a call that does nothing, as the page's own does while there is no page.
void SetChoicePageHotPlugCall(UsbChangedCallback call);

// Gives the library's hot-plug watch to the choice page's call.
void WatchHotPlugForChoicePage();
