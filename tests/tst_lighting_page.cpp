// The lighting page: fills show the image and write nothing; every user change ends as exact
// bytes in the mouse's stored image; the colour board reads the screen through its source; texts
// and pictures.
#include "common/MacroSetting.h"
#include "common/PostMsg.h"
#include "common/Registry.h"
#include "common/UserConfig.h"
#include "device/CurrentDevice.h"
#include "device/SharedFlags.h"
#include "device/Worker.h"
#include "device/WorkingImage.h"
#include "pages/lighting/LampLight.h"
#include "pages/lighting/LightRules.h"
#include "pages/lighting/ScreenColor.h"
#include "pages/sensor/StopCloseTime.h"
#include "shell/Dialog.h"
#include "shell/DialogMain.h"
#include "widgets/MyConmboBox.h"
#include "support/EventHook.h"
#include "support/HidSimScript.h"
#include "support/HubRecorder.h"
#include "support/LinkOpenHold.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWorld.h"
#include "support/SharedWorld.h"
#include "support/Wait.h"

#include "HIDUsbControl.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Offsets of the light fields in the mouse's stored image, used both to build test images in
// lightImage and to name the bytes a change must alter in expectStored.
enum Byte { Sleep = 8, Toggle = 0x0B, Effect = 0x43, Red = 0x44, Green = 0x45, Blue = 0x46, Speed = 0x47,
            Brightness = 0x48, OnOff = 0x49 };

using SimScript::storedImage;

FlashDataMap imageOf(const QByteArray& bytes)
{
    FlashDataMap image{};
    // Copies at most sizeof(FlashDataMap) bytes: a shorter array leaves the rest zero from the
    // value-initialisation above, and a longer one is cut off.
    std::memcpy(&image, bytes.constData(), qMin<size_t>(sizeof image, size_t(bytes.size())));
    return image;
}

// What the page shows of the light: effect row, sliders, colour, toggle and sleep item.
QList<int> shownLight(QWidget* page)
{
    const auto value = [page](const char* name) { return page->findChild<QAbstractSlider*>(QLatin1String(name))->value(); };
    const auto box = [page](const char* name) { return page->findChild<QSpinBox*>(QLatin1String(name))->value(); };
    // The order is effect row, brightness slider, speed slider, red, green and blue boxes, toggle
    // as 1 or 0, and sleep item; tileToLightingPageEndToEnd reads mid(3, 3) for the colour.
    return {page->findChild<QComboBox*>(QStringLiteral("LightMod"))->currentIndex(),
            value("horizontalLight"),
            value("horizontalSpeed"),
            box("RSpinBox"),
            box("GSpinBox"),
            box("BSpinBox"),
            page->findChild<QToolButton*>(QStringLiteral("RippeControl"))->isChecked() ? 1 : 0,
            page->findChild<StopCloseTime*>(QStringLiteral("frameClose"))->currentIndex()};
}

// The program's window over the simulated devices, with the busy dialogs of the loads closed.
struct TileRoad {
    // Members are built in declaration order, so the answerer and the hub recorder exist before
    // the window, and the window is destroyed before them.
    ModalAnswerer answerer;
    linktest::HubRecorder hub;
    DialogMain window;
    TileRoad()
    {
        // The window is shown and the simulated devices settled before any loadTile call works on
        // them.
        window.show();
        SimScript::settle();
    }
    bool loadTile() { return loadFirstTile(window, hub); }
};

// A light setting as the mouse holds it, on a recognisable image.
QByteArray lightImage(int onOff, int effect, int brightness = 3, int speed = 5, int sleep = 6,
                      QVector<int> colour = {10, 20, 30}, int toggle = 0)
{
    // The base image from makeImage(21); each light field is then overwritten, with values stored
    // through char, so 240 ends up as byte 240.
    QByteArray image = SimScript::makeImage(21);
    image[OnOff] = char(onOff);
    image[Effect] = char(effect);
    image[Brightness] = char(brightness);
    image[Speed] = char(speed);
    image[Sleep] = char(sleep);
    image[Red] = char(colour[0]);
    image[Green] = char(colour[1]);
    image[Blue] = char(colour[2]);
    image[Toggle] = char(toggle);
    return image;
}

