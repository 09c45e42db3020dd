/*
 * Resets the global update state an earlier test may have left, and scripts the simulator's next
 * update. It also gives tests the failed-update record and image files in the program folder. The
 * destructor first applies the record changes handed over by library threads, then restores the
 * wait scale. reportsEndWhileTheStoreIsHeld holds the settings lock on the calling thread while a
 * second thread drains the pending reports.
 */
#include "support/FirmwareWorld.h"

#include "common/ProgramWaits.h"
#include "common/Registry.h"
#include "common/UserConfig.h"
#include "device/DataCallback.h"
#include "device/DeviceRecords.h"
#include "device/FirmwareFiles.h"
#include "device/FirmwareUpgrade.h"
#include "device/RepairRecords.h"
#include "device/SharedFlags.h"
#include "support/HidSimScript.h"

#include <QFile>
#include <QLockFile>

#include <thread>

namespace {
const QString FailRecordName = QStringLiteral("UpdateFailInfo");
}

FirmwareWorld::FirmwareWorld()
{
    MainPageDeviceList.clear();
    FirmwareImages.clear();
    DongleUpdate = UpdateRefused;
    MouseUpdate = UpdateRefused;
    FirmwareIdle = 1;
    RepairBusy = 0;
    ManualUpdateActive = 0;
    MouseNewFirmware = 0;
    ReceiverUpdateAvailable = 0;
    HidSim_ScriptFirmware(3, 0, 1);
}

FirmwareWorld::~FirmwareWorld()
{
    // A success's census still running hands its records over now, not into the next test.
    MakeHandedOverRecordChanges();
    // A missing, non-numeric or non-positive variable reads as 0 here, so the scale falls back to
    // 1.0.
    const double scale = qEnvironmentVariable("KAVRO_TEST_WAIT_SCALE").toDouble();
    ProgramWaits::setWaitScale(scale > 0 ? scale : 1.0);
    MainPageDeviceList.clear();
}

QString FirmwareWorld::failRecord()
{
    // The changes a library thread handed over are made first, as the program's reads do.
    return ReadFailRecord();
}

void FirmwareWorld::setFailRecord(const QString& record)
{
    Registry::setValue(QString::fromLatin1(MouseVersionRegistryKey), FailRecordName, record);
}

void FirmwareWorld::writeImage(const QString& name, uint32_t version, uint8_t kind, uint8_t mid,
                               const QByteArray& model) const
{
    // The CID is read from the user config's Option group; a missing value gives 0, and the value
    // is narrowed to eight bits.
    const int cid = UserConfig::instance()->value(QStringLiteral("Option"), QStringLiteral("CID")).toInt();
    env.writeProgramFile(QStringLiteral("bin/") + name, SimScript::makeFirmware(version, kind, uint8_t(cid), mid, model));
}

bool FirmwareWorld::oversize(const QString& name) const
{
    QFile file(env.programDir() + QStringLiteral("/bin/") + name);
    return file.resize(FirmwareFiles::MaxImageFileSize + 1);
}

bool FirmwareWorld::reportsEndWhileTheStoreIsHeld()
{
    QLockFile held(Registry::settingsFile(QString::fromLatin1(MouseVersionRegistryKey)) + QStringLiteral(".lock"));
    if (!held.tryLock(0))
        return false;
    int delivered = -1;
    // The lock is released only after the join, so every delivery made by this call happens while
    // the store is held.
    std::thread ask([&delivered] { delivered = HidSim_DeliverPending(3000); });
    ask.join();
    held.unlock();
    return delivered == 0;
}
