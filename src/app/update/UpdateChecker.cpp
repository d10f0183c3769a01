/*
 * Asks the backend for the latest release and passes it on only if it is newer than the installed
 * package. fetchLatestRelease turns the callback of the remote call into a future,
 * releaseFromRpcResult decodes the answer, and checkForUpdate hands that future to a coroutine
 * that does the comparison. A missing client, a failed call and an unreadable row are all reported
 * through the future.
 */
#include "app/update/UpdateChecker.h"

#include "account/BackendClient.h"
#include "core/AsyncSupport.h"
#include "core/BuildConfig.h"

UpdateChecker::UpdateChecker(std::shared_ptr<BackendClient> backend, PackageInfo installed, QString platform)
    : m_backend(std::move(backend)), m_installed(std::move(installed)),
      m_platform(platform.isEmpty() ? QString::fromUtf8(buildconfig::updatePlatform) : std::move(platform))
{
}

std::optional<AppRelease> releaseFromRpcResult(const QVariant &result)
{
    // An empty list or a first row that is not a map means no release, not an error. A map that
    // cannot be read makes parseAppRelease throw.
    if (result.typeId() == QMetaType::QVariantList) {
        const QVariantList rows = result.toList();
        if (rows.isEmpty() || rows.first().typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        return parseAppRelease(rows.first().toMap());
    }
    if (result.typeId() == QMetaType::QVariantMap)
        return parseAppRelease(result.toMap());
    return std::nullopt;
}

QFuture<std::optional<AppRelease>> UpdateChecker::fetchLatestRelease() const
{
    if (!m_backend)
        return failedFuture<std::optional<AppRelease>>(
            std::make_exception_ptr(StateError(QStringLiteral("The backend client is not initialized"))));
    // The callback keeps a copy, so the answer may arrive after this function has returned.
    Completer<std::optional<AppRelease>> completer;
    const QVariantMap params{{QStringLiteral("p_channel"), QString::fromLatin1(updateChannel)},
                             {QStringLiteral("p_platform"), m_platform}};
    m_backend->rpc(QStringLiteral("get_latest_app_release"), params,
                   [completer](const QVariant &result, std::exception_ptr error) mutable {
                       if (error) {
                           completer.completeError(error);
                           return;
                       }
                       // A parse error must end the future here; otherwise it would escape into
                       // the code that runs the callback and leave the future unfinished.
                       try {
                           completer.complete(releaseFromRpcResult(result));
                       } catch (...) {
                           completer.completeError(std::current_exception());
                       }
                   });
    return completer.future();
}

namespace {
// Both parameters are values because the coroutine can outlive the checker that started it.
QFuture<std::optional<AppRelease>> newerReleaseOf(QFuture<std::optional<AppRelease>> fetching, PackageInfo installed)
{
    const std::optional<AppRelease> latest = co_await fetching;
    if (latest && isNewerRelease(installed.buildNumber, installed.version, *latest))
        co_return latest;
    co_return std::nullopt;
}
} // namespace

QFuture<std::optional<AppRelease>> UpdateChecker::checkForUpdate() const
{
    return newerReleaseOf(fetchLatestRelease(), m_installed);
}
