#pragma once
// The world of a firmware update or repair test: the whole program's world, no update running
// or recorded from an earlier test, and the library's next update scripted as three progress
// reports and success. Wait scales changed by the test go back when the world ends.
#include "support/ProgramWorld.h"

#include <QByteArray>
#include <QString>

struct FirmwareWorld : ProgramWorld {
    FirmwareWorld();
    ~FirmwareWorld();

    // The failed-update record, "" when there is none.
    static QString failRecord();
    static void setFailRecord(const QString& record);
    // A firmware image file in the program's "/bin" folder, with the catalogue's CID.
    void writeImage(const QString& name, uint32_t version, uint8_t kind, uint8_t mid, const QByteArray& model) const;
    // Makes that file larger than any image may be (sparse: nothing large is written).
    bool oversize(const QString& name) const;
    // Holds the settings store's lock, as another copy of the program writing it would, while
    // the library delivers the reports of the running update or repair (the last one scheduled
    // later than the call: the library's delays on), and lets go. True when every report was
    // delivered meanwhile: a status callback waits for nothing, so it writes no record on the
    // library's thread. Asked off the GUI thread, where the handed-over writes wait until then.
    static bool reportsEndWhileTheStoreIsHeld();
};
