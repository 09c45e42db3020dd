#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/DeviceAllInfo.h"
#include "device/RepairRecords.h"

#include <atomic>
#include <cstdint>

// What a running firmware upgrade shares between the GUI thread and the library's status
// thread: the update states, the failed-update record and the two status callbacks (the
// settings page's and the repair dialog's). The callbacks only change these values, write
// the registry and emit hub signals; they never touch a widget.

// Update states of the receiver (DongleUpdate) and of the mouse (MouseUpdate).
enum UpdateState {
    UpdateRefused = 0,    // not exactly one device (or a broken image file)
    UpdateRunning = 1,
    UpdateSucceeded = 2,
    UpdateFailed = 3,
    UpdateEnded = 4,      // nothing to update, or the check ended
};
extern std::atomic<int> DongleUpdate;
extern std::atomic<int> MouseUpdate;
// Receiver type 1, 2, 4 (0 none) of the update last started from the settings page.
extern std::atomic<int> DongleType;
// Kind (210 mouse, 211 receiver) of the update last handed to the library.
extern std::atomic<int> UpdateKind;
// The catalogue MID of the update's model (the CID is UpdateCID, device/FirmwareFiles.h).
extern std::atomic<int> UpdateMID;
// The repair dialog's upgrade runs: from its first progress report to its final report.
extern std::atomic<uint8_t> RepairBusy;

// How long a started upgrade may go without any status report before it counts as failed
// (a library that never sends its final report). Scaled by the test suite's wait scale.
constexpr int UpgradeWatchdogMs = 60000;

// The failed-update records (device/RepairRecords): a device's record is written when its
// upgrade starts and removed when it succeeds, so one that never reports its end (the program
// quit, crashed or was killed meanwhile) leaves it as a failed one does. Written and removed
// from any thread without waiting there.
// The fields of a record as the repair takes them: exactly four decimal numbers, else empty.
QStringList ParseFailRecord(const QString& record);

// Whether the record is stale: the device it names is attached and working (not in its boot
// loader) and that very device (a receiver of the record's type) does not wait in boot mode, so
// the update it records left nothing to repair (it stopped before it wrote, or the device came
// back whole) and a repair of it could lead nowhere. `attached` is a fresh scan of the devices
// (the choice page's, before it drops a receiver beside its mouse's cable); a mouse counts as
// working when it answers now, a receiver when it is found under its model. The devices that
// wait are those of `census`, or asked of the library when there is none. False for a record
// that names nothing, and while an update or a repair runs (its device works on until the
// update writes to it).
bool FailRecordIsStale(const QString& record, const QList<DeviceAllInfo>& attached, const BootCensus* census = nullptr);

// An update or a repair runs (from its start to its final report or its watchdog).
bool UpgradeRunning();

// How many devices of a model (kind 210 mouse or 211 receiver, the catalogue's CID and MID)
// wait in their boot loader: receivers of the given type (1, 2, 4, 8), or of any type of the model
// for 0; -1 when the library gave no answer (or the quit has begun).
int BootDevicesOfModel(uint8_t kind, int cid, int mid, int type = 0);
// The record of a device of the model that waits in its boot loader: a receiver of the given
// type, or of the first type found for 0; empty when none waits (or no answer came).
QString WaitingDeviceOfModel(uint8_t kind, int cid, int mid, int type);
// How many waiting devices the library's boot-device search counts for that image (or bare
// header); -1 as above.
int BootDevicesForImage(const QByteArray& image);

// The repair's record fields, shared with its status callback.
QStringList RepairFailRecord();
void SetRepairFailRecord(const QStringList& fields);

// Settings page: called on the GUI thread just before UsbUpgrade_Start with the image handed
// to the library, which keeps its bytes alive until the next upgrade starts (the library may
// read them while it flashes). The success text and, for a mouse image, the registry value
// that takes the new mouse version (empty for a receiver) are fixed here, from the header of
// the image being started; the failed-update record is written from UpdateKind, DongleType,
// UpdateCID and UpdateMID, which must be set before.
void BeginSettingsUpgrade(const QByteArray& image, const QString& versionText, const QString& mouseVersionValue);
// The record of the settings page's upgrade, from the values it was started with.
QString SettingsUpgradeRecord();
// Settings page's status callback (library thread).
void OnUpgradeStatus(uint8_t* status);
// Settings page, GUI thread: ends the running upgrade as a failure when no report came for
// the watchdog time. True when it did.
bool SettingsUpgradeWatchdog();

// Repair dialog: called on the GUI thread just before UsbUpgrade_Start, after
// SetRepairFailRecord (whose record it writes); keeps the image's bytes alive as above, also
// when the dialog is closed before the upgrade ends.
void BeginRepairUpgrade(const QByteArray& image);
// Repair dialog's status callback (library thread).
void OnRepairStatus(uint8_t* status);
// Repair dialog, GUI thread: as SettingsUpgradeWatchdog. True when it ended the repair.
bool RepairUpgradeWatchdog();
// The repair's upgrade was started and has not ended yet.
bool RepairUpgradeRunning();
