#include "app/Startup.h"

#include "app/CrashHandler.h"
#include "app/QuitSignals.h"
#include "app/QuitWithWindow.h"
#include "app/SingleInstance.h"
#include "app/UserFolders.h"
#include "common/AppPaths.h"
#include "common/Fonts.h"
#include "common/HeldSteps.h"
#include "common/MacroSetting.h"
#include "common/MessageFilter.h"
#include "common/PictureCache.h"
#include "common/ProgramName.h"
#include "common/SkinStyles.h"
#include "common/Registry.h"
#include "common/UserStoreFile.h"
#include "device/DataCallback.h"
#include "dialogs/ExeIsRun.h"
#include "dialogs/UserFolderFail.h"
#include "shell/DialogMain.h"
#include "widgets/AfterFirstPaint.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Runs a notice shown before the window; false when a quit signal ended it.
bool runStartNotice(QDialog& notice, QuitSignals& quitSignals)
{
    bool quitAsked = false;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &notice, [&] {
        quitAsked = true;
        notice.reject();
    });
    notice.exec();
    return !quitAsked;
}
}  // namespace

int runProgram(int& argc, char** argv, const TopWindowFactory& makeTopWindow)
{
#ifdef __GLIBC__
    // Decoded pictures are the program's large blocks: each gets pages of its own that go back
    // to the system when it is freed (a decode's passing copy), instead of staying in the heap
    // once glibc would have raised its threshold after the first such block. The few threads
    // allocate little: one arena serves them all.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
    installMessageFilter();
    const bool userFolderReady = prepareUserFolders();
    const QString userDir = AppPaths::userDataDir();
    PurgeOldFiles(userDir + QStringLiteral("/Log"));
    PurgeOldFiles(userDir + QStringLiteral("/Exception"));

    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(ProgramName));
    installFontSubstitutions();
    // The start notices carry the program's icon like every later window.
    useProgramIcon();
    // Sizing the picture cache reads the header of every picture; the first window's few
    // pictures fit in the cache as it comes, so that waits until they are painted.
    runAfterFirstPaint(&app, &app, [] { PictureCache::holdPicturesOf(AppPaths::programDir() + QStringLiteral("/Picture")); });

    // Caught from here on: a logout during a start-up notice ends the program as at any other
    // moment, and one while the window is built closes it once it is there.
    auto* quitSignals = new QuitSignals(&app);

    // Kept until the process ends: the segment marks this instance as the running one.
    static SingleInstance* instance = new SingleInstance(userDir);
    if (instance->otherInstanceRunning()) {
        ExeIsRun notice;
        runStartNotice(notice, *quitSignals);
        return 0;
    }
    // This is the only copy now: a lock file of a settings store that no process holds is one
    // that a killed copy left (or a copy of the settings brought along).
    const QString stores[] = {Registry::settingsFile(QString::fromLatin1(MouseVersionRegistryKey)),
                              Registry::settingsFile(DialogMain::installerRegistryPath()),
                              userDir + QStringLiteral("/Macro.ini")};
    QStringList locksInTheWay;
    for (const QString& store : stores) {
        if (clearAbandonedStoreLock(store) == StoreLock::Unusable)
            locksInTheWay << store + QStringLiteral(".lock");
    }

    // Before the top window: a crash on the choice page, or while it is built, is reported too.
    CrashHandler().install();
    // Nothing the user chooses could be kept: better said now than found at the next start.
    if (!userFolderReady) {
        UserFolderFail notice;
        if (!runStartNotice(notice, *quitSignals))
            return 0;
    } else if (!locksInTheWay.isEmpty()) {
        UserFolderFail notice(locksInTheWay);
        if (!runStartNotice(notice, *quitSignals))
            return 0;
    }
    QWidget* top = makeTopWindow();
    quitSignals->closeOnRequest(top);
    endWithWindow(top);
    top->show();
    const int status = app.exec();
    // What a library callback handed over at the very end is kept too, and what waited for a
    // store's lock is written where it can be now.
    const HeldSteps::Scope step("the end's writes of the settings");
    Registry::writeBeforeTheEnd();
    MacroSetting::instance()->writeBeforeTheEnd();
    return status;
}
