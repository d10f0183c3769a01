/*
 * Synchronises the script library with the backend table: newer remote rows are pulled in first,
 * then local changes are pushed. A pull fetches and checks all its pages, writes them in batches
 * and only then saves its cursor; a push uploads scripts one by one and marks each after its own
 * upload. The two halves meet in lastSyncedAt, which both set and which tells an unpushed edit
 * from a synchronised script. The cursor is kept in the preferences together with the user it
 * belongs to. The coroutines hold the service through shared_from_this, so it must be owned by a
 * shared_ptr.
 */
#include "account/ScriptSyncService.h"

#include "account/AuthProviders.h"
#include "account/BackendClient.h"
#include "account/PulledScriptRow.h"
#include "core/AsyncSupport.h"
#include "core/BackgroundTask.h"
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
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <stdexcept>

namespace {
// The cursor when no usable one is saved; the pull then asks for every row stamped after 1970
// began.
QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// Resumes on the next turn of the event loop, so that what waits there runs first.
QFuture<void> nextTurn()
{
    Completer<void> turn;
    QTimer::singleShot(0, [turn]() mutable { turn.complete(); });
    return turn.future();
}

// Accepts either letter case but no braces and no missing dashes.
const QRegularExpression &uuidPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
} // namespace

// Gives the 24-character form that parseCanonicalTimestamp reads: 10:00 at two hours east of UTC
// is written as 08:00:00.000Z.
QString syncTimestamp(const QDateTime &dateTime)
{
    return dateTime.toUTC().toString(Qt::ISODateWithMs);
}

namespace {
// "yyyy-MM-ddTHH:mm:ss.zzzZ" read digit by digit; an invalid QDateTime for any other text.
QDateTime parseCanonicalTimestamp(const QString &text)
{
    // The length is tested first, which keeps every index below within the text.
    if (text.size() != 24 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'.' || text[23] != u'Z')
        return {};
    bool ok = true;
    // Reads length digits starting at from: for "30.125Z" at the end of a timestamp, number(20, 3)
    // goes 1, 12, 125. A character that is no digit only clears ok, so the result counts only
    // after ok has been checked.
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
    // The digits may still name no real moment, such as month 13 or hour 25.
    if (!ok || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
} // namespace

// Tries the strict form first and Qt's ISO parser after it, for other forms such as one with an
// offset. The result is in UTC, or invalid when neither can read the text.
QDateTime parseSyncTimestamp(const QString &text)
{
    if (const QDateTime canonical = parseCanonicalTimestamp(text); canonical.isValid())
        return canonical;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        // Fractions longer than milliseconds (the backend writes microseconds): keep the milliseconds.
        static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
        QString shortened = text;
        // ".123456+00:00" becomes ".123+00:00": the fraction is cut, not rounded, and the offset
        // stays.
        shortened.replace(fraction, QStringLiteral("\\1"));
        parsed = QDateTime::fromString(shortened, Qt::ISODateWithMs);
    }
    return parsed.isValid() ? parsed.toUTC() : QDateTime();
}

// A null clock means the application's. The pointer is not owned, so a clock passed in must
// outlive the service.
ScriptSyncService::ScriptSyncService(std::shared_ptr<BackendClient> backend, std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<PreferencesStore> preferences, const Clock *clock,
                                     SyncPullLimits limits)
    : m_backend(std::move(backend)), m_database(std::move(database)), m_preferences(std::move(preferences)),
      m_clock(clock ? clock : &appClock()), m_limits(limits)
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

// A failure in either half becomes the error text of the result. The pull goes first so that the
// push sees the library after newer remote rows have replaced older local ones; when the pull
// fails, nothing is pushed.
QFuture<SyncResult> ScriptSyncService::runSync()
{
    // Keeps the service alive while the coroutine is suspended, even if its last owner lets go.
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
        // Handled apart from other errors so that mapSyncError can look for the upgrade marker.
        co_return SyncResult{false, mapSyncError(error)};
    } catch (...) {
        co_return SyncResult{false, errorText(std::current_exception())};
    }
}

QDateTime ScriptSyncService::pullCursorFor(const QString &userId) const
{
    const auto text = m_preferences->getString(QLatin1String(syncLastPullTimeKey));
    // A cursor saved for another account says nothing about this one's rows, so the pull starts
    // over.
    if (!text || m_preferences->getString(QLatin1String(syncLastPullUserKey)) != userId)
        return epoch();
    const QDateTime cursor = parseSyncTimestamp(*text);
    return cursor.isValid() ? cursor : epoch();
}

