/*
 * Prepares global program state for end-to-end tests and clears it again afterwards, and drives a
 * device load as a user would. The constructor reloads the stores over the staged data and points
 * the registry at the test home, then clears device and page state. waitForLoad delivers the
 * library's pending answers in 20 ms slices on each spin, so the load can make progress while the
 * test thread waits.
 */
#include "support/ProgramWorld.h"

#include "common/MacroSetting.h"
#include "common/Registry.h"
#include "common/UserConfig.h"
#include "device/CurrentDevice.h"
#include "device/DeviceRecords.h"
#include "device/SharedFlags.h"
#include "shell/DialogMain.h"
#include "support/HubRecorder.h"
#include "support/Wait.h"
#include "support/WindowClick.h"

#include "HIDUsbControl.h"

#include <QToolButton>

ProgramWorld::ProgramWorld()
{
    env.stageShippedData();
    UserConfig::reload();
    Registry::setBaseFolder(env.home() + QStringLiteral("/registry"));
    MacroSetting::reload();
    ResetCurrentDevice();
    ChoiceDeviceList.clear();
    MainPageActive = 0;
    SensorPageReady = 0;
    LightPageReady = 0;
    ButtonPageReady = 0;
    LoadFinished = 0;
    MacroRecording = 0;
}

ProgramWorld::~ProgramWorld()
{
    Registry::setBaseFolder(QString());
    ChoiceDeviceList.clear();
}

bool waitForLoad(const linktest::HubRecorder& hub, int mark, int ms)
{
    return spinUntil([&] {
        HidSim_DeliverPending(20);
        return hub.loadEndedSince(mark);
    }, ms);
}

bool loadFirstTile(DialogMain& window, linktest::HubRecorder& hub)
{
    // The tiles come with the device list, which a busy machine may still be scanning.
    QToolButton* tile = nullptr;
    if (!spinUntil([&] {
            tile = window.findChild<QToolButton*>(QStringLiteral("btn0"));
            return tile && tile->isVisible();
        }, LoadWaitMs))
        return false;
    // The mark is taken before the click, so only a load that ends after it counts, not one from
    // earlier.
    const int mark = hub.mark();
    clickInWindow(tile);
    return waitForLoad(hub, mark);
}
