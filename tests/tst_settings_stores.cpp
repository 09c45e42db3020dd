// The catalogue store, the user settings store and the registry layer, and the lock files
// beside the settings stores: cleared at the start whatever they hold unless a live process
// holds them, and never waited for more than a moment by a write.
#include "support/CatalogueText.h"
#include "support/HangGuard.h"
#include "support/StandardError.h"
#include "support/StoreLocks.h"
#include "support/TestEnv.h"

#include "common/MacroSetting.h"
#include "common/Registry.h"
#include "common/UserConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testcatalogue::encoded;
using namespace storelocks;

const QString VersionKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Trelm\\Trelm\\Mouse Drive Test");

// What stands at a lock's path.
enum class Obstacle { Folder, Pipe, LinkToFolder };

const QStringList EncodedKeys = {"MM",  "DM",      "D2M",          "D4M",           "Sensor",        "CID",
                                 "VID", "USB_PID", "Wireless_PID", "Wireless2_PID", "Wireless4_PID"};

}  // namespace

Q_DECLARE_METATYPE(Obstacle)

class SettingsStoresTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void encodedKeysAreDecodedInEveryGroup_data();
    void encodedKeysAreDecodedInEveryGroup();
    void otherKeysAreReadAsStored();
    void listsAreDecodedElementByElement();
    void blanksAndLineFeedsGoAfterDecoding();
    void missingKeysReadEmpty();
    void commaValuesAreListsOnly();
    void decodeBase64TextKeepsEverything();
    void readsFromSeveralThreadsAgree();
    void userSettingsReachTheDiskAtOnce();
    void registryValueIsReadBack();
    void abandonedLockGoesAtTheStart_data();
    void abandonedLockGoesAtTheStart();
    void lockOfALiveProcessIsKept();
    void lockLinkGoesNotWhatItNames_data();
    void lockLinkGoesNotWhatItNames();
    void unusableLockIsToldOnceAndWritesWait_data();
    void unusableLockIsToldOnceAndWritesWait();
    void userSettingsWaitForTheirLock();
    void lockThatAppearsWhileRunningGoesOnceOld();
    void heldLockIsWaitedForAMomentOnly();
    void lockInAReadOnlyFolder();

private:
    QString versionStore() const { return Registry::settingsFile(VersionKey); }
    QString versionLock() const { return versionStore() + QStringLiteral(".lock"); }

    std::unique_ptr<TestEnv> m_env;
    // A write or a lock check at fault may wait for ever on this thread: the test then fails.
    std::unique_ptr<HangGuard> m_hangGuard;
};

void SettingsStoresTest::init()
{
    m_hangGuard = std::make_unique<HangGuard>("its settings writes and lock checks", 30000);
    m_env = std::make_unique<TestEnv>();
    QByteArray ini = "[Option]\n"
                     "USB_PID=" + encoded({"0xF511", "0xF512"}) + "\n"
                     "Wireless8_PID=" + encoded({"0xF518"}) + "\n"
                     "LabelColor=222, 226, 232\n"
                     "Plain=" + encoded({"hello"}) + "\n"
                     "Single=one\n"
                     "[Drive1]\n"
                     "MID=" + encoded({"31"}) + "\n"
                     "MM=" + encoded({"Kavro M 1\n"}) + "\n"
                     "Name=Kavro M1\n";
    for (const QString& group : {QStringLiteral("Drive2"), QStringLiteral("Option2")}) {
        ini += "[" + group.toUtf8() + "]\n";
        for (const QString& key : EncodedKeys)
            ini += key.toUtf8() + "=" + encoded({group + "-" + key}) + "\n";
    }
    testcatalogue::write(*m_env, ini);
    MacroSetting::reload();
    Registry::setBaseFolder(m_env->home() + QStringLiteral("/.config"));
}

void SettingsStoresTest::cleanup()
{
    Registry::setBaseFolder(QString());
    m_env.reset();
    m_hangGuard.reset();
}

