/*
 * Queues analytics events in memory, mirrors the identity and the queue to a JSON file and posts
 * events in batches. Nothing is accepted until setup has checked the configuration and loaded the
 * stored state. Each event goes through enqueue, which stamps it, trims the queue, schedules a
 * save and flushes once enough events wait; a periodic timer flushes the rest. One request runs at
 * a time, and m_inFlight says how many events at the front of the queue it carries.
 */
#include "app/analytics/ProductAnalyticsClient.h"

#include "core/Clock.h"
#include "core/PreferencesStore.h"
#include "core/Timers.h"
#include "core/analytics/AnalyticsService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace {
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

constexpr int requestTimeoutMs = 15'000;

TimerScheduler &analyticsTimers()
{
    // Clients hold the scheduler by reference, so it is static and not tied to one of them.
    static QtTimerScheduler timers;
    return timers;
}
} // namespace

ProductAnalyticsClient::ProductAnalyticsClient(TimerScheduler &timers, const Clock &clock, const QString &storagePath)
    : m_timers(timers), m_clock(clock), m_storagePath(storagePath)
{
}

ProductAnalyticsClient::~ProductAnalyticsClient()
{
    // Qt drops a queued call when its object is destroyed, so a save still waiting is done here or
    // its changes would be lost.
    if (m_savePending)
        save();
}

void ProductAnalyticsClient::scheduleSave()
{
    // Bursts of events are written once, on the next turn of the event loop.
    if (m_savePending)
        return;
    m_savePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct save in the meantime clears the flag, and this queued one then has nothing
            // left to write.
            if (m_savePending)
                save();
        },
        Qt::QueuedConnection);
}

QString ProductAnalyticsClient::defaultStoragePath()
{
    return QFileInfo(PreferencesStore::defaultPath()).dir().filePath(QStringLiteral("analytics-client.json"));
}

bool ProductAnalyticsClient::setup(const AnalyticsConfig &config)
{
    const QUrl host(config.host);
    // Needs a key and a full http or https URL; a bare host name has no scheme and is refused.
    // After a refused first setup m_ready stays false and every event is dropped.
    if (config.apiKey.isEmpty() || !host.isValid() || host.host().isEmpty() ||
        (host.scheme() != QLatin1String("https") && host.scheme() != QLatin1String("http")))
        return false;
    m_config = config;
    // Must come before m_ready is set, as each event carries the distinct id that is loaded or
    // made here.
    load();
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_flushTimer = m_timers.periodic(m_config.flushIntervalMs, [this] { flush(); });
    m_ready = true;
    return true;
}

void ProductAnalyticsClient::capture(const QString &event, const std::optional<QVariantMap> &properties)
{
    if (!m_ready || m_config.optOut)
        return;
    QJsonObject json;
    // The current screen is added just to events that come with properties, even an empty map. A
    // $screen_name given by the caller wins.
    if (properties) {
        json = QJsonObject::fromVariantMap(*properties);
        if (!m_screenName.isEmpty() && !json.contains(QLatin1String("$screen_name")))
            json.insert(QStringLiteral("$screen_name"), m_screenName);
    }
    enqueue(event, json);
}

void ProductAnalyticsClient::identify(const QString &userId, const QVariantMap &userProperties,
                                      const QVariantMap &userPropertiesSetOnce)
{
    if (!m_ready || m_config.optOut || userId.isEmpty())
        return;
    const QString previous = m_distinctId;
    m_distinctId = userId;
    m_identified = true;
    QJsonObject properties;
    properties.insert(QStringLiteral("$anon_distinct_id"), m_anonymousId);
    // Sent only when one user follows another. Going from the anonymous id to user U adds nothing;
    // going from U to V without a reset names U.
    if (previous != userId && previous != m_anonymousId)
        properties.insert(QStringLiteral("$previous_distinct_id"), previous);
    properties.insert(QStringLiteral("$set"), QJsonObject::fromVariantMap(userProperties));
    properties.insert(QStringLiteral("$set_once"), QJsonObject::fromVariantMap(userPropertiesSetOnce));
    enqueue(QStringLiteral("$identify"), properties);
}

void ProductAnalyticsClient::reset()
{
    if (!m_ready || m_config.optOut)
        return;
    // The new anonymous id separates later events from the former user. Events already queued keep
    // the distinct id they were stamped with.
    m_anonymousId = newId();
    m_distinctId = m_anonymousId;
    m_identified = false;
    m_screenName.clear();
    scheduleSave();
}

void ProductAnalyticsClient::screen(const QString &screenName)
{
    if (!m_ready || m_config.optOut || screenName.isEmpty())
        return;
    m_screenName = screenName;
    QJsonObject properties;
    properties.insert(QStringLiteral("$screen_name"), screenName);
    enqueue(QStringLiteral("$screen"), properties);
}

