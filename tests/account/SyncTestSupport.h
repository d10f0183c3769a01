/*
 * Lets a test play several devices against one backend. SyncFixture brings up the server side in
 * SetUp, and the test then builds SyncDevice objects on its hosts, one for each device. The
 * constructor opens the database, makes a backend client and overrides the providers with the
 * device's own parts, so sync() resolves to a service bound to this device. Tests call signIn
 * before userId, write scripts straight into the database with create and edit, and then let run()
 * synchronise and wait for the result.
 */
#pragma once
// Devices of the sync tests: each is a documents folder with its own database
// ("oratelle_db"), preferences store and signed-in session, against the one
// local TLS backend of the test with the table "ora_scripts".
#include "account/AuthProviders.h"
#include "account/FallbackHostClient.h"
#include "account/ScriptSyncService.h"
#include "core/Clock.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "library/DatabaseService.h"
#include "library/ScriptCollection.h"
#include "library/ScriptProviders.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/account/AccountTestSupport.h"
#include "support/backend/TestScriptTable.h"
#include "support/library/TestDatabaseOptions.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

// Devices all start at this same instant and their clocks then move separately, so a test decides
// whose edit is later by which clock it advances.
inline QDateTime syncNow()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
}

struct SyncDevice {
    // httpTimeoutMs: how long a connection may stay silent.
    SyncDevice(TestBackendPair &hosts, std::vector<ProviderOverride> extra = {}, int httpTimeoutMs = 8000)
        : clock(syncNow()), prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))),
          service(serviceOptions())
    {
        service.openDatabase(prefs);
        backend = std::make_shared<BackendClient>(
            hosts.primary.url(), QStringLiteral("anon-key"),
            std::make_shared<FallbackHostClient>(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                                                 std::chrono::seconds(600), trustingClient(httpTimeoutMs)),
            std::make_shared<InMemorySecretStore>());
        // The service and clock go in as raw pointers into this object. The cast makes the
        // override's type const Clock * instead of FakeClock *.
        std::vector<ProviderOverride> overrides{
            sharedPreferencesProvider.overrideWithValue(prefs), databaseServiceProvider.overrideWithValue(&service),
            backendClientProvider.overrideWithValue(backend),
            syncClockProvider.overrideWithValue(static_cast<const Clock *>(&clock))};
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    DatabaseService::Options serviceOptions() { return testDatabaseOptions(dir, &timers, &clock); }

    void signIn(const QString &email) { waitFor(backend->auth().signInWithPassword(email, QStringLiteral("secret1"))); }
    // Dereferences the current session, so signIn must have succeeded first.
    QString userId() const { return backend->auth().currentSession()->user.id; }
    ScriptSyncService &sync() { return *container->read(syncServiceProvider); }
    SyncResult run() { return waitFor(sync().runSync()); }
    AppDatabase &db() { return *service.database(); }
    ScriptCollection scripts() { return scriptsCollection(db()); }

    // A new script as the editor stores it: updatedAt now, never synchronised.
    OraScript create(const QString &title, const QString &uuid = QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        OraScript script;
        script.uuid = uuid;
        script.title = title;
        script.content = title + QStringLiteral(" text");
        script.createdAt = clock.now();
        script.updatedAt = clock.now();
        // Counts UTF-16 units, not words: the title "Hi" gives the content "Hi text" and a count
        // of 7.
        script.wordCount = script.content.size();
        script.id = db().writeTxn([&] { return scripts().put(script); });
        return script;
    }
    // An edit as the editor saves it: a later updatedAt.
    OraScript edit(qint64 id, const QString &content)
    {
        // The step of one second comes before the stamp, so a script created at 09:00:00 and
        // edited at once is stamped 09:00:01, strictly later.
        clock.advanceMicros(1'000'000);
        // The lookup is dereferenced unchecked, so id must belong to a script stored on this
        // device.
        OraScript script = *scripts().get(id);
        script.content = content;
        script.updatedAt = clock.now();
        db().writeTxn([&] { scripts().put(script); });
        return script;
    }
    std::optional<OraScript> byUuid(const QString &uuid) { return scripts().findFirst(uuidEqualTo(uuid)); }
    std::optional<QString> cursor() const { return prefs->getString(QLatin1String(syncLastPullTimeKey)); }

    // Declaration order matters: dir and timers must exist before prefs and service are
    // initialised from them, and container comes last so that it is destroyed before the objects
    // its overrides point to.
    QTemporaryDir dir;
    FakeClock clock;
    FakeTimerScheduler timers;
    std::shared_ptr<PreferencesStore> prefs;
    DatabaseService service;
    std::shared_ptr<BackendClient> backend;
    std::unique_ptr<ProviderContainer> container;
};

// The backend with two users and their table.
struct SyncFixture : ::testing::Test {
    // Declared first, and so destroyed last, because auth and table are built on it.
    TestBackendPair hosts;
    std::unique_ptr<TestAuthServer> auth;
    std::unique_ptr<TestScriptTable> table;

    void SetUp() override
    {
        REQUIRE_TEST_CERTIFICATES();
        // GTEST_SKIP returns from SetUp here, so auth and table stay null and the test body does
        // not run.
        if (!hosts.isValid())
            GTEST_SKIP() << "127.0.0.2 is not available here";
        auth = std::make_unique<TestAuthServer>(hosts.primary);
        auth->addUser(QStringLiteral("ada@example.com"), QStringLiteral("secret1"));
        auth->addUser(QStringLiteral("bob@example.com"), QStringLiteral("secret1"));
        table = std::make_unique<TestScriptTable>(hosts.primary, *auth);
    }

    // The email must be one that was added to auth, as the result is dereferenced unchecked.
    QString userIdOf(const QString &email) const { return auth->user(email)->id; }
};