void pick(QComboBox* combo, int row)
{
    // Going through the open popup and a Return key makes the choice as a user would, so the combo
    // emits its activation signals, which a plain setCurrentIndex would not.
    combo->showPopup();
    combo->view()->setCurrentIndex(combo->model()->index(row, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
}

// Gives the colours the test sets and counts the questions.
class FixedColorSource : public ScreenColorSource {
public:
    // `asked` points to a counter owned by the test, which must outlive the source; several
    // sources in one test can share it.
    explicit FixedColorSource(std::optional<QColor> colour, int* asked)
        : m_colour(colour)
        , m_asked(asked)
    {
    }
    std::optional<QColor> colorAt(const QPoint&) override
    {
        // Every call counts one question whatever the point; the result is the fixed colour, or
        // nullopt for an empty grab.
        ++*m_asked;
        return m_colour;
    }

private:
    std::optional<QColor> m_colour;
    int* m_asked;
};

}  // namespace

// Cases run on one SharedWorld for the whole run; each case gets a fresh simulated mouse and,
// through openMouse, a fresh page.
class LightingPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rulesMapBytesToRowsAndBack();
    void fillShowsTheImage_data();
    void fillShowsTheImage();
    void fillKeepingTheRowKeepsTheLayout();
    void modelsDecideWhatIsFilledAndOffered();
    void factoryEffectIsOnTheModelsList();
    void arrowKeysSkipRowsTheModelLacks();
    void everyRowWritesItsMode_data();
    void everyRowWritesItsMode();
    void controlsWriteTheirBytes();
    void slidersDragShowsAndWritesOnceOnRelease();
    void colourStepsAndPresets();
    void typingWritesOnEveryChange();
    void writesDisabledOrOffline();
    void buildingFillsResetAndLanguageWriteNothing();
    void colourBoardPicksThroughItsSource();
    void languageSectionSetsEveryText();
    void picturesHoldTheirColours();
    void tileToLightingPageEndToEnd();
    void receiverMouseLeavesThePageAsBuilt();

private:
    void openMouse(const QByteArray& image);
    // `device` holding `image` for a tile load, with no model chosen and writes off until the load.
    void placeMouse(const SimScript::Device& device, const QByteArray& image)
    {
        ChosenModelId = 0;
        WriteEnabled = 0;
        m_mouse = device;
        // The image goes into the simulated mouse as its stored image; the call must return 0 for
        // the case to go on.
        QCOMPARE(HidSim_SetImage(m_mouse.mouse, 0, reinterpret_cast<const uint8_t*>(image.constData())), 0);
    }
    template <typename T>
    T* child(const char* name) const
    {
        return m_page->findChild<T*>(QLatin1String(name));
    }
    // The lighting row combo; its rows map to modes through LightRules.
    MyConmboBox* modes() const { return child<MyConmboBox>("LightMod"); }
    // Total writes the simulated mouse has received; tests compare it with m_writesBefore to count
    // only their own writes.
    int writes() const { return HidSim_WriteCount(m_mouse.mouse); }
    void expectStored(const QMap<int, int>& changes, int extraWrites);

    // Created once in initTestCase and shared by every case; startCase and endCase bracket each
    // case.
    std::unique_ptr<SharedWorld> m_world;
    std::unique_ptr<LampLight> m_page;
    SimScript::Device m_mouse;
    // The image last loaded by openMouse, or a later snapshot taken by a test; expectStored
    // applies its changes on top of it.
    QByteArray m_image;
    // Writes counted right after the page's fill, so building and filling never count towards a
    // test's expected writes.
    int m_writesBefore = 0;
};

void LightingPageTest::initTestCase()
{
    m_world = std::make_unique<SharedWorld>();
}

void LightingPageTest::cleanupTestCase()
{
    m_world.reset();
}

void LightingPageTest::init()
{
    SharedWorld::startCase();
}

void LightingPageTest::cleanup()
{
    // The page goes first, so it is destroyed before endCase tears down the case's state.
    m_page.reset();
    SharedWorld::endCase();
}

// A cable mouse holding `image`, its link open and the image loaded; the page built and filled
// from the same image.
void LightingPageTest::openMouse(const QByteArray& image)
{
    // A cable mouse with the given MID; every test through openMouse uses MID 1.
    m_mouse = SimScript::addCableMouse(1);
    m_image = image;
    QCOMPARE(HidSim_SetImage(m_mouse.mouse, 0, reinterpret_cast<const uint8_t*>(image.constData())), 0);
    // The path, the open link and the loaded working image are set before the page is built, so
    // the page starts with a loaded image.
    SetCurrentDevicePath(m_mouse.path);
    SimScript::openQuietLink(m_mouse.path);
    SetWorkingImage(imageOf(image));
    SetWorkingImageLoaded(true);
    m_page = std::make_unique<LampLight>();
    // The device fill the page would get from a real load, with the same bytes the mouse holds.
    m_page->SlotUpDataLightUILight(imageOf(image));
    // Taken after the fill, so tests start at zero extra writes.
    m_writesBefore = writes();
}

void LightingPageTest::expectStored(const QMap<int, int>& changes, int extraWrites)
{
    QByteArray expected = m_image;
    // Changes name offsets and final values; a key listed twice in a test's map is impossible, as
    // QMap keeps one value per key.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        expected[it.key()] = char(it.value());
    const QByteArray stored = storedImage(m_mouse.mouse);
    // Checking bytes 0 to 73 one by one gives a message with the first differing offset and both
    // values; the whole-array QCOMPARE then also covers the length and the remaining bytes.
    for (int i = 0; i < 74; ++i)
        QVERIFY2(stored.at(i) == expected.at(i), qPrintable(QStringLiteral("byte %1: %2, expected %3")
                                                                .arg(i)
                                                                .arg(uint8_t(stored.at(i)))
                                                                .arg(uint8_t(expected.at(i)))));
    QCOMPARE(stored, expected);
    // The exact count of writes since m_writesBefore: a change must store its bytes with exactly
    // that many writes.
    QCOMPARE(writes() - m_writesBefore, extraWrites);
}

void LightingPageTest::rulesMapBytesToRowsAndBack()
{
    using namespace LightRules;
    const struct {
        // Each row gives the on/off byte, the effect byte and the row rowForImage must pick with a
        // third argument of 4: light off is row 0 whatever the effect, effect 2 is row 1, effects
        // 6 and 7 both give row 6, and 8 and 255 give row 4.
        int onOff, effect, row;
    } rows[] = {{0, 3, 0}, {1, 0, 0}, {1, 1, 5}, {1, 2, 1}, {1, 3, 2}, {1, 4, 3}, {1, 5, 4}, {1, 6, 6}, {1, 7, 6},
                {1, 8, 4}, {1, 255, 4}};
    for (const auto& r : rows)
        QCOMPARE(rowForImage(r.onOff, r.effect, 4), r.row);
    // The mode each row writes, in row order: row 5 writes effect 1 and row 6 effect 6; for rows
    // above 0 the mode read back with -1 gives the same row.
    const int modes[] = {0, 2, 3, 4, 5, 1, 6};
    for (int row = 0; row < RowCount; ++row) {
        QCOMPARE(modeForRow(row), modes[row]);
        if (row > 0)
            QCOMPARE(rowForImage(1, modes[row], -1), row);
    }
    // A row past the last one has no mode.
    QCOMPARE(modeForRow(7), -1);
    // The slider shows the byte plus one, capped at 10: byte 0 shows 1, 3 shows 4, 9 shows 10, and
    // 200 or 255 still show 10.
    QCOMPARE(sliderForByte(0), 1);
    QCOMPARE(sliderForByte(9), 10);
    QCOMPARE(sliderForByte(200), 10);
    QCOMPARE(sliderForByte(255), 10);
}

