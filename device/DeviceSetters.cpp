/*
 * Turns each device setting into a small change of the working image and sends the whole image on.
 * Every setter hands its change to writeField, which first checks that the mouse is online. It
 * then applies the change to the loaded working image and takes a snapshot of the whole image in
 * one step, and passes the snapshot to SendImageToMouse, after which the cache follows. An offline
 * mouse gets the offline notice unless a page is filling itself. An online mouse without a loaded
 * image gets nothing, and a full read is asked for instead. HandOverLoadedImage takes the same
 * path without the online check, and a macro that went out is also reported to UnsentMacros.
 */
#include "device/DeviceSetters.h"

#include "common/PostMsg.h"
#include "device/DataLink.h"
#include "device/QuitRefusal.h"
#include "device/DeviceCache.h"
#include "device/SharedFlags.h"
#include "device/UnsentMacros.h"
#include "device/WorkingImage.h"

#include <QtGlobal>
#include <functional>

namespace {

bool deviceOnline()
{
    return DeviceOnLine(CurrentDevicePath());
}

// Not for a call the quit refused: the mouse is no less there for it.
void reportOffline()
{
    if (DataLinksEnded())
        return;
    // A page filling itself may run many setters, so the notice is held back while any of the
    // three pages is busy.
    if (!ButtonPageBusy && !LightPageBusy && !SensorPageBusy)
        PostMsg::instance()->SendMouseOffLineo(0);
}

// The one path of every device write: online check, change under the image lock, then the
// whole snapshot to the library outside the lock.
bool writeField(const std::function<void(FlashDataMap&)>& change)
{
    // IsDeviceOnline rather than deviceOnline: the offline notice is part of every setter's
    // offline failure.
    if (!IsDeviceOnline())
        return false;
    // Zeroed; it holds a copy of the whole image only when the change was applied.
    FlashDataMap snapshot{};
    if (!ChangeLoadedWorkingImage(change, &snapshot)) {
        // Online, but the mouse's configuration has not arrived on this link: nothing is sent,
        // the whole configuration is asked for again (once per link) so the pages fill.
        RequestFullReadOncePerLink();
        return false;
    }
    // The setter returns true once the change is in the working image and handed on;
    // SendImageToMouse's own answer does not alter that.
    SendImageToMouse(&snapshot);
    return true;
}

void assertLevel(int level)
{
    // Eight DPI levels, index 0 to 7. Release builds drop the check, and Q_UNUSED keeps the
    // parameter from drawing a warning there.
    Q_ASSERT(level >= 0 && level < 8);
    Q_UNUSED(level);
}

void assertButton(int button)
{
    // Sixteen buttons, index 0 to 15, checked in debug builds only.
    Q_ASSERT(button >= 0 && button < 16);
    Q_UNUSED(button);
}

}  // namespace

bool IsDeviceOnline()
{
    if (deviceOnline())
        return true;
    reportOffline();
    return false;
}

// Unlike writeField, there is no online check, no offline notice and no full-read request when
// nothing is loaded.
bool HandOverLoadedImage(const std::function<void(FlashDataMap&)>& change)
{
    FlashDataMap snapshot{};
    if (!ChangeLoadedWorkingImage(change, &snapshot))
        return false;
    SendImageToMouse(&snapshot);
    return true;
}

bool SetReportRate(uint8_t code)
{
    return writeField([=](FlashDataMap& m) { m.reportRate = code; });
}

bool SetCurrentDpiLevel(uint8_t level)
{
    return writeField([=](FlashDataMap& m) { m.currentDpiLevel = level; });
}

bool SetDpiLevels(const DpiLevelRecord* recordA, const DpiLevelRecord* recordB, int indexB, int indexA, uint8_t level)
{
    assertLevel(indexA);
    assertLevel(indexB);
    // The records are read once, before writeField, so the change carries values rather than the
    // caller's pointers.
    const DpiLevelRecord a = *recordA;
    const DpiLevelRecord b = *recordB;
    return writeField([=](FlashDataMap& m) {
        m.dpiLevels[indexA] = a;
        m.dpiLevels[indexB] = b;
        m.currentDpiLevel = level;
        // Example: level 3 gives a count of 4, so the current level is the highest one counted.
        m.dpiLevelCount = static_cast<uint8_t>(level + 1);
    });
}

bool SetLod(uint8_t code)
{
    return writeField([=](FlashDataMap& m) { m.liftOffDistance = code; });
}

bool SetDebounceTime(uint8_t milliseconds)
{
    return writeField([=](FlashDataMap& m) { m.debounceMs = milliseconds; });
}

