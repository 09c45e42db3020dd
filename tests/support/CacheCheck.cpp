/*
 * Loads `scenario` into the simulated library and reads the image of its first mouse's active
 * profile. It then checks that the mouse's cache file holds exactly those bytes once its first
 * four are skipped.
 */
#include "support/CacheCheck.h"

#include "device/DeviceCache.h"

#include "HIDUsbControl.h"

#include <QFile>
#include <QtTest>

void compareCacheWithScenarioMouse(const QString& scenario, uint8_t cid, uint8_t mid, bool mayBeMissing)
{
    QCOMPARE(HidSim_LoadScenario(scenario.toLocal8Bit().constData()), 0);
    QByteArray image(HIDUSB_IMAGE_SIZE, 0);
    QCOMPARE(HidSim_GetImage(0, HidSim_ActiveProfile(0), reinterpret_cast<uint8_t*>(image.data())), 0);
    QFile cache(DeviceCacheFolder() + DeviceCacheFileName(cid, mid));
    if (mayBeMissing && !cache.exists())
        return;
    QVERIFY2(cache.open(QIODevice::ReadOnly), qPrintable(cache.fileName()));
    // After the data-stream block's length.
    QCOMPARE(cache.readAll().mid(4), image);
}
