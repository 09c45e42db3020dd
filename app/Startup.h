#pragma once
#include <functional>

class QWidget;

// Builds the program's top-level window; called once, after the single-instance check passed.
using TopWindowFactory = std::function<QWidget*()>;

// The program's start: prepares the per-user folders, purges old log and crash files, creates
// the application object, makes sure only one instance runs for the user (a second start shows
// the ExeIsRun notice and returns 0), removes the lock files of the settings stores that no live
// process holds (clearAbandonedStoreLock), installs the crash report writer, tells the user when
// the per-user data folder cannot be used, or something that is no lock stands where a settings
// store's lock goes (the UserFolderFail notice; the program still runs), shows
// the top-level window, whose close alone ends the program (no other window's), and runs the
// event loop. SIGTERM, SIGINT and SIGHUP end it with status 0 from the application object on:
// during a start-up notice, or by closing the window as its close button would. Returns the
// process exit status.
int runProgram(int& argc, char** argv, const TopWindowFactory& makeTopWindow);
