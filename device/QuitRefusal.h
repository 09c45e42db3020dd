#pragma once
#include <QByteArray>

#include <functional>

// The quit's refusal: from the quit's first step on nothing calls into the device library but
// the quit's own close (the code after a dialog that the quit ended, a Worker run, a dialog's
// timer during the quit's wait), so no answer arrives while the program's objects are
// destroyed. Includes nothing else of device/: every unit that calls the library may use it.

// Refuses every call from now on and stops the library's hot-plug watch.
void BeginQuitRefusals();
// Refuses every call from now on; the watch is left as it is (the quit's last step, which
// closes the link itself).
void RefuseLibraryCalls();
bool DataLinksEnded();
// Undoes the refusals, and opens the dialogs' gate again (tests that go on after a simulated quit).
void ResumeDataLinks();

// Runs `ask` (library calls that ask the mouse or its receiver something) unless the quit has
// begun. The refusal and the asks are decided under the lock the quit's refusal takes: an ask
// either comes wholly before the quit's first step or not at all. False when refused. `ask`
// only calls the library: it must not wait for the GUI thread, which the quit holds there.
// The lock is recursive: a call made under it may lead to another (a library hook, a helper
// that asks).
bool AskUnlessQuitting(const std::function<void()>& ask);
// Whether the device at path answers (UsbFinderC_GetDeviceOnLine); false once the quit has begun.
bool DeviceOnLine(const QByteArray& path);
// One call into the library (or a few that belong together) that is not the quit's own: made
// unless the quit has begun, under the same refusal as AskUnlessQuitting; `refused` is the
// answer then. Every call of the program into the library goes through one of the two, except
// the quit's own (the watch's stop and the link's close).
template <typename Call>
auto CallUnlessQuitting(Call call, decltype(call()) refused)
{
    auto answer = refused;
    AskUnlessQuitting([&] { answer = call(); });
    return answer;
}
