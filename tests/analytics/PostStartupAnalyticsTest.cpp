// From a finished start-up to the first event at the local analytics service,
// and nothing at all for a user who opted out.
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/analytics/AnalyticsTestSupport.h"

#include "app/PostStartup.h"
#include "app/analytics/ProductAnalyticsClient.h"
#include "app/ui/StartupGate.h"
#include "core/Clock.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "core/analytics/AnalyticsService.h"
#include "core/analytics/AuthAnalyticsBridge.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PostStartupAnalytics, FirstOpenIsSentOnceAndNeverAfterOptingOut)
{
    struct Case {
        const char *name;
        bool optedOutAtStart;
        bool optsOutWithinTwoSeconds;
        bool sent;
    };
    const Case cases[] = {
        {"analytics on", false, false, true},
        {"opted out at start", true, false, false},
        {"opted out during the first 2 s", false, true, false},
    };
    // Each case has its own directory, clock, timers and server, so no stored flag or recorded
    // request carries over to the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        FakeClock clock;
        FakeTimerScheduler timers(&clock);
        AnalyticsTestServer server;
        auto prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        const QString storage = dir.filePath(QStringLiteral("client.json"));
        auto client = std::make_shared<ProductAnalyticsClient>(timers, clock, storage);
        auto service = std::make_shared<AnalyticsService>(client, QStringLiteral("phc_key"), server.url());
        ProviderContainer container(
            {sharedPreferencesProvider.overrideWithValue(prefs), analyticsServiceProvider.overrideWithValue(service)});
        SettingsRepository settings(prefs);
        AppSettings stored = settings.loadSettings();
        // Saved before runPostStartup, so an opt-out at the start is already in the preferences
        // when the analytics steps are due.
        stored.analyticsOptOut = c.optedOutAtStart;
        settings.saveSettingsJson(stored);

        StartupRun run;
        // Hands over the three steps in the order they depend on: set up the service, log the
        // first open, start the auth bridge. Two of them hold the container by reference, so
        // timers may fire them only while it is alive; the advances below all happen inside this
        // loop body.
        runPostStartup(
            &run, container, timers,
            PostStartupAnalytics{[service] { return service->setupAnalytics(); },
                                 [service, &container] { logAppFirstOpen(*service, container); },
                                 [&container] { container.read(authAnalyticsBridgeProvider)->startAuthAnalytics(); }});
        // Fake time stands still until the start-up has finished, so the two advances of 1000 ms
        // below add up to exactly 2 s after it.
        run.finish(nullptr);
        timers.advanceMs(1000);
        if (c.optsOutWithinTwoSeconds) {
            stored.analyticsOptOut = true;
            // Saved at 1 s, halfway to the point where analytics would be set up. The case passes
            // only if the setting is read at that point and not just once at the start.
            settings.saveSettingsJson(stored);
        }
        timers.advanceMs(1000);
        // The service becomes ready through setupAnalytics, so at 2 s this tells whether the steps
        // ran.
        EXPECT_EQ(service->isReady(), c.sent);

        // Reaches the client's upload interval. In the cases without analytics the same time
        // passes and must bring no request.
        timers.advanceMs(30'000);
        if (c.sent) {
            ASSERT_TRUE(waitUntil([&] { return !server.requests.isEmpty(); }));
            ASSERT_EQ(server.events().size(), 1);
            EXPECT_EQ(server.events().first().value(QLatin1String("event")).toString(),
                      QStringLiteral("app_first_open"));
            EXPECT_EQ(prefs->getBool(QStringLiteral("analytics_app_first_open_logged")), std::optional<bool>(true));
        } else {
            // Lets pending events run once, so a request already on its way could show up before
            // the list is checked.
            QCoreApplication::processEvents();
            EXPECT_TRUE(server.requests.isEmpty());
            EXPECT_FALSE(prefs->containsKey(QStringLiteral("analytics_app_first_open_logged")));
            // The client was never set up: not even its local file exists.
            EXPECT_FALSE(QFile::exists(storage));
        }
    }
}
