// The review prompt's counters, eligibility and the one request per installation.
#include "support/analytics/AnalyticsTestSupport.h"

#include "app/review/ReviewPromptService.h"
#include "app/review/StoreReviewClient.h"
#include "core/PreferencesStore.h"
#include "core/analytics/AnalyticsService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Can refuse in two ways: available set to false is an ordinary answer, while failRequest makes
// the request itself throw.
class FakeStoreReview final : public StoreReviewClient
{
public:
    bool isAvailable() override { return available; }
    void requestReview() override
    {
        // Throws before the count goes up, so requests holds only the ones that went through.
        if (failRequest)
            throw std::runtime_error("store unavailable");
        ++requests;
    }
    bool available = true;
    bool failRequest = false;
    int requests = 0;
};

// The declaration order matters: dir gives prefs its path, and service comes last because it takes
// prefs, analytics and store.
struct ReviewFixture {
    ReviewFixture()
        : prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))),
          client(std::make_shared<RecordingAnalyticsClient>()),
          analytics(
              std::make_shared<AnalyticsService>(client, QStringLiteral("k"), QStringLiteral("https://a.example"))),
          store(std::make_shared<FakeStoreReview>()), service(prefs, analytics, store)
    {
        // Without this the service would pass no events on, and client->calls would stay empty
        // whatever the prompt does.
        analytics->setupAnalytics();
    }
    // Turns each recorded call into its name, or into name:reason when it carries a reason, such
    // as review_prompt_skipped:unavailable. A test can then compare the whole sequence as one
    // list. The properties are checked first because a call may have none.
    QStringList reviewEvents() const
    {
        QStringList events;
        for (const RecordingAnalyticsClient::Call &call : client->calls) {
            QString text = call.name;
            if (call.properties && call.properties->contains(QStringLiteral("reason")))
                text += QLatin1Char(':') + call.properties->value(QStringLiteral("reason")).toString();
            events.append(text);
        }
        return events;
    }
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<RecordingAnalyticsClient> client;
    std::shared_ptr<AnalyticsService> analytics;
    std::shared_ptr<FakeStoreReview> store;
    ReviewPromptService service;
};
} // namespace

TEST(ReviewPrompt, TwoScriptsAndOneGoodSessionRequestTheReviewExactlyOnce)
{
    ReviewFixture f;
    f.service.incrementCreatedScriptCount();
    f.service.incrementCreatedScriptCount();
    // Two scripts and one voice-follow exit of 180 s are enough. The request happens inside this
    // call, with no further step by the test.
    f.service.recordSessionForReview(QStringLiteral("exit"), 180, true);
    EXPECT_EQ(f.store->requests, 1);
    EXPECT_EQ(f.prefs->getBool(QStringLiteral("review_prompt.requested")), std::optional<bool>(true));
    EXPECT_EQ(f.reviewEvents(), (QStringList{"review_prompt_eligible", "review_prompt_requested"}));
    EXPECT_EQ(f.client->calls.first().properties->value(QStringLiteral("trigger_surface")).toString(),
              QStringLiteral("teleprompter_exit"));

    // Later qualifying exits still count but ask and send nothing.
    f.service.recordSessionForReview(QStringLiteral("exit"), 600, true);
    EXPECT_EQ(f.store->requests, 1);
    EXPECT_EQ(f.client->calls.size(), 2);
    EXPECT_EQ(f.prefs->getInt(QStringLiteral("review_prompt.completed_voice_follow_count")), std::optional<qint64>(2));
    // 180 s from the first session and 600 s from this one. The counters go on after the request;
    // only the asking stops.
    EXPECT_EQ(f.prefs->getInt(QStringLiteral("review_prompt.cumulative_usage_seconds")), std::optional<qint64>(780));
}

