#pragma once
#include <QByteArray>
#include <QProcess>

// A desktop's StatusNotifier watcher with its host (as KDE's panel, GNOME's AppIndicator
// extension or waybar keep them), to run as a process of its own on the session bus it finds:
// `program --status-notifier-host [--no-host]`. It takes the items that register and says so on
// its standard output, once it read the item's title and icon from it ("ITEM <service> <title>
// <number of icon sizes>"); lines on its standard input change it:
//   "host 0" / "host 1"   its host goes or comes (the watcher stays)
//   "flap N"              the host goes and comes N times within a second, and stays ("FLAPPED")
//   "tell N"              it says N times that its host registered, with nothing changed ("TOLD")
//   "activate"            the user's click on every item it holds
int runStatusNotifierStandIn(int argc, char* argv[]);

// That stand-in, run by a test from its own program (which hands `--status-notifier-host` to
// runStatusNotifierStandIn) on the session bus the test has.
class StatusNotifierStandIn {
public:
    explicit StatusNotifierStandIn(bool host = true);
    ~StatusNotifierStandIn();
    void tell(const QByteArray& line);
    // Waits, handling the test's events meanwhile (the host asks the program's item), until it
    // printed a line holding `text` after the last one waited for.
    bool says(const QByteArray& text, int timeoutMs = 20000);
    // Its end, as when a panel ends.
    void end();

private:
    QProcess m_process;
    QByteArray m_seen;
};
