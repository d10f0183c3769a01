// The analytics facade and our HTTP client against a local service.
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/analytics/AnalyticsTestSupport.h"

#include "app/analytics/ProductAnalyticsClient.h"
#include "core/BuildConfig.h"
#include "core/Clock.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "core/analytics/AnalyticsService.h"

#include <QSignalBlocker>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Holds what outlives a launch: the temporary directory, the fake time, the preferences and the
// local server. Launches made one after another in a test therefore see the same client.json and
// the same stored flags, like restarts of one installation.
class AnalyticsClientTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so dir exists before prefs takes a path from it, and
    // clock before timers takes its address. Moving the declarations would break this.
    AnalyticsClientTest()
        : timers(&clock), prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json"))))
    {
    }

    // One launch: a fresh client and service over the same files.
    struct Launch {
        std::shared_ptr<ProductAnalyticsClient> client;
        std::shared_ptr<AnalyticsService> service;
        // Declared last and so destroyed first, before this struct lets go of the service and the
        // client.
        std::unique_ptr<ProviderContainer> container;
    };
    // The nested optional separates three cases. Leaving version out keeps packageVersionProvider
    // as it is, an outer value with an empty inner one overrides it with "no version", and a full
    // one overrides it with that string.
    Launch launch(const QString &host, std::optional<std::optional<QString>> version = std::nullopt)
    {
        Launch l;
        l.client = std::make_shared<ProductAnalyticsClient>(timers, clock, dir.filePath(QStringLiteral("client.json")));
        l.service = std::make_shared<AnalyticsService>(l.client, QStringLiteral("phc_test_key"), host);
        std::vector<ProviderOverride> overrides{sharedPreferencesProvider.overrideWithValue(prefs),
                                                analyticsServiceProvider.overrideWithValue(l.service)};
        if (version) {
            // Copied so that the lambda owns its value; version is a parameter and is gone once
            // launch() returns.
            const std::optional<QString> value = *version;
            overrides.push_back(packageVersionProvider.overrideWithValue([value] { return value; }));
        }
        l.container = std::make_unique<ProviderContainer>(overrides);
        return l;
    }

    QTemporaryDir dir;
    FakeClock clock;
    FakeTimerScheduler timers;
    std::shared_ptr<PreferencesStore> prefs;
    AnalyticsTestServer server;
};

// Connects before it runs the trigger, so an upload that ends during the trigger is not missed. It
// reports only that an upload ended, not that it succeeded: the tests with a 503 answer expect
// true here as well and look at the queue for the outcome.
bool uploadDone(ProductAnalyticsClient &client, std::function<void()> trigger)
{
    bool done = false;
    // The connection ends with this object, so a later upload cannot write to done after the
    // function has returned.
    QObject context;
    QObject::connect(&client, &ProductAnalyticsClient::uploadFinished, &context, [&] { done = true; });
    trigger();
    return waitUntil([&] { return done; });
}
} // namespace

// A name already in its short form comes back unchanged, so an event that was renamed once can
// pass through again.
TEST(AnalyticsEventAlias, RenamesOnlyTheSessionEvents)
{
    const std::pair<const char *, const char *> cases[] = {
        {"teleprompter_session_started", "tp_session_start"},
        {"teleprompter_session_ended", "tp_session_end"},
        {"tp_session_end", "tp_session_end"},
        {"create_script", "create_script"},
    };
    for (const auto &[name, sent] : cases)
        EXPECT_EQ(analyticsEventAlias(QString::fromLatin1(name)), QString::fromLatin1(sent));
}

