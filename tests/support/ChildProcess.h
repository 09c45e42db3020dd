#pragma once
// A program run as a child process of a test: its environment and what it prints.
#include <QByteArray>
#include <QProcess>
#include <QString>

// The child's world is the test's home folder, on the offscreen platform; the crash handler,
// not the sanitizer, sees its fatal signals.
QProcessEnvironment childEnvironment(const QString& home);
// The same on the simulated devices of a scenario file, without the control socket.
QProcessEnvironment childEnvironment(const QString& home, const QString& scenarioFile);

// Waits until the child printed `line`; what it printed until then is added to `seen`.
bool waitForLine(QProcess& process, const QByteArray& line, QByteArray* seen = nullptr, int timeoutMs = 30000);

// In the child: one line on standard output, at once.
void sayLine(const QByteArray& line);
