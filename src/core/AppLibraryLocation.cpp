/*
 * Asks the dynamic linker which file this library was loaded from, and looks for helper programs
 * in that file's folder before the running program's.
 */
#include "core/AppLibraryLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>

QString appLibraryDirectory()
{
    // Any symbol of this library names the file it was loaded from.
    Dl_info info{};
    // dladdr returns 0 when no loaded object contains the address.
    if (dladdr(reinterpret_cast<const void *>(&appLibraryDirectory), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString appHelperProgram(const QString &name, const char *environmentVariable)
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
    // Returned as given, without a check that the file exists or can be run.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QStringList folders;
    const QString libraryDir = appLibraryDirectory();
    if (!libraryDir.isEmpty())
        folders << libraryDir;
    // applicationDirPath() needs an application object.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return name;
}