bool SetMotionSync(uint8_t on)
{
    return writeField([=](FlashDataMap& m) { m.motionSync = on; });
}

bool SetSleepTime(uint8_t tenSecondUnits)
{
    return writeField([=](FlashDataMap& m) { m.sleepTime = tenSecondUnits; });
}

bool SetStraightLine(uint8_t on)
{
    return writeField([=](FlashDataMap& m) { m.straightLine = on; });
}

bool SetRipple(uint8_t on)
{
    return writeField([=](FlashDataMap& m) { m.ripple = on; });
}

bool SetLightPageToggle(uint8_t on)
{
    return writeField([=](FlashDataMap& m) { m.lightPageToggle = on; });
}

bool SetPerformanceMode(uint8_t on)
{
    return writeField([=](FlashDataMap& m) { m.performanceMode = on; });
}

bool SetPerformanceTime(uint8_t code)
{
    return writeField([=](FlashDataMap& m) { m.performanceTime = code; });
}

bool SetSensorMode(uint8_t mode)
{
    return writeField([=](FlashDataMap& m) { m.sensorMode = mode; });
}

bool SetDpiLevelValue(int level, uint8_t codeX, uint8_t codeY, uint8_t flags)
{
    assertLevel(level);
    return writeField([=](FlashDataMap& m) {
        m.dpiLevels[level].codeX = codeX;
        m.dpiLevels[level].codeY = codeY;
        m.dpiLevels[level].flags = flags;
    });
}

bool SetDpiLevelColor(int level, uint8_t red, uint8_t green, uint8_t blue)
{
    assertLevel(level);
    return writeField([=](FlashDataMap& m) {
        m.dpiLevels[level].red = red;
        m.dpiLevels[level].green = green;
        m.dpiLevels[level].blue = blue;
    });
}

bool SetDpiLightMode(int mode)
{
    return writeField([=](FlashDataMap& m) {
        if (mode == 0) {
            m.dpiLightOn = 0;
        } else {
            m.dpiLightOn = 1;
            // Stored as a byte, so a mode above 255 wraps around.
            m.dpiLightMode = static_cast<uint8_t>(mode);
        }
    });
}

bool SetDpiLightBrightness(uint8_t brightness)
{
    return writeField([=](FlashDataMap& m) { m.dpiLightBrightness = brightness; });
}

bool SetDpiLightSpeed(uint8_t speed)
{
    return writeField([=](FlashDataMap& m) { m.dpiLightSpeed = speed; });
}

bool SetLightMode(int mode)
{
    return writeField([=](FlashDataMap& m) {
        if (mode == 0) {
            m.lightOn = 0;
        } else {
            m.lightOn = 1;
            // Stored as a byte like the DPI light mode; mode 0 leaves the stored effect as it was.
            m.lightEffect = static_cast<uint8_t>(mode);
        }
    });
}

bool SetLightColor(uint8_t red, uint8_t green, uint8_t blue)
{
    return writeField([=](FlashDataMap& m) {
        m.lightRed = red;
        m.lightGreen = green;
        m.lightBlue = blue;
    });
}

bool SetLightSpeed(uint8_t speed)
{
    return writeField([=](FlashDataMap& m) { m.lightSpeed = speed; });
}

bool SetLightBrightness(uint8_t brightness)
{
    return writeField([=](FlashDataMap& m) { m.lightBrightness = brightness; });
}

bool SetButtonKey(int button, uint8_t type, uint8_t code1, uint8_t code2)
{
    assertButton(button);
    // The three bytes replace the button's whole binding; its combo and macro slots keep their old
    // contents.
    return writeField([=](FlashDataMap& m) { m.buttons[button] = ButtonBinding{type, code1, code2}; });
}

bool SetButtonCombo(int button, const ButtonBinding* binding, const ButtonComboRecord* combo)
{
    assertButton(button);
    // Copied once before writeField, so the binding and combo written are the ones the caller
    // passed at the call.
    const ButtonBinding b = *binding;
    const ButtonComboRecord c = *combo;
    return writeField([&](FlashDataMap& m) {
        m.buttons[button] = b;
        m.combos[button] = c;
    });
}

bool SetButtonMacro(int button, const ButtonBinding* binding, const MacroRecord* macro)
{
    assertButton(button);
    const ButtonBinding b = *binding;
    const MacroRecord r = *macro;
    const bool sent = writeField([&](FlashDataMap& m) {
        m.buttons[button] = b;
        m.macros[button] = r;
    });
    // Only a write that went out is reported to UnsentMacros, with the same binding and macro
    // copies that were sent.
    if (sent)
        UnsentMacros::written(UnsentMacros::currentMouse(), button, b, r);
    return sent;
}
