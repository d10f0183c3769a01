/*
 * Keeps running totals in the preferences store and decides, when a session ends well, whether to
 * ask the store client for a review. The script-created listener raises one total,
 * recordSessionForReview the other two; the latter then hands over to maybeRequestReview, which
 * tests the requested flag, eligibility and availability in that order. The service holds no
 * totals of its own, so each decision reads the stored values afresh.
 */
#include "app/review/ReviewPromptService.h"

#include "app/review/StoreReviewClient.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "library/ScriptProviders.h"

#include <stdexcept>

namespace {
const QString triggerSurface = QStringLiteral("teleprompter_exit");
}

ReviewPromptService::ReviewPromptService(std::shared_ptr<PreferencesStore> preferences,
                                         std::shared_ptr<AnalyticsService> analytics,
                                         std::shared_ptr<StoreReviewClient> storeReview)
    : m_preferences(std::move(preferences)), m_analytics(std::move(analytics)), m_storeReview(std::move(storeReview))
{
}

qint64 ReviewPromptService::counter(const char *key) const
{
    // A key with no stored value counts as 0, so the first increment stores 1.
    return m_preferences->getInt(QLatin1String(key)).value_or(0);
}

void ReviewPromptService::setCounter(const char *key, qint64 value)
{
    // The exception ends the caller's work too: when the usage total can't be stored,
    // recordSessionForReview neither counts the session nor tries for a review.
    if (!m_preferences->setInt(QLatin1String(key), value))
        throw std::runtime_error(m_preferences->error().toStdString());
}

void ReviewPromptService::incrementCreatedScriptCount()
{
    setCounter(createdScriptCountKey, counter(createdScriptCountKey) + 1);
}

void ReviewPromptService::recordSessionForReview(const QString &endReason, qint64 activeSeconds, bool usedVoiceFollow)
{
    // Added before the qualifying test, so a session of 45 seconds still brings the total 45
    // seconds closer to the threshold.
    setCounter(cumulativeUsageSecondsKey, counter(cumulativeUsageSecondsKey) + activeSeconds);
    // The limit is inclusive: 60 active seconds qualify, 59 do not.
    const bool qualifies = usedVoiceFollow && endReason == QLatin1String("exit") && activeSeconds >= 60;
    if (!qualifies)
        return;
    setCounter(completedVoiceFollowCountKey, counter(completedVoiceFollowCountKey) + 1);
    // Runs after the count is stored, so the very first qualifying session can already meet the
    // eligibility test.
    maybeRequestReview();
}

bool ReviewPromptService::isReviewEligible() const
{
    // All three must hold. With two scripts and one 60-second session the usage is still short;
    // 120 seconds from earlier sessions bring it to exactly 180, which is enough.
    return counter(createdScriptCountKey) >= 2 && counter(completedVoiceFollowCountKey) >= 1 &&
           counter(cumulativeUsageSecondsKey) >= 180;
}

void ReviewPromptService::maybeRequestReview()
{
    // Tested first, so once a review has been requested later sessions send no review events at
    // all.
    if (m_preferences->getBool(QLatin1String(reviewRequestedKey)).value_or(false))
        return;
    if (!isReviewEligible()) {
        m_analytics->captureEvent(QStringLiteral("review_prompt_skipped"),
                                  QVariantMap{{QStringLiteral("trigger_surface"), triggerSurface},
                                              {QStringLiteral("reason"), QStringLiteral("not_eligible")}});
        return;
    }
    m_analytics->captureEvent(QStringLiteral("review_prompt_eligible"),
                              QVariantMap{{QStringLiteral("trigger_surface"), triggerSurface}});
    // The requested flag stays unset on this path, so a later qualifying session goes through the
    // checks again.
    if (!m_storeReview->isAvailable()) {
        m_analytics->captureEvent(QStringLiteral("review_prompt_skipped"),
                                  QVariantMap{{QStringLiteral("trigger_surface"), triggerSurface},
                                              {QStringLiteral("reason"), QStringLiteral("unavailable")}});
        return;
    }
    m_storeReview->requestReview();
    // Set only after requestReview() returns: if that call throws, the flag stays unset and a
    // later session can ask.
    if (!m_preferences->setBool(QLatin1String(reviewRequestedKey), true))
        throw std::runtime_error(m_preferences->error().toStdString());
    m_analytics->captureEvent(QStringLiteral("review_prompt_requested"),
                              QVariantMap{{QStringLiteral("trigger_surface"), triggerSurface}});
}

ProviderOverride countCreatedScriptsForReview()
{
    return scriptCreatedListenerProvider.overrideWith([](ProviderRef &ref) {
        const std::shared_ptr<ReviewPromptService> review = ref.watch(reviewPromptServiceProvider);
        // The listener holds its own shared pointer, so the service lives at least as long as the
        // callback.
        return ScriptCreatedListener([review] { review->incrementCreatedScriptCount(); });
    });
}

const Provider<std::shared_ptr<ReviewPromptService>> reviewPromptServiceProvider(
    [](ProviderRef &ref) {
        return std::make_shared<ReviewPromptService>(ref.read(sharedPreferencesProvider),
                                                     ref.read(analyticsServiceProvider),
                                                     ref.read(storeReviewClientProvider));
    },
    "reviewPromptServiceProvider");