void LightingPageTest::fillShowsTheImage_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");  // l line, 2 line_2, c colour area, b brightness, s speed
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("sleepItem");
    // With defaults, brightness byte 3 shows 4, speed byte 5 shows 6, and sleep byte 6 selects
    // item 2; light off shows only the two lines.
    QTest::newRow("light off, effect 3") << lightImage(0, 3) << 0 << "l2" << 4 << 6 << 2;
    QTest::newRow("effect 2: row 1") << lightImage(1, 2) << 1 << "cbs" << 4 << 6 << 2;
    QTest::newRow("effect 3: row 2") << lightImage(1, 3) << 2 << "2cb" << 4 << 6 << 2;
    QTest::newRow("effect 4: row 3") << lightImage(1, 4) << 3 << "bs" << 4 << 6 << 2;
    QTest::newRow("effect 1: row 5") << lightImage(1, 1) << 5 << "bs" << 4 << 6 << 2;
    QTest::newRow("bytes 9 and 200 show 10") << lightImage(1, 2, 9, 200) << 1 << "cbs" << 10 << 10 << 2;
    QTest::newRow("bytes 0 and 255 show 1 and 10") << lightImage(1, 2, 0, 255) << 1 << "cbs" << 1 << 10 << 2;
    // Sleep byte 240 selects item 10, and byte 2 keeps item 0.
    QTest::newRow("sleep 240: 40 minutes") << lightImage(1, 2, 3, 5, 240) << 1 << "cbs" << 4 << 6 << 10;
    QTest::newRow("sleep 2: item kept") << lightImage(1, 2, 3, 5, 2) << 1 << "cbs" << 4 << 6 << 0;
}

void LightingPageTest::fillShowsTheImage()
{
    QFETCH(QByteArray, image);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(int, brightness);
    QFETCH(int, speed);
    QFETCH(int, sleepItem);
    // Every row stores the toggle as on, so the toggle button must show checked after each fill.
    image[Toggle] = char(1);
    openMouse(image);
    // Shown first: isVisible is false for every child of a hidden window, so visibility checks
    // need the page on screen.
    m_page->show();

    QCOMPARE(modes()->currentIndex(), row);
    const auto visible = [this](const char* name) { return child<QWidget>(name)->isVisible(); };
    QCOMPARE(visible("line"), shown.contains('l'));
    QCOMPARE(visible("line_2"), shown.contains('2'));
    for (const char* name : {"label_7", "RSpinBox", "labelPreView", "toolButtonColorN", "label_13", "AddB"})
        QCOMPARE(visible(name), shown.contains('c'));
    QCOMPARE(visible("horizontalLight"), shown.contains('b'));
    QCOMPARE(visible("LightSpinBox_2"), shown.contains('b'));
    QCOMPARE(visible("horizontalSpeed"), shown.contains('s'));
    QCOMPARE(visible("SpeedSpinBox_2"), shown.contains('s'));
    for (const char* always : {"label", "LightMod", "label_2", "label_3", "label_4", "RippeControl", "label_5", "frameClose"})
        QVERIFY2(visible(always), always);

    QCOMPARE(child<QSlider>("horizontalLight")->value(), brightness);
    QCOMPARE(child<QSpinBox>("LightSpinBox_2")->value(), brightness);
    QCOMPARE(child<QSlider>("horizontalSpeed")->value(), speed);
    QCOMPARE(child<QSpinBox>("SpeedSpinBox_2")->value(), speed);
    QCOMPARE(child<QSpinBox>("RSpinBox")->value(), 10);
    QCOMPARE(child<QSpinBox>("GSpinBox")->value(), 20);
    QCOMPARE(child<QSpinBox>("BSpinBox")->value(), 30);
    QCOMPARE(child<QLabel>("labelPreView")->styleSheet(),
             QStringLiteral("QLabel{background-color: rgb(10,20,30);border: 2px solid  rgb(220,220,220);}"));
    QVERIFY(child<QToolButton>("RippeControl")->isChecked());
    QCOMPARE(child<StopCloseTime>("frameClose")->currentIndex(), sleepItem);
    // A fill writes nothing, leaves the busy flag at 0 and sets the ready flag to 1.
    QCOMPARE(writes(), 0);
    QCOMPARE(LightPageBusy.load(), 0);
    QCOMPARE(LightPageReady.load(), 1);
}

// Row 6 and an effect without a row change nothing of the layout the last row set.
void LightingPageTest::fillKeepingTheRowKeepsTheLayout()
{
    openMouse(lightImage(1, 3));  // row 2: colour area, brightness, line_2
    m_page->show();
    // Effect 9 has no row, so row 2 stays selected.
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 9)));
    QCOMPARE(modes()->currentIndex(), 2);
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 7)));
    // Effect 7 selects row 6 but keeps row 2's layout: colour board and line_2 shown, speed slider
    // hidden.
    QCOMPARE(modes()->currentIndex(), 6);
    QVERIFY(child<QWidget>("label_7")->isVisible());
    QVERIFY(child<QWidget>("line_2")->isVisible());
    QVERIFY(!child<QWidget>("horizontalSpeed")->isVisible());
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 6)));
    QCOMPARE(modes()->currentIndex(), 6);
    QCOMPARE(writes(), 0);
}

