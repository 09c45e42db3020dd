#pragma once

// The gate every dialog of the program passes: once the quit has begun, no dialog opens and
// nothing waits for the user. The quit's first step shuts it, which ends every modal dialog that
// is open or waits for its window (as cancelled, whatever the dialog would refuse otherwise) and
// closes every open menu; a dialog asked for later never shows (OwnedDialog asks here at each
// show: its exec() returns at once, as cancelled), and Qt's own dialogs and menus that still
// show are ended as they come. Code after a dialog's exec() runs as after a cancel. GUI thread
// only.
namespace QuitGate {

void shut();
bool isShut();
// Opens it again (tests that go on after a simulated quit).
void reopen();

}  // namespace QuitGate
