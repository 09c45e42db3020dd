// The settings page: what it shows after it is built, the receiver areas for each model and
// device, receiver light and long-range writes reaching the simulated receiver, the version
// display, start with the system, the desktop's mouse settings, languages and the company
// file, scrolling and the web link.
#include "ShellTestSupport.h"

#include "common/AppPaths.h"
#include "common/LanguageFile.h"
#include "device/CurrentDevice.h"
#include "device/DeviceRecords.h"
#include "device/SharedFlags.h"
#include "dialogs/Progress.h"
#include "dialogs/UpDateWarning.h"
#include "pages/settings/AutoStart.h"
#include "pages/settings/FormSetting.h"
#include "pages/settings/MouseSettingsLauncher.h"
#include "support/HidSimScript.h"
#include "support/ModalAnswerer.h"
#include "support/UrlCatcher.h"

#include "HIDUsbControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace shelltest;

namespace {

// Shipped catalogue models: 1 (MID 2) long range and light, 2 (MID 4) neither, 3 (MID 5) long range only.
constexpr int BothFeatures = 1;
constexpr int NoFeatures = 2;

// Uses isVisibleTo rather than isVisible, so the answer depends only on the hide flags between the
// widget and the page; most tests never show the page at all.
bool shown(QWidget* page, const char* name)
{
    return child<QWidget>(page, name)->isVisibleTo(page);
}

// True only when all four long-range widgets are visible, so a single hidden one makes the area
// count as hidden.
bool longRangeShown(QWidget* page)
{
    return shown(page, "checkBox_2") && shown(page, "label_11") && shown(page, "textEdit") && shown(page, "TitleButton_6");
}

// Same rule as the long-range check, over the six widgets of the light area.
bool lightShown(QWidget* page)
{
    return shown(page, "ReUntil") && shown(page, "ReUntil_2") && shown(page, "ReUntil_3") && shown(page, "label_14")
        && shown(page, "textEdit_2") && shown(page, "TitleButton_7");
}

// The company link and line lie inside the page's contents and clear of every separator.
bool companyTextsClear(QWidget* page, QSize contents)
{
    // Both the link and the company line are checked against the same bound and the same
    // separators.
    for (const char* name : {"pushButton_3", "pushButton_4"}) {
        // geometry() is in the parent's coordinates, which is why the bound below is a rectangle
        // starting at (0, 0).
        const QRect text = child<QWidget>(page, name)->geometry();
        // The whole text rectangle must fit, not just overlap; a text that sticks out by one pixel
        // fails.
        if (!QRect(QPoint(0, 0), contents).contains(text))
            return false;
        // Any overlap with any of the five separators fails the check.
        for (const char* line : {"line", "line_2", "line_3", "line_4", "line_5"})
            if (text.intersects(child<QWidget>(page, line)->geometry()))
                return false;
    }
    return true;
}

// The short layout: contents capped at 854x584, the link at (600, 536) and the line at (480, 555).
// Because the full layout uses different numbers, a page cannot match both.
bool compact(QWidget* page)
{
    return child<QWidget>(page, "scrollAreaWidgetContents")->maximumSize() == QSize(854, 584)
        && child<QWidget>(page, "pushButton_3")->pos() == QPoint(600, 536)
        && child<QWidget>(page, "pushButton_4")->pos() == QPoint(480, 555) && companyTextsClear(page, QSize(854, 584));
}

// The tall layout: contents capped at 854x820 with the link at (600, 720) and the line at (480,
// 740), so both move down by 184 and 185 from the short layout.
bool full(QWidget* page)
{
    return child<QWidget>(page, "scrollAreaWidgetContents")->maximumSize() == QSize(854, 820)
        && child<QWidget>(page, "pushButton_3")->pos() == QPoint(600, 720)
        && child<QWidget>(page, "pushButton_4")->pos() == QPoint(480, 740) && companyTextsClear(page, QSize(854, 820));
}

// Builds an online record of the given model, kind and cable flag. Every other field keeps its
// default, and callers override online or versions where a row needs it.
DeviceAllInfo receiverRecord(int model, uint8_t kind, uint8_t cableFlag = 0)
{
    DeviceAllInfo r;
    r.modelIndex = model;
    r.kind = kind;
    r.cableFlag = cableFlag;
    r.online = 1;
    return r;
}

// The Exec line's program, read back as a desktop would: the string escapes first, then the
// quoted argument.
QString execProgram(const QByteArray& entry)
{
    // If several Exec lines exist, the last one wins; with none the value stays empty and the
    // quote test below returns the marker.
    QString line;
    for (const QString& l : QString::fromUtf8(entry).split(QLatin1Char('\n')))
        if (l.startsWith(QStringLiteral("Exec=")))
            line = l.mid(5);
    QString value;
    // First pass: a backslash takes the next character, with n and t turned into newline and tab.
    // A lone backslash at the end is kept as it is.
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar n = line.at(++i);
            value += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('t') ? QChar('\t') : n;
        } else {
            value += line.at(i);
        }
    }
    // The program must be wrapped in double quotes; anything else returns a marker that can never
    // equal a real path.
    if (!value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not quoted>");
    QString program;
    // Second pass, between the quotes. Worked example: an Exec value of "a\\\\b" becomes "a\\b"
    // after the first pass and a\b here.
    for (int i = 1; i < value.size() - 1; ++i) {
        QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            c = value.at(++i);
        else if (c == QLatin1Char('%'))
            ++i;  // "%%" is one percent sign
        program += c;
    }
    return program;
}

}  // namespace