void SettingsStoresTest::encodedKeysAreDecodedInEveryGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    for (const QString& group : {QStringLiteral("Drive2"), QStringLiteral("Option2")}) {
        for (const QString& key : EncodedKeys)
            QTest::newRow(qPrintable(group + "/" + key)) << group << key;
    }
}

void SettingsStoresTest::encodedKeysAreDecodedInEveryGroup()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QCOMPARE(UserConfig::instance()->value(group, key), group + "-" + key);
    QCOMPARE(UserConfig::instance()->valueList(group, key), QStringList{group + "-" + key});
}

void SettingsStoresTest::otherKeysAreReadAsStored()
{
    UserConfig* config = UserConfig::instance();
    QCOMPARE(config->value("Option", "Wireless8_PID"), QString::fromLatin1(encoded({"0xF518"})));
    QCOMPARE(config->value("Drive1", "MID"), QString::fromLatin1(encoded({"31"})));
    QCOMPARE(config->value("Option", "Plain"), QString::fromLatin1(encoded({"hello"})));
    QCOMPARE(config->value("Drive1", "Name"), QStringLiteral("Kavro M1"));
    QCOMPARE(config->valueList("Option", "LabelColor"), (QStringList{"222", "226", "232"}));
    // Key names match exactly.
    QVERIFY(!UserConfig::isEncodedKey("mm"));
    QVERIFY(!UserConfig::isEncodedKey("MID"));
    QVERIFY(UserConfig::isEncodedKey("Wireless4_PID"));
}

void SettingsStoresTest::listsAreDecodedElementByElement()
{
    QCOMPARE(UserConfig::instance()->valueList("Option", "USB_PID"), (QStringList{"0xF511", "0xF512"}));
}

void SettingsStoresTest::blanksAndLineFeedsGoAfterDecoding()
{
    QCOMPARE(UserConfig::instance()->value("Drive1", "MM"), QStringLiteral("KavroM1"));
    QCOMPARE(UserConfig::instance()->valueList("Drive1", "MM"), QStringList{"KavroM1"});
}

void SettingsStoresTest::missingKeysReadEmpty()
{
    UserConfig* config = UserConfig::instance();
    QCOMPARE(config->value("Option", "Nothing"), QString());
    QCOMPARE(config->value("Option", "Nothing").toInt(), 0);
    QCOMPARE(config->valueList("Option", "Nothing"), QStringList());
    QCOMPARE(config->value("Drive9", "MM"), QString());
    QCOMPARE(config->valueList("Drive9", "VID"), QStringList());
    QCOMPARE(MacroSetting::instance()->value("Language", "Language"), QString());

    // No catalogue at all reads the same.
    QFile::remove(m_env->programDir() + "/usersetting/Config.ini");
    UserConfig::reload();
    QCOMPARE(config->value("Option", "DeviceTotal"), QString());
    QCOMPARE(config->valueList("Option", "USB_PID"), QStringList());
}

void SettingsStoresTest::commaValuesAreListsOnly()
{
    UserConfig* config = UserConfig::instance();
    QCOMPARE(config->value("Option", "LabelColor"), QString());
    QCOMPARE(config->value("Option", "USB_PID"), QString());
    QCOMPARE(config->value("Option", "Single"), QStringLiteral("one"));
    QCOMPARE(config->valueList("Option", "Single"), QStringList{"one"});
}

void SettingsStoresTest::decodeBase64TextKeepsEverything()
{
    QCOMPARE(DecodeBase64Text(QString::fromLatin1(encoded({"v1.2 beta\n"}))), QStringLiteral("v1.2 beta\n"));
    QCOMPARE(DecodeBase64Text(QString()), QString());
}

