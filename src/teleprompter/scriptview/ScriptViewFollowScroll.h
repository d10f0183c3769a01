#pragma once
// The script view's follow scrolling: after each layout pass it decides whether the reading line
// follows the anchor (at once when listening starts or the text style changes, gliding otherwise,
// not while the reader browses on their own), waits out the hold of a line-change morph after the
// frame, and hands the request with the anchor's reading Y to the ScrollFollowController it owns.
//
//   ScriptViewFollowScroll follow(container, layout, {scrollController, frames, timers, clock, voiceFollow});
//   follow.prepare(style);                      // each build with a script
//   follow.afterLayoutPass({anchor, listening, listeningStarted, styleChanged, idleReset});
#include "core/Clock.h"
#include "core/FrameScheduler.h"
#include "core/ProviderContainerHandle.h"
#include "core/Timers.h"
#include "teleprompter/layout/PrompterTextStyle.h"
#include "teleprompter/scriptview/AfterFrameCallbacks.h"
#include "teleprompter/scriptview/ScriptViewDiagnostics.h"
#include "teleprompter/scriptview/ScriptViewLayout.h"
#include "teleprompter/scroll/ScrollController.h"
#include "teleprompter/scroll/ScrollFollowController.h"

#include <functional>
#include <memory>
#include <optional>

class VoiceFollowController;

class ScriptViewFollowScroll
{
public:
    struct Services {
        std::shared_ptr<ScrollController> scrollController;
        std::shared_ptr<FrameScheduler> frames;
        std::shared_ptr<TimerScheduler> timers;
        std::shared_ptr<Clock> clock;
        // Traces when a focus update reached the scroll; gone with its container.
        std::weak_ptr<VoiceFollowController> voiceFollow;
    };
    // What a layout pass found.
    struct Pass {
        qint64 anchor = 0;
        bool listening = false;
        bool listeningStarted = false;
        bool styleChanged = false;
        // A reset to the top while idle: no scroll back up.
        bool idleReset = false;
    };

    // The layout and the diagnostics outlive this part (the script view owns all three);
    // renderedPartial: where the focus on screen ends, for the log.
    ScriptViewFollowScroll(ProviderContainer &container, const ScriptViewLayout &layout, Services services,
                           ScriptViewDiagnostics &diagnostics, std::function<qint64()> renderedPartial);
    ~ScriptViewFollowScroll();
    ScriptViewFollowScroll(const ScriptViewFollowScroll &) = delete;
    ScriptViewFollowScroll &operator=(const ScriptViewFollowScroll &) = delete;

    // Makes the scroll-follow controller with the first script, or updates its scroll geometry.
    void prepare(const PrompterTextStyle &style);
    void afterLayoutPass(const Pass &pass);
    // A line-change morph runs until then (none: no morph holds it): a glide asked for before
    // waits for it.
    void holdUntil(std::optional<qint64> micros) { m_hold = micros; }
    // Drops the hold and every follow scroll not yet handed on.
    void cancelPending();
    void clearManualScrollCooldown();
    // The controller disposed (the layout cache emptied); nothing is dispatched after this.
    void dispose();

    // None before the first script.
    ScrollFollowController *controller() const { return m_controller.get(); }
    qint64 lastAnchor() const { return m_lastAnchor; }
    int requestCounter() const { return m_requestCounter; }
    std::optional<qint64> holdMicros() const { return m_hold; }
    // Whether the reading area shows the anchor (true when nothing is measured yet).
    bool isAnchorShown(qint64 anchor) const;

private:
    void dispatch(qint64 anchor, bool immediate, int counter);
    void request(qint64 anchor, bool immediate);
    std::shared_ptr<VoiceFollowController> voiceFollow() const;

    ProviderContainerHandle m_container;
    const ScriptViewLayout &m_layout;
    Services m_services;
    ScrollFollowEnvironment m_environment;
    ScriptViewDiagnostics &m_diagnostics;
    std::function<qint64()> m_renderedPartial;
    AfterFrameCallbacks m_afterFrame;
    std::unique_ptr<ScrollFollowController> m_controller;
    bool m_disposed = false;
    qint64 m_lastAnchor = -1;
    int m_requestCounter = 0;
    std::optional<qint64> m_hold;
    std::unique_ptr<Timer> m_holdTimer;
};
