#pragma once
// Looks up the newest published release of this build's channel on the backend
// (the remote procedure "get_latest_app_release") and tells whether it is newer than the
// installed package.
#include "app/update/AppRelease.h"
#include "core/PackageInfo.h"

#include <QFuture>
#include <memory>
#include <optional>

class BackendClient;

inline constexpr const char *updateChannel = "self_host";

class UpdateChecker
{
public:
    // platform: the release platform asked for (the build's, "linux" by default).
    UpdateChecker(std::shared_ptr<BackendClient> backend, PackageInfo installed, QString platform = QString());

    // The first row of the answer (a list) or the answer itself (a map); none otherwise.
    // Fails with the backend's or the network's error, or ReleaseFormatError.
    QFuture<std::optional<AppRelease>> fetchLatestRelease() const;
    // The latest release when it is newer than the installed package; none otherwise.
    QFuture<std::optional<AppRelease>> checkForUpdate() const;

private:
    std::shared_ptr<BackendClient> m_backend;
    PackageInfo m_installed;
    QString m_platform;
};

// The release, or none, from the decoded answer of the remote procedure.
std::optional<AppRelease> releaseFromRpcResult(const QVariant &result);