void LightingPageTest::modelsDecideWhatIsFilledAndOffered()
{
    openMouse(lightImage(1, 4, 3, 5, 30));
    auto* view = qobject_cast<QListView*>(modes()->view());
    QVERIFY(view);
    const auto offered = [view] { return !view->isRowHidden(5) && !view->isRowHidden(6); };
    const auto hidden = [view] { return view->isRowHidden(5) && view->isRowHidden(6); };
    // With the model the case starts on, rows 5 and 6 are hidden in the list.
    QVERIFY(hidden());

    // Model 4 offers both rows after the next fill.
    ChosenModelId = 4;
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 2)));
    QVERIFY(offered());

    // 5 and 15: nothing filled, the page still counts as filled.
    for (int mid : {5, 15}) {
        ChosenModelId = mid;
        // Cleared first, so reading 1 afterwards shows this fill set the flag.
        LightPageReady = 0;
        // This image would show row 0 on other models; for 5 and 15 the row stays at 1 from the
        // last fill.
        m_page->SlotUpDataLightUILight(imageOf(lightImage(0, 0, 9, 9, 240)));
        QCOMPARE(modes()->currentIndex(), 1);
        QCOMPARE(LightPageReady.load(), 1);
        m_page->SlotFormResetLight();
        QCOMPARE(modes()->currentIndex(), 1);
    }

    // 19: rows 5 and 6 after a reset (row 5 chosen), hidden again after the next fill.
    ChosenModelId = 19;
    // Model 19: the reset offers rows 5 and 6, selects row 5, and sets brightness 10, speed 8 and
    // sleep item 2.
    m_page->SlotFormResetLight();
    QVERIFY(offered());
    QCOMPARE(modes()->currentIndex(), 5);
    QCOMPARE(child<QSlider>("horizontalLight")->value(), 10);
    QCOMPARE(child<QSlider>("horizontalSpeed")->value(), 8);
    QCOMPARE(child<StopCloseTime>("frameClose")->currentIndex(), 2);
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 2)));
    QVERIFY(hidden());

    // 1: a reset picks row 3.
    ChosenModelId = 1;
    m_page->SlotFormResetLight();
    QCOMPARE(modes()->currentIndex(), 3);

    // 20: the reset leaves the controls, a fill fills them.
    ChosenModelId = 20;
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 2, 0, 0, 30)));
    // For model 20 the reset keeps what the fill before it showed: row 1, brightness 1 from byte
    // 0, sleep item 3 from byte 30.
    m_page->SlotFormResetLight();
    QCOMPARE(modes()->currentIndex(), 1);
    QCOMPARE(child<QSlider>("horizontalLight")->value(), 1);
    QCOMPARE(child<StopCloseTime>("frameClose")->currentIndex(), 3);

    // The profile fill disables the sliders and leaves the ready flag; a device fill undoes both.
    ChosenModelId = 1;
    LightPageReady = 0;
    // The profile fill shows row 4 for effect 5 but disables both sliders and leaves the ready
    // flag at 0; the device fill after it enables them and sets the flag.
    m_page->SlotUpDataLightUIA(imageOf(lightImage(1, 5)));
    QCOMPARE(modes()->currentIndex(), 4);
    QVERIFY(!child<QSlider>("horizontalLight")->isEnabled());
    QVERIFY(!child<QSlider>("horizontalSpeed")->isEnabled());
    QCOMPARE(LightPageReady.load(), 0);
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 5)));
    QVERIFY(child<QSlider>("horizontalLight")->isEnabled());
    QVERIFY(child<QSlider>("horizontalSpeed")->isEnabled());
    QCOMPARE(LightPageReady.load(), 1);
    QCOMPARE(writes(), 0);
}

// Every simulated model starts with a light effect that its page lists, so a user who changes
// it can choose it again.
void LightingPageTest::factoryEffectIsOnTheModelsList()
{
    // A page with no mouse opened: each fill below comes straight from a fresh mouse's factory
    // image.
    m_page = std::make_unique<LampLight>();
    auto* view = qobject_cast<QListView*>(modes()->view());
    QVERIFY(view);
    for (int mid : {1, 2, 4, 6, 10, 13, 14, 19, 20}) {
        const SimScript::Device mouse = SimScript::addCableMouse(uint8_t(mid));
        const QByteArray factory = storedImage(mouse.mouse);
        // The factory image has the simulator's full image size.
        QCOMPARE(factory.size(), HIDUSB_IMAGE_SIZE);
        ChosenModelId = mid;
        m_page->SlotUpDataLightUILight(imageOf(factory));
        // The row the factory effect maps to must not be hidden for that model, and it must not be
        // row 0.
        QVERIFY2(!view->isRowHidden(modes()->currentIndex()), qPrintable(QStringLiteral("MID %1").arg(mid)));
        QVERIFY(modes()->currentIndex() != 0);  // the light is on
    }
}

void LightingPageTest::arrowKeysSkipRowsTheModelLacks()
{
    openMouse(lightImage(1, 5));  // row 4 on MID 1: rows 5 and 6 not offered
    m_page->show();
    QCOMPARE(modes()->currentIndex(), 4);
    // Down from row 4 skips the hidden rows 5 and 6; with no row below, the selection stays and
    // nothing is written.
    QTest::keyClick(modes(), Qt::Key_Down);
    QCOMPARE(modes()->currentIndex(), 4);
    QCOMPARE(writes(), 0);

    // Offered on MID 4: the key reaches row 5 and writes its mode.
    ChosenModelId = 4;
    // A refill on model 4 unhides rows 5 and 6 for the next key.
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 5)));
    QTest::keyClick(modes(), Qt::Key_Down);
    QCOMPARE(modes()->currentIndex(), 5);
    // Row 5 stores on/off 1 and effect 1 with a single write.
    expectStored({{OnOff, 1}, {Effect, 1}}, 1);
}

