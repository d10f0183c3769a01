#pragma once
// A local copy of each user's avatar picture: "avatars/<user id>.jpg" in the
// documents folder, written whole on every successful download and never
// deleted here. Operations never fail; they log and give none.
#include "account/HttpClient.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TimerScheduler;

class AvatarCache
{
public:
    using HttpClientFactory = std::function<std::shared_ptr<HttpClient>()>;

    // Defaults: the backend's HTTP client factory and Qt timers.
    explicit AvatarCache(QString documentsDirectory, HttpClientFactory makeClient = nullptr,
                         std::shared_ptr<TimerScheduler> timers = nullptr);

    // Downloads url (http or https only, within 10 s) for a user id of UUID form;
    // the written file's path, or none.
    QFuture<std::optional<QString>> cacheAvatar(const QString &userId, const QString &url);
    // The path of the user's avatar file; the folder is created when missing.
    QString avatarFile(const QString &userId) const;
    // The file when it exists, else none.
    std::optional<QString> cachedAvatar(const QString &userId) const;

    static inline constexpr int downloadTimeoutMs = 10000;

private:
    QString m_documentsDirectory;
    HttpClientFactory m_makeClient;
    std::shared_ptr<TimerScheduler> m_timers;
};
