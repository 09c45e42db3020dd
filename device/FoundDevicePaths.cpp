/*
 * Turns the finder library's short-lived path answers into program data. CopyFoundPaths copies the
 * path array into strings before the next find call can replace it, and RecordForFoundPath builds
 * one device record per path, asking the library for the HID attribute only while the quit has not
 * begun.
 */
#include "device/FoundDevicePaths.h"

#include "device/DeviceRecords.h"
#include "device/QuitRefusal.h"

#include "HIDUsb.h"

#include <QtGlobal>

QStringList CopyFoundPaths(char** found, int count, PathEncoding encoding)
{
    QStringList paths;
    if (!found)
        return paths;
    // qBound turns a negative count into no entries and caps any larger count at five.
    for (int i = 0; i < qBound(0, count, MaxPathsPerId); ++i) {
        if (found[i])
            paths.append(encoding == PathEncoding::Utf8 ? QString::fromUtf8(found[i]) : QString::fromLocal8Bit(found[i]));
    }
    return paths;
}

DeviceAllInfo RecordForFoundPath(const QString& path, const QString& vendorId, const QString& productId,
                                 PathEncoding encoding)
{
    DeviceAllInfo record;
    record.path = path;
    record.vendorId = vendorId;
    record.productId = productId;
    UsbDeviceAttribute attribute{};
    const QByteArray bytes = encoding == PathEncoding::Utf8 ? path.toUtf8() : path.toLocal8Bit();
    AskUnlessQuitting([&] { UsbFinderC_GetUsbDeviceAttribute(bytes.constData(), &attribute); });
    // The version is bytes 8 and 9 read low byte first (0x34, 0x12 give 0x1234); a refused ask
    // leaves the attribute zeroed, giving 0.
    record.firmwareVersion = FormatVersionText(attribute.bytes[8] | (attribute.bytes[9] << 8));
    return record;
}
