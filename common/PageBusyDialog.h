#pragma once
#include <QString>

#include <functional>

class QWidget;

// The busy dialog ("please wait") belongs to the shell, above the pages; a page runs it through
// here. The shell names the runner when it builds the pages; without one nothing runs.

// What the busy dialog waits for.
enum class PageBusyWork {
    WaitForPages,   // the mouse changed: until the pages show its configuration again
    ImportProfile,  // applies a profile file to the mouse
};

// Places the dialog before it shows (over the page that runs it).
using PageBusyPlacement = std::function<void(QWidget* dialog)>;
using PageBusyDialogRunner = void (*)(PageBusyWork work, const QString& profilePath, const PageBusyPlacement& place);

void SetPageBusyDialogRunner(PageBusyDialogRunner runner);

// Runs the busy dialog modally for `work` until it closes itself (`profilePath`: the file of an
// import); returns at once when the shell named no runner.
void RunPageBusyDialog(PageBusyWork work, const QString& profilePath, const PageBusyPlacement& place);