// Each private slot is one test. init and cleanup run around every test, so each test gets a fresh
// environment, an empty device list and writes enabled.
class SettingsPageTest : public QObject {
    Q_OBJECT

private slots:
    // The configs are reloaded after the shipped data is staged, so every test starts from those
    // files rather than from what an earlier test stored.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_env->stageShippedData();
        UserConfig::reload();
        MacroSetting::reload();
        Registry::setBaseFolder(m_env->home() + QStringLiteral("/registry"));
        // An empty command table means no desktop mouse settings are found, which builtState
        // relies on when it expects the link hidden.
        MouseSettingsLauncher::setCommandTable({});
        WriteEnabled = 1;
        ResetCurrentDevice();
        MainPageDeviceList.clear();
    }
    // Restores the shipped command table and clears the registry folder before the environment is
    // destroyed, so nothing points into a removed home.
    void cleanup()
    {
        MouseSettingsLauncher::setCommandTable(MouseSettingsLauncher::shippedTable());
        Registry::setBaseFolder(QString());
        m_env.reset();
    }

    // The page lies on the frame's own background: it draws no edge around itself.
    void pageDrawsNoEdgeOfItsOwn()
    {
        // The page is shown and exposed because grab() needs a painted frame.
        FormSetting page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = page.findChild<QFrame*>(QStringLiteral("FrameSetting"))->grab().toImage();
        // Left and bottom edges, away from every control, against the pixels just inside.
        const int bottom = image.height() - 1;
        // The pixel on the outer edge must match the pixel three inside at mid-height, and the
        // same at mid-width on the bottom edge. These middles lie away from every control, so any
        // drawn border would make the pairs differ.
        QCOMPARE(image.pixelColor(0, image.height() / 2), image.pixelColor(3, image.height() / 2));
        QCOMPARE(image.pixelColor(image.width() / 2, bottom), image.pixelColor(image.width() / 2, bottom - 3));
    }

    // The stored AutoStart and Language values are written before the page is built, so the
    // checkbox and the combobox must pick them up during construction.
    void builtState()
    {
        MacroSetting::instance()->setValue(QStringLiteral("AutoStart"), QStringLiteral("Enable"), QStringLiteral("1"));
        MacroSetting::instance()->setValue(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("4"));
        FormSetting page;
        QCOMPARE(page.size(), QSize(883, 630));
        // With no current device, neither receiver area shows and the layout stays short.
        QVERIFY(!longRangeShown(&page) && !shown(&page, "checkBox_2"));
        QVERIFY(!shown(&page, "ReUntil") && !shown(&page, "label_14"));
        for (const char* hidden : {"Receive", "NewLabel", "toolButton_2", "label_12", "toolButton_3", "label_13"})
            QVERIFY2(!shown(&page, hidden), hidden);
        QVERIFY(shown(&page, "Mouse"));
        QVERIFY(compact(&page));
        QVERIFY(child<QCheckBox>(&page, "checkBox")->isChecked());
        // Index 4 is the stored language, and the box holds six entries.
        QCOMPARE(child<QComboBox>(&page, "comboBox")->currentIndex(), 4);
        QCOMPARE(child<QComboBox>(&page, "comboBox")->count(), 6);
        // No mouse settings on this desktop: the link and its icon are gone.
        QVERIFY(!shown(&page, "pushButton") && !shown(&page, "toolButton"));
        // Both dialogs exist from construction and are created without a parent.
        QVERIFY(page.progressDialog() && !page.progressDialog()->parent());
        QVERIFY(page.warningDialog() && !page.warningDialog()->parent());
    }

    // What the device side's signals do to the receiver areas; each row is one sequence.
    void receiverAreas_data()
    {
        // The four leading columns set up the device and the steps; the last four are the expected
        // results.
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("cable");
        QTest::addColumn<QString>("steps");  // F SigForm, B SigFormB, R SigRGBValue(2), L SigLongRangeMode(true), X SigFormReset,
                                             // M SigMouseIndex (a tile chosen)
        QTest::addColumn<bool>("longRange");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("fullLayout");
        QTest::addColumn<bool>("mode2Checked");
        // Each row lists its steps as letters replayed in order by receiverAreas. The rows show
        // that the light area needs a model with light, a light answer and no later tile choice or
        // reset, while a cable record hides light even after a light answer.
        QTest::newRow("no features: nothing shows") << NoFeatures << 1 << 0 << "FRL" << false << false << false << false;
        // Kind 2 with the cable flag set.
        QTest::newRow("cable: form hides both") << BothFeatures << 2 << 1 << "FR" << false << false << false << false;
        QTest::newRow("cable: long range comes back") << BothFeatures << 2 << 1 << "FRL" << true << false << false << false;
        QTest::newRow("light answer after the load") << BothFeatures << 1 << 0 << "FR" << true << true << true << true;
        // A load sends its light answer before its form: the area stays shown, until another
        // tile is chosen or the pages are reset.
        QTest::newRow("light answer before the load's form")
            << BothFeatures << 1 << 0 << "RLF" << true << true << true << true;
        QTest::newRow("light answer, then form B") << BothFeatures << 1 << 0 << "RFB" << true << true << true << true;
        // After a light answer, the tile choice M and the next form hide the light area and return
        // to the short layout, yet ReUntil_2 stays checked.
        QTest::newRow("another tile after a light answer")
            << BothFeatures << 1 << 0 << "RFMF" << true << false << false << true;
        QTest::newRow("reset after a light answer") << BothFeatures << 1 << 0 << "RXF" << true << false << false << true;
        QTest::newRow("light answer of a model without light")
            << NoFeatures << 1 << 0 << "RF" << false << false << false << false;
        QTest::newRow("form B leaves hidden long range hidden") << BothFeatures << 1 << 0 << "B" << false << false << false
                                                                << false;
        QTest::newRow("form shows long range") << BothFeatures << 1 << 0 << "F" << true << false << false << false;
        // After X, both areas are hidden and the layout is short again, while ReUntil_2 keeps the
        // check from R.
        QTest::newRow("reset hides all") << BothFeatures << 1 << 0 << "FRLX" << false << false << false << true;
    }
    void receiverAreas()
    {
        QFETCH(int, model);
        QFETCH(int, kind);
        QFETCH(int, cable);
        QFETCH(QString, steps);
        QFETCH(bool, longRange);
        QFETCH(bool, light);
        QFETCH(bool, fullLayout);
        QFETCH(bool, mode2Checked);
        WriteEnabled = 0;  // the areas only; writes have their own test
        makeCurrent("sim:usb:0000", receiverRecord(model, uint8_t(kind), uint8_t(cable)));
        FormSetting page;
        // A zeroed light answer whose first byte, the reported mode, is 2. receiverWrites shows
        // that this mode is written back to the receiver.
        DongleRGB rgb{};
        rgb.bytes[0] = 2;
        // Steps run in the order given; a letter outside the switch does nothing.
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 'F': page.SlotForm(); break;
            case 'B': page.SlotFormB(); break;
            case 'R': page.SlotRGBValue(&rgb); break;
            case 'L': page.SlotLongRangeMode(true); break;
            case 'X': page.SlotFormResetForm(); break;
            case 'M': page.SlotMouseIndex(1); break;
            }
        }
        QCOMPARE(longRangeShown(&page), longRange);
        QCOMPARE(lightShown(&page), light);
        // Both layout checks are made, since a layout matching neither would pass a single negated
        // check.
        QCOMPARE(full(&page), fullLayout);
        QCOMPARE(compact(&page), !fullLayout);
        QCOMPARE(child<QCheckBox>(&page, "ReUntil_2")->isChecked(), mode2Checked);
        // A reset must also leave the long-range box unchecked, even when L checked it earlier.
        if (steps.endsWith(QLatin1Char('X')))
            QVERIFY(!child<QCheckBox>(&page, "checkBox_2")->isChecked());
    }

    // The receiver's light and long-range modes reach the simulated receiver; an asleep mouse
    // gets the offline notice; with writes disabled nothing is sent.
    void receiverWrites()
    {
        const SimScript::Device d = SimScript::addReceiverMouse(2, 1, true, true);
        // The record is made current at the simulated device's path, so the page's writes reach
        // that device.
        DeviceAllInfo record = receiverRecord(BothFeatures, 1);
        makeCurrent(d.path, record);
        FormSetting page;
        // The form comes first, since the light and long-range writes are exercised on a page that
        // has shown its areas.
        page.SlotForm();
        DongleRGB rgb{};
        rgb.bytes[0] = 2;
        // The simulated receiver starts in light mode 1.
        QCOMPARE(HidSim_LightMode(d.interface), 1);
        page.SlotRGBValue(&rgb);
        QCOMPARE(HidSim_LightMode(d.interface), 2);  // the reported mode goes back to the receiver

        // Each checkbox maps to one light mode; checking ReUntil_3 writes mode 3.
        child<QCheckBox>(&page, "ReUntil_3")->click();
        QCOMPARE(HidSim_LightMode(d.interface), 3);
        // The long-range box toggles the receiver's long-range mode between 1 and 0 on successive
        // clicks.
        child<QCheckBox>(&page, "checkBox_2")->click();
        QCOMPARE(HidSim_LongRangeMode(d.interface), 1);
        child<QCheckBox>(&page, "checkBox_2")->click();
        QCOMPARE(HidSim_LongRangeMode(d.interface), 0);

        // Counts the offline notices; each one carries an int argument.
        QSignalSpy offline(PostMsg::instance(), SIGNAL(SigMouseOffLineo(int)));
        // With the mouse asleep, the three clicks that follow are refused and the receiver keeps
        // mode 3 and long range 0.
        HidSim_SetAwake(d.mouse, 0);
        child<QCheckBox>(&page, "ReUntil")->click();
        child<QCheckBox>(&page, "checkBox_2")->click();
        QCOMPARE(offline.count(), 3);  // ReUntil_3 unchecked, ReUntil checked, the long-range box
        // The notice's argument is 0.
        QCOMPARE(offline.first().first().toInt(), 0);
        QCOMPARE(HidSim_LightMode(d.interface), 3);
        QCOMPARE(HidSim_LongRangeMode(d.interface), 0);
        // A refused choice shows the receiver's own state again.
        QVERIFY(child<QCheckBox>(&page, "ReUntil_3")->isChecked());
        QVERIFY(!child<QCheckBox>(&page, "ReUntil")->isChecked());
        QVERIFY(!child<QCheckBox>(&page, "checkBox_2")->isChecked());

        HidSim_SetAwake(d.mouse, 1);
        // Writes are disabled and the call log is cleared, so the empty log afterwards proves
        // these two clicks sent nothing at all.
        WriteEnabled = 0;
        HidSim_ClearCallLog();
        child<QCheckBox>(&page, "ReUntil_2")->click();
        child<QCheckBox>(&page, "checkBox_2")->click();
        QCOMPARE(SimScript::callLog(), QStringList());
    }

    void versionDisplay_data()
    {
        // index is the argument to SetVer; listed is the length of the device list built before
        // the page.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("cable");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("mouse");
        // Index 0 fills the labels: an offline receiver shows only the receiver version. With a
        // cable and a list of two, the receiver label shows the second entry's v3.0; with three,
        // it is blank. Index 6 clears both, and 7 or -1 leave them as they were.
        QTest::newRow("offline receiver") << 0 << 0 << 0 << 0 << "v2.1" << "";
        QTest::newRow("receiver") << 0 << 1 << 0 << 0 << "v2.1" << "v1.5";
        QTest::newRow("cable, list of 2") << 0 << 1 << 1 << 2 << "v3.0" << "v1.5";
        QTest::newRow("cable, list of 3") << 0 << 1 << 1 << 3 << "" << "v1.5";
        QTest::newRow("cleared") << 6 << 1 << 0 << 0 << "" << "";
        QTest::newRow("7 changes nothing") << 7 << 1 << 0 << 0 << "old" << "old";
        QTest::newRow("-1 changes nothing") << -1 << 1 << 0 << 0 << "old" << "old";
    }
    void versionDisplay()
    {
        QFETCH(int, index);
        QFETCH(int, online);
        QFETCH(int, cable);
        QFETCH(int, listed);
        QFETCH(QString, receiver);
        QFETCH(QString, mouse);
        // A cable row uses kind 2, any other row kind 1.
        DeviceAllInfo r = receiverRecord(BothFeatures, cable ? 2 : 1, uint8_t(cable));
        r.online = uint8_t(online);
        r.firmwareVersion = QStringLiteral("v2.1");
        r.mouseVersion = QStringLiteral("v1.5");
        makeCurrent("sim:usb:0000", r);
        // Entries whose kind and firmware version differ from the current record, so the label
        // shows which record was read.
        DeviceAllInfo beside;
        beside.statusBytes = {1, 2, 3};
        beside.kind = 0;
        beside.firmwareVersion = QStringLiteral("v3.0");
        // Adds listed minus one of these entries, then the current record goes first. For example,
        // listed 3 gives the current record and two others, while listed 0 leaves the list empty.
        for (int i = 1; i < listed; ++i)
            MainPageDeviceList << beside;
        if (listed)
            MainPageDeviceList.prepend(CurrentDeviceRecord());
        FormSetting page;
        // The labels are set to "old" first, so rows expecting no change can tell it apart from a
        // cleared label.
        child<QLabel>(&page, "label_5")->setText(QStringLiteral("old"));
        child<QLabel>(&page, "label_7")->setText(QStringLiteral("old"));
        page.SetVer(index);
        MainPageDeviceList.clear();
        QCOMPARE(child<QLabel>(&page, "label_5")->text(), receiver);
        QCOMPARE(child<QLabel>(&page, "label_7")->text(), mouse);
    }

    // With images in "/bin", the update buttons are marked; without the folder, styles stay.
    void updateMarks()
    {
        // Model 0, kind 0, with both versions at v1.0.
        makeCurrent("sim:usb:0000", [] {
            DeviceAllInfo r = receiverRecord(0, 0);
            r.firmwareVersion = QStringLiteral("v1.0");
            r.mouseVersion = QStringLiteral("v1.0");
            return r;
        }());
        FormSetting page;
        const QString before = child<QWidget>(&page, "Mouse")->styleSheet();
        // Without any image in the program's bin folder, SetVer leaves the mouse button's style as
        // it was.
        page.SetVer(0);
        QCOMPARE(child<QWidget>(&page, "Mouse")->styleSheet(), before);
        // The image is built from the values the shipped config holds under these keys, so it
        // matches the device the page compares it against.
        const QString cid = UserConfig::instance()->value(QStringLiteral("Option"), QStringLiteral("CID"));
        const QString mm = UserConfig::instance()->value(QStringLiteral("Drive1"), QStringLiteral("MM"));
        const QString dm = UserConfig::instance()->value(QStringLiteral("Drive1"), QStringLiteral("DM"));
        // A mouse image alone marks the mouse button for update, leaves the receiver button on its
        // confirm image and sets MouseNewFirmware.
        m_env->writeProgramFile(QStringLiteral("bin/m.bin"), SimScript::makeFirmware(0x0102, 210, uint8_t(cid.toInt()), 1, mm.toLatin1()));
        page.SetVer(0);
        QVERIFY(child<QWidget>(&page, "Mouse")->styleSheet().contains(QStringLiteral("WaitUpdate.png")));
        QVERIFY(child<QWidget>(&page, "Receive")->styleSheet().contains(QStringLiteral("Confirm.png")));
        QCOMPARE(int(MouseNewFirmware), 1);
        // Adding the receiver image switches the receiver button to the update image as well.
        m_env->writeProgramFile(QStringLiteral("bin/r.bin"), SimScript::makeFirmware(0x0102, 211, uint8_t(cid.toInt()), 1, dm.toLatin1()));
        page.SetVer(0);
        QVERIFY(child<QWidget>(&page, "Receive")->styleSheet().contains(QStringLiteral("WaitUpdate.png")));
        QCOMPARE(int(ReceiverUpdateAvailable), 1);

        // Index 0 stores the receiver version and index 1 the mouse version into the current
        // record; the mouse label follows at once.
        page.SlotLabelText(0, QStringLiteral("v9.1"));
        page.SlotLabelText(1, QStringLiteral("v8.2"));
        QCOMPARE(CurrentDeviceRecord().firmwareVersion, QStringLiteral("v9.1"));
        QCOMPARE(CurrentDeviceRecord().mouseVersion, QStringLiteral("v8.2"));
        QCOMPARE(child<QLabel>(&page, "label_7")->text(), QStringLiteral("v8.2"));
        // The second form sets the receiver label directly and puts the receiver button back on
        // its confirm image.
        page.SlotLabelTextB(QStringLiteral("v1.1"), QStringLiteral("false"));
        QCOMPARE(child<QLabel>(&page, "label_5")->text(), QStringLiteral("v1.1"));
        QVERIFY(child<QWidget>(&page, "Receive")->styleSheet().contains(QStringLiteral("Confirm.png")));
        // Tile 4 shows both update buttons and tile 3 hides them both.
        page.SlotMouseIndex(4);
        QVERIFY(shown(&page, "Receive") && shown(&page, "Mouse"));
        page.SlotMouseIndex(3);
        QVERIFY(!shown(&page, "Receive") && !shown(&page, "Mouse"));
    }

    void startWithTheSystem()
    {
        FormSetting page;
        const QString folder = m_env->home() + QStringLiteral("/config");
        // The path holds a space, double quotes, a dollar sign and a backslash, so both escaping
        // layers in the desktop entry are exercised; execProgram undoes them.
        const QString program = m_env->home() + QStringLiteral("/My \"Kavro\" $dir\\x/KavroMouse");
        page.autoStart().setConfigFolder(folder);
        page.autoStart().setProgramPath(program);
        const QString entry = folder + QStringLiteral("/autostart/KavroMouse.desktop");
        auto* box = child<QCheckBox>(&page, "checkBox");

        // Checking stores "1" and writes the entry into the autostart folder under the configured
        // folder.
        box->click();
        QCOMPARE(MacroSetting::instance()->value(QStringLiteral("AutoStart"), QStringLiteral("Enable")), QStringLiteral("1"));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        // The entry must begin with these three lines in this order.
        QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\nName=KavroMouse\n"));
        QVERIFY(text.contains("\nTerminal=false\n"));
        QCOMPARE(execProgram(text), program);
        // The program's icon beside it, the backslash escaped as in every value.
        QVERIFY(text.contains("\nIcon=" + m_env->home().toUtf8() + "/My \"Kavro\" $dir\\\\x/Picture/Dialog/Logo.png\n"));

        // Unchecking stores "0" and removes the entry file.
        box->click();
        QCOMPARE(MacroSetting::instance()->value(QStringLiteral("AutoStart"), QStringLiteral("Enable")), QStringLiteral("0"));
        QVERIFY(!QFileInfo::exists(entry));
        // Unchecked again with no entry: the setting is still written.
        MacroSetting::instance()->setValue(QStringLiteral("AutoStart"), QStringLiteral("Enable"), QStringLiteral("1"));
        // Called directly with false while no entry exists: removing nothing is not a failure, and
        // the stored value still changes.
        page.on_checkBox_clicked(false);
        QCOMPARE(MacroSetting::instance()->value(QStringLiteral("AutoStart"), QStringLiteral("Enable")), QStringLiteral("0"));
    }

    // An entry that cannot be written or removed: the box goes back, the choice stored stays,
    // and a notice says so.
    void startWithTheSystemFailureIsTold()
    {
        const QString folder = m_env->home() + QStringLiteral("/blocked");
        const QString entry = folder + QStringLiteral("/autostart/KavroMouse.desktop");
        // A folder where the entry belongs: it can be neither written nor removed.
        QVERIFY(QDir().mkpath(entry + QStringLiteral("/inside")));
        // Every dialog named AutoStartFail is answered by clicking its NewHong button, and the
        // answerer counts each one.
        ModalAnswerer answerer;
        answerer.on(QStringLiteral("AutoStartFail"), ModalAnswerer::clickButton(QStringLiteral("NewHong")));
        // Both starting states are tried: enabling fails to write the entry, and disabling fails
        // to remove it.
        const QString stored[] = {QStringLiteral("0"), QStringLiteral("1")};
        for (const QString& before : stored) {
            MacroSetting::instance()->setValue(QStringLiteral("AutoStart"), QStringLiteral("Enable"), before);
            FormSetting page;
            page.autoStart().setConfigFolder(folder);
            page.autoStart().setProgramPath(m_env->home() + QStringLiteral("/KavroMouse"));
            page.show();
            auto* box = child<QCheckBox>(&page, "checkBox");
            // The box starts out matching the stored value.
            QCOMPARE(box->isChecked(), before == QLatin1String("1"));
            // The count is taken before the click, so each pass waits for its own notice.
            const int notices = answerer.count();
            // A real mouse click on the box's centre, on a shown page, so the click goes through
            // the page's normal input path.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
            // After the failure the box shows the stored choice again, and the stored value is
            // unchanged.
            QCOMPARE(box->isChecked(), before == QLatin1String("1"));
            QCOMPARE(MacroSetting::instance()->value(QStringLiteral("AutoStart"), QStringLiteral("Enable")), before);
            QVERIFY(answerer.waitForCount(notices + 1));
            QCOMPARE(answerer.handled().last(), QStringLiteral("AutoStartFail"));
            // The blocking folder is still there, so nothing removed it.
            QVERIFY(QFileInfo(entry).isDir());
        }
    }

    void desktopMouseSettings()
    {
        QTemporaryDir bin;
        const QString marker = bin.path() + QStringLiteral("/started");
        const QString script = bin.path() + QStringLiteral("/fake-mouse-settings");
        // The script only creates a marker file, so its existence proves the link started the
        // program.
        QVERIFY(writeFile(script, "#!/bin/sh\ntouch \"" + marker.toUtf8() + "\"\n"));
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        // The temporary folder goes first on PATH, so the script is found by its bare name.
        qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:Test");
        // A single table entry keyed "test" naming the script. With the desktop variable set
        // above, the link and its icon show; builtState shows them hidden with an empty table.
        MouseSettingsLauncher::setCommandTable({{QStringLiteral("test"), QStringLiteral("fake-mouse-settings"), {}}});
        {
            FormSetting page;
            QVERIFY(shown(&page, "pushButton") && shown(&page, "toolButton"));
            child<QPushButton>(&page, "pushButton")->click();
            // The started program runs outside the test process, so the marker is polled until it
            // appears.
            QTRY_VERIFY(QFileInfo::exists(marker));
        }
        qputenv("PATH", oldPath);
        qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    }

    // The language box writes first, then announces; placements follow the language.
    void languages()
    {
        FormSetting page;
        QStringList heard;
        // The handler reads the stored language at the moment the signal arrives, so its first
        // entry proves the value was written before the announcement.
        const auto a = connect(PostMsg::instance(), &PostMsg::SigChangeLanguage, this, [&](int i) {
            heard << MacroSetting::instance()->value(QStringLiteral("Language"), QStringLiteral("Language"))
                  << QStringLiteral("change %1").arg(i);
        });
        const auto b = connect(PostMsg::instance(), &PostMsg::SigLanguageSameA, this,
                               [&](int i) { heard << QStringLiteral("same %1").arg(i); });
        // Emitting activated stands in for the user picking index 2.
        emit child<QComboBox>(&page, "comboBox")->activated(2);
        disconnect(a);
        disconnect(b);
        // At least three entries are expected: the stored value, the change, and later the "same"
        // announcement.
        QVERIFY(heard.size() >= 3);
        QCOMPARE(heard.mid(0, 2), (QStringList{QStringLiteral("2"), QStringLiteral("change 2")}));
        QCOMPARE(heard.last(), QStringLiteral("same 2"));

        // language is the index passed in, value and button are the x positions of the version
        // labels and update buttons, and pointSize is the mouse button's font size.
        struct Place {
            int language;
            int value;
            int button;
            int pointSize;
        };
        // Index 0 places values at 200 and buttons at 280; indexes 2 and 5 use 280 and 330, with 5
        // also shrinking the font to 7; index 9 uses 235 and 285.
        for (const Place p : {Place{0, 200, 280, 10}, Place{2, 280, 330, 10}, Place{5, 280, 330, 7}, Place{9, 235, 285, 10}}) {
            page.SlotChangeLanguage(p.language);
            // Only x moves with the language; the rows stay at y 155 for the receiver and 185 for
            // the mouse.
            QCOMPARE(child<QWidget>(&page, "label_5")->pos(), QPoint(p.value, 155));
            QCOMPARE(child<QWidget>(&page, "Receive")->pos(), QPoint(p.button, 155));
            QCOMPARE(child<QWidget>(&page, "label_7")->pos(), QPoint(p.value, 185));
            QCOMPARE(child<QWidget>(&page, "Mouse")->pos(), QPoint(p.button, 185));
            QCOMPARE(child<QWidget>(&page, "Mouse")->font().pointSize(), p.pointSize);
        }
        // Index 9 reads the English file.
        QString english;
        // Reads label_2 for language 0 straight from the language files, to compare with what
        // index 9 loaded.
        loadLanguageSection(0, QStringLiteral("FormSetting"), {QStringLiteral("label_2")},
                            [&](const QString&, const QString& t) { english = t; });
        QCOMPARE(child<QLabel>(&page, "label_2")->text(), english);
        page.SlotLanguageSameB(5);
        QCOMPARE(child<QComboBox>(&page, "comboBox")->currentIndex(), 5);
        // The box turns index 9 into entry 0, since it has only six entries.
        page.SlotLanguageSameB(9);
        QCOMPARE(child<QComboBox>(&page, "comboBox")->currentIndex(), 0);
    }

    // A section without "Receive" keeps the text; SetVer 3 puts back the last one read. A
    // missing language file gives the English texts.
    void languageFileGaps()
    {
        FormSetting page;
        // English is loaded first to record the button text that later sections lack.
        page.SlotChangeLanguage(0);
        const QString englishReceive = child<QToolButton>(&page, "Receive")->text();
        // A language file whose FormSetting section holds only label_2.
        m_env->writeProgramFile(QStringLiteral("Language/1-Ukrainian.xml"),
                                "<Total><FormSetting><label_2>Mova</label_2></FormSetting></Total>");
        // label_2 takes the file's text, while the button keeps the English text it already had.
        page.SlotChangeLanguage(1);
        QCOMPARE(child<QLabel>(&page, "label_2")->text(), QStringLiteral("Mova"));
        child<QToolButton>(&page, "Receive")->setText(QStringLiteral("during an update"));
        // SetVer 3 restores the last text read for the button, overwriting the text set just
        // before.
        page.SetVer(3);
        QCOMPARE(child<QToolButton>(&page, "Receive")->text(), englishReceive);
        // With the file for index 2 gone, the English texts are used.
        QFile::remove(m_env->programDir() + QStringLiteral("/Language/2-POLSKI.xml"));
        page.SlotChangeLanguage(2);
        QCOMPARE(child<QLabel>(&page, "label_2")->text(), QStringLiteral("Language"));
    }

    void companyFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("link");
        const QByteArray both = "<Profile><English><CompanyName>A</CompanyName><CompanyWeben>https://en.example.com</CompanyWeben>"
                                "</English><Web><CompanyName>B</CompanyName><CompanyWebcn>https://cn.example.com</CompanyWebcn>"
                                "</Web></Profile>";
        // Every row with both sections gives the line from the last CompanyName read. English
        // takes the CompanyWeben address, index 2 takes CompanyWebcn, and index 5 keeps the built
        // link.
        QTest::newRow("English: last name wins") << both << 0 << "B" << "https://en.example.com";
        QTest::newRow("Polish takes the other address") << both << 2 << "B" << "https://cn.example.com";
        QTest::newRow("Japanese keeps the address") << both << 5 << "B" << "<form>";
        // A file with no English address and no name changes neither text.
        QTest::newRow("English without its address")
            << QByteArray("<Profile><Web><CompanyWebcn>https://cn.example.com</CompanyWebcn></Web></Profile>") << 0
            << "<form>" << "<form>";
        // A root other than Profile is ignored entirely.
        QTest::newRow("wrong root") << QByteArray("<Total><English><CompanyName>A</CompanyName></English></Total>") << 0
                                    << "<form>" << "<form>";
    }
    void companyFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        QFETCH(QString, line);
        QFETCH(QString, link);
        // The file is removed before the page is built, so the recorded form texts are free of any
        // company file.
        QFile::remove(m_env->programDir() + QStringLiteral("/Language/Net.xml"));
        FormSetting page;
        const QString formLine = child<QPushButton>(&page, "pushButton_4")->text();
        const QString formLink = child<QPushButton>(&page, "pushButton_3")->text();
        m_env->writeProgramFile(QStringLiteral("Language/Net.xml"), file);
        // The stored language and the slot argument are set to the same index, so the result does
        // not depend on which one the page reads.
        MacroSetting::instance()->setValue(QStringLiteral("Language"), QStringLiteral("Language"), QString::number(language));
        page.SlotChangeLanguage(language);
        QCOMPARE(child<QPushButton>(&page, "pushButton_4")->text(), line == QLatin1String("<form>") ? formLine : line);
        QCOMPARE(child<QPushButton>(&page, "pushButton_3")->text(), link == QLatin1String("<form>") ? formLink : link);
    }

    void scrollingKeepsTheVersionLineInView()
    {
        FormSetting page;
        page.resize(883, 630);
        DongleRGB rgb{};
        // The record must be current before the light answer, so the page switches to the tall
        // layout, which needs scrolling at this size.
        makeCurrent("sim:usb:0000", receiverRecord(BothFeatures, 1));
        page.SlotRGBValue(&rgb);  // the full layout scrolls
        page.show();
        auto* label = child<QLabel>(&page, "label");
        const QPoint origin = label->pos();
        auto* bar = child<QScrollArea>(&page, "scrollArea")->verticalScrollBar();
        // A positive maximum is needed, or setValue would be clamped and the checks below would
        // test nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(40);
        // The label moves down by the amount scrolled: 10 below its first place at value 0 and 50
        // at value 40. Its place in the viewport stays fixed.
        QCOMPARE(label->pos(), origin + QPoint(0, 50));
        bar->setValue(0);
        QCOMPARE(label->pos(), origin + QPoint(0, 10));
    }

    void webLink()
    {
        UrlCatcher catcher;
        // The catcher's open slot receives https URLs opened through QDesktopServices, instead of
        // a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        FormSetting page;
        child<QPushButton>(&page, "pushButton_3")->click();
        // The handler is removed right after the click, so it does not outlive this test.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls.size(), 1);
        // Exactly one URL is opened, and it equals the link's own text.
        QCOMPARE(catcher.urls.first().toString(), child<QPushButton>(&page, "pushButton_3")->text());
    }

private:
    // Created in init and destroyed in cleanup; it gives each test its own home and program
    // folders.
    std::unique_ptr<TestEnv> m_env;
};

QTEST_MAIN(SettingsPageTest)
#include "tst_settings_page.moc"
