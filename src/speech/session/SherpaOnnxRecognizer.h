#pragma once
// The on-device recogniser: owns the audio recorder, the decode-worker client and the
// prepared model files. Its lifecycle guards against overlapping starts and stops, late
// results of an earlier stream, a stop that hangs and use after disposal.
#include "core/Clock.h"
#include "core/Timers.h"
#include "speech/audio/AudioRecorder.h"
#include "speech/model/SherpaModelPreparation.h"
#include "speech/session/RecognizerWorkerClient.h"
#include "speech/session/SpeechRecognizer.h"

#include <QMetaObject>
#include <functional>
#include <memory>
#include <optional>

// Everything the recogniser takes from the platform, replaceable in tests.
struct SherpaRecognizerEnvironment {
    SherpaModelDescriptor modelDescriptor;
    std::function<QFuture<PreparedSherpaModel>(const SherpaModelDescriptor &)> prepareModel;
    std::function<std::shared_ptr<AudioRecorder>()> createRecorder;
    std::function<std::shared_ptr<RecognizerWorkerClient>()> createWorkerClient;
    std::function<QFuture<bool>()> isLowEndDevice;
    // Limits of recorder stop and cancel during recovery and disposal.
    std::shared_ptr<TimerScheduler> timers;
    // Monotonic stream times and the wall clock of the debug lines.
    std::shared_ptr<Clock> clock;

    // The shipped model, the default microphone, the worker process; isLowEndDevice
    // defaults to false.
    static SherpaRecognizerEnvironment system();
};

// The recorder configuration of every start.
RecordConfig buildRecordConfig(bool autoGain, bool echoCancel, bool noiseSuppress);

class SherpaOnnxRecognizer final : public SpeechRecognizer
{
    Q_OBJECT
public:
    static std::shared_ptr<SherpaOnnxRecognizer> create(QString language, bool echoCancel, bool noiseSuppress,
                                                        bool autoGain, SherpaRecognizerEnvironment environment);
    ~SherpaOnnxRecognizer() override;

    SpeechRecognitionState recognitionState() const override { return m_recognitionState; }
    QFuture<void> ensureInitialized() override;
    QFuture<void> startStream() override;
    QFuture<void> stopStream() override;
    QFuture<void> dispose() override;
    QFuture<void> applyDecodeProfile(RealtimeDecodeProfile profile) override;
    QFuture<void> applySuspended(bool suspended) override;
    bool streamsClosed() const override { return m_streamsClosed; }
    // Run by the speech session when a stop waited too long for a hanging start.
    QFuture<void> recoverAfterStopTimeout();

    QString language() const { return m_language; }
    bool echoCancel() const { return m_echoCancel; }
    bool noiseSuppress() const { return m_noiseSuppress; }
    bool autoGain() const { return m_autoGain; }
    SherpaRecognizerLifecycle lifecycle() const { return m_lifecycle; }
    qint64 streamGeneration() const { return m_streamGeneration; }
    bool isInitialized() const { return m_initialized; }
    bool isDisposed() const { return m_disposed; }
    std::optional<PreparedSherpaModel> preparedModel() const { return m_preparedModel; }
    std::shared_ptr<AudioRecorder> audioRecorder() const { return m_recorder; }
    std::shared_ptr<RecognizerWorkerClient> workerClient() const { return m_workerClient; }

private:
    SherpaOnnxRecognizer(QString language, bool echoCancel, bool noiseSuppress, bool autoGain,
                         SherpaRecognizerEnvironment environment);
    std::shared_ptr<SherpaOnnxRecognizer> self();

    QFuture<void> initializeRecognizer();
    QFuture<void> startStreamBody(qint64 generation);
    QFuture<void> stopCapture();
    QFuture<void> disposeRecognizer();
    QFuture<void> releaseRecorder(std::shared_ptr<AudioRecorder> recorder);
    void subscribeWorker(const std::shared_ptr<RecognizerWorkerClient> &client);
    void adaptPartial(const SherpaPartialMessage &partial);
    void onAudioStreamFailed(const QString &message);
    void onWorkerFailed(const QString &error);
    void cancelAudioSubscription();
    void emitObservationError(const QString &message);

    QString m_language;
    bool m_echoCancel;
    bool m_noiseSuppress;
    bool m_autoGain;
    SherpaRecognizerEnvironment m_env;
    std::shared_ptr<AudioRecorder> m_recorder;
    bool m_streamsClosed = false;
    SpeechRecognitionState m_recognitionState = SpeechRecognitionState::idle;
    SherpaRecognizerLifecycle m_lifecycle = SherpaRecognizerLifecycle::idle;
    qint64 m_streamGeneration = 0;
    bool m_initialized = false;
    bool m_disposed = false;
    bool m_suspended = false;
    std::optional<QFuture<void>> m_initFuture;
    quint64 m_initSerial = 0;
    std::optional<QFuture<void>> m_disposeFuture;
    QList<QMetaObject::Connection> m_audioSubscription;
    QList<QMetaObject::Connection> m_workerSubscriptions;
    std::shared_ptr<RecognizerWorkerClient> m_workerClient;
    std::optional<PreparedSherpaModel> m_preparedModel;
    std::optional<qint64> m_streamStartMonotonicMicros;
};