void LightingPageTest::everyRowWritesItsMode_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("onOff");
    QTest::addColumn<int>("effect");
    QTest::newRow("row 0: off, effect kept") << 0 << 0 << 4;
    QTest::newRow("row 1") << 1 << 1 << 2;
    QTest::newRow("row 2") << 2 << 1 << 3;
    QTest::newRow("row 3") << 3 << 1 << 4;
    QTest::newRow("row 4") << 4 << 1 << 5;
    QTest::newRow("row 5") << 5 << 1 << 1;
    QTest::newRow("row 6") << 6 << 1 << 6;
}

void LightingPageTest::everyRowWritesItsMode()
{
    QFETCH(int, row);
    QFETCH(int, onOff);
    QFETCH(int, effect);
    ChosenModelId = 4;  // offers rows 5 and 6
    // Other rows start from effect 4, which is row 3; row 3 starts from effect 2 instead, so that
    // picking it is a change.
    openMouse(row == 3 ? lightImage(1, 2) : lightImage(1, 4));
    pick(modes(), row);
    QCOMPARE(modes()->currentIndex(), row);
    // Row 0 stores the light as off and leaves the effect byte as the image had it.
    expectStored({{OnOff, onOff}, {Effect, row == 0 ? m_image.at(Effect) : effect}}, 1);
}

void LightingPageTest::controlsWriteTheirBytes()
{
    openMouse(lightImage(1, 2, 3, 5, 6, {10, 20, 30}, 0));
    m_page->show();
    // Slider level 5 stores byte 4: the stored byte is the level minus one.
    QTest::keyClick(child<QSlider>("horizontalLight"), Qt::Key_Right);  // 4 -> 5
    expectStored({{Brightness, 4}}, 1);
    QCOMPARE(child<QSpinBox>("LightSpinBox_2")->value(), 5);
    QTest::keyClick(child<QSlider>("horizontalSpeed"), Qt::Key_Left);  // 6 -> 5
    expectStored({{Brightness, 4}, {Speed, 4}}, 2);
    QTest::mouseClick(child<QToolButton>("RippeControl"), Qt::LeftButton);
    expectStored({{Brightness, 4}, {Speed, 4}, {Toggle, 1}}, 3);
    QTest::mouseClick(child<QToolButton>("RippeControl"), Qt::LeftButton);
    expectStored({{Brightness, 4}, {Speed, 4}, {Toggle, 0}}, 4);
    // Sleep item 4 stores byte 60.
    pick(child<StopCloseTime>("frameClose")->findChild<QComboBox*>(), 4);
    expectStored({{Brightness, 4}, {Speed, 4}, {Toggle, 0}, {Sleep, 60}}, 5);
}

void LightingPageTest::slidersDragShowsAndWritesOnceOnRelease()
{
    openMouse(lightImage(1, 2, 2));  // brightness level 3
    auto* slider = child<QSlider>("horizontalLight");
    auto* display = child<QSpinBox>("LightSpinBox_2");
    // With the slider held down, each position shows in the box at once; the write waits for the
    // release.
    slider->setSliderDown(true);
    for (int level : {4, 5, 6, 7}) {
        slider->setSliderPosition(level);
        QCOMPARE(display->value(), level);
    }
    QCOMPARE(writes(), m_writesBefore);
    slider->setSliderDown(false);
    // Level 7 at the release stores byte 6 with one write, whatever the steps before it.
    expectStored({{Brightness, 6}}, 1);
}

void LightingPageTest::colourStepsAndPresets()
{
    // Red at 255 and green at 0 put the plus and minus buttons below at their limits, so those
    // clicks write nothing.
    openMouse(lightImage(1, 2, 3, 5, 6, {255, 0, 1}));
    m_page->show();
    const auto click = [this](const char* name) { QTest::mouseClick(child<QToolButton>(name), Qt::LeftButton); };

    click("AddR");  // at 255: nothing
    click("ReduceG");  // at 0: nothing
    QCOMPARE(writes(), m_writesBefore);
    // Blue 1 to 0: one write.
    click("ReduceB");
    expectStored({{Red, 255}, {Green, 0}, {Blue, 0}}, 1);
    click("toolButtonColorA");  // equal to the colour: nothing
    expectStored({{Red, 255}, {Green, 0}, {Blue, 0}}, 1);
    click("toolButtonColorD");  // differs in blue only: one write
    expectStored({{Red, 255}, {Green, 0}, {Blue, 255}}, 2);
    // N and then A cost three writes each, giving 2 + 3 + 3 = 8; the A preset leaves 255, 0, 0.
    click("toolButtonColorN");
    click("toolButtonColorA");  // after N: three writes, the last one 255, 0, 0
    expectStored({{Red, 255}, {Green, 0}, {Blue, 0}}, 2 + 3 + 3);
    // Green 0 to 1 is one more write, 9 in all.
    click("AddG");
    expectStored({{Red, 255}, {Green, 1}, {Blue, 0}}, 9);
    QCOMPARE(child<QLabel>("labelPreView")->styleSheet(),
             QStringLiteral("QLabel{background-color: rgb(255,1,0);border: 2px solid  rgb(220,220,220);}"));

    // Each preset must store its own red, green and blue; write counts are not checked here.
    for (const LightRules::Preset& preset : LightRules::Presets) {
        click(qPrintable(QStringLiteral("toolButtonColor") + QLatin1Char(preset.letter)));
        const QByteArray stored = storedImage(m_mouse.mouse);
        QCOMPARE(uint8_t(stored.at(Red)), preset.red);
        QCOMPARE(uint8_t(stored.at(Green)), preset.green);
        QCOMPARE(uint8_t(stored.at(Blue)), preset.blue);
    }
}

void LightingPageTest::typingWritesOnEveryChange()
{
    openMouse(lightImage(1, 2, 3, 5, 6, {10, 20, 30}));
    m_page->show();
    auto* green = child<QSpinBox>("GSpinBox");
    QTest::mouseClick(green, Qt::LeftButton);
    green->selectAll();
    // Typing "100" goes through values 1, 10 and 100, each a write: three in all.
    QTest::keyClicks(green, QStringLiteral("100"));
    QCOMPARE(green->value(), 100);
    expectStored({{Green, 100}}, 3);  // 1, 10, 100
}

