/*
 * Exercises the runner that takes startup steps one after another, and the widget that shows
 * progress while they run and then either the home or the failure. Most steps here write their
 * name into a list owned by the test, so the order and number of runs can be compared at the end.
 * The gate starts by itself once events are processed, so the tests wait for its phase instead of
 * calling it. A failed run goes back to progress through the retry button, while a ready gate
 * stays as it is.
 */
#include "app/ui/StartupGate.h"
#include "app/StartupSteps.h"
#include "app/ui/HomeWrappers.h"
#include "core/StateError.h"
#include "core/Timers.h"
#include "support/FakeTimerScheduler.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds a step that logs its name and calls done before it returns, with a null error meaning
// success. The name is copied, but the log is held by reference and has to outlive the run.
StartupStep recordingStep(const QString &name, QStringList &log, std::exception_ptr error = nullptr,
                          bool optional = false)
{
    return StartupStep{name,
                       [name, &log, error](StartupStepDone done) {
                           log << name;
                           done(error);
                       },
                       optional};
}

// Wraps a message as the error a step hands to done, without throwing. errorText gives the same
// text back.
std::exception_ptr failure(const char *message)
{
    return std::make_exception_ptr(StateError(QString::fromUtf8(message)));
}

} // namespace

TEST(StartupStepsTest, RunInOrderAndStopAtTheFirstRequiredFailure)
{
    QStringList log;
    // Starts out as a different error, so a run that never calls back shows up as "not called"
    // instead of passing.
    std::exception_ptr result = failure("not called");
    // Step "a" fails but is optional, so "b" still runs. The third step throws without ever
    // calling done, which has to end the run just like a reported error, and "c" must stay out of
    // the log.
    runStartupSteps({recordingStep("a", log, failure("ignored"), true), recordingStep("b", log),
                     StartupStep{"throws",
                                 [&log](StartupStepDone) {
                                     log << "throws";
                                     throw StateError(QStringLiteral("thrown"));
                                 }},
                     recordingStep("c", log)},
                    [&](std::exception_ptr error) { result = error; });
    EXPECT_EQ(log, (QStringList{"a", "b", "throws"}));
    EXPECT_EQ(errorText(result), QStringLiteral("thrown"));

    // Asynchronous steps: the next one starts only when the previous is done.
    log.clear();
    bool finished = false;
    runStartupSteps({StartupStep{"later",
                                 [&log](StartupStepDone done) {
                                     // The step returns before the timer fires, so done is copied
                                     // into the lambda.
                                     QTimer::singleShot(0, [&log, done] {
                                         log << "later";
                                         done(nullptr);
                                     });
                                 }},
                     recordingStep("after", log)},
                    [&](std::exception_ptr error) { finished = !error; });
    // Even a timer of 0 ms needs the event loop, which has not run yet, so neither step can have
    // logged anything.
    EXPECT_TRUE(log.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(log, (QStringList{"later", "after"}));
}

// Takes the place of opening a database and succeeds at once.
static StartupStep fakeDatabaseStep()
{
    return StartupStep{"openDatabase", [](StartupStepDone done) { done(nullptr); }};
}

TEST(StartupStepsTest, DefaultOrderWithTheDatabaseStep)
{
    QStringList names;
    // The step passed in comes second in the list, right after keepAwakeOff.
    const QList<StartupStep> steps = defaultStartupSteps(fakeDatabaseStep());
    for (const StartupStep &step : steps)
        names << step.name;
    EXPECT_EQ(names, (QStringList{"keepAwakeOff", "openDatabase", "validateBackendUrl", "initBackendClient",
                                  "initLinkService"}));
    EXPECT_TRUE(steps.first().optional);
}

TEST(StartupStepsTest, HttpBackendUrlFailsAfterKeepAwakeWhoseFailureIsIgnored)
{
    qputenv("ORATELLE_BACKEND_URL", "http://backend.example");
    int keepAwakeCalls = 0;
    // This hook is shared by the whole process and the lambda refers to a local counter, so it has
    // to be replaced before the test ends. The environment variable is removed for the same
    // reason.
    releaseKeepAwake = [&] {
        ++keepAwakeCalls;
        throw std::runtime_error("keep-awake unavailable");
    };
    std::exception_ptr result;
    // No waiting is needed: both the ignored exception and the rejected address are dealt with
    // before the call returns.
    runStartupSteps(defaultStartupSteps(fakeDatabaseStep()), [&](std::exception_ptr error) { result = error; });
    EXPECT_EQ(keepAwakeCalls, 1);
    EXPECT_EQ(errorText(result), QStringLiteral("Supabase requires an HTTPS backend URL"));
    releaseKeepAwake = [] {};
    qunsetenv("ORATELLE_BACKEND_URL");
}

TEST(StartupGateTest, ShowsProgressThenTheWrappedHome)
{
    QStringList log;
    QWidget *built = nullptr;
    StartupGate gate([&] { return QList<StartupStep>{recordingStep("only", log)}; },
                     [&](QWidget *parent) { return built = new QLabel(QStringLiteral("home"), parent); });
    // The constructor alone shows no outcome, even though the only step finishes at once.
    EXPECT_EQ(gate.phase(), StartupGate::Phase::progress);
    EXPECT_EQ(gate.home(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return gate.phase() == StartupGate::Phase::ready; }));
    // PasswordRecoveryListener > SyncLifecycleObserver > UpdateCheckHost > StartupNoticeHost > ShareImportHost > home.
    QStringList chain;
    auto *listener = dynamic_cast<PasswordRecoveryListener *>(gate.home());
    ASSERT_TRUE(listener);
    chain << listener->objectName();
    auto *observer = dynamic_cast<SyncLifecycleObserver *>(listener->child());
    ASSERT_TRUE(observer);
    chain << observer->objectName();
    QWidget *widget = observer->child();
    // The outer two wrappers have types of their own, while the rest share PassThroughWrapper. The
    // cast gives null at the first widget that is no wrapper, which leaves widget pointing at the
    // home itself.
    while (auto *wrapper = dynamic_cast<PassThroughWrapper *>(widget)) {
        chain << wrapper->objectName();
        widget = wrapper->child();
    }
    EXPECT_EQ(chain, (QStringList{"PasswordRecoveryListener", "SyncLifecycleObserver", "UpdateCheckHost",
                                  "StartupNoticeHost", "ShareImportHost"}));
    EXPECT_EQ(widget, built);
    // Ready is final: no second run.
    gate.startAppInitialization();
    // Gives a second run that was merely queued the chance to show up in the log.
    drainEvents();
    EXPECT_EQ(log.size(), 1);
}

