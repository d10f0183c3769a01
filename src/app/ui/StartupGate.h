#pragma once
// The root application's home: runs the start-up services, shows progress
// while they run, the error with a Retry button when they fail, and the home
// (inside its four wrappers) once they succeed.
#include "app/StartupRun.h"
#include "app/StartupSteps.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class Timer;
class TimerScheduler;

class StartupGate : public QWidget
{
    Q_OBJECT
public:
    enum class Phase { progress, failed, ready };
    using StepsProvider = std::function<QList<StartupStep>()>;
    // Builds the home as a child of parent, where it stays.
    using HomeBuilder = std::function<QWidget *(QWidget *parent)>;
    // Started beside every run, never awaited (runPostStartup).
    using RunObserver = std::function<void(StartupRun *run)>;

    StartupGate(StepsProvider steps, HomeBuilder buildHome, RunObserver postStartup = {}, QWidget *parent = nullptr);

    ~StartupGate() override;

    void startAppInitialization();
    // The timers of the wait for the first frame (Qt's own unless set; tests set fake ones).
    void setTimers(TimerScheduler *timers) { m_timers = timers; }
    // How long an outcome waits for the progress view's first paint before it shows anyway.
    static constexpr int firstFrameWaitMs = 1000;
    // Failures that Retry cannot mend may offer a recovery; the failure view then shows it
    // beside Retry.
    void setRecoveryOffer(StartupRecoveryOffer offer);
    // Puts the failure view inside a frame of the app (the menu bar) when it is first shown;
    // frame returns the widget that then holds the view.
    using FailureFrame = std::function<QWidget *(QWidget *failureView)>;
    void setFailureFrame(FailureFrame frame);

    Phase phase() const { return m_phase; }
    QString errorText() const;
    StartupRun *currentRun() const { return m_run; }
    QWidget *progressView() const { return m_progressView; }
    QWidget *failureView() const { return m_failureView; }
    QPushButton *retryButton() const { return m_retryButton; }
    // Shown only when the failure offers a recovery.
    QPushButton *recoveryButton() const { return m_recoveryButton; }
    QLabel *recoveryText() const { return m_recoveryText; }
    // The wrapped home once the services succeeded, else null.
    QWidget *home() const { return m_home; }

signals:
    void phaseChanged(StartupGate::Phase phase);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildViews();
    void retranslateUi();
    void applyRunOutcome(StartupRun *run);
    void setPhase(Phase phase);
    void showRecovery(const std::optional<StartupRecovery> &recovery);
    void performRecovery();

    StepsProvider m_steps;
    HomeBuilder m_buildHome;
    RunObserver m_postStartup;
    Phase m_phase = Phase::progress;
    QPointer<StartupRun> m_run;
    QString m_errorText;
    bool m_progressPainted = false;
    bool m_outcomeWaitingForFirstFrame = false;
    std::unique_ptr<TimerScheduler> m_ownTimers;
    TimerScheduler *m_timers = nullptr;
    std::unique_ptr<Timer> m_firstFrameTimer;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_progressView = nullptr;
    QLabel *m_progressLabel = nullptr;
    QWidget *m_failureView = nullptr;
    // The failure view, or the frame around it.
    QWidget *m_failurePage = nullptr;
    QLabel *m_failureTitle = nullptr;
    QLabel *m_failureError = nullptr;
    QPushButton *m_retryButton = nullptr;
    FailureFrame m_failureFrame;
    StartupRecoveryOffer m_recoveryOffer;
    std::optional<StartupRecovery> m_recovery;
    QLabel *m_recoveryText = nullptr;
    QPushButton *m_recoveryButton = nullptr;
    QWidget *m_home = nullptr;
};