void SettingsStoresTest::readsFromSeveralThreadsAgree()
{
    std::atomic<int> wrong{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&wrong] {
            for (int i = 0; i < 300; ++i) {
                if (UserConfig::instance()->valueList("Option", "USB_PID") != QStringList{"0xF511", "0xF512"})
                    ++wrong;
                if (UserConfig::instance()->value("Drive2", "Sensor") != QLatin1String("Drive2-Sensor"))
                    ++wrong;
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        QVERIFY(thread->wait(20000));
    QCOMPARE(wrong.load(), 0);
}

void SettingsStoresTest::userSettingsReachTheDiskAtOnce()
{
    MacroSetting* settings = MacroSetting::instance();
    settings->setValue("Language", "Language", "3");
    QCOMPARE(settings->value("Language", "Language"), QStringLiteral("3"));

    // Another reader of the file sees it at once, without any event loop turn.
    QSettings file(m_env->userDir() + "/Macro.ini", QSettings::IniFormat);
    QCOMPARE(file.value("Language/Language").toString(), QStringLiteral("3"));

    settings->setValue("Setting", "AutoStart", QString::fromUtf8("ja – ü"));
    MacroSetting::reload();
    QCOMPARE(settings->value("Setting", "AutoStart"), QString::fromUtf8("ja – ü"));
}

void SettingsStoresTest::registryValueIsReadBack()
{
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Trelm\\Trelm\\Mouse Drive Test");
    Registry::setValue(key, "MouseVer1031", "v1.a");
    QCOMPARE(Registry::value(key, "MouseVer1031").toString(), QStringLiteral("v1.a"));
    QVERIFY(Registry::contains(key, "MouseVer1031"));

    const QString file = Registry::settingsFile(key);
    QCOMPARE(file, m_env->home() + "/.config/Trelm/Trelm.conf");
    QVERIFY(QFile::exists(file));
    QSettings native(file, QSettings::NativeFormat);
    QCOMPARE(native.value("Mouse Drive Test/MouseVer1031").toString(), QStringLiteral("v1.a"));

    // Values of other keys and applications stay apart.
    const QString other = QStringLiteral("HKEY_CURRENT_USER\\Software\\TrelmC\\Kavro Mouse Software\\Kavro Mouse Software");
    QVERIFY(!Registry::contains(other, "MouseVer1031"));
    Registry::setValue(other, "LanguageIndex", 3);
    QCOMPARE(Registry::value(other, "LanguageIndex").toInt(), 3);
    Registry::remove(other, "LanguageIndex");
    QVERIFY(!Registry::contains(other, "LanguageIndex"));
    QCOMPARE(Registry::value(other, "LanguageIndex", 0).toInt(), 0);

    // A path outside the user's software key maps to nothing.
    QCOMPARE(Registry::settingsFile("HKEY_LOCAL_MACHINE\\Software\\Trelm\\Trelm"), QString());
    QCOMPARE(Registry::value("HKEY_LOCAL_MACHINE\\Software\\Trelm\\Trelm", "x", 7).toInt(), 7);
}

void SettingsStoresTest::abandonedLockGoesAtTheStart_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // Qt reads a pid from it and takes the cut machine id for another host's: held for it.
    QTest::newRow("half written by a kill") << halfWrittenLock(endedPid());
    QTest::newRow("garbage") << QByteArray("\x01\xff not a lock \x7f\n\n\n", 19);
    QTest::newRow("an ended process's, whole") << fullLock(endedPid());
    // A pid another program runs as now (this test's parent), with its name: Qt takes it for
    // a live holder, but that process holds no lock.
    QTest::newRow("a live process of another program")
        << fullLock(::getppid(), QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(::getppid())))
                                     .fileName()
                                     .toUtf8());
    // A pid reused: Qt takes the program's own running pid for a live holder.
    QTest::newRow("the program's own pid")
        << fullLock(QCoreApplication::applicationPid(), QCoreApplication::applicationName().toUtf8());
}

