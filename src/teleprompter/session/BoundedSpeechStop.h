#pragma once
// Stopping the recogniser within a time limit: the steps of the speech provider's stop, bounded
// by limitMs; when they fail or take longer, the recogniser is recovered (bounded too) and the
// speech session reset. The answer is the failure's text, none when the stop went well.
//
//   auto stop = std::make_shared<BoundedSpeechStop>(timers);
//   const std::optional<QString> failure = co_await stop->stop(speech);
#include "core/Timers.h"

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class SpeechProvider;

class BoundedSpeechStop : public std::enable_shared_from_this<BoundedSpeechStop>
{
public:
    static constexpr int limitMs = 3000;

    explicit BoundedSpeechStop(std::shared_ptr<TimerScheduler> timers);

    QFuture<std::optional<QString>> stop(std::shared_ptr<SpeechProvider> speech);

private:
    static QFuture<void> stopSpeechSession(std::shared_ptr<SpeechProvider> speech);
    QFuture<void> forceReset(std::shared_ptr<SpeechProvider> speech);

    std::shared_ptr<TimerScheduler> m_timers;
};
