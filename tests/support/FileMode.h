#pragma once
// The permission bits (set-id and sticky bits included) of a file or folder, for tests of who
// may read what the app writes:
//     EXPECT_EQ(fileModeOf(folder), 0700);
#include <QFile>
#include <QString>
#include <sys/stat.h>

// -1 when the path cannot be read.
inline int fileModeOf(const QString &path)
{
    struct stat status {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}
