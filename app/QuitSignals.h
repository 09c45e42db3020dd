#pragma once
#include <QObject>

#include <thread>

class QSocketNotifier;
class QWidget;

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) as a request to quit. The
// handler only writes a byte into a pipe; the notifier reads it on the GUI thread, which then
// emits quitRequested, so the quit runs there as any other. After the first such signal the
// handlers are back to the default: a second one ends a program that hangs in its quit.
// One instance at a time; its destruction puts the default handling back. Without a pipe
// nothing is installed, and the signals end the program as before.
//
// The quit must not hang on what the GUI thread waits for (a settings lock that is never given
// back, whatever else): a watcher thread ends the process when it has not ended GraceMs after
// the first signal, with one line on standard error naming the signal whose quit it waited
// for and the step it cuts (the innermost dialog or wait the GUI thread is held in,
// common/HeldSteps.h), and with the status a shell gives a process that signal ended (128 +
// its number), never 0: a quit cut short is a fault, never a success.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int GraceMs = 10000;
    static constexpr int cutShortStatus(int signalNumber) { return 128 + signalNumber; }

    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // A quit request closes `window`, as its close button would, and ends the event loops.
    void closeOnRequest(QWidget* window);

signals:
    void quitRequested();

private:
    void drain();

    int m_readEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
    int m_watchEnds[2] = {-1, -1};  // the watcher's pipe: 1 for a signal, 0 for this object's end
    std::thread m_watcher;
};
