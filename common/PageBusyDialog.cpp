/*
 * Keeps the one runner the shell names and hands each busy-dialog request to it; without a runner
 * a request does nothing.
 */
#include "common/PageBusyDialog.h"

namespace {
PageBusyDialogRunner g_runner = nullptr;
}

void SetPageBusyDialogRunner(PageBusyDialogRunner runner)
{
    g_runner = runner;
}

void RunPageBusyDialog(PageBusyWork work, const QString& profilePath, const PageBusyPlacement& place)
{
    if (g_runner)
        g_runner(work, profilePath, place);
}
