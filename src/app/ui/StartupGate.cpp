/*
 * Drives start-up as a small state machine over a stack of views. A run is created, its steps
 * report success or an error to it, and the outcome comes back through applyRunOutcome on a later
 * turn of the event loop. That either builds the home or shows the failure view, from which Retry
 * or a successful recovery starts a new run. An outcome is held back while the visible progress
 * view has not been painted, with a timer as the way out. Once the phase is ready, no further run
 * starts.
 */
#include "app/ui/StartupGate.h"

#include "app/ui/HomeWrappers.h"
#include "core/StateError.h"
#include "core/Timers.h"
#include "core/ui/CircularProgressIndicator.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

// m_timers borrows the gate's own scheduler until setTimers replaces it. This relies on
// m_ownTimers being declared before m_timers, as members are initialized in declaration order.
StartupGate::StartupGate(StepsProvider steps, HomeBuilder buildHome, RunObserver postStartup, QWidget *parent)
    : QWidget(parent), m_steps(std::move(steps)), m_buildHome(std::move(buildHome)),
      m_postStartup(std::move(postStartup)), m_ownTimers(std::make_unique<QtTimerScheduler>()),
      m_timers(m_ownTimers.get())
{
    setObjectName(QStringLiteral("StartupGate"));
    buildViews();
    // The run begins inside the constructor, before a caller can connect to phaseChanged, so the
    // first progress signal goes unheard. Its outcome is deferred, so a recovery offer or failure
    // frame set right after construction is still in time.
    startAppInitialization();
}

void StartupGate::buildViews()
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_progressView = new QWidget;
    m_progressView->setObjectName(QStringLiteral("startup-progress"));
    m_progressView->setAutoFillBackground(true);
    auto *progressLayout = new QVBoxLayout(m_progressView);
    progressLayout->addStretch();
    progressLayout->addWidget(new CircularProgressIndicator, 0, Qt::AlignHCenter);
    progressLayout->addSpacing(16);
    m_progressLabel = new QLabel;
    m_progressLabel->setAlignment(Qt::AlignCenter);
    progressLayout->addWidget(m_progressLabel, 0, Qt::AlignHCenter);
    progressLayout->addStretch();
    // Lets eventFilter notice the first paint, which releases an outcome that arrived earlier.
    m_progressView->installEventFilter(this);
    m_stack->addWidget(m_progressView);

    m_failureView = new QWidget;
    m_failureView->setObjectName(QStringLiteral("startup-failure"));
    m_failureView->setAutoFillBackground(true);
    auto *failureLayout = new QVBoxLayout(m_failureView);
    failureLayout->setContentsMargins(24, 24, 24, 24);
    failureLayout->setSpacing(0);
    failureLayout->addStretch();
    m_failureTitle = new QLabel;
    m_failureTitle->setObjectName(QStringLiteral("startup-failure-title"));
    m_failureTitle->setAlignment(Qt::AlignCenter);
    m_failureTitle->setWordWrap(true);
    // The theme's headline: bold, a step above the body text.
    QFont titleFont = m_failureTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::Bold);
    m_failureTitle->setFont(titleFont);
    failureLayout->addWidget(m_failureTitle);
    failureLayout->addSpacing(8);
    m_failureError = new QLabel;
    m_failureError->setObjectName(QStringLiteral("startup-failure-error"));
    m_failureError->setAlignment(Qt::AlignCenter);
    m_failureError->setWordWrap(true);
    // Plain text keeps angle brackets in an error message from being read as markup.
    m_failureError->setTextFormat(Qt::PlainText);
    m_failureError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failureError->setProperty("secondary", true);
    failureLayout->addWidget(m_failureError);
    failureLayout->addSpacing(16);
    m_retryButton = new QPushButton;
    m_retryButton->setObjectName(QStringLiteral("startup-retry"));
    m_retryButton->setProperty("accent", true);
    failureLayout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    failureLayout->addSpacing(24);
    m_recoveryText = new QLabel;
    m_recoveryText->setObjectName(QStringLiteral("startup-recovery-text"));
    m_recoveryText->setAlignment(Qt::AlignCenter);
    m_recoveryText->setWordWrap(true);
    m_recoveryText->setTextFormat(Qt::PlainText);
    m_recoveryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureLayout->addWidget(m_recoveryText);
    failureLayout->addSpacing(8);
    m_recoveryButton = new QPushButton;
    m_recoveryButton->setObjectName(QStringLiteral("startup-recovery"));
    failureLayout->addWidget(m_recoveryButton, 0, Qt::AlignHCenter);
    failureLayout->addStretch();
    // Hides the recovery text and button until a failure offers one.
    showRecovery(std::nullopt);
    connect(m_recoveryButton, &QPushButton::clicked, this, &StartupGate::performRecovery);
    m_failurePage = m_failureView;
    m_stack->addWidget(m_failurePage);
    connect(m_retryButton, &QPushButton::clicked, this, &StartupGate::startAppInitialization);

    m_stack->setCurrentWidget(m_progressView);
    retranslateUi();
}

