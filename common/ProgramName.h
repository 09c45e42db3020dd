#pragma once

// The program's name as its windows, its tray icon and the installer's registry path bear it.
// The start makes it Qt's application display name, which Qt's own windows show; the program's
// windows read it here, so that one built without that start (in a test) is named alike.
inline constexpr char ProgramName[] = "Kavro Mouse Software";