TEST(ReviewPrompt, SessionsThatDoNotQualifyOnlyAddUsage)
{
    struct Case {
        const char *reason;
        qint64 seconds;
        bool voiceFollow;
    };
    // Each row misses one condition. 59 s is just short of the 60 s that another test shows to be
    // enough, the next two rows end for a reason other than "exit", and the last one had no voice
    // follow.
    const Case cases[] = {
        {"exit", 59, true},
        {"background_timeout", 600, true},
        {"dispose", 600, true},
        {"exit", 600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.reason) + " " + std::to_string(c.seconds));
        ReviewFixture f;
        f.service.incrementCreatedScriptCount();
        f.service.incrementCreatedScriptCount();
        f.service.recordSessionForReview(QString::fromLatin1(c.reason), c.seconds, c.voiceFollow);
        EXPECT_EQ(f.prefs->getInt(QStringLiteral("review_prompt.cumulative_usage_seconds")),
                  std::optional<qint64>(c.seconds));
        EXPECT_FALSE(f.prefs->containsKey(QStringLiteral("review_prompt.completed_voice_follow_count")));
        // Two scripts exist, yet not even a skipped event is sent: a session that does not qualify
        // never gets as far as the eligibility check.
        EXPECT_TRUE(f.client->calls.isEmpty());
        EXPECT_EQ(f.store->requests, 0);
    }
}

TEST(ReviewPrompt, SkippedWhenNotEligibleOrUnavailableAndRetriedLater)
{
    ReviewFixture f;
    f.service.incrementCreatedScriptCount();
    // The session qualifies, but one script is too few, so the attempt ends as not_eligible.
    f.service.recordSessionForReview(QStringLiteral("exit"), 200, true);
    EXPECT_EQ(f.reviewEvents(), (QStringList{"review_prompt_skipped:not_eligible"}));
    EXPECT_FALSE(f.prefs->containsKey(QStringLiteral("review_prompt.requested")));

    f.service.incrementCreatedScriptCount();
    f.store->available = false;
    f.service.recordSessionForReview(QStringLiteral("exit"), 60, true);
    // mid(1) leaves out the not_eligible event from above. Eligibility is reported before the
    // missing store ends the attempt, so both events appear.
    EXPECT_EQ(f.reviewEvents().mid(1), (QStringList{"review_prompt_eligible", "review_prompt_skipped:unavailable"}));

    f.store->available = true;
    f.store->failRequest = true;
    // The store's exception reaches the caller. The flag is still unset afterwards, so a failed
    // request does not use up the one request of this installation.
    EXPECT_THROW(f.service.recordSessionForReview(QStringLiteral("exit"), 60, true), std::runtime_error);
    EXPECT_FALSE(f.prefs->containsKey(QStringLiteral("review_prompt.requested")));

    f.store->failRequest = false;
    // Called without a new session: the counters stored by the earlier ones are enough to be
    // eligible.
    f.service.maybeRequestReview();
    EXPECT_EQ(f.store->requests, 1);
}

TEST(ReviewPrompt, LinuxStoreHasNoPromptAndAnalyticsOffStillCounts)
{
    UnavailableStoreReviewClient linuxStore;
    EXPECT_FALSE(linuxStore.isAvailable());

    ReviewFixture f;
    // Never set up, so it passes nothing on. It shares the fixture's client, where an event that
    // slipped through would show up in calls.
    auto offAnalytics = std::make_shared<AnalyticsService>(f.client, QString(), QString());
    ReviewPromptService service(f.prefs, offAnalytics, std::make_shared<UnavailableStoreReviewClient>());
    service.incrementCreatedScriptCount();
    service.incrementCreatedScriptCount();
    service.recordSessionForReview(QStringLiteral("exit"), 300, true);
    // Eligibility rests on the stored counters, so it holds although neither analytics nor the
    // store can act on it. The flag stays unset because no request was made.
    EXPECT_TRUE(service.isReviewEligible());
    EXPECT_TRUE(f.client->calls.isEmpty());
    EXPECT_FALSE(f.prefs->containsKey(QStringLiteral("review_prompt.requested")));
}
