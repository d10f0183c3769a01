/*
 * Readies a session in one coroutine and reports its progress through the shared session state.
 * The prompter can be shown from two places, the load's callback or the end of the load, and a
 * flag lets only the first take effect. Because the screen may close during a wait, the state is
 * asked again after each one.
 */
#include "teleprompter/session/PromptingSessionPreparation.h"

#include "teleprompter/follow/ScriptLoadErrors.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PromptingSessionServices.h"
#include "teleprompter/session/PromptingSessionState.h"
#include "teleprompter/session/RecognizerWarmUp.h"
#include "teleprompter/session/TeleprompterSessionHost.h"

#include <QCoreApplication>
#include <QScopeGuard>

PromptingSessionPreparation::PromptingSessionPreparation(Parts parts) : m_parts(std::move(parts)) {}

QFuture<void> PromptingSessionPreparation::prepareFollowSession()
{
    auto self = shared_from_this();
    const std::shared_ptr<PromptingSessionState> state = m_parts.state;
    // A start waiting for the load goes on however the preparation ends.
    const auto tellWaitingStart = qScopeGuard([self] { self->m_loadEnded.complete(); });
    {
        const auto pending = m_parts.follow->awaitPendingTeardown();
        co_await pending;
    }
    if (!state->mounted())
        co_return;
    // Taken only after the former teardown has ended: that release compares epochs, and a new
    // number any earlier would make it skip its remaining steps.
    state->setSessionEpochCopy(m_parts.follow->resetAlignmentSession());
    const std::optional<OraScript> script = state->selectedScript();
    if (!script) {
        state->showSnackMessage(QCoreApplication::translate("TeleprompterSession", "No script selected"));
        state->host().closeRoute();
        co_return;
    }
    // The prompter shows the script once its text is prepared; a screen closing meanwhile no
    // longer wants the load.
    const std::weak_ptr<PromptingSessionPreparation> weak = self;
    ScriptLoadWatch watch;
    // The watch is handed to the follow, so its callbacks hold weak pointers and do not keep this
    // object alive.
    watch.onScriptShown = [weak] {
        if (const auto preparation = weak.lock())
            preparation->showPrompter();
    };
    watch.stillWanted = [weak] {
        const auto preparation = weak.lock();
        return preparation && preparation->m_parts.state->mounted() && !preparation->m_parts.state->isExitStarted();
    };
    std::exception_ptr failure;
    bool alive = true;
    try {
        {
            const auto pending = m_parts.follow->loadScriptForAlignment(script->content, std::move(watch));
            co_await pending;
        }
        alive = state->mounted();
        if (alive) {
            m_parts.analytics->startSessionAnalytics(*state, *script);
            alive = state->mounted();
        }
        if (alive) {
            state->markPrepared();
            // Shows the prompter if the load ended without onScriptShown having done so.
            showPrompter();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Stored before the completion, so a start woken by loadEnded() can already read
    // loadFailure().
    m_loadFailure = failure;
    m_loadEnded.complete();
    // A failed load does not end the preparation: keep-awake and the warm-up still follow.
    if (failure && state->mounted())
        state->showSnackMessage(scriptLoadFailureText(failure));
    if (!state->mounted())
        co_return;
    {
        const bool keepOn = state->recognitionState() == SpeechRecognitionState::listening &&
                            state->settings().keepScreenOnWhileListening;
        const auto pending = m_parts.keepAwake->setKeepScreenAwake(keepOn);
        co_await pending;
    }
    if (!state->isDisposed())
        scheduleWarmUpAfterFrame();
}

void PromptingSessionPreparation::showPrompter()
{
    const std::shared_ptr<PromptingSessionState> &state = m_parts.state;
    // The exchange stands last, so a call refused by the earlier tests does not use up the single
    // showing.
    if (state->mounted() && !state->isExitStarted() && !std::exchange(m_prompterShown, true))
        state->host().showPrompter();
}

void PromptingSessionPreparation::scheduleWarmUpAfterFrame()
{
    std::weak_ptr<PromptingSessionPreparation> weak = weak_from_this();
    m_parts.frames->addPostFrameCallback([weak](qint64) {
        if (const auto self = weak.lock())
            self->m_parts.warmUp->scheduleAfterPrepare(*self->m_parts.timers);
    });
    // Asks for a frame, so the callback need not wait until something else causes one.
    m_parts.frames->scheduleFrame();
}
