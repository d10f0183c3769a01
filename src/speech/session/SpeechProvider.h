#pragma once
// The speech session controller: the one object through which the app uses speech
// recognition. It starts and stops the current recogniser through its operation chain, fans
// results out to listeners and publishes the recognition state, the error text and the
// partial text (repeats within 180 ms dropped, at most one partial per 24 ms).
#include "core/Clock.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "speech/SpeechObservation.h"
#include "speech/decoder/SpeechEnums.h"
#include "speech/session/SpeechRecognizer.h"
#include "speech/session/SpeechSetupProblem.h"

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

extern const StateProvider<SpeechRecognitionState> speechRecognitionStateProvider;
extern const StateProvider<std::optional<QString>> speechErrorMessageProvider;
extern const StateProvider<QString> partialTextProvider;
extern const StateProvider<std::optional<SpeechObservation>> latestPartialObservationProvider;
extern const StateProvider<std::optional<SpeechObservation>> lastFinalObservationProvider;
extern const StateProvider<QStringList> recentFinalTextsProvider;
// What the user has to fix, while the last failure was a missing speech model or input device.
extern const StateProvider<std::optional<SpeechSetupProblem>> speechSetupProblemProvider;

// The error's text without a leading "Type: " part, trimmed, cut to 80 characters.
QString cutErrorText(const QString &errorText);
// text || alternates joined by "|" || phrases joined by "|", trimmed.
QString recognizerPartialKey(const SpeechObservation &observation);

class SpeechProvider : public std::enable_shared_from_this<SpeechProvider>
{
public:
    using ObservationListener = std::function<void(const SpeechObservation &observation)>;
    using ActivityListener = std::function<void(bool active)>;

    static constexpr int partialPublishIntervalMs = 24;
    static constexpr qint64 partialRepeatWindowMicros = 180'000;
    static constexpr int stopWaitLimitMs = 3000;
    static constexpr int recoveryLimitMs = 3000;

    SpeechProvider(ProviderContainer &container, std::shared_ptr<Clock> clock, std::shared_ptr<TimerScheduler> timers);
    ~SpeechProvider();

    // Listener sets keyed by owner: adding under the same key replaces the entry.
    void addObservationListener(const void *key, ObservationListener listener);
    void removeObservationListener(const void *key);
    void addPartialListener(const void *key, ObservationListener listener);
    void removePartialListener(const void *key);
    void addSpeechActivityListener(const void *key, ActivityListener listener);
    void removeSpeechActivityListener(const void *key);

    QFuture<std::shared_ptr<SpeechRecognizer>> acquireRecognizer();
    std::shared_ptr<SpeechRecognizer> currentRecognizer();
    QFuture<void> setRecognitionDecodeProfile(RealtimeDecodeProfile profile);
    QFuture<void> setRecognitionSuspended(bool suspended);

    QFuture<void> startListening();
    using StartOperation = std::function<QFuture<void>(const std::shared_ptr<SpeechRecognizer> &)>;
    // Single flight: a call while a start runs returns that start.
    QFuture<void> startRecognition(StartOperation operation);
    // Starts capture early without subscribing or touching the published state.
    QFuture<void> startOnCurrentRecognizer();

    // Never fails; always ends with the session reset.
    QFuture<void> stopRecognition();
    QFuture<void> stopRecognitionForBackground();
    void resetSession();
    void resetAfterRecognizerRebuild(const QString &reason);
    QFuture<void> prewarmRecognizer();
    void reportSpeechError(const QString &errorText, const std::optional<SpeechSetupProblem> &problem = std::nullopt);
    // The error's text, and what the user has to fix when the failure says so.
    void reportSpeechFailure(std::exception_ptr failure);
    void setSpeechErrorState(const QString &errorText) { reportSpeechError(errorText); }
    void setSpeechErrorState(std::exception_ptr failure) { reportSpeechFailure(failure); }

    // Building blocks of the teleprompter's guarded stop.
    std::optional<QFuture<void>> beginStopGeneration();
    QFuture<bool> awaitStartOrRecover(std::optional<QFuture<void>> running);
    QFuture<void> recoverRecognizer();

    int generation() const { return m_generation; }
    bool hasActiveSubscription() const { return !m_resultSubscription.isEmpty(); }
    RealtimeDecodeProfile requestedDecodeProfile() const { return m_requestedDecodeProfile; }
    bool suspended() const { return m_suspended; }

    // The speech session's part of the provider container's disposal.
    void detach();

private:
    template<class P, class T>
    void publish(const P &provider, T value);
    QFuture<void> runStart(quint64 serial, int generation, StartOperation operation);
    QFuture<void> startOpBody(int generation, StartOperation operation);
    void subscribeRecognizer(const std::shared_ptr<SpeechRecognizer> &recognizer, int generation);
    QFuture<void> stopBody();
    QFuture<void> prewarmBody(quint64 serial);
    void cancelSubscriptions();
    void handleObservation(const SpeechObservation &observation);
    void publishPartialThrottled(const SpeechObservation &observation);
    void flushPendingPartial();
    void publishPartial(const SpeechObservation &observation);
    void resetPartialThrottle();

    ProviderContainer *m_container;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerScheduler> m_timers;
    QList<QMetaObject::Connection> m_resultSubscription;
    QList<QMetaObject::Connection> m_activitySubscriptionOfSession;
    std::optional<QFuture<void>> m_prewarmFuture;
    quint64 m_prewarmSerial = 0;
    QString m_lastPartialKey;
    std::optional<qint64> m_lastPartialKeyAt; // none: the epoch
    std::unique_ptr<Timer> m_publishTimer;
    std::optional<SpeechObservation> m_pendingPartial;
    std::optional<qint64> m_lastPublishAt; // none: the epoch
    QList<std::pair<const void *, ObservationListener>> m_observationListeners;
    QList<std::pair<const void *, ObservationListener>> m_partialListeners;
    QList<std::pair<const void *, ActivityListener>> m_activityListeners;
    std::shared_ptr<SpeechRecognizer> m_cachedRecognizer;
    bool m_recognizerRequested = false;
    bool m_suspended = false;
    RealtimeDecodeProfile m_requestedDecodeProfile = RealtimeDecodeProfile::normal;
    bool m_resettingAfterRebuild = false;
    int m_generation = 0;
    std::optional<QFuture<void>> m_inFlightStart;
    quint64 m_startSerial = 0;
};

extern const Provider<std::shared_ptr<SpeechProvider>> speechProvider;
// While watched, resets a listening session when the effective speech language changes.
extern const Provider<bool> effectiveSpeechLanguageWatcher;
