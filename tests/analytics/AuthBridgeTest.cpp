// Sign-in and sign-out mirrored into the analytics identity.
#include "support/analytics/AnalyticsTestSupport.h"

#include "core/analytics/AnalyticsService.h"
#include "core/analytics/AuthAnalyticsBridge.h"

#include <gtest/gtest.h>

namespace {
// Given to the bridge as its time, so first_seen_at can be compared as an exact string,
// milliseconds included.
const QDateTime fixedNow(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);

// Members are built in declaration order, and the bridge comes last because it takes the
// container. Constructing it does not start it: each test calls startAuthAnalytics() itself and so
// decides whether a state is emitted before or after the start.
struct BridgeFixture {
    // With ready set to false the service is never set up, which is how a test gets a bridge with
    // analytics off.
    BridgeFixture(bool ready = true)
        : client(std::make_shared<RecordingAnalyticsClient>()),
          service(std::make_shared<AnalyticsService>(client, QStringLiteral("k"), QStringLiteral("https://a.example"))),
          source(std::make_shared<ManualAuthStateSource>()),
          container(
              {analyticsServiceProvider.overrideWithValue(service), authStateSourceProvider.overrideWithValue(source)}),
          bridge(container, [] { return fixedNow; })
    {
        if (ready)
            service->setupAnalytics();
    }
    std::shared_ptr<RecordingAnalyticsClient> client;
    std::shared_ptr<AnalyticsService> service;
    std::shared_ptr<ManualAuthStateSource> source;
    ProviderContainer container;
    AuthAnalyticsBridge bridge;
};

// Both times come from one creation time, so the argument is the exact gap between them; a
// negative one puts the sign-in before the creation. One string has milliseconds and the other has
// none, and both must parse.
AuthUser user(qint64 signInSecondsAfterCreation, std::optional<QString> email = QStringLiteral("u@example.com"))
{
    const QDateTime created(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    return AuthUser{QStringLiteral("user-7"), email, created.toString(Qt::ISODateWithMs),
                    created.addSecs(signInSecondsAfterCreation).toString(Qt::ISODate)};
}
} // namespace

TEST(AuthAnalyticsBridge, SignUpIsSentOnlyForFreshAccountsOnSignIn)
{
    struct Case {
        const char *name;
        AuthChangeEvent event;
        qint64 signInAfter;
        bool signUpSent;
    };
    // The gap counts in both directions and 300 s is still inside the limit: -300 sends a sign-up,
    // 301 does not. The last two rows have a gap of only 10 s, so it is the kind of event that
    // holds the sign-up back.
    const Case cases[] = {
        {"signed in 299 s after creation", AuthChangeEvent::signedIn, 299, true},
        {"signed in 300 s before creation", AuthChangeEvent::signedIn, -300, true},
        {"signed in 301 s after creation", AuthChangeEvent::signedIn, 301, false},
        {"token refresh of a fresh account", AuthChangeEvent::tokenRefreshed, 10, false},
        {"initial session of a fresh account", AuthChangeEvent::initialSession, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BridgeFixture f;
        f.bridge.startAuthAnalytics();
        f.source->emitState({c.event, user(c.signInAfter)});
        // Guards first() below. The identify call comes first in each case, ahead of a sign-up
        // event.
        ASSERT_GE(f.client->calls.size(), 1);
        EXPECT_EQ(f.client->calls.first().kind, QStringLiteral("identify"));
        EXPECT_EQ(f.client->captured().contains(QStringLiteral("user_signed_up")), c.signUpSent);
        if (c.signUpSent) {
            EXPECT_EQ(f.client->calls.last().properties->value(QStringLiteral("user_id")).toString(),
                      QStringLiteral("user-7"));
        }
    }
}

TEST(AuthAnalyticsBridge, IdentifiesWithEmailChannelAndFirstSeen)
{
    BridgeFixture f;
    // The current value is handled at start; the user has no e-mail.
    f.source->emitState({AuthChangeEvent::initialSession, user(5000, std::nullopt)});
    f.bridge.startAuthAnalytics();
    f.bridge.startAuthAnalytics(); // started once: one subscription
    ASSERT_EQ(f.client->calls.size(), 1);
    const RecordingAnalyticsClient::Call identify = f.client->calls.first();
    EXPECT_EQ(identify.name, QStringLiteral("user-7"));
    EXPECT_EQ(identify.properties->value(QStringLiteral("email")).toString(), QString());
    EXPECT_EQ(identify.properties->value(QStringLiteral("app_channel")).toString(), QStringLiteral("self_host"));
    EXPECT_EQ(identify.setOnce.value(QStringLiteral("first_seen_at")).toString(),
              QStringLiteral("2026-02-03T04:05:06.789Z"));

    // Of these three states only the sign-out reaches the client, as a reset. Password recovery is
    // ignored although it carries a user, and a sign-in without a user identifies nobody.
    f.source->emitState({AuthChangeEvent::signedOut, std::nullopt});
    f.source->emitState({AuthChangeEvent::passwordRecovery, user(1)});
    f.source->emitState({AuthChangeEvent::signedIn, std::nullopt});
    ASSERT_EQ(f.client->calls.size(), 2);
    EXPECT_EQ(f.client->calls.last().kind, QStringLiteral("reset"));
}

TEST(AuthAnalyticsBridge, NothingReachesTheClientWhenAnalyticsIsOff)
{
    BridgeFixture f(false);
    f.bridge.startAuthAnalytics();
    f.source->emitState({AuthChangeEvent::signedIn, user(1)});
    f.source->emitState({AuthChangeEvent::signedOut, std::nullopt});
    EXPECT_TRUE(f.client->calls.isEmpty());
}

TEST(AuthAnalyticsBridge, UnparsableTimesAreNotANewAccount)
{
    // A gap of one second would count as a new account, so the result below depends on
    // lastSignInAt alone.
    AuthUser u = user(1);
    u.lastSignInAt.reset();
    EXPECT_FALSE(isNewlyCreatedAccount(u));
    u.lastSignInAt = QStringLiteral("yesterday");
    EXPECT_FALSE(isNewlyCreatedAccount(u));
    // 10:04 is 240 s after the creation at 10:00, inside the limit of 300 s. The offset is written
    // as +00:00 here, and it must be read as UTC.
    u.lastSignInAt = QStringLiteral("2026-01-01T10:04:00+00:00");
    EXPECT_TRUE(isNewlyCreatedAccount(u));
}
