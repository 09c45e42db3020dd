#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

#include "HIDUsb.h"

// Opening and closing the data link with the mouse. Every place that opens or closes the
// link goes through these two, so the working image is never taken for the mouse's own
// configuration across a change of link. Called on the GUI thread they hold the blocking
// delivery's wait scope: the library may wait for its data thread, which may be waiting
// for the GUI thread.

// Opens the link on path with OnUsbData. The working image's loaded marker stays only when
// the image was loaded from this same path (see device/WorkingImage.h). Returns the library's
// answer; 0 without a call once the links have ended.
int OpenDataLink(const QByteArray& path);
// Clears the working image's loaded marker, then closes the link.
void CloseDataLink();
// The program quits. From the quit's first step on nothing opens a link, asks a read or arms
// the hot-plug watch (the code after a dialog that the quit ended, a Worker run, a dialog's
// timer during the quit's wait), so no answer arrives while the program's objects are
// destroyed. BeginQuitRefusals() refuses them and stops the watch; EndDataLinks() also
// closes the link for good, as the quit's last step.
void BeginQuitRefusals();
void EndDataLinks();
bool DataLinksEnded();
// Undoes the refusals (tests that go on after a simulated quit).
void ResumeDataLinks();
// Arms the library's hot-plug watch with `call` after `settleMs` of quiet on the bus; nothing
// once the quit has begun. Every watch the program arms goes through here.
void ArmHotPlugWatch(UsbChangedCallback call, int settleMs);
// Opens the link on a receiver with the pairing dialog's own callback in place of the data
// link. Counted as a close of the data link: after pairing the receiver may hold another
// mouse, so the working image is no longer taken for its configuration.
int OpenPairingLink(const QByteArray& path, UsbDataCallback callback);

// Counts every open and close and every device change: an answer that waited for the GUI
// thread tells from it that the link changed meanwhile.
unsigned DataLinkGeneration();
// Counts the closes only: a Worker run tells from it that the link it opened is gone.
unsigned DataLinkCloseCount();

// Runs `ask` (library calls that ask the mouse or its receiver something) unless the quit has
// begun. The refusal and the asks are decided under the lock the quit's refusal takes: an ask
// either comes wholly before the quit's first step or not at all. False when refused. `ask`
// only calls the library: it must not wait for the GUI thread, which the quit holds there.
bool AskUnlessQuitting(const std::function<void()>& ask);
// Whether the device at path answers (UsbFinderC_GetDeviceOnLine); false once the quit has begun.
bool DeviceOnLine(const QByteArray& path);
// One call into the library (or a few that belong together) that is not the quit's own: made
// unless the quit has begun, under the same refusal as AskUnlessQuitting; `refused` is the
// answer then. Every call of the program into the library goes through one of the two, except
// the quit's own (the watch's stop and the link's close) and the opens above.
template <typename Call>
auto CallUnlessQuitting(Call call, decltype(call()) refused)
{
    auto answer = refused;
    AskUnlessQuitting([&] { answer = call(); });
    return answer;
}
// Asks the mouse on the open link for its whole configuration. The answer is installed only
// while the link generation of this ask lasts; it then belongs to the device current now.
// Nothing is asked when no link is open, the device changed since it was opened, or the links
// have ended.
void RequestFullRead();
// What the last full read was asked for: the link generation and the cache file name of the
// device then current.
struct FullReadAsk {
    unsigned generation = ~0u;
    QString cacheName;
    unsigned imagesSent = 0;   // images handed to the mouse before the ask
    unsigned runRequests = 0;  // Worker runs asked for before the ask
};
FullReadAsk LastFullReadAsk();
// Counts the images handed to the mouse. A full answer asked before the latest of them may
// describe the mouse without it (it was read while the write was on its way): installed, it
// would put the old values back on the pages, into the macro files and, with the next
// change, into the mouse.
void NoteImageSent();
unsigned ImagesSent();
// A setter found the mouse online but no configuration loaded: asks for the full read again,
// at most once per link generation. True when it asked.
bool RequestFullReadOncePerLink();
