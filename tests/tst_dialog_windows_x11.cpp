// The program's dialogs on a real X server under a window manager (Xvfb and openbox, started
// by this test; every case is skipped with the reason where they cannot start): a dialog goes
// with its window when the window is minimised and restored, takes the keyboard on a click
// after another program had it, and closes under the pointer without an X error; a load the
// user did not ask for neither ends the program in the tray nor takes the keyboard from
// another program.
#include "ShellTestSupport.h"

#include "common/DialogFrame.h"
#include "common/MessageFilter.h"
#include "device/SharedFlags.h"
#include "dialogs/LeftButtonOnly.h"
#include "dialogs/Progress.h"
#include "pages/macro/QuestionDialog.h"
#include "device/Worker.h"
#include "shell/Dialog.h"
#include "shell/DialogMain.h"
#include "shell/UpDataParam.h"
#include "support/HidSimScript.h"
#include "support/HubRecorder.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWorld.h"
#include "support/WindowClick.h"

#include "HIDUsbControl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace shelltest;

namespace {

// Started before the application exists, so plain processes rather than QProcess. Open
// descriptors are inherited (Xvfb writes its display number into one).
pid_t spawn(const std::vector<std::string>& args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Xvfb on a free display and openbox on it; on success DISPLAY names the display and Qt is
// to use it. `unavailable` says why not otherwise.
class XServerWithManager {
public:
    XServerWithManager()
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            unavailable = "no pipe for Xvfb's display number";
            return;
        }
        m_server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x800x24",
                          "-nolisten", "tcp"});
        close(pipeFds[1]);
        std::string display;
        if (m_server) {
            pollfd wait{pipeFds[0], POLLIN, 0};
            char text[16] = {};
            if (poll(&wait, 1, 10000) == 1) {
                const ssize_t got = read(pipeFds[0], text, sizeof text - 1);
                if (got > 0)
                    display = std::to_string(std::atoi(text));
            }
        }
        close(pipeFds[0]);
        if (display.empty()) {
            unavailable = m_server ? "Xvfb did not start" : "no Xvfb (scripts/deps installs it)";
            return;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        // Openbox runs the start-up command once it manages the screen.
        const std::string ready = "/tmp/kavro-openbox-ready-" + std::to_string(getpid());
        unlink(ready.c_str());
        m_manager = spawn({"openbox", "--sm-disable", "--startup", "touch " + ready});
        bool managing = false;
        for (int i = 0; m_manager && i < 200 && !managing; ++i) {
            managing = access(ready.c_str(), F_OK) == 0;
            if (!managing)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        unlink(ready.c_str());
        if (!managing) {
            unavailable = m_manager ? "openbox did not start" : "no openbox (scripts/deps installs it)";
            return;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // No OpenGL: the software driver leaves a block the leak checker cannot trace back.
        setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    }
    ~XServerWithManager()
    {
        stop(m_manager);
        stop(m_server);
    }

    std::string unavailable;

private:
    pid_t m_server = 0;
    pid_t m_manager = 0;
};

std::string skipReason;

// Messages of Qt's X11 plugin (its X errors among them) that pass the program's filter, kept
// for the last case.
QStringList xMessages;
QtMessageHandler previousHandler = nullptr;
void keepXMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (QByteArray(context.category ? context.category : "").startsWith("qt.qpa.xcb") || text.contains("XCB error"))
        xMessages << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// As the X server's own pointer and keyboard would: xdotool. Spawned, not forked: a fork of
// this process under the address sanitizer takes long.
bool xdotool(const QStringList& args)
{
    std::vector<std::string> command{"xdotool"};
    for (const QString& arg : args)
        command.push_back(arg.toStdString());
    const pid_t pid = spawn(command);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool clickAt(const QPoint& global)
{
    // One connection, so the server takes the move before the click (a --sync move never ends
    // when the pointer is there already).
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// The window of another program, which takes the keyboard when it shows.
class OtherProgram {
public:
    OtherProgram()
        : m_pid(spawn({QCoreApplication::applicationFilePath().toStdString(), "--other-program"}))
    {
    }
    ~OtherProgram() { stop(m_pid); }

private:
    pid_t m_pid;
};

int runOtherProgram(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("another program"));
    edit.resize(300, 40);
    edit.move(900, 700);
    edit.show();
    edit.activateWindow();
    return app.exec();
}

// What xprop prints for the root window's `property`: the window ids it names, in order.
QList<WId> rootWindows(const char* property)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string name(property);
    char xprop[] = "xprop";
    char root[] = "-root";
    char* argv[] = {xprop, root, name.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "xprop", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    QByteArray text;
    char buffer[512];
    ssize_t got = 0;
    while (!failed && (got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, int(got));
    close(pipeFds[0]);
    if (!failed)
        waitpid(pid, nullptr, 0);
    QList<WId> ids;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(QString::fromLatin1(text));
    while (it.hasNext())
        ids << WId(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

// Where the keyboard is and how the windows stand, as the window manager tells them: the
// other program has the keyboard and stands above every window of this one (`ours`).
bool otherProgramOnTop(const QList<WId>& ours)
{
    const QList<WId> active = rootWindows("_NET_ACTIVE_WINDOW");
    if (active.size() != 1 || ours.contains(active.first()))
        return false;
    const QList<WId> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");  // bottom first
    const int other = stacking.indexOf(active.first());
    for (WId window : ours) {
        if (stacking.indexOf(window) > other)
            return false;
    }
    return other >= 0;
}

// The main window as the program has it: the tray is the minimise button's way (the X server
// here has none; the icon's activation is what a click on it sends).
class TrayWindow : public DialogMain {
protected:
    bool hasSystemTray() const override { return true; }
};

// Runs `steps` in the application's own event loop, where Qt's end of the program at the last
// window closed takes effect (nothing else sees it). True when nothing asked the loop to end
// before the steps were done. The loop's end here is not the program's: what the program
// does at its end (its aboutToQuit) stays undone, and the later cases run as before.
bool runsThrough(const std::function<void()>& steps)
{
    const auto keepTheEndForLater = [] { QObject::disconnect(qApp, SIGNAL(aboutToQuit()), nullptr, nullptr); };
    struct QuitWatch : QObject {
        bool asked = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == qApp && event->type() == QEvent::Quit)
                asked = true;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QTimer::singleShot(0, qApp, [&] {
        steps();
        keepTheEndForLater();
        QCoreApplication::exit(0);
    });
    keepTheEndForLater();
    QCoreApplication::exec();
    qApp->removeEventFilter(&watch);
    return !watch.asked;
}

// Opens the left-button notice over `window` 30 times, one after the other; `whenOpened` gets
// each (and its number) before it runs and is to see that it closes.
void openNotices(QWidget* window, const std::function<void(QDialog&, int)>& whenOpened)
{
    for (int i = 0; i < 30; ++i) {
        LeftButtonOnly notice;
        placeCentred(&notice, window, 50, 70);
        whenOpened(notice, i);
        notice.exec();
    }
}

}  // namespace

class DialogWindowsX11Test : public QObject {
    Q_OBJECT

private slots:
    // Over Qt Test's own handler, which passes nothing on; the program's filter in front, so
    // that what is kept is what the program would print.
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(keepXMessages);
        installMessageFilter();
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init();
    void cleanup();

    void goesWithItsWindowWhenMinimised();
    void takesTheKeyboardOnAClick();
    void busyDialogKeepsTheKeyboardAcrossAProgramSwitch();
    void windowBehindAModalDialogTakesNothing();
    void closesAtOnceQuietly();
    void endsNotWithAWindowInTheTray_data();
    void endsNotWithAWindowInTheTray();
    void unaskedLoadLeavesTheOtherProgramOnTop();
    void closesUnderThePointerQuietly();

private:
    QWidget* showWindow();

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<DialogMain> m_window;
};

void DialogWindowsX11Test::init()
{
    m_env = std::make_unique<TestEnv>();
    prepare(*m_env);
    NoBusyDialog = 1;
}

void DialogWindowsX11Test::cleanup()
{
    m_window.reset();
    UsbServer_Exit();
    clearShellFlags();
    m_env.reset();
}

QWidget* DialogWindowsX11Test::showWindow()
{
    m_window = std::make_unique<DialogMain>();
    m_window->move(100, 50);
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return nullptr;
    return m_window.get();
}

void DialogWindowsX11Test::goesWithItsWindowWhenMinimised()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    PostMsg::instance()->SendChangeMainDialog(1);

    bool unmapped = false;
    bool mappedAgain = false;
    QPoint placed;
    QPoint wanted;
    ModalAnswerer answerer;
    answerer.on(QStringLiteral("MouseOffLine"), [&](QWidget* notice) {
        QWindow* handle = notice->windowHandle();
        if (QTest::qWaitFor([handle] { return handle->isExposed(); }, 5000)) {
            // Where the program put it, not where the window manager would.
            const QPoint corner = window->mapToGlobal(QPoint(0, 0));
            wanted = corner + QPoint((window->width() - notice->width()) / 2,
                                     (window->height() - notice->height()) / 2 - 20);
            placed = notice->mapToGlobal(QPoint(0, 0));
            window->showMinimized();
            unmapped = QTest::qWaitFor([handle] { return !handle->isExposed(); }, 5000);
            window->showNormal();
            mappedAgain = QTest::qWaitFor([handle] { return handle->isExposed(); }, 5000);
        }
        notice->close();
    });
    PostMsg::instance()->SendMouseOffLineo(0);
    QVERIFY(answerer.waitForNext(15000));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
    QVERIFY2(unmapped, "the notice stayed on the screen while its window was minimised");
    QVERIFY2(mappedAgain, "the notice did not come back with its window");
    QCOMPARE(placed, wanted);
}

// The macro page's name dialog: another program takes the keyboard, a click on the dialog
// takes it back, and the typed name goes into the dialog.
void DialogWindowsX11Test::takesTheKeyboardOnAClick()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    QuestionDialog dialog;
    placeCentred(&dialog, window, 100, 50);
    std::unique_ptr<OtherProgram> other;
    QString typed;
    bool lostKeyboard = false;
    QTimer::singleShot(0, &dialog, [&] {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        if (QTest::qWaitForWindowActive(&dialog)) {
            other = std::make_unique<OtherProgram>();
            lostKeyboard = QTest::qWaitFor([] { return !QGuiApplication::focusWindow(); }, 10000);
            if (lostKeyboard && clickAt(edit->mapToGlobal(edit->rect().center()))
                && QTest::qWaitForWindowActive(&dialog, 5000) && xdotool({"type", "--delay", "20", "Burst"})) {
                // What the check below reads; the wait only lets the keys arrive.
                (void)QTest::qWaitFor([edit] { return edit->text() == QLatin1String("Burst"); }, 5000);
            }
        }
        typed = edit->text();
        dialog.reject();
    });
    dialog.exec();
    QVERIFY2(lostKeyboard, "the other program never took the keyboard");
    QCOMPARE(typed, QStringLiteral("Burst"));
}

// While the busy dialog runs the user switches to another program and back by a click on the
// program's window: the keyboard goes to the busy dialog, which stays above the window.
void DialogWindowsX11Test::busyDialogKeepsTheKeyboardAcrossAProgramSwitch()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    UpDataParam busy(nullptr);
    placeCentred(&busy, window, 0, 20);
    std::unique_ptr<OtherProgram> other;
    bool lostKeyboard = false;
    bool backOnBusy = false;
    bool busyShown = false;
    QTimer::singleShot(0, &busy, [&] {
        if (QTest::qWaitForWindowExposed(&busy)) {
            other = std::make_unique<OtherProgram>();
            lostKeyboard = QTest::qWaitFor([] { return !QGuiApplication::focusWindow(); }, 10000);
            if (lostKeyboard && clickAt(window->mapToGlobal(QPoint(30, window->height() - 30))))
                backOnBusy = QTest::qWaitFor([&busy] { return QGuiApplication::focusWindow() == busy.windowHandle(); },
                                             5000);
            busyShown = busy.windowHandle()->isExposed();
        }
        busy.reject();
    });
    busy.exec();
    QVERIFY2(lostKeyboard, "the other program never took the keyboard");
    QVERIFY2(backOnBusy, "the keyboard did not go to the busy dialog");
    QVERIFY(busyShown);
}

// The firmware progress as the settings page shows it, over a window with a web link that has
// the keyboard focus; the user comes back from another program by a click on the link and
// presses Space and Return. Nothing reaches the link; the dialog's close button, clicked last,
// does reach the dialog (and shows that the clicks and keys before it were handled).
void DialogWindowsX11Test::windowBehindAModalDialogTakesNothing()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget window;
    window.resize(900, 600);
    window.move(100, 50);
    auto* link = new QPushButton(QStringLiteral("https://example.com"), &window);
    link->setGeometry(40, 500, 300, 40);
    int opened = 0;
    connect(link, &QPushButton::clicked, this, [&opened] { ++opened; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    link->setFocus();

    Progress progress;
    placeCentred(&progress, &window, 90, 70);
    progress.setModal(true);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    OtherProgram other;
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::focusWindow(), 10000);
    QVERIFY(clickAt(link->mapToGlobal(link->rect().center())));
    QVERIFY(xdotool({"key", "space", "Return"}));
    auto* close = progress.findChild<QToolButton*>(QStringLiteral("CloseButton"));
    QVERIFY(clickAt(close->mapToGlobal(close->rect().center())));
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isVisible(), 5000);
    QCOMPARE(opened, 0);
}