// Covers the fixed texts; the error and recovery texts are filled in when a run fails.
void StartupGate::retranslateUi()
{
    m_progressLabel->setText(tr("Initializing..."));
    m_failureTitle->setText(tr("Initialization failed, please retry"));
    m_retryButton->setText(tr("Retry"));
}

void StartupGate::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void StartupGate::setRecoveryOffer(StartupRecoveryOffer offer)
{
    m_recoveryOffer = std::move(offer);
}

void StartupGate::showRecovery(const std::optional<StartupRecovery> &recovery)
{
    // Kept so that the button can perform it later; passing nullopt both drops the recovery and
    // hides its widgets.
    m_recovery = recovery;
    m_recoveryText->setVisible(recovery.has_value());
    m_recoveryButton->setVisible(recovery.has_value());
    // Retry stays: the file may have been put right (or back) by hand meanwhile.
    if (recovery) {
        m_recoveryText->setText(recovery->explanation);
        m_recoveryButton->setText(recovery->actionText);
    }
}

void StartupGate::performRecovery()
{
    if (!m_recovery || m_phase != Phase::failed)
        return;
    // A throw leaves the phase at failed and m_recovery in place, so the same recovery can be
    // tried again.
    try {
        m_recovery->perform();
    } catch (...) {
        // The recovery could not be done: say why and leave both ways open.
        m_errorText = ::errorText(std::current_exception());
        m_failureError->setText(m_errorText);
        return;
    }
    showRecovery(std::nullopt);
    startAppInitialization();
}

void StartupGate::setFailureFrame(FailureFrame frame)
{
    m_failureFrame = std::move(frame);
}

QString StartupGate::errorText() const
{
    return m_errorText;
}

// Defined here, where core/Timers.h is included, because the header only forward-declares the
// types its unique_ptr members must delete.
StartupGate::~StartupGate() = default;

void StartupGate::startAppInitialization()
{
    // Once the home is shown the gate never runs the services again.
    if (m_phase == Phase::ready)
        return;
    // A run still under way is kept, so pressing Retry twice does not start the steps twice.
    if (m_run && !m_run->isFinished())
        return;
    if (m_run)
        m_run->deleteLater();
    auto *run = new StartupRun;
    run->setParent(this);
    m_run = run;
    setPhase(Phase::progress);
    // Outcomes arrive on a later turn of the event loop, as a future's would:
    // steps that finish at once still leave the first frame to the progress view.
    QPointer<StartupRun> weakRun(run);
    run->onFinished(this, [this, weakRun](std::exception_ptr) {
        QTimer::singleShot(0, this, [this, weakRun] {
            if (weakRun)
                applyRunOutcome(weakRun);
        });
    });
    // Handed over before the steps start, so the observer can attach to the run even if they
    // finish at once.
    if (m_postStartup)
        m_postStartup(run);
    QList<StartupStep> steps;
    try {
        // With no steps provider the list is empty rather than an error.
        steps = m_steps ? m_steps() : QList<StartupStep>();
    } catch (...) {
        // A failure to put the list together ends the run like a failing step and so reaches the
        // same failure view.
        run->finish(std::current_exception());
        return;
    }
    // The run is a child of the gate and may be deleted before the steps report back; the guarded
    // pointer then turns the report into nothing.
    QPointer<StartupRun> guard(run);
    runStartupSteps(std::move(steps), [guard](std::exception_ptr error) {
        if (guard)
            guard->finish(error);
    });
}