// At the start a lock that no process holds goes, whatever it holds, unless it was made a
// moment ago (a live writer may not have locked it yet); the first write then takes the lock
// at once.
void SettingsStoresTest::abandonedLockGoesAtTheStart()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(versionLock(), content));
    QCOMPARE(Registry::clearAbandonedLock(VersionKey), StoreLock::Held);
    QCOMPARE(fileBytes(versionLock()), content);
    QVERIFY(writeLeftLock(versionLock(), content));
    QCOMPARE(Registry::clearAbandonedLock(VersionKey), StoreLock::Free);
    QVERIFY(!entryExists(versionLock()));

    QElapsedTimer clock;
    clock.start();
    const QByteArray told = standardErrorOf([] { Registry::setValue(VersionKey, "MouseVer106", "v1.6"); });
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(told, QByteArray());
    QVERIFY(fileBytes(versionStore()).contains("MouseVer106=v1.6"));

    // Macro.ini's lock the same way.
    const QString macro = m_env->userDir() + QStringLiteral("/Macro.ini");
    QVERIFY(writeLeftLock(macro + QStringLiteral(".lock"), content));
    QCOMPARE(clearAbandonedStoreLock(macro), StoreLock::Free);
    QVERIFY(!entryExists(macro + QStringLiteral(".lock")));
}

// A lock that a live process holds now (its flock; here this process's own lock) is kept, at
// the start and by a write; the write waits for it only a moment, and is made once it is free.
void SettingsStoresTest::lockOfALiveProcessIsKept()
{
    QDir().mkpath(QFileInfo(versionLock()).absolutePath());
    auto held = std::make_unique<QLockFile>(versionLock());
    QVERIFY(held->tryLock(0));
    const QByteArray content = fileBytes(versionLock());
    QCOMPARE(Registry::clearAbandonedLock(VersionKey), StoreLock::Held);
    QCOMPARE(fileBytes(versionLock()), content);

    QElapsedTimer clock;
    clock.start();
    const QByteArray told = standardErrorOf([] { Registry::setValue(VersionKey, "MouseVer106", "v1.6"); });
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(told.contains("Trelm.conf.lock: in use"), told.constData());
    QCOMPARE(fileBytes(versionLock()), content);
    QVERIFY(!fileBytes(versionStore()).contains("MouseVer106"));
    // Meanwhile the value reads as written.
    QCOMPARE(Registry::value(VersionKey, "MouseVer106").toString(), QStringLiteral("v1.6"));

    held.reset();
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(versionStore()).contains("MouseVer106=v1.6"), 5000);
}

void SettingsStoresTest::lockLinkGoesNotWhatItNames_data()
{
    QTest::addColumn<bool>("toALeftLock");
    QTest::addColumn<bool>("targetHeld");
    QTest::newRow("a link to nothing") << false << false;
    QTest::newRow("a link to a lock no process holds") << true << false;
    // Qt never holds a lock through a link: what it names is another lock, looked at by nobody.
    QTest::newRow("a link to a lock a live process holds") << true << true;
}

// A link at the lock's path: its own name goes, what it names stays as it was (nothing made
// where it points to nothing, never opened). A link to nothing could neither be taken nor
// removed by Qt.
void SettingsStoresTest::lockLinkGoesNotWhatItNames()
{
    QFETCH(bool, toALeftLock);
    QFETCH(bool, targetHeld);
    const QString target = m_env->home() + QStringLiteral("/elsewhere/their.lock");
    QDir().mkpath(QFileInfo(target).absolutePath());
    std::unique_ptr<QLockFile> held;
    if (targetHeld) {
        held = std::make_unique<QLockFile>(target);
        QVERIFY(held->tryLock(0));
    } else if (toALeftLock) {
        QVERIFY(writeLeftLock(target, halfWrittenLock(endedPid())));
    }
    const QByteArray targetBefore = fileBytes(target);
    QDir().mkpath(QFileInfo(versionLock()).absolutePath());
    QVERIFY(QFile::link(target, versionLock()));

    StoreLock state = StoreLock::Unusable;
    const QByteArray told = standardErrorOf([&] { state = Registry::clearAbandonedLock(VersionKey); });
    QCOMPARE(state, StoreLock::Free);
    QVERIFY2(!entryExists(versionLock()), "the link is still there");
    QCOMPARE(QFileInfo::exists(target), toALeftLock);
    QCOMPARE(fileBytes(target), targetBefore);
    if (!toALeftLock)
        QVERIFY2(told.contains("a link to nothing"), told.constData());

    QElapsedTimer clock;
    clock.start();
    Registry::setValue(VersionKey, "MouseVer106", "v1.6");
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(fileBytes(versionStore()).contains("MouseVer106=v1.6"));
    QCOMPARE(QFileInfo::exists(target), toALeftLock);

    // One that appears while the program runs goes at the next write.
    QVERIFY(QFile::link(target + QStringLiteral(".gone"), versionLock()));
    Registry::setValue(VersionKey, "MouseVer107", "v1.7");
    QVERIFY(fileBytes(versionStore()).contains("MouseVer107=v1.7"));
    QVERIFY(!entryExists(target + QStringLiteral(".gone")));
}

