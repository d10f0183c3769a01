#include "account/ScriptSyncService.h"

#include "account/AuthProviders.h"
#include "account/BackendClient.h"
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "library/AppDatabase.h"
#include "library/DatabaseService.h"
#include "library/ScriptCollection.h"
#include "library/ScriptProviders.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>
#include <QUuid>
#include <stdexcept>

namespace {
// A pulled row that cannot be applied.
class SyncRowError : public std::runtime_error
{
public:
    explicit SyncRowError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QString requiredText(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    if (value.typeId() != QMetaType::QString)
        throw SyncRowError(QStringLiteral("Remote script %1 has no text in \"%2\"")
                               .arg(row.value(QStringLiteral("id")).toString(), QLatin1String(column)));
    return value.toString();
}

QDateTime requiredTime(const QVariantMap &row, const char *column)
{
    const QDateTime time = parseSyncTimestamp(requiredText(row, column));
    if (!time.isValid())
        throw SyncRowError(QStringLiteral("Remote script %1 has no time in \"%2\"")
                               .arg(row.value(QStringLiteral("id")).toString(), QLatin1String(column)));
    return time;
}

bool isPresent(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

const QRegularExpression &uuidPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
} // namespace

QString syncTimestamp(const QDateTime &dateTime)
{
    return dateTime.toUTC().toString(Qt::ISODateWithMs);
}

namespace {
// "yyyy-MM-ddTHH:mm:ss.zzzZ" read digit by digit; an invalid QDateTime for any other text.
QDateTime parseCanonicalTimestamp(const QString &text)
{
    if (text.size() != 24 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'.' || text[23] != u'Z')
        return {};
    bool ok = true;
    const auto number = [&](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t unit = text[i].unicode();
            if (unit < u'0' || unit > u'9')
                ok = false;
            value = value * 10 + (unit - u'0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    if (!ok || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
} // namespace

QDateTime parseSyncTimestamp(const QString &text)
{
    if (const QDateTime canonical = parseCanonicalTimestamp(text); canonical.isValid())
        return canonical;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        // Fractions longer than milliseconds (the backend writes microseconds): keep the milliseconds.
        static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
        QString shortened = text;
        shortened.replace(fraction, QStringLiteral("\\1"));
        parsed = QDateTime::fromString(shortened, Qt::ISODateWithMs);
    }
    return parsed.isValid() ? parsed.toUTC() : QDateTime();
}

ScriptSyncService::ScriptSyncService(std::shared_ptr<BackendClient> backend, std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<PreferencesStore> preferences, const Clock *clock)
    : m_backend(std::move(backend)), m_database(std::move(database)), m_preferences(std::move(preferences)),
      m_clock(clock ? clock : &appClock())
{
}

QDateTime ScriptSyncService::nowUtc() const
{
    return m_clock->now().toUTC();
}

std::optional<QString> ScriptSyncService::signedInUserId() const
{
    const auto session = m_backend->auth().currentSession();
    if (!session)
        return std::nullopt;
    return session->user.id;
}

QFuture<SyncResult> ScriptSyncService::runSync()
{
    const auto self = shared_from_this();
    if (!signedInUserId())
        co_return SyncResult{false, QString::fromUtf8(notSignedInError)};
    try {
        const auto pending = self->pullRemoteChanges();
        co_await pending;
        const auto pending2 = self->pushLocalChanges();
        co_await pending2;
        co_return SyncResult{true, std::nullopt};
    } catch (const BackendException &error) {
        co_return SyncResult{false, mapSyncError(error)};
    } catch (...) {
        co_return SyncResult{false, errorText(std::current_exception())};
    }
}

QDateTime ScriptSyncService::pullCursorFor(const QString &userId) const
{
    const auto text = m_preferences->getString(QLatin1String(syncLastPullTimeKey));
    if (!text || m_preferences->getString(QLatin1String(syncLastPullUserKey)) != userId)
        return epoch();
    const QDateTime cursor = parseSyncTimestamp(*text);
    return cursor.isValid() ? cursor : epoch();
}

void ScriptSyncService::forgetPullCursor()
{
    m_preferences->remove(QLatin1String(syncLastPullTimeKey));
    m_preferences->remove(QLatin1String(syncLastPullUserKey));
}

QFuture<void> ScriptSyncService::pullRemoteChanges()
{
    const auto self = shared_from_this();
    const auto userId = signedInUserId();
    if (!userId)
        throw std::runtime_error(notSignedInError);
    const QDateTime cursor = pullCursorFor(*userId);

    // Pages in a fixed order, each after the last row of the one before, so a server
    // that answers fewer rows than asked for loses none of them.
    QUrlQuery first;
    first.addQueryItem(QStringLiteral("select"), QStringLiteral("*"));
    first.addQueryItem(QStringLiteral("updated_at"), QStringLiteral("gt.") + syncTimestamp(cursor));
    first.addQueryItem(QStringLiteral("order"), QStringLiteral("updated_at.asc,id.asc"));
    first.addQueryItem(QStringLiteral("limit"), QString::number(pullPageSize));
    QList<QVariantMap> rows;
    QUrlQuery query = first;
    for (;;) {
        const QFuture<QVariant> fetched = self->m_backend->restGet(QLatin1String(scriptsTable), query);
        const QVariantList page = (co_await fetched).toList();
        if (page.isEmpty())
            break;
        for (const QVariant &row : page)
            rows.append(row.toMap());
        const QVariantMap last = rows.last();
        const QString time = last.value(QStringLiteral("updated_at")).toString();
        const QString id = last.value(QStringLiteral("id")).toString();
        query = first;
        query.addQueryItem(QStringLiteral("or"),
                           QStringLiteral("(updated_at.gt.%1,and(updated_at.eq.%1,id.gt.%2))").arg(time, id));
    }

    std::optional<QDateTime> latest;
    if (!rows.isEmpty())
        latest = self->m_database->writeTxn([&] { return self->applyRemoteRows(rows); });
    const QDateTime next = nextPullCursor(latest, self->nowUtc(), cursor);
    self->m_preferences->setString(QLatin1String(syncLastPullTimeKey), syncTimestamp(next));
    self->m_preferences->setString(QLatin1String(syncLastPullUserKey), *userId);
}

std::optional<QDateTime> ScriptSyncService::applyRemoteRows(const QList<QVariantMap> &rows)
{
    ScriptCollection scripts = scriptsCollection(*m_database);
    // Matched ignoring case: the push accepts upper-case uuids, the backend may answer in lower case.
    QHash<QString, qint64> idsByUuid = scripts.idsByLowerCaseUuid();
    const QDateTime now = nowUtc();
    std::optional<QDateTime> latest;
    for (const QVariantMap &row : rows) {
        const QString uuid = requiredText(row, "id");
        std::optional<OraScript> local;
        if (const auto found = idsByUuid.constFind(uuid.toLower()); found != idsByUuid.cend())
            local = scripts.get(*found);
        const QDateTime remoteTime = requiredTime(row, "updated_at");
        if (!latest || remoteTime > *latest)
            latest = remoteTime;

        if (local) {
            if (needsPush(*local) && remoteTime > now.addSecs(3600))
                continue; // stamped far ahead: the unpushed local change stays
            if (remoteTime < local->updatedAt)
                continue;
        }
        OraScript script;
        if (local) {
            script = *local;
        } else {
            script.uuid = uuid;
            script.createdAt = requiredTime(row, "created_at");
        }
        script.title = requiredText(row, "title");
        script.content = requiredText(row, "content");
        const QVariant description = row.value(QStringLiteral("description"));
        script.description = isPresent(description) ? description.toString() : QString();
        const QVariant tags = row.value(QStringLiteral("tags"));
        script.tags = isPresent(tags) ? tags.toStringList() : QStringList();
        const QVariant wordCount = row.value(QStringLiteral("word_count"));
        script.wordCount = isPresent(wordCount) ? wordCount.toLongLong() : 0;
        script.updatedAt = remoteTime;
        script.lastSyncedAt = now;
        const QVariant deleted = row.value(QStringLiteral("is_deleted"));
        script.isDeleted = isPresent(deleted) && deleted.toBool();
        const qint64 id = scripts.put(script);
        if (!local)
            idsByUuid.insert(uuid.toLower(), id);
    }
    return latest;
}

QFuture<void> ScriptSyncService::pushLocalChanges()
{
    const auto self = shared_from_this();
    const QList<OraScript> dirty = ScriptCollection::readWhere(m_database->connection(), needsSync(), "id");
    if (dirty.isEmpty())
        co_return;
    const auto userId = signedInUserId();
    if (!userId)
        throw std::runtime_error(notSignedInError);
    for (OraScript script : dirty) {
        if (!script.uuid || !uuidPattern().match(*script.uuid).hasMatch()) {
            logWarning(QStringLiteral("Skipping sync for script with invalid UUID: ") +
                       script.uuid.value_or(QString()));
            continue;
        }
        const QVariantMap row{
            {QStringLiteral("id"), *script.uuid},
            {QStringLiteral("user_id"), *userId},
            {QStringLiteral("title"), script.title},
            {QStringLiteral("content"), script.content},
            {QStringLiteral("description"), script.description},
            {QStringLiteral("tags"), script.tags},
            {QStringLiteral("word_count"), script.wordCount},
            {QStringLiteral("created_at"), syncTimestamp(script.createdAt)},
            {QStringLiteral("updated_at"), syncTimestamp(script.updatedAt)},
            {QStringLiteral("is_deleted"), script.isDeleted},
            {QStringLiteral("synced_at"), syncTimestamp(self->nowUtc())},
        };
        const HttpHeaders prefer{{QByteArrayLiteral("Prefer"), QByteArrayLiteral("resolution=merge-duplicates")}};
        const auto pending = self->m_backend->restPost(QLatin1String(scriptsTable), row, QUrlQuery(), prefer);
        co_await pending;
        self->markPushed(script);
    }
}

void ScriptSyncService::markPushed(const OraScript &uploaded)
{
    // Only while updatedAt is still the uploaded one: an edit saved while the upload was
    // awaited is neither overwritten nor counted as synchronised.
    m_database->writeTxn([&] { scriptsCollection(*m_database).markSynced(uploaded.id, uploaded.updatedAt, nowUtc()); });
}

bool ScriptSyncService::needsPush(const OraScript &script)
{
    return !script.lastSyncedAt || script.updatedAt > *script.lastSyncedAt;
}

QDateTime ScriptSyncService::nextPullCursor(const std::optional<QDateTime> &latestRemote, const QDateTime &nowUtc,
                                            const QDateTime &cursor)
{
    if (!latestRemote)
        return cursor;
    QDateTime candidate = latestRemote->addSecs(-60);
    if (candidate > nowUtc)
        candidate = nowUtc;
    if (candidate < cursor)
        return cursor;
    return candidate;
}

QString ScriptSyncService::mapSyncError(const BackendException &error)
{
    const QString message = error.message();
    if (message.contains(QLatin1String(cloudSyncUpgradeRequired)))
        return QLatin1String(cloudSyncUpgradeRequired);
    return message;
}

QFuture<void> ScriptSyncService::deleteCloudData()
{
    const auto self = shared_from_this();
    const auto userId = signedInUserId();
    // Without a session nothing can be deleted: say so rather than report a success.
    if (!userId)
        throw std::runtime_error(notSignedInError);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("user_id"), QStringLiteral("eq.") + *userId);
    const auto pending = self->m_backend->restDelete(QLatin1String(scriptsTable), query);
    co_await pending;
    self->forgetPullCursor();
    self->m_database->writeTxn([&] {
        ScriptCollection scripts = scriptsCollection(*self->m_database);
        for (OraScript script : scripts.getAll()) {
            script.lastSyncedAt.reset();
            scripts.put(script);
        }
    });
}

QFuture<void> ScriptSyncService::detachLocalScriptsFromAccount()
{
    const auto self = shared_from_this();
    self->forgetPullCursor();
    self->m_database->writeTxn([&] {
        ScriptCollection scripts = scriptsCollection(*self->m_database);
        for (OraScript script : scripts.getAll()) {
            if (!script.lastSyncedAt)
                continue;
            script.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            script.lastSyncedAt.reset();
            scripts.put(script);
        }
    });
    co_return;
}

const Provider<const Clock *> syncClockProvider([](ProviderRef &) -> const Clock * { return &appClock(); },
                                                "syncClockProvider");

const Provider<std::shared_ptr<ScriptSyncService>> syncServiceProvider(
    [](ProviderRef &ref) {
        auto backend = ref.watch(backendClientProvider);
        auto service =
            std::make_shared<ScriptSyncService>(backend, ref.watch(databaseServiceProvider)->database(),
                                                ref.watch(sharedPreferencesProvider), ref.watch(syncClockProvider));
        // Every sign-out forgets the cursor, so the next account starts from the epoch.
        const std::weak_ptr<ScriptSyncService> weak = service;
        const int listener = backend->auth().onAuthStateChange([weak](const AuthStateEvent &event) {
            if (event.event == AuthChangeEvent::signedOut)
                if (const auto alive = weak.lock())
                    alive->forgetPullCursor();
        });
        ref.onDispose([backend, listener] { backend->auth().removeAuthStateListener(listener); });
        return service;
    },
    "syncServiceProvider");
