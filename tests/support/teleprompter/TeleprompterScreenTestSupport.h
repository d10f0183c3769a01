/*
 * Puts a teleprompter screen on a 1280 by 800 navigator, above a plain label that serves as home,
 * and drives it from a test. The screen gets the session's fake clock and timers, so fake time
 * stands still until elapse moves it and frames wait until a helper pumps them. Call open first,
 * because startListening and phase dereference the screen it stores. After that a test acts
 * through key, find or updateSettings and reads the result from the provider container that the
 * screen itself uses.
 */
#pragma once
// The teleprompter screen on a navigator over the prompting session's fakes: fake time and
// timers, frames pumped by hand, the speech platform and alignment workers scripted.
#include "support/Screenshots.h"
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/DemoScripts.h"
#include "teleprompter/chrome/ui/DesktopPrompterChrome.h"
#include "teleprompter/ui/TeleprompterScreen.h"

#include <QImage>
#include <QLabel>
#include <QTest>

namespace screentest {

using namespace sessiontest;

inline OraScript englishDemo()
{
    return scriptNamed(englishDemoScript().title, englishDemoScript().content);
}

class ScreenHarness
{
public:
    explicit ScreenHarness(std::optional<OraScript> script = englishDemo(), std::vector<ProviderOverride> extra = {})
        : session(std::move(script), std::move(extra))
    {
        navigator.resize(1280, 800);
        auto *home = new QLabel(QStringLiteral("home"));
        home->setObjectName(QStringLiteral("home"));
        navigator.push(home, QStringLiteral("home"));
    }
    // Pops back to home while the session is still alive, since the popped screen was built on its
    // container and clock. Deferred deletes are sent explicitly because a plain processEvents call
    // may leave them queued.
    ~ScreenHarness()
    {
        while (navigator.canPop())
            navigator.pop();
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    }

    TeleprompterScreen *open(bool prepare = true)
    {
        screen = new TeleprompterScreen(*session.container, environment());
        // The pop guard holds a QPointer, so once the screen is deleted it answers true and lets
        // the pop go ahead instead of calling a dead object.
        QPointer<TeleprompterScreen> guard(screen);
        closed = navigator.push(screen, QStringLiteral("teleprompter"));
        navigator.setPopGuard(screen, [guard] { return guard ? guard->handleMaybePop() : true; });
        navigator.show();
        if (!prepare)
            return screen;
        session.settleUntil([this] { return screen && screen->isPrepared(); });
        settle();
        return screen;
    }
    TeleprompterScreenEnvironment environment()
    {
        TeleprompterScreenEnvironment env;
        env.clock = session.platform.clock.get();
        env.timers = session.platform.timers.get();
        env.keepAwake = session.keepAwake.apply();
        env.assistiveTechnology = [this] { return assistive; };
        return env;
    }
    // Frames and the event loop until nothing more happens at this time.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            session.driver.pumpUntilSettled();
            drainEvents();
        }
    }
    // Moves fake time in 50 ms steps with a frame each.
    void elapse(int ms)
    {
        // Rounds up to whole steps: 120 runs for t = 0, 50 and 100, so 150 ms pass.
        for (int t = 0; t < ms; t += 50) {
            session.platform.timers->advanceMs(50);
            session.driver.pump(50'000);
            QCoreApplication::processEvents();
        }
        settle();
    }
    // Presses Start and runs the countdown until listening.
    void startListening()
    {
        screen->toggleVoiceFollow();
        // A failed ASSERT returns from this helper alone; the calling test carries on unless it
        // checks for fatal failures itself.
        ASSERT_TRUE(session.settleUntil([&] { return phase() == PrompterStartPhase::countdown; }));
        elapse(3100);
        ASSERT_TRUE(session.settleUntil([&] { return session.state() == SpeechRecognitionState::listening; }));
        settle();
    }
    PrompterStartPhase phase() { return screen->session().startCoordinator()->phase(); }
    template<class T = QWidget>
    T *find(const QString &name)
    {
        return navigator.findChild<T *>(name);
    }
    bool controlsVisible() { return session.container->read(prompterControlsVisibleProvider); }
    AppSettings settings() { return session.container->read(settingsProvider); }
    void updateSettings(const std::function<void(AppSettings &)> &change)
    {
        AppSettings s = settings();
        change(s);
        session.container->notifier(settingsProvider)->updateSettings(s);
        settle();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whichever widget has focus, and to the screen's body when none has, so a
        // focused control gets it first.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : screen->body();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }
    QImage screenshot(const QString &name) { return saveScreenshot(&navigator, name); }

    // Declared before the navigator so that it is destroyed after it.
    SessionHarness session;
    Navigator navigator;
    QPointer<TeleprompterScreen> screen;
    QFuture<QVariant> closed;
    // Read through the environment's callback on each call, so a test can flip it after open.
    bool assistive = false;
};

} // namespace screentest
