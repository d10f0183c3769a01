#include "core/OwnerOnlyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool makeOwnerOnlyFolder(const QString &path)
{
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0)
        return false;
    // A shared folder (sticky, as /tmp) or another user's is never narrowed.
    if ((info.st_mode & S_ISVTX) || info.st_uid != ::geteuid())
        return true;
    // chmod, not mkdir's mode: the umask never widens or narrows it.
    return (info.st_mode & 07777) == S_IRWXU || ::chmod(name.constData(), S_IRWXU) == 0;
}

bool restrictToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT;
    // The owner's own bits stay: a file the user made read-only stays read-only.
    const mode_t narrowed = info.st_mode & S_IRWXU;
    return (info.st_mode & 07777) == narrowed || ::chmod(name.constData(), narrowed) == 0;
}

bool createOwnerOnlyFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        ::close(fd);
        return ok;
    }
    if (errno != EEXIST)
        return false;
    return restrictToOwner(path);
}
