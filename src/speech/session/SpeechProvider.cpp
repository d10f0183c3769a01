/*
 * Runs one speech session between the recognizer and the provider container, passing on results to
 * listeners and publishing state, errors and text. A start acquires the recognizer, runs the start
 * operation and only then connects the signals. A stop waits for a running start, or recovers the
 * recognizer on a timeout, then resets what was published. Starts, stops and resets all raise one
 * generation counter, and a start whose number is outdated connects nothing. Partials pass a
 * repeat filter and a throttle, while finals are published at once. After detach nothing more is
 * published.
 */
#include "speech/session/SpeechProvider.h"

#include "core/Log.h"
#include "core/StateError.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SherpaOnnxRecognizer.h"

namespace {
const QString providerTag = QStringLiteral("SpeechProvider");

// Keeps one listener per key: a second registration under the same key replaces the first in
// place, so the calling order stays as it was.
template<class L, class V>
void setListener(QList<std::pair<const void *, L>> &listeners, const void *key, V listener)
{
    for (auto &entry : listeners) {
        if (entry.first == key) {
            entry.second = std::move(listener);
            return;
        }
    }
    listeners.append({key, std::move(listener)});
}

// An unknown key is ignored, so removing twice does no harm.
template<class L>
void removeListener(QList<std::pair<const void *, L>> &listeners, const void *key)
{
    listeners.removeIf([key](const auto &entry) { return entry.first == key; });
}

void disconnectAll(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    connections.clear();
}
} // namespace

const StateProvider<SpeechRecognitionState>
    speechRecognitionStateProvider([](ProviderRef &) { return SpeechRecognitionState::idle; },
                                   "speechRecognitionStateProvider");
const StateProvider<std::optional<SpeechSetupProblem>>
    speechSetupProblemProvider([](ProviderRef &) { return std::optional<SpeechSetupProblem>(); },
                               "speechSetupProblemProvider");
const StateProvider<std::optional<QString>>
    speechErrorMessageProvider([](ProviderRef &) { return std::optional<QString>(); }, "speechErrorMessageProvider");
// Set together with latestPartialObservationProvider, but a final clears only that one; this text
// stays until the next partial or a session reset.
const StateProvider<QString> partialTextProvider([](ProviderRef &) { return QString(); }, "partialTextProvider");
const StateProvider<std::optional<SpeechObservation>>
    latestPartialObservationProvider([](ProviderRef &) { return std::optional<SpeechObservation>(); },
                                     "latestPartialObservationProvider");
const StateProvider<std::optional<SpeechObservation>>
    lastFinalObservationProvider([](ProviderRef &) { return std::optional<SpeechObservation>(); },
                                 "lastFinalObservationProvider");
// Holds at most the last five non-blank finals, oldest first.
const StateProvider<QStringList> recentFinalTextsProvider([](ProviderRef &) { return QStringList(); },
                                                          "recentFinalTextsProvider");

const Provider<std::shared_ptr<SpeechProvider>> speechProvider(
    [](ProviderRef &ref) {
        auto provider = std::make_shared<SpeechProvider>(ref.container(), ref.read(speechClockProvider),
                                                         ref.read(speechTimerSchedulerProvider));
        // Running coroutines hold their own shared_ptr to the session, so it can outlive the
        // container. Detaching here, rather than relying on the destructor, cuts the raw container
        // pointer in time.
        ref.onDispose([provider] { provider->detach(); });
        return provider;
    },
    "speechProvider");

// The value true carries no information; the provider exists for the listener it registers while
// being built.
const Provider<bool> effectiveSpeechLanguageWatcher(
    [](ProviderRef &ref) {
        ProviderContainer *container = &ref.container();
        ref.listen(effectiveSpeechLanguageProvider, [container](const QString &previous, const QString &next) {
            // An empty previous value means there was no language before, so there is no session
            // to reset for it.
            if (previous.isEmpty() || previous == next)
                return;
            container->read(speechProvider)
                ->resetAfterRecognizerRebuild(QStringLiteral("effective_speech_language_changed"));
        });
        return true;
    },
    "effectiveSpeechLanguageWatcher");

