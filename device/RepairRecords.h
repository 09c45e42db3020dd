#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "common/DeviceAllInfo.h"

// The failed-update records, one per device left in its boot loader, and the library's census
// of the devices that wait there. A record is "kind,type,CID,MID" (kind 210 mouse, 211
// receiver; type 1, 2, 4 or 8 names a receiver's type (kHz), for a mouse it is only the
// connection its update ran over).

// Both records name the same device: same kind, CID and MID, and for a receiver the same type.
// Records that are not four numbers are the same only when they are equal.
bool SameRepairDevice(const QString& a, const QString& b);

// How many entries of the value "UpdateFailInfoMore" are read, far more than a machine has
// devices: a longer value is damaged, and the rest of it is dropped (told once on standard
// error). No more than these are written beside the first record (a new record on a full list
// pushes the oldest out).
constexpr int MaxFailRecordsBeside = 32;

// The records kept: the one of the value "UpdateFailInfo" first (the one value that stored
// files and earlier versions read; left as it stands, also when it is malformed, for the repair
// to remove), then the well-formed ones kept beside it in "UpdateFailInfoMore" (";" between
// them), each device once. A value written by hand without quotes, which the settings read as a
// list, is read as written with them. Any thread; on the GUI thread the changes handed over to
// it are made first.
QStringList ReadFailRecords();
// The first record alone: what the value "UpdateFailInfo" holds, "" when nothing is recorded.
QString ReadFailRecord();

// Changes made from any thread without waiting there: off the GUI thread they are handed to it
// and made there in their order (before any read there), so each sees the one before.
// The device's record becomes the first one (in place of one it had); the others stay.
void WriteFailRecord(const QString& record);
// Removes the record of that device only.
void RemoveFailRecord(const QString& record);
// Makes the changes still handed over now (GUI thread): for the end of the program.
void MakeHandedOverRecordChanges();

// A device that waits in its boot loader, as the library's boot-device search found it: its
// record (the exact receiver type: the search is made with the name of that type's image), how
// many of it wait, and whether a repair image of that very type was found that the search
// counts the device for. A receiver type the catalogue names no firmware for (8 kHz) never has
// one.
struct WaitingDevice {
    QString record;
    int count = 0;
    bool imageFits = false;
};
struct BootCensus {
    bool answered = false;  // false: the library gave no answer (or the quit has begun)
    QList<WaitingDevice> waiting;
    unsigned epoch = 0;  // UpgradeEpoch() when it began

    // No upgrade began or ended since it began: it still tells what waits.
    bool current() const;

    // The device the record names waits (the same device, SameRepairDevice: a receiver of
    // another type of its model is another device).
    bool deviceWaits(const QString& record) const;
    // The census's entry for the record's device; null when it does not wait.
    const WaitingDevice* find(const QString& record) const;
    // The records of the waiting devices an image fits, or of those none fits.
    QStringList records(bool imageFits) const;
};

// A device of the record's model is in the scan `attached`, in whatever state (a receiver of
// the record's type). False for a malformed record.
bool RecordedDeviceAttached(const QString& record, const QList<DeviceAllInfo>& attached);

// Counts the starts and ends of upgrades (any thread): a census taken across one is out of date.
void NoteUpgradeStartOrEnd();

// Asks the library for every catalogue model's mouse and receiver types that wait in their boot
// loaders (one search per model and kind, per receiver type: those the catalogue names firmware
// for, and the 8 kHz one, which it never does), and looks for their repair images. A device
// just mended (PassFailRecordOn) that it does not find may get a record again. Any thread;
// meant for one off the GUI thread (it is a device enumeration per search on hardware).
BootCensus TakeBootCensus();

// A repair image of the catalogue's name for the record's device lies in the firmware folder and
// the library's boot-device search with it counts a device: Repair can mend that device.
// Asks the library (any thread).
bool RepairImageFits(const QString& record);

// The records after a census: a device that waits and has a fitting image gets a record where
// it has none (unless an upgrade of it just ended well: see PassFailRecordOn); a record of a
// known model whose device is neither attached nor waiting gives way (goes) while another
// device waits; with `dropStale`, a stale record (FailRecordIsStale by the census) goes too.
// Records of a model the catalogue does not know stay. Nothing changes while an update or a
// repair runs, or when the census got no answer or is out of date. GUI thread.
void ReconcileFailRecords(const BootCensus& census, const QList<DeviceAllInfo>& attached, bool dropStale);

// An update or a repair of `own`'s device ended well: its record goes at once, and a census
// taken on a thread of the program's own (never the caller's: a status callback waits for
// nothing) gives every other device that waits with a fitting image a record. The device just
// mended gets none back, from this census or a later one, until a census has seen it out of its
// boot loader (a device may still be found there for a moment after its success). `done` runs
// after that census's change, on the GUI thread, told whether any record is left. Any thread.
void PassFailRecordOn(const QString& own, const std::function<void(bool recordsLeft)>& done = {});

// The receiver type of a record for a device kind: 1, 2, 4 as ReceiverTypeOfKind, 8 for the
// 8 kHz receiver (kind 5); 0 for a kind that is no receiver.
int RepairReceiverType(int deviceKind);
// The name a record's device is searched for in its boot loader: its repair image's name
// (RepairImageName), or for an 8 kHz receiver, which the catalogue names no firmware for, the
// name its boot loader answers to. Empty when there is none.
QString BootSearchName(const QString& record);

// The name the texts give the device of a record: a mouse by its catalogue model ("KVM-PICO"), a
// receiver by its type's image (or boot loader) name and its model ("KVR-1K (KVM-PICO)"); "MID n" for a model the
// catalogue does not know; empty for a malformed record.
QString RepairDeviceName(const QString& record);
// The names of several records, ", " between them, malformed ones left out.
QString RepairDeviceNames(const QStringList& records);
// The catalogue group of the first model with that MID; empty when none.
QString CatalogueGroupOfMid(int mid);
// The catalogue's image name for a record's device (MM for a mouse, DM, D2M or D4M for a
// receiver's type); empty when the catalogue has none.
QString RepairImageName(const QString& record);
