/*
 * Builds, writes and removes the desktop autostart entry of a program. entryPath resolves where
 * the file goes: the given folder, else $XDG_CONFIG_HOME when it is absolute, else ~/.config, then
 * "/autostart/<base name>.desktop". entryText composes the entry, passing Exec and Icon through
 * the escapes of execValue and stringValue. enable writes through QSaveFile, so the file appears
 * whole or not at all. disable counts an entry that is already gone as removed. Both log and
 * return false when the file system refuses.
 */
#include "pages/settings/AutoStart.h"

#include "common/SkinStyles.h"
#include "common/TraceLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

AutoStartEntry::AutoStartEntry(const QString& configFolder, const QString& programPath)
    : m_configFolder(configFolder)
    , m_programPath(programPath)
{
}

namespace {

// completeBaseName cuts only the last suffix, so "/opt/tool.v2.bin" gives "tool.v2" and
// "/opt/tool" gives "tool".
QString programName(const QString& programPath)
{
    return QFileInfo(programPath).completeBaseName();
}

}  // namespace

QString AutoStartEntry::entryPath() const
{
    QString folder = m_configFolder;
    // Only an empty folder from the constructor or setConfigFolder falls back to the environment.
    if (folder.isEmpty()) {
        folder = qEnvironmentVariable("XDG_CONFIG_HOME");
        // A relative $XDG_CONFIG_HOME is ignored the same way as an unset one.
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
            folder = QDir::homePath() + QStringLiteral("/.config");
    }
    // The same fallback as in enable, so the path and the entry's text name the same program.
    const QString program = m_programPath.isEmpty() ? QCoreApplication::applicationFilePath() : m_programPath;
    return folder + QStringLiteral("/autostart/") + programName(program) + QStringLiteral(".desktop");
}

QString AutoStartEntry::execValue(const QString& programPath)
{
    // Inside the quotes, the four characters the format reserves take a backslash; "%"
    // would start a field code.
    QString quoted = QStringLiteral("\"");
    // Example: the path /opt/my app/x$y becomes "/opt/my app/x\$y" here. stringValue then doubles
    // the backslash to give "/opt/my app/x\\$y" in the file.
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // "50%" becomes "50%%", so the launcher reads a literal percent sign instead of a field
        // code.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The quoted argument goes through the string escapes as well, because Exec is itself a string
    // value.
    return stringValue(quoted);
}

QString AutoStartEntry::stringValue(const QString& text)
{
    // The escapes of every string value of the file.
    QString value;
    // Only backslash, newline, tab and carriage return are rewritten; every other character is
    // copied as it is.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray AutoStartEntry::entryText(const QString& programPath)
{
    QString name = programName(programPath);
    // A newline in the name would end the Name line early, so it becomes a blank.
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=")
                         + execValue(programPath) + QStringLiteral("\nIcon=")
                         + stringValue(programIcon(QFileInfo(programPath).absolutePath())) + QStringLiteral("\nTerminal=false\n");
    return text.toUtf8();
}

bool AutoStartEntry::enable() const
{
    const QString path = entryPath();
    const QString program = m_programPath.isEmpty() ? QCoreApplication::applicationFilePath() : m_programPath;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCDebug(kavroTrace).noquote() << "autostart entry" << path << "not written: the folder cannot be made";
        return false;
    }
    QSaveFile file(path);
    // Any of the three steps failing leaves the old entry, if there was one, untouched, because
    // QSaveFile replaces the file only on commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(program)) < 0 || !file.commit()) {
        qCDebug(kavroTrace).noquote() << "autostart entry" << path << "not written:" << file.errorString();
        return false;
    }
    return true;
}

bool AutoStartEntry::disable() const
{
    const QString path = entryPath();
    // A missing entry is already the wanted state, so it counts as success without any file
    // access.
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.remove()) {
        qCDebug(kavroTrace).noquote() << "autostart entry" << path << "not removed:" << file.errorString();
        return false;
    }
    return true;
}