// Makes an error short enough to display: the part up to the first ": " is dropped and the rest
// held to 80 characters. "StateError: load: failed" becomes "load: failed".
QString cutErrorText(const QString &errorText)
{
    QString text = errorText;
    const qsizetype separator = text.indexOf(QLatin1String(": "));
    // A separator at position 0 has no prefix before it, so such a text is kept whole.
    if (separator > 0)
        text = text.mid(separator + 2);
    text = text.trimmed();
    if (text.size() <= 80)
        return text;
    // 77 characters plus the three dots give exactly the limit of 80.
    return text.left(77) + QStringLiteral("...");
}

// Joins everything that makes two partials differ for the repeat filter in handleObservation: a
// change in the alternates or recognized phrases counts as new even when the text is the same.
QString recognizerPartialKey(const SpeechObservation &observation)
{
    return (observation.text + QStringLiteral("||") + observation.alternates.join(QLatin1Char('|')) +
            QStringLiteral("||") + observation.recognizedPhrases.join(QLatin1Char('|')))
        .trimmed();
}

SpeechProvider::SpeechProvider(ProviderContainer &container, std::shared_ptr<Clock> clock,
                               std::shared_ptr<TimerScheduler> timers)
    : m_container(&container), m_clock(std::move(clock)), m_timers(std::move(timers))
{
}

// The signal connections capture a raw this and have the recognizer as context object, so they
// would survive this object if they were not cut here.
SpeechProvider::~SpeechProvider()
{
    cancelSubscriptions();
}

// Operations still waiting may resume after this call, so code that uses m_container has to test
// it again after each co_await.
void SpeechProvider::detach()
{
    cancelSubscriptions();
    m_publishTimer.reset();
    m_container = nullptr;
}

// Turns into a no-op once detached, which lets late coroutines and resets publish without a check
// of their own.
template<class P, class T>
void SpeechProvider::publish(const P &provider, T value)
{
    if (m_container)
        m_container->notifier(provider)->setState(std::move(value));
}

void SpeechProvider::addObservationListener(const void *key, ObservationListener listener)
{
    setListener(m_observationListeners, key, std::move(listener));
}
void SpeechProvider::removeObservationListener(const void *key)
{
    removeListener(m_observationListeners, key);
}
void SpeechProvider::addPartialListener(const void *key, ObservationListener listener)
{
    setListener(m_partialListeners, key, std::move(listener));
}
void SpeechProvider::removePartialListener(const void *key)
{
    removeListener(m_partialListeners, key);
}
void SpeechProvider::addSpeechActivityListener(const void *key, ActivityListener listener)
{
    setListener(m_activityListeners, key, std::move(listener));
}
void SpeechProvider::removeSpeechActivityListener(const void *key)
{
    removeListener(m_activityListeners, key);
}

// Besides fetching the recognizer, it applies the remembered suspension and decode profile every
// time. Settings made before a recognizer existed, or before it was rebuilt, therefore reach it
// before the caller starts or stops anything.
QFuture<std::shared_ptr<SpeechRecognizer>> SpeechProvider::acquireRecognizer()
{
    // The container is used only before the first co_await, since detach may clear the pointer
    // during the wait.
    if (!m_container)
        throw StateError(QStringLiteral("Speech session disposed"));
    const auto keep = shared_from_this();
    m_recognizerRequested = true;
    const QFuture<std::shared_ptr<SpeechRecognizer>> pending = m_container->read(recognizerProvider);
    const std::shared_ptr<SpeechRecognizer> recognizer = co_await pending;
    m_cachedRecognizer = recognizer;
    const QFuture<void> suspension = recognizer->applySuspended(m_suspended);
    co_await suspension;
    const QFuture<void> profile = recognizer->applyDecodeProfile(m_requestedDecodeProfile);
    co_await profile;
    co_return recognizer;
}

// Returns the recognizer only if it is ready now, without waiting. A null result is normal: the
// setters below have already stored their value, and the next acquireRecognizer applies it.
std::shared_ptr<SpeechRecognizer> SpeechProvider::currentRecognizer()
{
    // Until something has asked for a recognizer, the provider is not read, so a mere settings
    // change does not request one.
    if (!m_container || (!m_recognizerRequested && !m_cachedRecognizer))
        return nullptr;
    QFuture<std::shared_ptr<SpeechRecognizer>> pending = m_container->read(recognizerProvider);
    // A future that is cancelled or ended without a result has nothing to hand out, and calling
    // result() on it would be invalid.
    if (!pending.isFinished() || pending.isCanceled() || pending.resultCount() == 0)
        return nullptr;
    m_cachedRecognizer = pending.result();
    return m_cachedRecognizer;
}