TEST(StartupGateTest, FailureShowsTheErrorAndRetryRunsEveryStepAgain)
{
    QStringList log;
    bool databaseFails = true;
    StartupGate gate(
        [&] {
            return QList<StartupStep>{recordingStep("keepAwake", log),
                                      StartupStep{"database",
                                                  [&](StartupStepDone done) {
                                                      log << "database";
                                                      // The flag is read when the step runs, so changing
                                                      // it before a retry changes the result of that
                                                      // retry.
                                                      done(databaseFails ? failure("disk is full") : nullptr);
                                                  }},
                                      recordingStep("validate", log)};
        },
        [](QWidget *parent) { return new QWidget(parent); });
    ASSERT_TRUE(waitUntil([&] { return gate.phase() == StartupGate::Phase::failed; }));
    EXPECT_EQ(gate.errorText(), QStringLiteral("disk is full"));
    EXPECT_EQ(gate.findChild<QLabel *>(QStringLiteral("startup-failure-error"))->text(),
              QStringLiteral("disk is full"));
    EXPECT_EQ(gate.retryButton()->text(), QStringLiteral("Retry"));
    // "validate" is missing because the run stops at the failed database step.
    EXPECT_EQ(log, (QStringList{"keepAwake", "database"}));

    // click() runs its handlers before it returns, so the phase can be checked on the next line.
    // This first retry fails again, which shows that a failure can be repeated.
    gate.retryButton()->click();
    EXPECT_EQ(gate.phase(), StartupGate::Phase::progress);
    ASSERT_TRUE(waitUntil([&] { return gate.phase() == StartupGate::Phase::failed; }));

    databaseFails = false;
    gate.retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return gate.phase() == StartupGate::Phase::ready; }));
    // Two failed runs log two names each and the last one logs three, seven in all: every retry
    // begins with the first step.
    EXPECT_EQ(log,
              (QStringList{"keepAwake", "database", "keepAwake", "database", "keepAwake", "database", "validate"}));
}

