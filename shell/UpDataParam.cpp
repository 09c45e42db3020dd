/*
 * Runs the modal busy dialog whose single-shot timer decides what happens once it is shown: a wait
 * for the pages after a change of the mouse, the import of a profile file, or the end of a device
 * load. Callers start the timer, set WaitMode, ImportMode or FilePath, then call exec(). The timer
 * fires inside that modal loop, and every path ends in close(), which ends exec(). The shared
 * page-ready flags link this dialog to the pages, and results go out through PostMsg signals.
 */
#include "shell/UpDataParam.h"

#include "ui_UpDataParam.h"

#include "common/TraceLog.h"
#include "common/DialogFrame.h"
#include "common/LanguageFile.h"
#include "common/PostMsg.h"
#include "common/SkinStyles.h"
#include "common/UserConfig.h"
#include "device/CurrentDevice.h"
#include "device/DeviceCache.h"
#include "device/DeviceRecords.h"
#include "device/SharedFlags.h"
#include "device/WorkingImage.h"
#include "dialogs/InportFail.h"
#include "shell/EventWait.h"
#include "device/ProfileFile.h"
#include "device/QuitRefusal.h"

#include "HIDUsb.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

UpDataParam::UpDataParam(QWidget* parent)
    : OwnedDialog(parent)
    , ui(new Ui::UpDataParam)
{
    ui->setupUi(this);
    nameWindowAfter(QStringLiteral("UpDataParam"), QStringLiteral("Title"));
    connect(PostMsg::instance(), SIGNAL(SigChangeLanguage(int)), this, SLOT(SlotChangeLanguage(int)));

    m_pictureDir = pictureFolder(QStringLiteral("WarningDialog"));
    setWindowFlags(dialogWindowFlags());
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);

    ui->label->setStyleSheet(labelColorStyle(skinColor(QStringLiteral("LabelColor"))));
    keepTextOffDialogEdges(ui->label, width());
    ui->UpDataParamA->setStyleSheet(backgroundStyle(QStringLiteral("UpDataParamA"), m_pictureDir));
    // The timer is single-shot, so each StartTimer() gives exactly one run of onTimeupDestroy.
    connect(m_timer, &QTimer::timeout, this, &UpDataParam::onTimeupDestroy);

    // Applies the current language at once, since no language signal arrives before the dialog is
    // first shown.
    SlotChangeLanguage(currentLanguageIndex());
}

UpDataParam::~UpDataParam()
{
    delete ui;
}

void UpDataParam::StartTimer()
{
    m_timer->start(ProgramWaits::scaled(StartDelayMs));
}

void UpDataParam::StopTimer()
{
    m_timer->stop();
}

void UpDataParam::SlotChangeLanguage(int index)
{
    // The import's own instance shows the import text, the frame's the wait text.
    loadLanguageSection(index, QStringLiteral("UpDataParam"), {QStringLiteral("label"), QStringLiteral("label_1")},
                        [this](const QString& element, const QString& text) {
                            // Reads the shared ImportRunning flag, not this instance's ImportMode,
                            // so the text follows whichever import is running in the program.
                            const bool importing = ImportRunning == 1;
                            if ((element == QLatin1String("label") && !importing)
                                || (element == QLatin1String("label_1") && importing))
                                ui->label->setText(text);
                        });
}

void UpDataParam::RunForPage(PageBusyWork work, const QString& profilePath, const PageBusyPlacement& place)
{
    UpDataParam busy(nullptr);
    // Starting the timer before exec() is harmless: its timeout is only delivered once exec() runs
    // the event loop.
    busy.StartTimer();
    if (work == PageBusyWork::ImportProfile) {
        busy.ImportMode = 1;
        busy.FilePath = profilePath;
    } else {
        busy.WaitMode = 1;
    }
    if (place)
        place(&busy);
    // Returns when onTimeupDestroy closes the dialog.
    busy.exec();
}

int UpDataParam::LoadProfileFile(QString FileName, FlashDataMap* out)
{
    const QString group = CatalogueModelGroup(CurrentDeviceRecord().modelIndex);
    const QString sensor = UserConfig::instance()->value(group, QStringLiteral("Sensor"));
    // A missing DPIMaxGrade entry gives 0 from toInt().
    const int maxGrade = UserConfig::instance()->value(group, QStringLiteral("DPIMaxGrade")).toInt();
    return ProfileFile::read(FileName, sensor, maxGrade, out);
}

