#pragma once
#include <QEventLoop>

// Waits `ms` milliseconds on the GUI thread while it goes on processing events, in slices of
// at most 100 ms, so queued page refreshes and timers keep running meanwhile. Returns early
// once the application exits. `flags` as for QEventLoop::exec (ExcludeUserInputEvents keeps
// clicks and keys for later).
void WaitProcessingEvents(int ms, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