// The next pull then begins at the epoch. That costs a full fetch but loses nothing, since rows
// older than the local script are skipped when applied.
void ScriptSyncService::forgetPullCursor()
{
    m_preferences->remove(QLatin1String(syncLastPullTimeKey));
    m_preferences->remove(QLatin1String(syncLastPullUserKey));
}

// Collects every page in memory before the first write, so a bad page or a failed request leaves
// both library and cursor as they were. Throws when nobody is signed in.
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
    // The id breaks ties between equal times; without it, "after the last row" would have no fixed
    // meaning.
    first.addQueryItem(QStringLiteral("order"), QStringLiteral("updated_at.asc,id.asc"));
    first.addQueryItem(QStringLiteral("limit"), QString::number(self->m_limits.pageSize));
    // Serves only to tell new uuids from known ones while reading. The ids are loaded again before
    // writing, because the library may change during the awaits.
    const QHash<QString, qint64> localIds = scriptsCollection(*self->m_database).idsByLowerCaseUuid();
    QSet<QString> knownUuids(localIds.keyBegin(), localIds.keyEnd());
    QList<PulledScriptRow> rows;
    QSet<std::pair<QString, QString>> pageEnds;
    std::optional<QDateTime> lastPageEnd;
    QUrlQuery query = first;
    for (int pages = 0;; ++pages) {
        // Counts pages already fetched: with a limit of 2, the third round stops here without a
        // request.
        if (pages == self->m_limits.maxPages) {
            // The rest comes with the next run, from the cursor these rows move.
            logDebug(QStringLiteral("The pull stops after %1 rows; the next run goes on").arg(rows.size()),
                     QStringLiteral("Sync"));
            break;
        }
        const QFuture<QVariant> fetched = self->m_backend->restGet(QLatin1String(scriptsTable), query);
        const QVariantList page = (co_await fetched).toList();
        // A page shorter than the limit does not end the pull, as the server may cap its answers;
        // only an empty one shows that no rows are left.
        if (page.isEmpty())
            break;
        if (page.size() > self->m_limits.pageSize)
            throw SyncRowError(QStringLiteral("The backend sent %1 rows where %2 were asked for; the pull stopped")
                                   .arg(page.size())
                                   .arg(self->m_limits.pageSize));
        // Read off the UI thread: a page may hold many long texts.
        const QFuture<PulledPage> reading =
            runInBackground([page, knownUuids] { return readPulledPage(page, knownUuids); });
        // A SyncRowError from the background read surfaces here, before anything is written.
        PulledPage read = co_await reading;
        knownUuids = std::move(read.knownUuids);
        // The next page starts after this one's last row: a server that does not move on (it
        // ignores the filter) would send the same rows for ever.
        const QVariantMap last = page.last().toMap();
        // The text is taken as received, not from the parsed time. Parsing cuts .123456 to .123,
        // and with that value the next filter would match the last row again.
        const QString time = last.value(QStringLiteral("updated_at")).toString();
        const QString id = last.value(QStringLiteral("id")).toString();
        const QDateTime end = read.rows.last().updatedAt;
        // Rows may share a time, so an equal end is allowed as long as the pair of time and id is
        // new. A page that ends earlier than the one before means the order was not kept.
        if (pageEnds.contains({time, id}) || (lastPageEnd && end < *lastPageEnd))
            throw SyncRowError(QStringLiteral("The backend sent rows it had already sent; the pull stopped"));
        pageEnds.insert({time, id});
        lastPageEnd = end;
        rows.append(std::move(read.rows));
        query = first;
        // After a last row with time T and id b, this lets through T with id c and any later time,
        // but not T with a or b. The filter on the cursor still applies beside it.
        query.addQueryItem(QStringLiteral("or"),
                           QStringLiteral("(updated_at.gt.%1,and(updated_at.eq.%1,id.gt.%2))").arg(time, id));
    }

    std::optional<QDateTime> latest;
    for (const PulledScriptRow &row : std::as_const(rows)) {
        if (!latest || row.updatedAt > *latest)
            latest = row.updatedAt;
    }
    // In batches, each a write transaction of its own, with the event loop running between them:
    // a large pull never holds up the screens. A failure leaves the cursor where it was, so the
    // next run fetches these rows again (a row applied twice changes nothing).
    QHash<QString, qint64> idsByUuid = scriptsCollection(*self->m_database).idsByLowerCaseUuid();
    // A limit of zero or less would keep the loop from moving on. With 250 rows and a size of 100,
    // the batches start at 0, 100 and 200 and the last holds 50.
    const int batchSize = std::max(1, self->m_limits.applyBatchSize);
    for (qsizetype from = 0; from < rows.size(); from += batchSize) {
        if (from > 0) {
            const QFuture<void> turn = nextTurn();
            co_await turn;
        }
        const QList<PulledScriptRow> batch = rows.mid(from, batchSize);
        // idsByUuid is passed by reference and carries the ids of new scripts from one batch to
        // the next.
        self->m_database->writeTxn([&] { self->applyPulledRows(batch, idsByUuid); });
    }
    // Reached only when every batch is written. Saved earlier, the cursor could pass the rows of a
    // batch that then failed, and the next run would not ask for them.
    const QDateTime next = nextPullCursor(latest, self->nowUtc(), cursor);
    self->m_preferences->setString(QLatin1String(syncLastPullTimeKey), syncTimestamp(next));
    self->m_preferences->setString(QLatin1String(syncLastPullUserKey), *userId);
}