void UpDataParam::onTimeupDestroy()
{
    // Sent on every timer run, before any mode is looked at.
    PostMsg::instance()->SendSetver(4);
    // The order sets the priority: WaitMode wins over ImportMode, and LoadFinished is only
    // consulted when neither is set.
    if (WaitMode == 1) {
        runWaitMode();
        return;
    }
    qCDebug(kavroTrace) << "z";
    if (ImportMode == 1) {
        runImport();
        return;
    }
    if (LoadFinished == 1)
        finishLoad();
    else
        fillPagesFromCache();
}

bool UpDataParam::waitForPages(bool clearFlags)
{
    // Each miss is followed by one wait, including the last. With ReadyChecks at 12, a page set
    // that never gets ready costs 12 slices of WaitSliceMs before false is returned.
    for (int pass = 0; pass < ReadyChecks; ++pass) {
        if (LightPageReady == 1 && SensorPageReady == 1 && ButtonPageReady == 1) {
            // The flags are cleared only on success, so a failed wait leaves any partial readiness
            // in place.
            if (clearFlags) {
                LightPageReady = 0;
                SensorPageReady = 0;
                ButtonPageReady = 0;
            }
            return true;
        }
        WaitProcessingEvents(ProgramWaits::scaled(WaitSliceMs));
    }
    return false;
}

void UpDataParam::runWaitMode()
{
    const bool ready = waitForPages(false);
    // Gives the mouse time to settle after its own change before the user goes on. The
    // window keeps painting meanwhile (a sleep froze it for two seconds) but takes no input.
    QEventLoop hold;
    QTimer::singleShot(ProgramWaits::scaled(WaitModeHoldMs), &hold, &QEventLoop::quit);
    hold.exec(QEventLoop::ExcludeUserInputEvents);
    close();
    // The offline signal is only sent after close(), once the busy dialog has left the screen.
    if (!ready)
        PostMsg::instance()->SendMouseOffLineo(0);
}

void UpDataParam::runImport()
{
    FlashDataMap image{};
    const int result = LoadProfileFile(FilePath, &image);
    // The result is kept in the shared ImportResult whatever happens next.
    ImportResult = result;
    if (result == ProfileFile::Accepted && !DeviceOnLine(CurrentDevicePath())) {
        // The mouse went away while the file was chosen: it gets nothing, so the pages must
        // not show the file as its configuration.
        ImportMode = 0;
        close();
        PostMsg::instance()->SendMouseOffLineo(0);
        return;
    }
    if (result == ProfileFile::Accepted) {
        LoadWorkingImage(image);
        // The copy keeps `image` as it was read for the three page signals, whatever
        // SendImageToMouse does to its argument.
        FlashDataMap sent = image;
        SendImageToMouse(&sent);
        PostMsg* hub = PostMsg::instance();
        hub->SendUpDataLightUIA(image);
        hub->SendUpDataSensorUIB(image);
        hub->SendUpDataButtonUIC(image);
        hub->SendFormB();
        // Processes events for five slices so that queued page updates run before the dialog
        // closes.
        WaitProcessingEvents(ProgramWaits::scaled(5 * WaitSliceMs));
    } else {
        InportFail notice;
        // placeCentred is given this dialog, so the notice is centred over it, and it runs modally
        // before the dialog closes.
        placeCentred(&notice, this);
        notice.exec();
    }
    ImportMode = 0;
    close();
}

void UpDataParam::finishLoad()
{
    qCDebug(kavroTrace) << "v";
    // Here the ready flags are cleared on success so that the next load starts from zero.
    const bool ready = waitForPages(true);
    close();
    qCDebug(kavroTrace) << "vvv";
    if (!ready)
        PostMsg::instance()->SendMouseOffLineo(1);
    qCDebug(kavroTrace) << "vv";
    // The cache file follows the load itself (CacheFollowsMouse).
}

void UpDataParam::fillPagesFromCache()
{
    qCDebug(kavroTrace) << "x";
    FlashDataMap cached{};
    if (ReadDeviceInfoFile(ChosenCacheName(), &cached)) {
        // The CacheFill object stays alive while the four page signals below are sent.
        const CacheFill fill;
        PostMsg* hub = PostMsg::instance();
        hub->SendUpDataLightUIA(cached);
        hub->SendUpDataSensorUIB(cached);
        hub->SendUpDataButtonUIC(cached);
        hub->SendFormB();
    }
    // Sent whether or not the cache file could be read.
    PostMsg::instance()->SendMouseOffLineo(0);
    close();
}