// The value is stored first, so it counts even when no recognizer is ready and the returned future
// is already finished.
QFuture<void> SpeechProvider::setRecognitionDecodeProfile(RealtimeDecodeProfile profile)
{
    m_requestedDecodeProfile = profile;
    if (const std::shared_ptr<SpeechRecognizer> recognizer = currentRecognizer())
        return recognizer->applyDecodeProfile(profile);
    return readyFuture();
}

QFuture<void> SpeechProvider::setRecognitionSuspended(bool suspended)
{
    m_suspended = suspended;
    if (const std::shared_ptr<SpeechRecognizer> recognizer = currentRecognizer())
        return recognizer->applySuspended(suspended);
    return readyFuture();
}

// Wraps startRecognition with error publishing. The failure is both published for the interface
// and rethrown to the caller; a superseded start arrives here as a success.
QFuture<void> SpeechProvider::startListening()
{
    const auto keep = shared_from_this();
    const QFuture<void> started = startRecognition(
        [](const std::shared_ptr<SpeechRecognizer> &recognizer) { return recognizer->enqueueStart(); });
    std::exception_ptr failure;
    try {
        co_await started;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportSpeechFailure(failure);
        std::rethrow_exception(failure);
    }
}

// Callers that arrive during a running start share its future, and their own operation is not run.
QFuture<void> SpeechProvider::startRecognition(StartOperation operation)
{
    if (m_inFlightStart)
        return *m_inFlightStart;
    // The two counters serve different ends: stops and resets also raise the generation to outdate
    // a start, while the serial changes only with a new start and tells whose future
    // m_inFlightStart holds.
    const int generation = ++m_generation;
    const quint64 serial = ++m_startSerial;
    const QFuture<void> start = runStart(serial, generation, std::move(operation));
    // A start that is already finished has passed the reset in runStart. Storing it now would
    // leave it there for good, and every later start would get the old result.
    if (!start.isFinished())
        m_inFlightStart = start;
    return start;
}

QFuture<void> SpeechProvider::runStart(quint64 serial, int generation, StartOperation operation)
{
    const auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const QFuture<void> body = startOpBody(generation, std::move(operation));
        co_await body;
    } catch (...) {
        failure = std::current_exception();
    }
    // After a timed-out stop a newer start may occupy the slot; the serial keeps this late one
    // from clearing it.
    if (m_startSerial == serial)
        m_inFlightStart.reset();
    if (failure)
        std::rethrow_exception(failure);
}

// Runs the operation and connects the session only if no stop or reset came in meanwhile. Example:
// a start with generation 4 is waiting, a stop raises the counter to 5, and the start then returns
// without subscribing or reporting an error.
QFuture<void> SpeechProvider::startOpBody(int generation, StartOperation operation)
{
    const auto keep = shared_from_this();
    const QFuture<std::shared_ptr<SpeechRecognizer>> acquired = acquireRecognizer();
    const std::shared_ptr<SpeechRecognizer> recognizer = co_await acquired;
    std::exception_ptr failure;
    try {
        const QFuture<void> started = operation(recognizer);
        co_await started;
    } catch (...) {
        failure = std::current_exception();
    }
    // A start superseded by a stop or reset ends quietly, whatever happened to it.
    if (m_generation != generation || !m_container)
        co_return;
    if (failure)
        std::rethrow_exception(failure);
    subscribeRecognizer(recognizer, generation);
}

