/*
 * Reads this process's resource use from Linux. Open descriptors are counted by listing
 * /proc/self/fd, and processor time comes from getrusage.
 */
#include "support/ProcessCost.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>

namespace {

int countFiles(bool socketsOnly)
{
    int count = 0;
    const QString folder = QStringLiteral("/proc/self/fd/");
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += !socketsOnly || QFile::symLinkTarget(folder + name).contains(QLatin1String("socket:"));
    return count;
}

}  // namespace

int openSockets()
{
    return countFiles(true);
}

int openFiles()
{
    return countFiles(false);
}

long long cpuMs()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000LL + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
}