void ProductAnalyticsClient::enqueue(const QString &event, QJsonObject properties)
{
    if (m_config.personProfilesIdentifiedOnly && !m_identified)
        properties.insert(QStringLiteral("$process_person_profile"), false);
    properties.insert(QStringLiteral("$lib"), QStringLiteral("oratelle-desktop"));
    QJsonObject entry;
    entry.insert(QStringLiteral("event"), event);
    entry.insert(QStringLiteral("distinct_id"), m_distinctId);
    entry.insert(QStringLiteral("properties"), properties);
    entry.insert(QStringLiteral("timestamp"), m_clock.now().toUTC().toString(Qt::ISODateWithMs));
    entry.insert(QStringLiteral("uuid"), newId());
    m_queue.append(entry);
    // The oldest events give way; the ones of the request under way are never dropped mid-flight.
    while (m_queue.size() > qMax(m_config.maxQueueSize, m_inFlight + 1)) {
        // Index m_inFlight is the oldest event not being sent. With 50 in flight and a maximum of
        // 40 the limit is 51, so at 52 events the one at index 50 goes and the newest stays.
        m_queue.removeAt(m_inFlight);
    }
    scheduleSave();
    // Only events that are not yet being sent count towards flushAt. During a request flush
    // returns at once.
    if (m_queue.size() - m_inFlight >= m_config.flushAt)
        flush();
}

void ProductAnalyticsClient::flush()
{
    if (!m_ready || m_inFlight > 0 || m_queue.isEmpty())
        return;
    // Marks the front of the queue as taken, which also blocks a second flush. The events stay
    // queued until the reply, so after a quit during the request they are sent again with the same
    // uuid.
    m_inFlight = int(qMin<qsizetype>(m_queue.size(), m_config.maxBatchSize));
    QJsonArray batch;
    for (int i = 0; i < m_inFlight; ++i)
        batch.append(m_queue.at(i));
    QJsonObject body;
    body.insert(QStringLiteral("api_key"), m_config.apiKey);
    body.insert(QStringLiteral("batch"), batch);
    body.insert(QStringLiteral("sent_at"), m_clock.now().toUTC().toString(Qt::ISODateWithMs));

    QUrl url(m_config.host);
    // A path of "/ingest" or "/ingest/" becomes "/ingest/batch/", and an empty one "/batch/".
    url.setPath(url.path().endsWith(QLatin1Char('/')) ? url.path() + QStringLiteral("batch/")
                                                      : url.path() + QStringLiteral("/batch/"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply *reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool accepted = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        // A client error will not get better by sending the same batch again.
        const bool rejected = status >= 400 && status < 500 && status != 408 && status != 429;
        // Network errors, 408, 429 and 5xx answers are neither accepted nor rejected: their events
        // stay at the front and go out with a later flush.
        if (accepted || rejected)
            m_queue.remove(0, qMin<qsizetype>(m_inFlight, m_queue.size()));
        // Cleared after the removal above, which needs the count, and before the flush below,
        // which would return while it is above 0.
        m_inFlight = 0;
        scheduleSave();
        emit uploadFinished(accepted);
        // Works off a backlog batch by batch. After a failure there is no immediate retry; the
        // next attempt comes with the timer or a new event.
        if (accepted && m_queue.size() >= m_config.flushAt)
            flush();
    });
}

void ProductAnalyticsClient::load()
{
    QFile file(m_storagePath);
    if (file.open(QIODevice::ReadOnly)) {
        // A damaged file parses to an empty object: the ids come out empty and are made anew
        // below, and the queue starts empty.
        const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        m_anonymousId = stored.value(QLatin1String("anonymousId")).toString();
        m_distinctId = stored.value(QLatin1String("distinctId")).toString();
        m_identified = stored.value(QLatin1String("identified")).toBool();
        m_queue.clear();
        for (const QJsonValue &event : stored.value(QLatin1String("queue")).toArray())
            if (event.isObject())
                m_queue.append(event.toObject());
    }
    if (m_anonymousId.isEmpty())
        m_anonymousId = newId();
    // Falling back to the anonymous id also means nobody is identified, whatever the file said.
    if (m_distinctId.isEmpty()) {
        m_distinctId = m_anonymousId;
        m_identified = false;
    }
    // Written at once, so a newly made anonymous id is the same on the next start even if no event
    // follows.
    save();
}

void ProductAnalyticsClient::save()
{
    m_savePending = false;
    QJsonObject stored;
    stored.insert(QStringLiteral("anonymousId"), m_anonymousId);
    stored.insert(QStringLiteral("distinctId"), m_distinctId);
    stored.insert(QStringLiteral("identified"), m_identified);
    QJsonArray queue;
    for (const QJsonObject &event : m_queue)
        queue.append(event);
    stored.insert(QStringLiteral("queue"), queue);
    QDir().mkpath(QFileInfo(m_storagePath).absolutePath());
    // QSaveFile replaces the old file only on commit, so an interrupted write leaves the previous
    // state readable.
    QSaveFile file(m_storagePath);
    // Best effort: the events also stay in memory for this run.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(stored).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

ProviderOverride productAnalyticsClient()
{
    return analyticsClientProvider.overrideWith([](ProviderRef &) -> std::shared_ptr<AnalyticsClient> {
        return std::make_shared<ProductAnalyticsClient>(analyticsTimers(), appClock(),
                                                        ProductAnalyticsClient::defaultStoragePath());
    });
}