// The same reading and applying without the network. All rows are checked before the first write;
// it opens no transaction itself and does not touch the cursor. Returns the latest updatedAt, or
// nothing for an empty list.
std::optional<QDateTime> ScriptSyncService::applyRemoteRows(const QList<QVariantMap> &rows)
{
    QVariantList page;
    page.reserve(rows.size());
    for (const QVariantMap &row : rows)
        page.append(row);
    QHash<QString, qint64> idsByUuid = scriptsCollection(*m_database).idsByLowerCaseUuid();
    const PulledPage read = readPulledPage(page, QSet<QString>(idsByUuid.keyBegin(), idsByUuid.keyEnd()));
    applyPulledRows(read.rows, idsByUuid);
    std::optional<QDateTime> latest;
    for (const PulledScriptRow &row : read.rows) {
        if (!latest || row.updatedAt > *latest)
            latest = row.updatedAt;
    }
    return latest;
}

// The later updatedAt wins, with one exception for rows stamped far in the future. New scripts are
// added to idsByUuid, so a second row with the same uuid updates the script instead of creating
// another.
void ScriptSyncService::applyPulledRows(const QList<PulledScriptRow> &rows, QHash<QString, qint64> &idsByUuid)
{
    ScriptCollection scripts = scriptsCollection(*m_database);
    const QDateTime now = nowUtc();
    for (const PulledScriptRow &row : rows) {
        // Matched ignoring case: the push accepts upper-case uuids, the backend may answer in lower case.
        std::optional<OraScript> local;
        // The id may belong to a script removed since the map was built; local then stays empty
        // and the row is handled as a new script.
        if (const auto found = idsByUuid.constFind(row.uuid.toLower()); found != idsByUuid.cend())
            local = scripts.get(*found);
        if (local) {
            // At 12:00, a row stamped 13:30 does not replace an unpushed edit, though its time is
            // later. One stamped 12:59 goes on to the ordinary comparison.
            if (needsPush(*local) && row.updatedAt > now.addSecs(3600))
                continue; // stamped far ahead: the unpushed local change stays
            // Strictly older rows are skipped; at equal times the remote row is applied.
            if (row.updatedAt < local->updatedAt)
                continue;
        }
        OraScript script;
        if (local) {
            // Starting from the local copy keeps its id, createdAt and the letter case of its
            // uuid, none of which the row overwrites.
            script = *local;
        } else {
            script.uuid = row.uuid;
            // A script removed from the library while the pull ran comes back with the row's time.
            script.createdAt = row.createdAt.value_or(row.updatedAt);
        }
        script.title = row.title;
        script.content = row.content;
        script.description = row.description;
        script.tags = row.tags;
        script.wordCount = row.wordCount;
        script.updatedAt = row.updatedAt;
        // For a row stamped no later than now, this makes needsPush false, so the pulled text does
        // not pass for a local edit.
        script.lastSyncedAt = now;
        // A deleted row is stored with its flag; the script is not removed from the collection
        // here.
        script.isDeleted = row.isDeleted;
        const qint64 id = scripts.put(script);
        if (!local)
            idsByUuid.insert(row.uuid.toLower(), id);
    }
}

