/*
 * Sets up the environment a child copy of the program runs in, and the line-based signalling
 * between parent and child. The child announces each point it reaches with sayLine, and the parent
 * waits for it with waitForLine.
 */
#include "support/ChildProcess.h"

#include <QElapsedTimer>

#include <cstdio>

QProcessEnvironment childEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS",
               "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:detect_leaks=0");
    return env;
}

QProcessEnvironment childEnvironment(const QString& home, const QString& scenarioFile)
{
    QProcessEnvironment env = childEnvironment(home);
    env.remove("KAVRO_SIM_EMPTY");
    env.insert("KAVRO_SIM_SCENARIO", scenarioFile);
    env.insert("KAVRO_SIM_CONTROL", "0");
    return env;
}

bool waitForLine(QProcess& process, const QByteArray& line, QByteArray* seenOut, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray local;
    // With no seenOut, the output builds up in a local buffer and is dropped on return.
    QByteArray& seen = seenOut ? *seenOut : local;
    // Output is checked before the process state, so a line printed just before the child exited
    // still counts. The 200 ms cap on waitForReadyRead lets the deadline be checked again.
    while (timer.elapsed() < timeoutMs) {
        seen += process.readAllStandardOutput();
        if (seen.contains(line))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(200);
    }
    return false;
}

void sayLine(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    // Standard output to a pipe is block-buffered, so without the flush the parent might not see
    // the line until the buffer fills or the child ends.
    std::fflush(stdout);
}