TEST_F(AnalyticsClientTest, FirstOpenReachesTheServiceOncePerInstallation)
{
    {
        Launch first = launch(server.url());
        // Comes before setupAnalytics, so it must leave no trace; otherwise the single event
        // expected at the end would be two.
        first.service->captureEvent(QStringLiteral("dropped_before_setup"), QVariantMap{{"a", 1}});
        ASSERT_TRUE(first.service->setupAnalytics());
        // A repeated setup also returns false, so false does not always mean that analytics is
        // off.
        EXPECT_FALSE(first.service->setupAnalytics());
        logAppFirstOpen(*first.service, *first.container);
        EXPECT_EQ(prefs->getBool(QStringLiteral("analytics_app_first_open_logged")), std::optional<bool>(true));
        // 30 s of fake time reach the upload interval. The request itself goes to the local
        // server, which is why uploadDone still has to wait for its end.
        ASSERT_TRUE(uploadDone(*first.client, [&] { timers.advanceMs(30'000); }));
    }
    {
        Launch second = launch(server.url());
        ASSERT_TRUE(second.service->setupAnalytics());
        logAppFirstOpen(*second.service, *second.container);
        // Zero needs two things: the first launch's upload emptied the stored queue, and the flag
        // in prefs kept this launch from adding a second first-open event.
        EXPECT_EQ(second.client->queuedCount(), 0);
    }
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().path, QByteArray("/batch/"));
    EXPECT_EQ(server.requests.first().body.value(QLatin1String("api_key")).toString(), QStringLiteral("phc_test_key"));
    const QList<QJsonObject> events = server.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().value(QLatin1String("event")).toString(), QStringLiteral("app_first_open"));
    const QJsonObject properties = events.first().value(QLatin1String("properties")).toObject();
    EXPECT_EQ(properties.value(QLatin1String("app_channel")).toString(), QStringLiteral("self_host"));
    // Version "+" build number, as the package describes itself (0.1.0+1).
    EXPECT_EQ(properties.value(QLatin1String("app_version")).toString(),
              QString::fromUtf8(buildconfig::appVersion) + QLatin1Char('+') +
                  QString::fromUtf8(buildconfig::buildNumber));
    EXPECT_FALSE(events.first().value(QLatin1String("distinct_id")).toString().isEmpty());
}

TEST_F(AnalyticsClientTest, UnreadablePackageVersionIsLeftOut)
{
    // An outer value with nothing inside. Leaving the argument out would keep the provider's own
    // version and test something else.
    Launch l = launch(server.url(), std::optional<QString>());
    ASSERT_TRUE(l.service->setupAnalytics());
    logAppFirstOpen(*l.service, *l.container);
    // flush() asks for the upload directly, so no fake time has to pass.
    ASSERT_TRUE(uploadDone(*l.client, [&] { l.client->flush(); }));
    const QJsonObject properties = server.events().first().value(QLatin1String("properties")).toObject();
    EXPECT_TRUE(properties.contains(QLatin1String("app_channel")));
    EXPECT_FALSE(properties.contains(QLatin1String("app_version")));
}

TEST_F(AnalyticsClientTest, SetupFailureSendsNothingAndLeavesTheFlagUnset)
{
    // The unusable host is what makes setup fail. The flag must stay unset, because a set flag
    // would keep a later launch with working analytics from sending the first open.
    Launch l = launch(QStringLiteral("not a url"));
    EXPECT_FALSE(l.service->setupAnalytics());
    logAppFirstOpen(*l.service, *l.container);
    l.service->captureEvent(QStringLiteral("create_script"));
    EXPECT_EQ(l.client->queuedCount(), 0);
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("analytics_app_first_open_logged")));
}