void LightingPageTest::writesDisabledOrOffline()
{
    openMouse(lightImage(1, 2, 3, 5, 6, {10, 20, 30}));
    m_page->show();
    QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);

    // With writes off, the controls still change on screen (the C preset shows red 0) but nothing
    // reaches the mouse and no offline notice is sent.
    WriteEnabled = 0;
    QTest::mouseClick(child<QToolButton>("AddR"), Qt::LeftButton);
    QTest::keyClick(child<QSlider>("horizontalLight"), Qt::Key_Right);
    pick(modes(), 3);
    QTest::mouseClick(child<QToolButton>("toolButtonColorC"), Qt::LeftButton);
    QCOMPARE(child<QSpinBox>("RSpinBox")->value(), 0);
    QCOMPARE(writes(), m_writesBefore);
    QCOMPARE(offline.count(), 0);

    WriteEnabled = 1;
    // Writes on again: picking row 1 writes, and the count and image after it become the new
    // baseline.
    pick(modes(), 1);
    m_writesBefore = writes();
    m_image = storedImage(m_mouse.mouse);
    // Asleep and unplugged, the mouse counts as offline for the next change.
    HidSim_SetAwake(m_mouse.mouse, 0);
    HidSim_SetPlugged(m_mouse.interface, 0);
    QTest::keyClick(child<QSlider>("horizontalLight"), Qt::Key_Right);
    // One notice, and the slider shows the mouse's brightness again (byte 3), not the step
    // shown while writes were off.
    QCOMPARE(offline.count(), 1);
    QCOMPARE(child<QSlider>("horizontalLight")->value(), LightRules::sliderForByte(3));
    QCOMPARE(child<QSpinBox>("LightSpinBox_2")->value(), LightRules::sliderForByte(3));
    const int red = child<QSpinBox>("RSpinBox")->value();
    QTest::mouseClick(child<QToolButton>("AddR"), Qt::LeftButton);
    QCOMPARE(offline.count(), 2);  // plus stops at the notice: its box keeps its value
    QCOMPARE(child<QSpinBox>("RSpinBox")->value(), red);
    QCOMPARE(writes(), m_writesBefore);
    QCOMPARE(storedImage(m_mouse.mouse), m_image);
}

void LightingPageTest::buildingFillsResetAndLanguageWriteNothing()
{
    QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
    // Building and the device fill write nothing, so the count is still 0 without any baseline.
    openMouse(lightImage(1, 3, 7, 2, 90, {1, 2, 3}, 1));
    QCOMPARE(writes(), 0);  // building and the device fill
    // A profile fill, a device fill, a reset and two language changes in a row: none of them may
    // write or send the offline notice.
    m_page->SlotUpDataLightUIA(imageOf(lightImage(0, 5, 0, 9, 240, {200, 100, 50}, 0)));
    m_page->SlotUpDataLightUILight(imageOf(lightImage(1, 1, 9, 0, 1, {0, 255, 0}, 1)));
    m_page->SlotFormResetLight();
    PostMsg::instance()->SendChangeLanguage(5);
    PostMsg::instance()->SendChangeLanguage(0);
    QCOMPARE(writes(), 0);
    QCOMPARE(storedImage(m_mouse.mouse), m_image);
    QCOMPARE(offline.count(), 0);

    // Built with writes on, offline mouse: row 0's layout, still nothing sent.
    HidSim_SetAwake(m_mouse.mouse, 0);
    HidSim_SetPlugged(m_mouse.interface, 0);
    // A page built while the mouse is offline shows row 0 with brightness and colour hidden, sends
    // nothing and gives no notice.
    LampLight fresh;
    QCOMPARE(fresh.findChild<QComboBox*>(QStringLiteral("LightMod"))->currentIndex(), 0);
    QVERIFY(fresh.findChild<QWidget*>(QStringLiteral("horizontalLight"))->isHidden());
    QVERIFY(fresh.findChild<QWidget*>(QStringLiteral("label_7"))->isHidden());
    QCOMPARE(offline.count(), 0);
}

void LightingPageTest::colourBoardPicksThroughItsSource()
{
    openMouse(lightImage(1, 2, 3, 5, 6, {10, 20, 30}));
    m_page->show();
    // The click coordinates below need the page on screen and mapped.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    int asked = 0;
    // The page takes ownership of the source; `asked` outlives every source set here.
    m_page->setColorSource(std::make_unique<FixedColorSource>(QColor(200, 40, 7), &asked));
    auto* board = child<QLabel>("label_7");
    // A point 5, 5 inside the colour board in page coordinates; clicks go to the page, which
    // decides whether they fall on the board.
    const QPoint onBoard = board->mapTo(m_page.get(), QPoint(5, 5));
    auto* red = child<QSpinBox>("RSpinBox");

    red->setFocus();
    // One question to the source: focus leaves the red box, the boxes and preview take the colour,
    // and each channel is one write, three in all.
    QTest::mouseClick(m_page.get(), Qt::LeftButton, {}, onBoard);
    QCOMPARE(asked, 1);
    QVERIFY(!red->hasFocus());
    QCOMPARE(red->value(), 200);
    QCOMPARE(child<QSpinBox>("GSpinBox")->value(), 40);
    QCOMPARE(child<QSpinBox>("BSpinBox")->value(), 7);
    QCOMPARE(child<QLabel>("labelPreView")->styleSheet(),
             QStringLiteral("QLabel{background-color: rgb(200,40,7);border: 2px solid  rgb(220,220,220);}"));
    expectStored({{Red, 200}, {Green, 40}, {Blue, 7}}, 3);

    // An empty grab changes nothing.
    m_page->setColorSource(std::make_unique<FixedColorSource>(std::nullopt, &asked));
    // The source is asked, but nullopt changes no box and writes nothing.
    QTest::mouseClick(m_page.get(), Qt::LeftButton, {}, onBoard);
    QCOMPARE(asked, 2);
    expectStored({{Red, 200}, {Green, 40}, {Blue, 7}}, 3);

    // Outside the board, or on it while it is hidden (row 3): only the focus goes.
    m_page->setColorSource(std::make_unique<FixedColorSource>(QColor(1, 1, 1), &asked));
    red->setFocus();
    // A click far outside the board takes the focus away and asks nothing.
    QTest::mouseClick(m_page.get(), Qt::LeftButton, {}, QPoint(800, 600));
    QVERIFY(!red->hasFocus());
    // Row 3 hides the board, so a click on its place asks nothing.
    pick(modes(), 3);
    QTest::mouseClick(m_page.get(), Qt::LeftButton, {}, onBoard);
    QCOMPARE(asked, 2);

    // Offline: the notice, and the screen is not read.
    pick(modes(), 1);
    m_writesBefore = writes();
    m_image = storedImage(m_mouse.mouse);
    HidSim_SetAwake(m_mouse.mouse, 0);
    HidSim_SetPlugged(m_mouse.interface, 0);
    QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
    QTest::mouseClick(m_page.get(), Qt::LeftButton, {}, onBoard);
    QCOMPARE(offline.count(), 1);
    QCOMPARE(asked, 2);
    // With an empty change map and a fresh baseline, this checks that the image is unchanged and
    // nothing was written.
    expectStored({}, 0);
}