void SettingsStoresTest::unusableLockIsToldOnceAndWritesWait_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("a folder") << Obstacle::Folder << QByteArray("Trelm.conf.lock: a folder, where the lock");
    // Qt would open it to read its pid, and wait there for a writer for ever.
    QTest::newRow("a pipe") << Obstacle::Pipe << QByteArray("Trelm.conf.lock: a pipe, socket or device");
    QTest::newRow("a link to a folder") << Obstacle::LinkToFolder
                                        << QByteArray("Trelm.conf.lock: a link to a folder, where the lock");
}

// Something no write can take at the lock's path: told on standard error once (at the start
// and at the writes after it alike), kept, and every write goes on at once; the values wait,
// read as written, and reach the file once the obstacle is gone.
void SettingsStoresTest::unusableLockIsToldOnceAndWritesWait()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(QByteArray, said);
    Registry::setValue(VersionKey, "Kept", "before");
    const QString folder = m_env->home() + QStringLiteral("/a-folder");
    switch (obstacle) {
    case Obstacle::Folder:
        QVERIFY(QDir().mkpath(versionLock()));
        break;
    case Obstacle::Pipe:
        QCOMPARE(::mkfifo(QFile::encodeName(versionLock()).constData(), 0600), 0);
        break;
    case Obstacle::LinkToFolder:
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(folder, versionLock()));
        break;
    }

    StoreLock state = StoreLock::Free;
    QElapsedTimer clock;
    clock.start();
    const QByteArray told = standardErrorOf([&] {
        state = Registry::clearAbandonedLock(VersionKey);
        Registry::setValue(VersionKey, "MouseVer106", "v1.6");
        Registry::remove(VersionKey, "Kept");
        Registry::setValue(VersionKey, "MouseVer107", "v1.7");
    });
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(state, StoreLock::Unusable);
    QVERIFY2(told.contains(said), told.constData());
    QCOMPARE(told.count('\n'), 1);
    QVERIFY(entryExists(versionLock()));
    QCOMPARE(Registry::value(VersionKey, "MouseVer106").toString(), QStringLiteral("v1.6"));
    QVERIFY(!Registry::contains(VersionKey, "Kept"));
    QCOMPARE(Registry::value(VersionKey, "Kept", "gone").toString(), QStringLiteral("gone"));
    QVERIFY(!fileBytes(versionStore()).contains("MouseVer106"));
    QVERIFY(fileBytes(versionStore()).contains("Kept=before"));
    // Only the settings of this store wait (what the start notice says): the language choice
    // reaches the user settings file at once.
    MacroSetting::instance()->setValue("Language", "Language", "5");
    QVERIFY(fileBytes(m_env->userDir() + QStringLiteral("/Macro.ini")).contains("Language=5"));

    // Gone while the program runs: what waited is written, in its order.
    if (obstacle == Obstacle::Folder)
        QVERIFY(QDir(versionLock()).removeRecursively());
    else
        QVERIFY(QFile::remove(versionLock()));
    QByteArray after;
    QElapsedTimer written;
    written.start();
    while (!fileBytes(versionStore()).contains("MouseVer107=v1.7") && written.elapsed() < 5000)
        after += standardErrorOf([] { QTest::qWait(50); });
    const QByteArray file = fileBytes(versionStore());
    QVERIFY2(file.contains("MouseVer106=v1.6") && file.contains("MouseVer107=v1.7") && !file.contains("Kept"),
             file.constData());
    QVERIFY2(after.contains("Trelm.conf: written now"), after.constData());
    QCOMPARE(QFileInfo(folder).isDir(), obstacle == Obstacle::LinkToFolder);
}

