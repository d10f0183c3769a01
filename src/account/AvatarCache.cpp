/*
 * Downloads avatar pictures into one file per user and finds them again. cacheAvatar checks the
 * address and the user id before it touches network or disk, then hands copies of everything to
 * the download coroutine, which turns failures into a log line and an empty result. cachedAvatar
 * looks only at the disk and starts no download.
 */
#include "account/AvatarCache.h"

#include "account/BackendConfig.h"
#include "account/HttpFutures.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/Timers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace {
const QString errorPrefix = QStringLiteral("❌ [AvatarCache] Error caching avatar: ");

// A free function with parameters by value: it uses no AvatarCache member, so it can finish after
// the cache is gone, and its shared pointers keep the client and the timers alive.
QFuture<std::optional<QString>> download(std::shared_ptr<HttpClient> client, std::shared_ptr<TimerScheduler> timers,
                                         HttpRequest request, QString file, QString userId)
{
    std::exception_ptr failure;
    HttpResponse response;
    try {
        const QFuture<HttpResponse> answer =
            withTimeout(sendHttp(*client, request), AvatarCache::downloadTimeoutMs, *timers);
        response = co_await answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed before the outcome is examined, so success, failure and timeout all pass here. The
    // client was made for this one download.
    client->close();
    if (failure) {
        debugLogSink(errorPrefix + errorText(failure));
        co_return std::nullopt;
    }
    if (response.statusCode != 200) {
        debugLogSink(QStringLiteral("⚠️ [AvatarCache] Failed to download avatar: ") +
                     QString::number(response.statusCode));
        co_return std::nullopt;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves the previous picture in place. The || chain reaches commit() only
    // after a full write.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(response.body) != response.body.size() || !out.commit()) {
        debugLogSink(errorPrefix + out.errorString());
        co_return std::nullopt;
    }
    debugLogSink(QStringLiteral("✅ [AvatarCache] Avatar cached for user ") + userId);
    co_return file;
}
} // namespace

AvatarCache::AvatarCache(QString documentsDirectory, HttpClientFactory makeClient,
                         std::shared_ptr<TimerScheduler> timers)
    : m_documentsDirectory(std::move(documentsDirectory)),
      m_makeClient(makeClient ? std::move(makeClient) : HttpClientFactory([] { return createBackendHttpClient(); })),
      m_timers(timers ? std::move(timers) : std::make_shared<QtTimerScheduler>())
{
}

// Asking for the path also creates the folder. If that fails, it shows later as a failed open or a
// file not found.
QString AvatarCache::avatarFile(const QString &userId) const
{
    const QString folder = QDir(m_documentsDirectory).filePath(QStringLiteral("avatars"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(userId + QStringLiteral(".jpg"));
}

std::optional<QString> AvatarCache::cachedAvatar(const QString &userId) const
{
    // The id becomes part of a file path, so text that does not parse as a UUID is turned away
    // first.
    if (QUuid::fromString(userId).isNull()) {
        debugLogSink(QStringLiteral("❌ [AvatarCache] Error reading cached avatar: not a user id"));
        return std::nullopt;
    }
    const QString file = avatarFile(userId);
    if (QFileInfo(file).isFile())
        return file;
    return std::nullopt;
}

QFuture<std::optional<QString>> AvatarCache::cacheAvatar(const QString &userId, const QString &url)
{
    // No address is an ordinary case and gives none without a log line.
    if (url.isEmpty())
        return readyFuture(std::optional<QString>());
    // Only web addresses (the network layer would also open local files), and
    // only user ids that are safe file names.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty()) {
        debugLogSink(errorPrefix + QStringLiteral("unsupported avatar address"));
        return readyFuture(std::optional<QString>());
    }
    // QUuid also parses the form in braces, which the first test alone would let into the file
    // name.
    if (QUuid::fromString(userId).isNull() || userId.startsWith(QLatin1Char('{'))) {
        debugLogSink(errorPrefix + QStringLiteral("not a user id"));
        return readyFuture(std::optional<QString>());
    }
    HttpRequest request;
    request.url = parsed;
    return download(m_makeClient(), m_timers, request, avatarFile(userId), userId);
}