void LightingPageTest::languageSectionSetsEveryText()
{
    // The label_2 nested in Unknown must not be used: the page reads only direct children of
    // Light, so "Glow" wins.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Total><Light>"
                     "<label>Effect</label><LightMod>Row zero</LightMod>"
                     "<Unknown><label_2>not this</label_2></Unknown>"
                     "<LightMod5>Row five</LightMod5><label_2>Glow</label_2><label_5>Sleep after</label_5>"
                     "<StopCloseTime>ten s</StopCloseTime><StopCloseTime10>forty min</StopCloseTime10>"
                     "<label_13>Presets</label_13></Light></Total>\n";
    // Language 3 then reads this file from the program folder instead of the shipped one.
    m_world->env().writeProgramFile(QStringLiteral("Language/3-Korea.xml"), xml);
    openMouse(lightImage(1, 2));
    // Row 5 is hidden for this model, yet its text is still set.
    QVERIFY(qobject_cast<QListView*>(modes()->view())->isRowHidden(5));
    PostMsg::instance()->SendChangeLanguage(3);
    QCOMPARE(child<QLabel>("label")->text(), QStringLiteral("Effect"));
    QCOMPARE(modes()->itemText(0), QStringLiteral("Row zero"));
    QCOMPARE(modes()->itemText(5), QStringLiteral("Row five"));
    QCOMPARE(child<QLabel>("label_2")->text(), QStringLiteral("Glow"));
    QCOMPARE(child<QLabel>("label_5")->text(), QStringLiteral("Sleep after"));
    QCOMPARE(child<QLabel>("label_13")->text(), QStringLiteral("Presets"));
    auto* sleep = child<StopCloseTime>("frameClose")->findChild<QComboBox*>();
    QCOMPARE(sleep->itemText(0), QStringLiteral("ten s"));
    QCOMPARE(sleep->itemText(10), QStringLiteral("forty min"));

    // Language 0 reads the shipped English texts.
    PostMsg::instance()->SendChangeLanguage(0);
    QCOMPARE(child<QLabel>("label")->text(), QStringLiteral("Lighting effect"));
    QCOMPARE(modes()->itemText(5), QStringLiteral("Rainbow wave"));
    QCOMPARE(sleep->itemText(10), QStringLiteral("40 minutes"));
    QFile shipped(QStringLiteral(KAVRO_OUTPUT_DIR "/Language/3-Korea.xml"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // The shipped file is written back, so later cases and the other test files see the real
    // texts.
    m_world->env().writeProgramFile(QStringLiteral("Language/3-Korea.xml"), shipped.readAll());
}

void LightingPageTest::picturesHoldTheirColours()
{
    const QString folder = QStringLiteral(KAVRO_OUTPUT_DIR "/Picture/Light/");
    for (const LightRules::Preset& preset : LightRules::Presets) {
        const QImage swatch(folder + QStringLiteral("Color") + QLatin1Char(preset.letter) + QStringLiteral(".png"));
        // Each preset's swatch is 28 by 28 and its centre pixel is exactly the preset's colour.
        QCOMPARE(swatch.size(), QSize(28, 28));
        QCOMPARE(swatch.pixelColor(14, 14), QColor(preset.red, preset.green, preset.blue));
    }
    const QImage board(folder + QStringLiteral("ColorBoard.png"));
    QCOMPARE(board.size(), QSize(308, 34));
    // The board's left edge on its middle row has hue 0; the hues further right must rise through
    // the ranges below.
    QCOMPARE(board.pixelColor(0, 17).hue(), 0);
    const int hues[] = {board.pixelColor(60, 17).hue(), board.pixelColor(150, 17).hue(), board.pixelColor(300, 17).hue()};
    QVERIFY(hues[0] > 20 && hues[0] < 70);     // orange to yellow
    QVERIFY(hues[1] > 120 && hues[1] < 200);   // green to cyan
    QVERIFY(hues[2] > 250);                    // violet
    QCOMPARE(QImage(folder + QStringLiteral("PreviewColor.png")).size(), QSize(60, 60));
    for (const char* file : {"ComboboxBack.png", "HuaKuai.png", "Close.png", "Open.png", "Add.png", "Reduce.png", "Menu.png"})
        QVERIFY2(!QImage(folder + QLatin1String(file)).isNull(), file);
}

// From the tile to the stored image and back: every change of the lighting page reaches the
// mouse, and the same tile again shows them without writing.
void LightingPageTest::tileToLightingPageEndToEnd()
{
    // Effect 4 is row 3; brightness and speed bytes 2 show as 3 on the sliders.
    QByteArray image = lightImage(1, 4, 2, 2, 6, {10, 20, 30}, 0);
    // The mouse is placed before TileRoad builds the window, so the window finds it when it
    // settles.
    placeMouse(SimScript::addCableMouse(1), image);
    TileRoad road;
    DialogMain& window = road.window;
    // The frame comes on the screen before its lighting page is built. (An answer of the mouse
    // that comes before the paint, as it may on a busy machine, builds the pages at once: here
    // the link opens after the first paint.)
    bool painted = false;
    bool pageAtFirstPaint = false;
    // Holds the link's opening until release(); the hook below releases it at the first paint of
    // the frame.
    LinkOpenHold linkOpen;
    // The hook sees every paint event in the application; only the first one of FrameBackground
    // counts.
    EventHook firstPaint(qApp, QEvent::Paint, [&](QObject* widget) {
        if (!painted && widget->objectName() == QLatin1String("FrameBackground")) {
            painted = true;
            pageAtFirstPaint = window.findChild<LampLight*>() != nullptr;
            linkOpen.release();
        }
    });
    QVERIFY(road.loadTile());
    QVERIFY(painted);
    QVERIFY(!pageAtFirstPaint);
    // The page is only built by this click, after the load.
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("LightsButton")), Qt::LeftButton);
    auto* page = window.findChild<LampLight*>();
    // Built later, the page shows the mouse's colour all the same.
    QCOMPARE(shownLight(page).mid(3, 3), (QList<int>{10, 20, 30}));
    const auto find = [page](const char* name) { return page->findChild<QWidget*>(QLatin1String(name)); };
    QCOMPARE(HidSim_WriteCount(m_mouse.mouse), 0);

    // Row 1 stores effect 2, and each slider step right stores byte 3 (level 4).
    pick(static_cast<QComboBox*>(find("LightMod")), 1);
    QTest::keyClick(find("horizontalLight"), Qt::Key_Right);
    QTest::keyClick(find("horizontalSpeed"), Qt::Key_Right);
    QTest::mouseClick(static_cast<QToolButton*>(find("toolButtonColorI")), Qt::LeftButton);
    auto* green = static_cast<QSpinBox*>(find("GSpinBox"));
    QTest::mouseClick(green, Qt::LeftButton);
    green->selectAll();
    QTest::keyClicks(green, QStringLiteral("77"));
    QTest::mouseClick(static_cast<QToolButton*>(find("RippeControl")), Qt::LeftButton);
    // Sleep item 8 stores byte 180.
    pick(find("frameClose")->findChild<QComboBox*>(), 8);

    QByteArray expected = image;
    expected[Effect] = char(2);
    expected[Brightness] = char(3);
    expected[Speed] = char(3);
    expected[Red] = char(46);
    expected[Green] = char(77);
    expected[Blue] = char(223);
    expected[Toggle] = char(1);
    expected[Sleep] = char(180);
    QCOMPARE(storedImage(m_mouse.mouse), expected);
    const int written = HidSim_WriteCount(m_mouse.mouse);

    // Back to the tiles; the settle and the worker wait let the first load finish before the same
    // tile is loaded again.
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("UpArrow")), Qt::LeftButton);
    SimScript::settle();
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
    // The second load must show every stored change without writing anything more.
    QVERIFY(road.loadTile());
    QCOMPARE(static_cast<QComboBox*>(find("LightMod"))->currentIndex(), 1);
    QCOMPARE(static_cast<QSlider*>(find("horizontalLight"))->value(), 4);
    QCOMPARE(static_cast<QSlider*>(find("horizontalSpeed"))->value(), 4);
    QCOMPARE(static_cast<QSpinBox*>(find("RSpinBox"))->value(), 46);
    QCOMPARE(green->value(), 77);
    QCOMPARE(static_cast<QSpinBox*>(find("BSpinBox"))->value(), 223);
    QVERIFY(static_cast<QToolButton*>(find("RippeControl"))->isChecked());
    QCOMPARE(static_cast<StopCloseTime*>(find("frameClose"))->currentIndex(), 8);
    QCOMPARE(HidSim_WriteCount(m_mouse.mouse), written);
    QCOMPARE(storedImage(m_mouse.mouse), expected);
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The mouse behind the 2 kHz receiver (MID 5, a model without lighting): its full load from the
// tile leaves the lighting page as it was built, and nothing is written back.
void LightingPageTest::receiverMouseLeavesThePageAsBuilt()
{
    // A receiver mouse with model 5; its stored image has a light setting that must not reach the
    // page.
    placeMouse(SimScript::addReceiverMouse(5, 4), lightImage(1, 4, 2, 2, 6, {10, 20, 30}, 1));
    TileRoad road;
    QVERIFY(road.loadTile());
    // The page counts as filled: the load ends without the offline notice.
    QVERIFY(!road.answerer.handled().contains(QStringLiteral("MouseOffLine")));
    // The frame's page shows what a page just built shows.
    auto* page = road.window.findChild<LampLight*>();
    QVERIFY(page);
    LampLight built;
    // The loaded page must show exactly what a newly built page shows.
    QCOMPARE(shownLight(page), shownLight(&built));
    // The lighting button is hidden for this model.
    QVERIFY(!road.window.findChild<QToolButton*>(QStringLiteral("LightsButton"))->isVisible());
    QCOMPARE(HidSim_WriteCount(m_mouse.mouse), 0);
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// A full QApplication main, as the cases build widgets and send them input.
QTEST_MAIN(LightingPageTest)
#include "tst_lighting_page.moc"