// Works on the list read at the start, one upload at a time. A failed upload ends the push, but
// scripts already marked stay marked and the others wait for the next run.
QFuture<void> ScriptSyncService::pushLocalChanges()
{
    const auto self = shared_from_this();
    const QList<OraScript> dirty = ScriptCollection::readWhere(m_database->connection(), needsSync(), "id");
    // With nothing to push, the missing session is not an error.
    if (dirty.isEmpty())
        co_return;
    const auto userId = signedInUserId();
    if (!userId)
        throw std::runtime_error(notSignedInError);
    for (OraScript script : dirty) {
        // Skipped rather than thrown, so one bad uuid does not hold back the scripts after it. The
        // script is not marked as synchronised.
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
        // Asks the backend to merge a row whose key exists already, so the same request serves new
        // and changed scripts and can be repeated after a failure.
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

// A script synchronised at 10:00 and edited at 10:05 needs a push; with equal times it does not.
// One never synchronised always does.
bool ScriptSyncService::needsPush(const OraScript &script)
{
    return !script.lastSyncedAt || script.updatedAt > *script.lastSyncedAt;
}

QDateTime ScriptSyncService::nextPullCursor(const std::optional<QDateTime> &latestRemote, const QDateTime &nowUtc,
                                            const QDateTime &cursor)
{
    if (!latestRemote)
        return cursor;
    // Steps back a minute, so the next pull fetches the newest rows again and still sees one that
    // appeared late with a slightly earlier stamp. A latest row at 12:00:00 gives 11:59:00.
    QDateTime candidate = latestRemote->addSecs(-60);
    // A row stamped in the future must not carry the cursor past the present, or rows written
    // until then would be missed.
    if (candidate > nowUtc)
        candidate = nowUtc;
    // The cursor never moves back: with it at 11:00:00 and a latest row at 11:00:30, the candidate
    // 10:59:30 is dropped.
    if (candidate < cursor)
        return cursor;
    return candidate;
}

// Text around the upgrade marker is dropped, so the result equals the constant; other messages
// pass unchanged.
QString ScriptSyncService::mapSyncError(const BackendException &error)
{
    const QString message = error.message();
    if (message.contains(QLatin1String(cloudSyncUpgradeRequired)))
        return QLatin1String(cloudSyncUpgradeRequired);
    return message;
}

// Deletes on the backend first: if that fails, the exception leaves the cursor and the local marks
// as they were. The local scripts and their uuids stay.
QFuture<void> ScriptSyncService::deleteCloudData()
{
    const auto self = shared_from_this();
    const auto userId = signedInUserId();
    // Without a session nothing can be deleted: say so rather than report a success.
    if (!userId)
        throw std::runtime_error(notSignedInError);
    QUrlQuery query;
    // Limits the deletion to this user's rows.
    query.addQueryItem(QStringLiteral("user_id"), QStringLiteral("eq.") + *userId);
    const auto pending = self->m_backend->restDelete(QLatin1String(scriptsTable), query);
    co_await pending;
    self->forgetPullCursor();
    self->m_database->writeTxn([&] {
        ScriptCollection scripts = scriptsCollection(*self->m_database);
        for (OraScript script : scripts.getAll()) {
            // Without this time needsPush holds for the script again, as no copy is left on the
            // backend.
            script.lastSyncedAt.reset();
            scripts.put(script);
        }
    });
}

// Cuts the link between the library and the account without contacting the backend; the texts
// stay.
QFuture<void> ScriptSyncService::detachLocalScriptsFromAccount()
{
    const auto self = shared_from_this();
    self->forgetPullCursor();
    self->m_database->writeTxn([&] {
        ScriptCollection scripts = scriptsCollection(*self->m_database);
        for (OraScript script : scripts.getAll()) {
            // A script never synchronised has no remote row, so it can keep its uuid.
            if (!script.lastSyncedAt)
                continue;
            // Under the old uuid, a push from another account would address the row that the
            // former account still has.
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
        // The weak pointer keeps the listener from holding the service alive.
        const int listener = backend->auth().onAuthStateChange([weak](const AuthStateEvent &event) {
            if (event.event == AuthChangeEvent::signedOut)
                if (const auto alive = weak.lock())
                    alive->forgetPullCursor();
        });
        // Holds the backend so that the listener can still be removed when the provider is
        // disposed.
        ref.onDispose([backend, listener] { backend->auth().removeAuthStateListener(listener); });
        return service;
    },
    "syncServiceProvider");