void SpeechProvider::subscribeRecognizer(const std::shared_ptr<SpeechRecognizer> &recognizer, int generation)
{
    if (m_generation != generation)
        return;
    // An operation may finish without the recognizer listening. The exception makes the whole
    // start fail, so listening is never published for a silent recognizer.
    if (recognizer->recognitionState() != SpeechRecognitionState::listening)
        throw StateError(QStringLiteral("语音识别未进入监听状态"));
    // Old connections go first; otherwise a repeated start would deliver each result twice.
    cancelSubscriptions();
    SpeechRecognizer *source = recognizer.get();
    m_resultSubscription.append(
        QObject::connect(source, &SpeechRecognizer::observation, source,
                         [this](const SpeechObservation &observation) { handleObservation(observation); }));
    m_resultSubscription.append(QObject::connect(source, &SpeechRecognizer::observationError, source,
                                                 [this](const QString &message) { reportSpeechError(message); }));
    m_activitySubscriptionOfSession.append(
        QObject::connect(source, &SpeechRecognizer::speechActivity, source, [this](bool active) {
            // The loop runs over a copy, so a listener may add or remove listeners during the
            // call.
            const auto listeners = m_activityListeners;
            for (const auto &entry : listeners)
                entry.second(active);
        }));
    publish(speechRecognitionStateProvider, SpeechRecognitionState::listening);
    publish(speechErrorMessageProvider, std::optional<QString>());
    publish(speechSetupProblemProvider, std::optional<SpeechSetupProblem>());
}

// Starts the stream only, without touching generation, subscriptions or m_inFlightStart. With a
// recognizer of another type it completes without doing anything.
QFuture<void> SpeechProvider::startOnCurrentRecognizer()
{
    const auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const QFuture<std::shared_ptr<SpeechRecognizer>> acquired = acquireRecognizer();
        const std::shared_ptr<SpeechRecognizer> recognizer = co_await acquired;
        if (std::dynamic_pointer_cast<SherpaOnnxRecognizer>(recognizer)) {
            const QFuture<void> started = recognizer->enqueueStart();
            co_await started;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportSpeechFailure(failure);
        std::rethrow_exception(failure);
    }
}

// Raises the generation before anything is awaited, so a start that finishes during the stop can
// no longer subscribe. Returns that start, if there is one, for the caller to wait on.
std::optional<QFuture<void>> SpeechProvider::beginStopGeneration()
{
    ++m_generation;
    return m_inFlightStart;
}

// True means the start has settled and the recognizer can be stopped normally; false means it hung
// and recovery was run instead.
QFuture<bool> SpeechProvider::awaitStartOrRecover(std::optional<QFuture<void>> running)
{
    if (!running)
        co_return true;
    const auto keep = shared_from_this();
    // Remembered before the wait, so that the slot is cleared below only if it still holds the
    // start waited for.
    const quint64 startSerial = m_startSerial;
    bool timedOut = false;
    try {
        const QFuture<void> limited = withTimeout(*running, stopWaitLimitMs, *m_timers);
        co_await limited;
    } catch (const TimeoutError &) {
        // Only a flag is set here, because co_await is not allowed inside a catch block. A start
        // that failed by itself lands in the next handler and counts as settled.
        timedOut = true;
    } catch (...) {
    }
    if (!timedOut)
        co_return true;
    // A start that outlived the stop's limit is given up: later starts must not share it.
    if (m_inFlightStart && m_startSerial == startSerial)
        m_inFlightStart.reset();
    const QFuture<void> recovered = recoverRecognizer();
    co_await recovered;
    co_return false;
}

// Works on the cached recognizer, as acquiring one could wait again. Errors and an overrun of the
// limit are swallowed, so a stop always gets past this point.
QFuture<void> SpeechProvider::recoverRecognizer()
{
    const auto recognizer = std::dynamic_pointer_cast<SherpaOnnxRecognizer>(m_cachedRecognizer);
    if (!recognizer)
        co_return;
    const auto keep = shared_from_this();
    const QFuture<void> recovered =
        ignoringErrors(withTimeout(recognizer->recoverAfterStopTimeout(), recoveryLimitMs, *m_timers));
    co_await recovered;
}

QFuture<void> SpeechProvider::stopRecognition()
{
    return stopBody();
}

QFuture<void> SpeechProvider::stopRecognitionForBackground()
{
    return stopBody();
}

