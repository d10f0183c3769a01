#pragma once
// A published release of the app as the backend's release channel describes it, and the
// rules that read a release row and tell whether it is newer than this build.
#include <QDebug>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <stdexcept>

struct AppRelease {
    QString version;
    qint64 buildNumber = 0;
    QString artifactUrl;
    QString pageUrl;
    QString releaseNotes;

    bool operator==(const AppRelease &) const = default;
};

QDebug operator<<(QDebug debug, const AppRelease &release);

// A release row that cannot be read (its "published_at" is missing or no date-time).
class ReleaseFormatError : public std::runtime_error
{
public:
    explicit ReleaseFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Throws ReleaseFormatError.
AppRelease parseAppRelease(const QVariantMap &row);
// An integer as it is; any other value's text form read as a decimal integer; 0 otherwise.
qint64 parseIntLoose(const QVariant &value);
// Version parts compared as numbers (only their digits count), then the build numbers.
bool isNewerRelease(const QString &installedBuildNumber, const QString &installedVersion, const AppRelease &release);
