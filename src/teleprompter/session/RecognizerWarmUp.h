#pragma once
// The recogniser's warm-up for one prompting session: once per session, shortly after the script
// is prepared when the microphone is already allowed, else as the first step of a start. A
// warm-up that failed leaves the next caller to try afresh.
//
//   auto warmUp = RecognizerWarmUp::create(speech, messenger, {mounted, exiting});
//   warmUp->scheduleAfterPrepare(timers);        // the quiet warm-up, 800 ms on
//   co_await warmUp->warmUpThenStartListening(); // a start's preparation
#include "core/Timers.h"

#include <QFuture>
#include <functional>
#include <memory>
#include <optional>

class BinaryMessenger;
class SpeechProvider;

class RecognizerWarmUp : public std::enable_shared_from_this<RecognizerWarmUp>
{
public:
    static constexpr int delayMs = 800;

    // What the warm-up asks of its session: whether it is on screen, and whether it is leaving.
    struct Session {
        std::function<bool()> mounted;
        std::function<bool()> exiting;
    };

    // The messenger asks the desktop whether the microphone is allowed, without asking the user.
    static std::shared_ptr<RecognizerWarmUp> create(std::shared_ptr<SpeechProvider> speech, BinaryMessenger *messenger,
                                                    Session session);

    // The quiet warm-up delayMs from now, when the microphone is already allowed; failures are
    // logged only.
    void scheduleAfterPrepare(TimerScheduler &timers);
    // Drops a scheduled quiet warm-up.
    void cancel() { m_timer.reset(); }
    // The one warm-up of the session (the one under way when there is one).
    QFuture<void> warmUpOnce();
    // The warm-up, then listening on the warmed recogniser while the session is on screen.
    QFuture<void> warmUpThenStartListening();
    bool isDone() const { return m_done; }

private:
    RecognizerWarmUp(std::shared_ptr<SpeechProvider> speech, BinaryMessenger *messenger, Session session);
    QFuture<void> warmUpBody();
    QFuture<void> warmUpQuietly();
    bool mayRun() const { return m_session.mounted() && !m_session.exiting(); }

    std::shared_ptr<SpeechProvider> m_speech;
    BinaryMessenger *m_messenger;
    Session m_session;
    std::optional<QFuture<void>> m_pending;
    bool m_done = false;
    std::unique_ptr<Timer> m_timer;
};
