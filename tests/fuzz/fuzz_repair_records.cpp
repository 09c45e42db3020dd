// The failed-update records: any bytes as the settings file that holds them, read, changed
// and read back through the records' reader.
#include "FuzzEnv.h"

#include "common/Registry.h"
#include "device/DataCallback.h"
#include "device/FirmwareUpgrade.h"
#include "device/RepairRecords.h"

namespace {

QString registryKey()
{
    return QString::fromLatin1(MouseVersionRegistryKey);
}

// What every read promises: within the bound, the records beside the first well-formed, and no
// device twice.
void checkRecords(const QStringList& records)
{
    FUZZ_CHECK(records.size() <= MaxFailRecordsBeside + 1);
    for (int i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(!records.at(i).isEmpty());
        FUZZ_CHECK(i == 0 || !ParseFailRecord(records.at(i)).isEmpty());
        for (int j = 0; j < i; ++j)
            FUZZ_CHECK(!SameRepairDevice(records.at(i), records.at(j)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzenv::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A folder never used before: the settings layer keeps files by name.
    Registry::setBaseFolder(fuzzenv::freshFolder(QStringLiteral("registry")));
    if (!fuzzenv::writeFile(Registry::settingsFile(registryKey()), data, size))
        return 0;
    const QStringList records = ReadFailRecords();
    checkRecords(records);
    FUZZ_CHECK(ReadFailRecords() == records);
    FUZZ_CHECK(ReadFailRecord() == records.value(0));

    // A new record comes first, the others follow in their order without its device (and a
    // malformed first record, which only the first place keeps).
    const QString added = QStringLiteral("211,4,10,1");
    WriteFailRecord(added);
    QStringList expected{added};
    for (const QString& record : records) {
        if (!SameRepairDevice(record, added) && !ParseFailRecord(record).isEmpty())
            expected << record;
    }
    const QStringList written = ReadFailRecords();
    checkRecords(written);
    FUZZ_CHECK(written == expected.mid(0, MaxFailRecordsBeside + 1));

    // Each record removed, nothing is left.
    for (const QString& record : written)
        RemoveFailRecord(record);
    FUZZ_CHECK(ReadFailRecords().isEmpty());
    FUZZ_CHECK(!Registry::contains(registryKey(), QStringLiteral("UpdateFailInfo")));
    FUZZ_CHECK(!Registry::contains(registryKey(), QStringLiteral("UpdateFailInfoMore")));
    return 0;
}
