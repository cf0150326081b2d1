/*
 * Picks, stores and hands out the program directory that all program files live under, and builds
 * a workstation identity from it. setProgramDir keeps the chosen path in a file-local string and
 * creates the folder; programDir sets the current directory when nothing has been set yet, so
 * choosing the directory at start-up must come before the first programDir or programPath call.
 */
#include "data/paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

namespace kw {
namespace { QString g_programDir; }

static bool dirWritable(const QString& dir) {
    // A folder counts as writable when a temporary file can be created in it; the probe is deleted
    // when it leaves scope.
    QTemporaryFile probe(dir + QStringLiteral("/.kw-write-probe-XXXXXX"));
    return probe.open();
}

QString resolveProgramDir(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == u"--home" && i + 1 < arguments.size()) return QDir(arguments.at(i + 1)).absolutePath();
        if (a.startsWith(QStringLiteral("--home="))) return QDir(a.mid(7)).absolutePath();
    }
    const QString env = qEnvironmentVariable("KW_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (dirWritable(exeDir)) return exeDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setProgramDir(const QString& dir) {
    g_programDir = QDir::cleanPath(QDir(dir).absolutePath());
    QDir().mkpath(g_programDir);
}

QString programDir() {
    if (g_programDir.isEmpty()) setProgramDir(QDir::currentPath());
    return g_programDir;
}

QString programPath(const QString& relative) { return programDir() + QLatin1Char('/') + relative; }

QString workstationId() {
    // The canonical path comes first so two spellings of one folder give one identity; it is empty
    // for a missing path. Result: up to 40 characters of host name, "/", then 8 hex digits of the
    // path's SHA-1.
    const QString canonical = QFileInfo(programDir()).canonicalFilePath();
    const QByteArray h = QCryptographicHash::hash((canonical.isEmpty() ? programDir() : canonical).toUtf8(),
                                                  QCryptographicHash::Sha1).toHex().left(8);
    return QSysInfo::machineHostName().left(40) + QLatin1Char('/') + QString::fromLatin1(h);
}
} // namespace kw