void StartupGate::applyRunOutcome(StartupRun *run)
{
    // An outcome is delivered late, so a newer run may have taken over by then; the old one is
    // dropped.
    if (run != m_run)
        return;
    // The first frame always shows the progress view, even when every step
    // finished before anything was painted.
    if (isVisible() && !m_progressPainted) {
        if (!m_outcomeWaitingForFirstFrame) {
            // Two things can end the wait, and whichever comes first clears this flag. If the
            // steps finish after 20 ms and the paint comes at 50 ms, eventFilter applies the
            // outcome and the timer later finds the flag down. If no paint comes, the timer
            // applies it after 1000 ms.
            m_outcomeWaitingForFirstFrame = true;
            // A window that never gets exposed must not keep the gate waiting.
            m_firstFrameTimer = m_timers->singleShot(firstFrameWaitMs, [this, run] {
                if (m_outcomeWaitingForFirstFrame && run == m_run) {
                    m_progressPainted = true;
                    m_outcomeWaitingForFirstFrame = false;
                    applyRunOutcome(run);
                }
            });
        }
        return;
    }
    if (run->error()) {
        // The leading colons are needed: inside the class the plain name finds the member
        // errorText(), which takes no argument.
        m_errorText = ::errorText(run->error());
        m_failureError->setText(m_errorText);
        showRecovery(m_recoveryOffer ? m_recoveryOffer(run->error()) : std::nullopt);
        setPhase(Phase::failed);
        return;
    }
    m_errorText.clear();
    // The wrappers go in place first and the home is built inside them: moved afterwards, every
    // widget of it would be styled again.
    const HomeWrapping wrapping = wrapHome();
    m_home = wrapping.outermost;
    m_stack->addWidget(m_home);
    wrapping.innermost->setChild(m_buildHome ? m_buildHome(wrapping.innermost) : new QWidget(wrapping.innermost));
    // Comes last because phaseChanged listeners may ask for home(), which must be set and filled
    // by then.
    setPhase(Phase::ready);
}

void StartupGate::setPhase(Phase phase)
{
    m_phase = phase;
    switch (phase) {
    case Phase::progress:
        m_stack->setCurrentWidget(m_progressView);
        break;
    case Phase::failed:
        // Built with the first failure: a start that succeeds never needs it.
        if (m_failureFrame) {
            m_stack->removeWidget(m_failurePage);
            // The exchange empties m_failureFrame as it calls it, so later failures reuse the
            // framed page instead of wrapping the view again.
            m_failurePage = std::exchange(m_failureFrame, nullptr)(m_failureView);
            // The stack hid the view while it was one of its pages; in the frame it shows with it.
            m_failureView->show();
            m_stack->addWidget(m_failurePage);
        }
        m_stack->setCurrentWidget(m_failurePage);
        break;
    case Phase::ready:
        m_stack->setCurrentWidget(m_home);
        break;
    }
    // Sent after the stack has switched, so listeners find the new page current.
    emit phaseChanged(phase);
}

bool StartupGate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_progressView && event->type() == QEvent::Paint && !m_progressPainted) {
        // Stays set for the gate's lifetime, so the outcome of a retry is not held back for
        // another first paint.
        m_progressPainted = true;
        if (m_outcomeWaitingForFirstFrame) {
            m_outcomeWaitingForFirstFrame = false;
            // The filter runs before the view handles its paint; waiting a turn lets the progress
            // view be drawn before it is replaced.
            QTimer::singleShot(0, this, [this] {
                if (m_run && m_phase == Phase::progress)
                    applyRunOutcome(m_run);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}