// Order matters: outdate the start, wait for it, then stop the recognizer. Stopping earlier could
// leave a stream that the start opens afterwards.
QFuture<void> SpeechProvider::stopBody()
{
    const auto keep = shared_from_this();
    const std::optional<QFuture<void>> running = beginStopGeneration();
    try {
        const QFuture<bool> settled = awaitStartOrRecover(running);
        const bool startSettled = co_await settled;
        // After a recovery the normal stop is skipped, and after detach there is no container to
        // acquire from.
        if (startSettled && m_container) {
            const QFuture<std::shared_ptr<SpeechRecognizer>> acquired = acquireRecognizer();
            const std::shared_ptr<SpeechRecognizer> recognizer = co_await acquired;
            const QFuture<void> stopped = recognizer->enqueueStop();
            co_await stopped;
        }
    } catch (...) {
        // A stop never fails: whatever went wrong, the session is reset below.
    }
    resetSession();
}

void SpeechProvider::cancelSubscriptions()
{
    disconnectAll(m_resultSubscription);
    disconnectAll(m_activitySubscriptionOfSession);
}

// Returns the session and its published values to the initial state. It does not stop the
// recognizer; stopBody does that beforehand.
void SpeechProvider::resetSession()
{
    ++m_generation;
    cancelSubscriptions();
    publish(speechRecognitionStateProvider, SpeechRecognitionState::idle);
    publish(speechErrorMessageProvider, std::optional<QString>());
    publish(speechSetupProblemProvider, std::optional<SpeechSetupProblem>());
    publish(lastFinalObservationProvider, std::optional<SpeechObservation>());
    publish(recentFinalTextsProvider, QStringList());
    // Also drops the waiting timer, which would otherwise publish a partial of the old session
    // after the reset.
    resetPartialThrottle();
    publish(latestPartialObservationProvider, std::optional<SpeechObservation>());
    publish(partialTextProvider, QString());
    // Without this, the same words spoken right after a restart could be dropped as a repeat.
    m_lastPartialKey.clear();
    m_lastPartialKeyAt.reset();
}

// Does nothing unless a session is active, judged by live subscriptions or a published listening
// state. The flag turns away a nested call made while the reset is publishing.
void SpeechProvider::resetAfterRecognizerRebuild(const QString &reason)
{
    if (!m_container || m_resettingAfterRebuild)
        return;
    const bool listening = m_container->read(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
    if (m_resultSubscription.isEmpty() && !listening)
        return;
    m_resettingAfterRebuild = true;
    logWarning(QStringLiteral("[SpeechProvider] ") + reason +
                   QStringLiteral(" -> resetting active session to idle so the next manual start uses the rebuilt "
                                  "recognizer"),
               providerTag);
    resetSession();
    m_resettingAfterRebuild = false;
}

// Shares a running prewarm in the same way startRecognition shares a start, with a serial of its
// own.
QFuture<void> SpeechProvider::prewarmRecognizer()
{
    if (m_prewarmFuture)
        return *m_prewarmFuture;
    const quint64 serial = ++m_prewarmSerial;
    const QFuture<void> prewarm = prewarmBody(serial);
    if (!prewarm.isFinished())
        m_prewarmFuture = prewarm;
    return prewarm;
}

QFuture<void> SpeechProvider::prewarmBody(quint64 serial)
{
    const auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const QFuture<std::shared_ptr<SpeechRecognizer>> acquired = acquireRecognizer();
        const std::shared_ptr<SpeechRecognizer> recognizer = co_await acquired;
        // The lambda holds the recognizer by shared_ptr, so it stays alive until the queued
        // operation has run.
        const QFuture<void> initialized =
            recognizer->enqueueRecognizerOp([recognizer] { return recognizer->ensureInitialized(); });
        co_await initialized;
        publish(speechRecognitionStateProvider, SpeechRecognitionState::idle);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_prewarmSerial == serial)
        m_prewarmFuture.reset();
    if (failure) {
        reportSpeechFailure(failure);
        std::rethrow_exception(failure);
    }
}

void SpeechProvider::reportSpeechFailure(std::exception_ptr failure)
{
    reportSpeechError(errorText(failure), speechSetupProblemOf(failure));
}

// The setup problem is published before the error state, so whoever reacts to the state already
// finds the matching problem.
void SpeechProvider::reportSpeechError(const QString &errorText, const std::optional<SpeechSetupProblem> &problem)
{
    publish(speechSetupProblemProvider, problem);
    publish(speechRecognitionStateProvider, SpeechRecognitionState::error);
    publish(speechErrorMessageProvider, std::optional<QString>(cutErrorText(errorText)));
}