// Notices that close as soon as they are shown, as in a storm of plug and page events (a mouse
// that wakes right after it was reported asleep): the dialog is given the keyboard once the
// server has mapped it, and is gone by then. An override-redirect dialog was given it by Qt
// directly, which the server refused for a window no longer shown (BadMatch, SetInputFocus).
void DialogWindowsX11Test::closesAtOnceQuietly()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    openNotices(window, [](QDialog& notice, int i) { QTimer::singleShot(i % 3, &notice, &QDialog::reject); });
    // What the storm printed is checked with the messages of the whole run, below. (Where
    // Qt's X11 plugin takes a dialog that came and went within a few milliseconds, it can
    // lose track of the keyboard until the next click on the window: not checked here.)
}

// The frame's mouse, seen from the tray: it wakes (a load with its busy dialog, which waits for
// the window) or its cable is pulled (the frame closes, and with it the firmware progress it
// holds, never shown). The program runs on, and shows what the mouse has once the tray icon
// brings the window back.
void DialogWindowsX11Test::endsNotWithAWindowInTheTray_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("the sleeping mouse wakes") << false;
    QTest::newRow("the mouse is unplugged") << true;
}

void DialogWindowsX11Test::endsNotWithAWindowInTheTray()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QFETCH(bool, unplug);
    m_env.reset();
    ProgramWorld world;
    NoBusyDialog = 0;
    const SimScript::Device mouse = unplug ? SimScript::addCableMouse(1) : SimScript::addReceiverMouse(1, 1, false);
    linktest::HubRecorder hub;
    TrayWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SimScript::settle();
    if (unplug) {
        NoBusyDialog = 1;  // the first load is not what is looked at
        QVERIFY(loadFirstTile(window, hub));
        NoBusyDialog = 0;
    } else
        window.findChild<QToolButton*>(QStringLiteral("btn0"))->click();
    Dialog* frame = nullptr;
    QVERIFY(SimScript::deliverUntil([&] { return (frame = window.findChild<Dialog*>()) && frame->isVisible(); }));
    clickInWindow(frame->findChild<QWidget*>(QStringLiteral("MinButton")));  // to the tray
    QVERIFY(!window.isVisible());

    auto* pages = window.findChild<QStackedWidget*>(QStringLiteral("stackedWidgetMain"));
    bool done = false;
    const bool ranThrough = runsThrough([&] {
        const int mark = hub.mark();
        if (unplug) {
            HidSim_SetPlugged(mouse.interface, 0);
            done = SimScript::deliverUntil([&] { return pages->currentIndex() == 0; }, LoadWaitMs);
        } else {
            HidSim_SetAwake(mouse.mouse, 1);
            done = waitForLoad(hub, mark);
        }
        emit window.trayIcon()->activated(QSystemTrayIcon::Trigger);
    });
    QVERIFY2(ranThrough, "the program ended by itself");
    QVERIFY(done);
    QTRY_VERIFY(window.isVisible());
    if (unplug)
        QCOMPARE(pages->currentIndex(), 0);
    else
        QTRY_COMPARE(frame->findChild<QLabel*>(QStringLiteral("label_2"))->text(), QStringLiteral("80%"));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The frame of a sleeping mouse, another program in use over it; the mouse wakes. Its load