TEST_F(AnalyticsClientTest, ServiceDownKeepsEventsUntilAnUploadSucceeds)
{
    // A port nothing listens on.
    QTcpServer closed;
    // Listening makes the system choose a free port; closing the socket again leaves an address
    // that refuses connections.
    closed.listen(QHostAddress::LocalHost);
    const QString downUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    {
        Launch l = launch(downUrl);
        ASSERT_TRUE(l.service->setupAnalytics());
        l.service->captureEvent(QStringLiteral("create_script"));
        ASSERT_TRUE(uploadDone(*l.client, [&] { timers.advanceMs(30'000); }));
        // uploadFinished comes after a failed upload too, so only the queue count shows that the
        // event was kept.
        EXPECT_EQ(l.client->queuedCount(), 1);
    }

    // The service answers with an error, then recovers: the same events arrive once.
    server.setStatus(503);
    Launch l = launch(server.url());
    ASSERT_TRUE(l.service->setupAnalytics());
    EXPECT_EQ(l.client->queuedCount(), 1); // kept across launches
    l.service->captureEvent(QStringLiteral("delete_script"));
    ASSERT_TRUE(uploadDone(*l.client, [&] { timers.advanceMs(30'000); }));
    // The 503 answer removes nothing: the event from the earlier launch and the new one both stay
    // queued.
    EXPECT_EQ(l.client->queuedCount(), 2);
    server.setStatus(200);
    ASSERT_TRUE(uploadDone(*l.client, [&] { timers.advanceMs(30'000); }));
    EXPECT_EQ(l.client->queuedCount(), 0);
    QStringList names;
    for (const QJsonObject &event : server.events())
        names.append(event.value(QLatin1String("event")).toString());
    // Each name appears twice because the server records the batch it refuses as well as the one
    // it accepts. The order within each batch is the order of capture, across the two launches.
    EXPECT_EQ(names, (QStringList{"create_script", "delete_script", "create_script", "delete_script"}));
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(AnalyticsClientTest, QueueAndBatchLimits)
{
    server.setStatus(503);
    Launch l = launch(server.url());
    ASSERT_TRUE(l.service->setupAnalytics());
    // The 20th event starts an upload by itself, without waiting for the interval.
    ASSERT_TRUE(uploadDone(*l.client, [&] {
        // e0 to e18 only wait in the queue; e19, the twentieth, starts the upload. The fake time
        // does not move here, so the interval cannot be the cause.
        for (int i = 0; i < 20; ++i)
            l.service->captureEvent(QStringLiteral("e%1").arg(i), QVariantMap{});
    }));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().body.value(QLatin1String("batch")).toArray().size(), 20);

    // Still failing: the automatic upload started on the way fails too, and the oldest events give way.
    ASSERT_TRUE(uploadDone(*l.client, [&] {
        // 985 more events join the 20 still queued. That makes 1005, so five have to go for 1000
        // to remain.
        for (int i = 20; i < 1005; ++i)
            l.service->captureEvent(QStringLiteral("e%1").arg(i), QVariantMap{});
    }));
    EXPECT_EQ(l.client->queuedCount(), 1000);

    server.setStatus(200);
    // The batches recorded so far were refused. Counting from this index keeps them out of
    // delivered.
    const qsizetype before = server.requests.size();
    timers.advanceMs(30'000);
    // With at most 50 events in a batch, 1000 events need at least 20 requests. The wait is for an
    // empty queue because one uploadFinished need not mean that all of them are through.
    ASSERT_TRUE(waitUntil([&] { return l.client->queuedCount() == 0; }));
    qsizetype delivered = 0;
    for (qsizetype i = before; i < server.requests.size(); ++i) {
        const qsizetype size = server.requests.at(i).body.value(QLatin1String("batch")).toArray().size();
        EXPECT_LE(size, 50);
        if (server.requests.at(i).body.value(QLatin1String("batch")).toArray().size() > 0)
            delivered += size;
    }
    EXPECT_EQ(delivered, 1000);
    // The newest event survived; the oldest ones gave way.
    EXPECT_EQ(server.events().last().value(QLatin1String("event")).toString(), QStringLiteral("e1004"));
}

TEST_F(AnalyticsClientTest, ScreenNameJoinsLaterEventsThatHaveProperties)
{
    Launch l = launch(server.url());
    ASSERT_TRUE(l.service->setupAnalytics());
    l.service->recordScreenView(QStringLiteral("/"));
    // A screen view without a name sends no event and leaves the current name alone: the next
    // event still carries the root screen, and five events arrive in all.
    l.service->recordScreenView(QString());
    l.service->captureEvent(QStringLiteral("with_props"), QVariantMap{{"k", "v"}});
    // Captured without a property map, so the current screen name is not added to it.
    l.service->captureEvent(QStringLiteral("without_props"));
    l.service->recordScreenView(QStringLiteral("teleprompter"));
    // The event's own $screen_name wins over the current one, "teleprompter".
    l.service->captureEvent(QStringLiteral("own_screen"), QVariantMap{{"$screen_name", "mine"}});
    ASSERT_TRUE(uploadDone(*l.client, [&] { l.client->flush(); }));

    const QList<QJsonObject> events = server.events();
    ASSERT_EQ(events.size(), 5);
    // Indexes follow the order of the calls above: 0 and 3 are the screen views, 1, 2 and 4 the
    // captured events.
    auto props = [&](int i) { return events.at(i).value(QLatin1String("properties")).toObject(); };
    EXPECT_EQ(events.at(0).value(QLatin1String("event")).toString(), QStringLiteral("$screen"));
    EXPECT_EQ(props(0).value(QLatin1String("$screen_name")).toString(), QStringLiteral("root ('/')"));
    EXPECT_EQ(props(1).value(QLatin1String("$screen_name")).toString(), QStringLiteral("root ('/')"));
    EXPECT_EQ(props(1).value(QLatin1String("k")).toString(), QStringLiteral("v"));
    EXPECT_FALSE(props(2).contains(QLatin1String("$screen_name")));
    EXPECT_EQ(props(4).value(QLatin1String("$screen_name")).toString(), QStringLiteral("mine"));
}

TEST_F(AnalyticsClientTest, IdentifyAndResetChangeTheDistinctId)
{
    Launch l = launch(server.url());
    ASSERT_TRUE(l.service->setupAnalytics());
    // Read before identifyUser replaces it. The identify event has to carry this id, which ties
    // the events from before the sign-in to the user.
    const QString anonymous = l.client->distinctId();
    // The first map arrives as $set and the second as $set_once, both inside the properties of the
    // $identify event.
    l.service->identifyUser(QStringLiteral("user-1"), {{"email", "a@b.c"}}, {{"first_seen_at", "x"}});
    l.service->captureEvent(QStringLiteral("as_user"), QVariantMap{});
    // Sends no event of its own, which is why three events arrive and not four.
    l.service->resetAnalytics();
    l.service->captureEvent(QStringLiteral("anonymous_again"), QVariantMap{});
    ASSERT_TRUE(uploadDone(*l.client, [&] { l.client->flush(); }));

    const QList<QJsonObject> events = server.events();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events.at(0).value(QLatin1String("event")).toString(), QStringLiteral("$identify"));
    const QJsonObject identify = events.at(0).value(QLatin1String("properties")).toObject();
    EXPECT_EQ(identify.value(QLatin1String("$anon_distinct_id")).toString(), anonymous);
    EXPECT_EQ(identify.value(QLatin1String("$set")).toObject().value(QLatin1String("email")).toString(),
              QStringLiteral("a@b.c"));
    EXPECT_EQ(identify.value(QLatin1String("$set_once")).toObject().value(QLatin1String("first_seen_at")).toString(),
              QStringLiteral("x"));
    EXPECT_EQ(events.at(1).value(QLatin1String("distinct_id")).toString(), QStringLiteral("user-1"));
    const QString afterReset = events.at(2).value(QLatin1String("distinct_id")).toString();
    EXPECT_NE(afterReset, QStringLiteral("user-1"));
    // The reset draws a new id and does not return to the earlier anonymous one, which the
    // identify event has already tied to user-1.
    EXPECT_NE(afterReset, anonymous);
}
