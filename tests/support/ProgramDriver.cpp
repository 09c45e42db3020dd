/*
 * Runs the real program inside a child process and hands its top window to a test's attach
 * callback. There, a ProgramDriver subclass is parented to the window. Every 20 ms it calls step
 * until step reports it is done, and meanwhile it notes whether the load's busy dialog has been
 * shown.
 */
#include "support/ProgramDriver.h"

#include "app/Startup.h"
#include "common/AppPaths.h"
#include "device/WorkingImage.h"
#include "shell/DialogMain.h"
#include "shell/UpDataParam.h"
#include "support/ChildProcess.h"

#include <QApplication>
#include <QTimer>

ProgramDriver::ProgramDriver(DialogMain* top, QByteArray mode)
    : QObject(top)
    , m_top(top)
    , m_mode(std::move(mode))
{
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        // Once seen on any poll, the busy dialog stays recorded. This lets frameLoaded know that a
        // load went through it even after it closed.
        if (qobject_cast<UpDataParam*>(QApplication::activeModalWidget()))
            m_busySeen = true;
        if (step())
            poll->stop();
    });
    poll->start(20);
}

bool ProgramDriver::frameLoaded() const
{
    return m_top->currentPage() == DialogMain::FramePage && !QApplication::activeModalWidget() && m_busySeen
           && WorkingImageLoaded();
}

int runDrivenProgram(int argc, char* argv[], const std::function<void(DialogMain*, const QByteArray&)>& attach,
                     const std::function<void()>& afterEnd)
{
    AppPaths::setProgramDir(QStringLiteral(KAVRO_OUTPUT_DIR));
    // With no second argument, the mode is empty.
    const QByteArray mode = argc > 2 ? argv[2] : "";
    const int status = runProgram(argc, argv, [&attach, mode] {
        auto* top = new DialogMain;
        attach(top, mode);
        return top;
    });
    if (afterEnd)
        afterEnd();
    sayLine(QByteArray("ENDED ") + QByteArray::number(status));
    return status;
}