// runs with the busy dialog over the frame, while the other program keeps the keyboard and
// its place above every window of this one, also once the load is over.
void DialogWindowsX11Test::unaskedLoadLeavesTheOtherProgramOnTop()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    m_env.reset();
    ProgramWorld world;
    NoBusyDialog = 0;
    const SimScript::Device mouse = SimScript::addReceiverMouse(1, 1, false);
    linktest::HubRecorder hub;
    DialogMain window;
    window.move(100, 50);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SimScript::settle();
    window.findChild<QToolButton*>(QStringLiteral("btn0"))->click();
    Dialog* frame = nullptr;
    QVERIFY(SimScript::deliverUntil([&] { return (frame = window.findChild<Dialog*>()) && frame->isVisible(); }));
    UpDataParam* busy = frame->busyDialog();

    OtherProgram other;
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::focusWindow(), 10000);
    QVERIFY(otherProgramOnTop({window.winId()}));
    int keyboardTaken = 0;
    const QMetaObject::Connection watch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                                  [&keyboardTaken](QWindow* window) { keyboardTaken += window != nullptr; });
    // Looked at from inside the busy dialog's run, once it is on the screen.
    WId busyWindow = 0;
    bool busyBelow = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        if (!busyWindow && busy->isVisible() && busy->windowHandle()->isExposed()) {
            busyWindow = busy->winId();
            busyBelow = otherProgramOnTop({window.winId(), busyWindow});
        }
    });
    look.start(20);
    const int mark = hub.mark();
    HidSim_SetAwake(mouse.mouse, 1);
    QVERIFY(waitForLoad(hub, mark));
    look.stop();
    QVERIFY2(busyWindow, "the busy dialog never showed");
    QVERIFY2(busyBelow, "the busy dialog came over the other program");
    // Gone from the window manager's list: whatever it does at the close is done.
    QTRY_VERIFY_WITH_TIMEOUT(!rootWindows("_NET_CLIENT_LIST").contains(busyWindow), 5000);
    QVERIFY2(otherProgramOnTop({window.winId()}), "the window came over the other program");
    disconnect(watch);
    QCOMPARE(keyboardTaken, 0);
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// A notice closed 30 times by a click on its close button, the pointer left where the notice
// was: no X error. Run last: the messages of the whole run count.
void DialogWindowsX11Test::closesUnderThePointerQuietly()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    int clicks = 0;
    int closedByClick = 0;
    openNotices(window, [&](QDialog& notice, int) {
        QTimer::singleShot(0, &notice, [&] {
            auto* close = notice.findChild<QToolButton*>(QStringLiteral("CloseButton"));
            if (QTest::qWaitForWindowExposed(&notice) && clickAt(close->mapToGlobal(close->rect().center())))
                ++clicks;
            // A click the dialog never got fails the case, not the run.
            QTimer::singleShot(5000, &notice, [&notice] { notice.done(2); });
        });
        connect(&notice, &QDialog::rejected, &notice, [&closedByClick] { ++closedByClick; });
    });
    QCOMPARE(clicks, 30);
    QCOMPARE(closedByClick, 30);
    QTest::qWait(200);  // an error of the last close arrives after it
    QCOMPARE(xMessages, QStringList());
}

int main(int argc, char* argv[])
{
    if (argc > 1 && std::string(argv[1]) == "--other-program")
        return runOtherProgram(argc, argv);
    std::unique_ptr<XServerWithManager> server;
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        skipReason = "no xdotool (scripts/deps installs it)";
    } else if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        skipReason = "no xprop (x11-utils; scripts/deps installs it)";
    } else {
        server = std::make_unique<XServerWithManager>();
        skipReason = server->unavailable;
    }
    QApplication app(argc, argv);
    DialogWindowsX11Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialog_windows_x11.moc"
