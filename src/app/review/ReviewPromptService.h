#pragma once
// Asks for a store review at most once per installation, after a prompting
// session that went well, once the user has created a couple of scripts and
// spent a few minutes prompting. The counters live in the preferences store.
#include "core/Providers.h"

#include <QString>
#include <memory>

class AnalyticsService;
class PreferencesStore;
class StoreReviewClient;

inline constexpr const char *createdScriptCountKey = "review_prompt.created_script_count";
inline constexpr const char *completedVoiceFollowCountKey = "review_prompt.completed_voice_follow_count";
inline constexpr const char *cumulativeUsageSecondsKey = "review_prompt.cumulative_usage_seconds";
inline constexpr const char *reviewRequestedKey = "review_prompt.requested";

class ReviewPromptService
{
public:
    ReviewPromptService(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<AnalyticsService> analytics,
                        std::shared_ptr<StoreReviewClient> storeReview);

    // Each throws when the preferences store could not write.
    void incrementCreatedScriptCount();
    void recordSessionForReview(const QString &endReason, qint64 activeSeconds, bool usedVoiceFollow);
    bool isReviewEligible() const;
    void maybeRequestReview();

private:
    qint64 counter(const char *key) const;
    void setCounter(const char *key, qint64 value);

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<AnalyticsService> m_analytics;
    std::shared_ptr<StoreReviewClient> m_storeReview;
};

extern const Provider<std::shared_ptr<ReviewPromptService>> reviewPromptServiceProvider;
// Installs the review prompt's count of created scripts as the script library's listener.
ProviderOverride countCreatedScriptsForReview();