// Macro.ini (the language, the start with the session) alike.
void SettingsStoresTest::userSettingsWaitForTheirLock()
{
    const QString macro = m_env->userDir() + QStringLiteral("/Macro.ini");
    QVERIFY(QDir().mkpath(macro + QStringLiteral(".lock")));
    MacroSetting* settings = MacroSetting::instance();
    QElapsedTimer clock;
    clock.start();
    const QByteArray told = standardErrorOf([&] {
        settings->setValue("Language", "Language", "3");
        settings->setValue("Setting", "AutoStart", "1");
    });
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(told.contains("Macro.ini.lock: a folder") && told.count('\n') == 1, told.constData());
    QCOMPARE(settings->value("Language", "Language"), QStringLiteral("3"));
    QVERIFY(!fileBytes(macro).contains("Language=3"));

    QVERIFY(QDir(macro + QStringLiteral(".lock")).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(macro).contains("Language=3") && fileBytes(macro).contains("AutoStart=1"), 5000);
    QCOMPARE(settings->value("Setting", "AutoStart"), QStringLiteral("1"));
}

// A lock copied in with the settings while the program runs, which no process holds: the
// write does not wait for it; it goes once it is a second old (a younger one may be a
// writer's between its making and its flock), and what waited is written.
void SettingsStoresTest::lockThatAppearsWhileRunningGoesOnceOld()
{
    QVERIFY(writeFile(versionLock(), halfWrittenLock(endedPid())));
    QElapsedTimer clock;
    clock.start();
    standardErrorOf([] { Registry::setValue(VersionKey, "MouseVer106", "v1.6"); });
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(versionStore()).contains("MouseVer106=v1.6"), 5000);
    QVERIFY(!entryExists(versionLock()));
}

// A live holder that does not let go: each write waits a moment at most, the first one
// StoreLockWaitMs, the ones after it not at all while the first still waits.
void SettingsStoresTest::heldLockIsWaitedForAMomentOnly()
{
    QDir().mkpath(QFileInfo(versionLock()).absolutePath());
    QLockFile held(versionLock());
    QVERIFY(held.tryLock(0));
    QElapsedTimer clock;
    clock.start();
    standardErrorOf([] { Registry::setValue(VersionKey, "First", 1); });
    const qint64 first = clock.restart();
    for (int i = 0; i < 20; ++i)
        Registry::setValue(VersionKey, "Next", i);
    const qint64 next = clock.elapsed();
    QVERIFY2(first >= StoreLockWaitMs && first < 1000, qPrintable(QString::number(first)));
    QVERIFY2(next < 500, qPrintable(QString::number(next)));
    QCOMPARE(Registry::value(VersionKey, "Next").toInt(), 19);
    held.unlock();
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(versionStore()).contains("Next=19"), 5000);
}

// A lock no process holds, in a settings folder the user may not write: it cannot be removed,
// which is told; the writes do not wait, and are made once the folder may be written again.
void SettingsStoresTest::lockInAReadOnlyFolder()
{
    if (::geteuid() == 0)
        QSKIP("root may write into any folder: run the test as a user");
    const QString folder = QFileInfo(versionStore()).absolutePath();
    QVERIFY(writeLeftLock(versionLock(), halfWrittenLock(endedPid())));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    StoreLock state = StoreLock::Free;
    QElapsedTimer clock;
    clock.start();
    const QByteArray told = standardErrorOf([&] {
        state = Registry::clearAbandonedLock(VersionKey);
        Registry::setValue(VersionKey, "MouseVer106", "v1.6");
    });
    const qint64 took = clock.elapsed();
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(state, StoreLock::Unusable);
    QVERIFY2(told.contains("a lock no process holds, which cannot be removed") && told.count('\n') == 1,
             told.constData());
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(Registry::value(VersionKey, "MouseVer106").toString(), QStringLiteral("v1.6"));
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(versionStore()).contains("MouseVer106=v1.6"), 5000);
}

QTEST_GUILESS_MAIN(SettingsStoresTest)
#include "tst_settings_stores.moc"
