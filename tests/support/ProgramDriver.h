#pragma once
// The real program in a child process of a test, driven as a user drives it.
#include <QByteArray>
#include <QObject>

#include <functional>

class DialogMain;

// Runs step() on a short poll until it returns true: each step waits for what it needs.
class ProgramDriver : public QObject {
public:
    ProgramDriver(DialogMain* top, QByteArray mode);

protected:
    virtual bool step() = 0;
    // The frame shows the clicked tile's mouse with its configuration loaded, the load's busy
    // dialog come and gone.
    bool frameLoaded() const;

    DialogMain* const m_top;
    const QByteArray m_mode;
    int m_stage = 0;

private:
    bool m_busySeen = false;
};

// The child's main: the program of the build's program folder on the simulated devices of the
// child's environment, its top window given to `attach` with the mode argv[2]. `afterEnd` runs
// once the program ended; then "ENDED <status>" is printed and the status returned.
int runDrivenProgram(int argc, char* argv[], const std::function<void(DialogMain*, const QByteArray&)>& attach,
                     const std::function<void()>& afterEnd = {});
