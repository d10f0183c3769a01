#include "core/AppLibraryLocation.h"

#include <QFileInfo>
#include <dlfcn.h>

QString appLibraryDirectory()
{
    // Any symbol of this library names the file it was loaded from.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&appLibraryDirectory), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}