// The third argument of the gate receives the run of each start. The failed first run adds false
// to the list and the retry adds true.
TEST(StartupGateTest, EveryRunStartsPostStartupBesideIt)
{
    QList<bool> outcomes;
    bool fail = true;
    StartupGate gate(
        [&] {
            return QList<StartupStep>{
                StartupStep{"x", [&](StartupStepDone done) { done(fail ? failure("no") : nullptr); }}};
        },
        [](QWidget *parent) { return new QWidget(parent); },
        [&](StartupRun *run) { run->onFinished(run, [&](std::exception_ptr error) { outcomes << !error; }); });
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; }));
    fail = false;
    gate.retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (QList<bool>{false, true}));
}

TEST(StartupGateTest, FirstFrameShowsProgressEvenWhenStepsFinishAtOnce)
{
    StartupGate gate([] { return QList<StartupStep>{}; }, [](QWidget *parent) { return new QWidget(parent); });
    gate.resize(400, 300);
    gate.show();
    // The outcome waits for the progress view's first paint.
    QEventLoop loop;
    // Connected before the loop starts, so the phase change cannot be missed. The timer below ends
    // the loop after 5 seconds if no change comes, and the phase check then fails instead of the
    // test hanging.
    QObject::connect(&gate, &StartupGate::phaseChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    bool progressPainted = false;
    struct Spy : QObject {
        bool *flag;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *flag = true;
            // Returning false lets the paint go on to the gate, which needs it to show the
            // outcome.
            return false;
        }
    } spy;
    spy.flag = &progressPainted;
    gate.progressView()->installEventFilter(&spy);
    loop.exec();
    EXPECT_EQ(gate.phase(), StartupGate::Phase::ready);
    EXPECT_TRUE(progressPainted);
}

TEST(StartupGateTest, AWindowNeverPaintedStillShowsTheOutcomeAfterTheFirstFrameWait)
{
    StartupGate gate([] { return QList<StartupStep>{}; }, [](QWidget *parent) { return new QWidget(parent); });
    FakeTimerScheduler timers;
    // Set before the window is shown, so the wait for the first frame runs on the fake clock.
    gate.setTimers(&timers);
    // Installed after the gate's own filter, so it runs first and the gate never sees a paint.
    struct SwallowPaint : QObject {
        // Returning true ends the handling of the paint event, so filters installed earlier do not
        // get it.
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Paint; }
    } swallow;
    gate.progressView()->installEventFilter(&swallow);
    gate.resize(400, 300);
    gate.show();
    // Real events are processed here while the fake clock stands still, so the outcome has to be
    // held back.
    drainEvents();
    EXPECT_EQ(gate.phase(), StartupGate::Phase::progress);
    // Checks the exact limit: one millisecond short of the wait still shows progress, and the last
    // millisecond brings the outcome.
    timers.advanceMs(StartupGate::firstFrameWaitMs - 1);
    EXPECT_EQ(gate.phase(), StartupGate::Phase::progress);
    timers.advanceMs(1);
    EXPECT_EQ(gate.phase(), StartupGate::Phase::ready);
}