// Observation listeners get everything unfiltered, including evidence-only results and repeated
// partials. The filters below affect only the published values and the partial listeners.
void SpeechProvider::handleObservation(const SpeechObservation &observation)
{
    const auto observers = m_observationListeners;
    for (const auto &entry : observers)
        entry.second(observation);
    if (observation.evidenceOnly)
        return;
    if (!observation.isFinal) {
        const QString key = recognizerPartialKey(observation);
        if (key.isEmpty())
            return;
        const qint64 now = m_clock->monotonicMicros();
        // The window is measured from the last accepted partial, not from the last repeat, so an
        // unchanged text passes again once the window is over.
        const bool repeat =
            key == m_lastPartialKey && m_lastPartialKeyAt && now - *m_lastPartialKeyAt < partialRepeatWindowMicros;
        if (repeat)
            return;
        m_lastPartialKey = key;
        m_lastPartialKeyAt = now;
        publishPartialThrottled(observation);
        return;
    }
    publish(lastFinalObservationProvider, std::optional<SpeechObservation>(observation));
    if (!observation.text.trimmed().isEmpty() && m_container) {
        QStringList texts = m_container->read(recentFinalTextsProvider);
        // The size is checked before appending: with a, b, c, d, e stored, adding f drops a and
        // leaves b to f.
        const bool full = texts.size() >= 5;
        texts.append(observation.text);
        if (full)
            texts.removeFirst();
        publish(recentFinalTextsProvider, texts);
    }
    // Discards a partial still waiting, so it cannot appear after its final, and lets the first
    // partial of the next utterance go out without delay.
    resetPartialThrottle();
    publish(latestPartialObservationProvider, std::optional<SpeechObservation>());
    m_lastPartialKey.clear();
    m_lastPartialKeyAt.reset();
}

// Publishes at once if the interval has passed, otherwise keeps only the newest partial for a
// timer. The wait counts from the last publication, so a steady flow of partials does not push it
// back.
void SpeechProvider::publishPartialThrottled(const SpeechObservation &observation)
{
    const qint64 intervalMicros = qint64(partialPublishIntervalMs) * 1000;
    const qint64 now = m_clock->monotonicMicros();
    // With no earlier publication the elapsed time counts as unlimited, so the first partial goes
    // straight out.
    const qint64 elapsed = m_lastPublishAt ? now - *m_lastPublishAt : std::numeric_limits<qint64>::max();
    if (!m_publishTimer && elapsed >= intervalMicros) {
        publishPartial(observation);
        return;
    }
    m_pendingPartial = observation;
    m_publishTimer.reset();
    // Zero applies when the timer is due but has not fired yet; the newer partial then replaces
    // the waiting one.
    const qint64 remainingMicros = elapsed >= intervalMicros ? 0 : intervalMicros - elapsed;
    // Rounds up to whole milliseconds so the timer does not fire early: with 69,500 microseconds
    // left, (69,500 + 999) / 1000 gives 70 ms.
    m_publishTimer = m_timers->singleShot(int((remainingMicros + 999) / 1000), [this] { flushPendingPartial(); });
}

void SpeechProvider::flushPendingPartial()
{
    // An existing timer blocks direct publishing in publishPartialThrottled, so it has to be
    // released once it has fired.
    m_publishTimer.reset();
    // Moved into a local first, so a listener that resets the session cannot destroy the
    // observation while it is being delivered.
    std::optional<SpeechObservation> pending = std::exchange(m_pendingPartial, std::nullopt);
    if (pending)
        publishPartial(*pending);
}

// Partial listeners are called from here, so unlike observation listeners they see only the
// throttled flow.
void SpeechProvider::publishPartial(const SpeechObservation &observation)
{
    m_lastPublishAt = m_clock->monotonicMicros();
    publish(latestPartialObservationProvider, std::optional<SpeechObservation>(observation));
    publish(partialTextProvider, observation.text);
    const auto listeners = m_partialListeners;
    for (const auto &entry : listeners)
        entry.second(observation);
}

// Clearing the last publication time as well makes the next partial count as the first one.
void SpeechProvider::resetPartialThrottle()
{
    m_publishTimer.reset();
    m_pendingPartial.reset();
    m_lastPublishAt.reset();
}
