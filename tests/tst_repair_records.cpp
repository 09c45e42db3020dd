// The reader of the failed-update records as the settings file holds them: written by the
// program, edited by hand (without quotes, as a list), damaged, repeated and huge.
#include "common/Registry.h"
#include "device/DataCallback.h"
#include "device/RepairRecords.h"
#include "support/StandardError.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QtTest>

namespace {

QString registryKey()
{
    return QString::fromLatin1(MouseVersionRegistryKey);
}

QString settingsFile()
{
    return Registry::settingsFile(registryKey());
}

// The settings file as a hand (or another program) leaves it: the two values' lines as given
// (a null text: no line).
void writeSettingsFile(const QByteArray& first, const QByteArray& more)
{
    QByteArray text = "[Mouse%20Drive%20Test]\n";
    if (!first.isNull())
        text += "UpdateFailInfo=" + first + "\n";
    if (!more.isNull())
        text += "UpdateFailInfoMore=" + more + "\n";
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

QByteArray settingsFileBytes()
{
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString moreValue()
{
    return Registry::value(registryKey(), QStringLiteral("UpdateFailInfoMore")).toString();
}

// `count` records of as many mice of different models ("210,0,10,0;210,0,10,1;..."), or of one
// mouse `count` times.
QByteArray manyRecords(int count, bool sameMouse)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += (i ? ";210,0,10," : "210,0,10,") + QByteArray::number(sameMouse ? 7 : i);
    return text;
}

}  // namespace

class RepairRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        Registry::setBaseFolder(m_env->home() + QStringLiteral("/registry"));
    }
    void cleanup()
    {
        Registry::setBaseFolder(QString());
        m_env.reset();
    }

    void storedValuesAreReadAsTheProgramWritesThem_data();
    void storedValuesAreReadAsTheProgramWritesThem();
    void longValueIsReadUpToItsBound_data();
    void longValueIsReadUpToItsBound();

private:
    std::unique_ptr<TestEnv> m_env;
};

void RepairRecordsTest::storedValuesAreReadAsTheProgramWritesThem_data()
{
    QTest::addColumn<QByteArray>("first");  // the lines' texts after "=", null: no line
    QTest::addColumn<QByteArray>("more");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("nothing recorded") << QByteArray() << QByteArray() << QStringList();
    QTest::newRow("empty values") << QByteArray("") << QByteArray("") << QStringList();
    QTest::newRow("as the program writes them")
        << QByteArray("\"211,1,10,6\"") << QByteArray("\"210,0,10,6;211,4,10,1\"")
        << QStringList{"211,1,10,6", "210,0,10,6", "211,4,10,1"};
    // The settings read a text with commas and no quotes as a list of its fields.
    QTest::newRow("without quotes") << QByteArray("211,1,10,6") << QByteArray("210, 0, 10, 6")
                                    << QStringList{"211,1,10,6", "210,0,10,6"};
    // ... and end it at a ";": a list of records needs its quotes.
    QTest::newRow("a list without quotes") << QByteArray() << QByteArray("210,0,10,6;211,4,10,1")
                                           << QStringList{"210,0,10,6"};
    QTest::newRow("a list of quoted records") << QByteArray("\"211,1,10,6\"")
                                              << QByteArray("\"210,0,10,6\", \"211,4,10,1\"")
                                              << QStringList{"211,1,10,6", "210,0,10,6", "211,4,10,1"};
    // One record a device: a mouse whatever its connection, a receiver of each type.
    QTest::newRow("repeated devices")
        << QByteArray("\"211,1,10,6\"")
        << QByteArray("\"211,1,10,6;210,0,10,6;210,1,10,6;0210,00,010,06;211,4,10,6;211,4,10,6;211,2,10,6\"")
        << QStringList{"211,1,10,6", "210,0,10,6", "211,4,10,6", "211,2,10,6"};
    QTest::newRow("models the catalogue does not know") << QByteArray("\"211,1,10,99\"") << QByteArray("\"210,0,250,77\"")
                                                        << QStringList{"211,1,10,99", "210,0,250,77"};
    // The first stays as it is, for the repair to remove; in the list only the damage goes.
    QTest::newRow("damaged") << QByteArray("mouse")
                             << QByteArray("\";x;,,,;1,2,3;1,2,3,4,5;-1,0,10,6;1234567890,0,1,1;210,0,10,6;\"")
                             << QStringList{"mouse", "210,0,10,6"};
}

// Read twice, quietly, and unchanged by the reads.
void RepairRecordsTest::storedValuesAreReadAsTheProgramWritesThem()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, more);
    QFETCH(QStringList, records);
    writeSettingsFile(first, more);
    const QByteArray before = settingsFileBytes();
    QStringList read;
    QCOMPARE(standardErrorOf([&read] { read = ReadFailRecords(); }), QByteArray());
    QCOMPARE(read, records);
    QCOMPARE(ReadFailRecords(), records);
    QCOMPARE(settingsFileBytes(), before);
}

void RepairRecordsTest::longValueIsReadUpToItsBound_data()
{
    QTest::addColumn<QByteArray>("more");
    QTest::addColumn<QStringList>("read");  // beside the first
    QTest::addColumn<bool>("told");         // a line on standard error
    QStringList bound;
    for (int i = 0; i < MaxFailRecordsBeside; ++i)
        bound << QStringLiteral("210,0,10,%1").arg(i);
    QTest::newRow("5,000 records") << manyRecords(5000, false) << bound << true;
    QTest::newRow("one mouse 5,000 times") << manyRecords(5000, true) << QStringList{"210,0,10,7"} << true;
    QTest::newRow("as many records as read") << manyRecords(MaxFailRecordsBeside, false) << bound << false;
    QTest::newRow("60,000 characters without a separator") << QByteArray(60000, '7') << QStringList() << false;
}

// A value of thousands of entries (a damaged or hostile file: no machine has that many devices)
// is read up to the bound, told once, left as it is by the reads, and written back within the
// bound at the next change.
void RepairRecordsTest::longValueIsReadUpToItsBound()
{
    QFETCH(QByteArray, more);
    QFETCH(QStringList, read);
    QFETCH(bool, told);
    writeSettingsFile("\"211,1,10,6\"", '"' + more + '"');
    const QByteArray before = settingsFileBytes();
    QStringList records;
    const QByteArray line = standardErrorOf([&records] { records = ReadFailRecords(); });
    QCOMPARE(records, QStringList{"211,1,10,6"} + read);
    if (told) {
        QVERIFY2(line.count('\n') == 1 && line.contains(QFile::encodeName(settingsFile()))
                     && line.contains("UpdateFailInfoMore"),
                 line.constData());
    } else {
        QCOMPARE(line, QByteArray());
    }
    QCOMPARE(standardErrorOf([] { ReadFailRecords(); }), QByteArray());
    QCOMPARE(settingsFileBytes(), before);

    // A new record comes first; the oldest beyond the bound goes.
    WriteFailRecord(QStringLiteral("211,4,10,1"));
    const QStringList after = (QStringList{"211,4,10,1", "211,1,10,6"} + read).mid(0, MaxFailRecordsBeside + 1);
    QCOMPARE(moreValue(), after.mid(1).join(QLatin1Char(';')));
    QCOMPARE(standardErrorOf([&records] { records = ReadFailRecords(); }), QByteArray());
    QCOMPARE(records, after);
}

QTEST_GUILESS_MAIN(RepairRecordsTest)
#include "tst_repair_records.moc"
