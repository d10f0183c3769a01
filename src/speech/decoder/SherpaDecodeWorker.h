#pragma once
// The decode worker: keeps the latest audio, classes chunks with the voice-activity
// detector, and on its tick (or on demand) re-decodes a quick, slow or idle window of
// the newest audio, sending each new text as a "partial". Single-threaded: the host
// hands it one message or tick at a time; it knows nothing of the transport.
#include "speech/decoder/AudioRingBuffer.h"
#include "speech/decoder/DecodeProfileConfig.h"
#include "speech/decoder/EnergyVoiceActivityDetector.h"
#include "speech/decoder/OfflineSpeechRecognizer.h"
#include "speech/decoder/SpeechEnums.h"

#include <QCborMap>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// What the worker needs of the world around it.
class SherpaWorkerHost
{
public:
    virtual ~SherpaWorkerHost() = default;
    virtual void sendMessage(const QCborMap &message) = 0;
    virtual void sendDebugMessage(const QCborValue &message) = 0;
    // Wall clock, microseconds since the epoch: only for emittedAtMicros.
    virtual qint64 wallClockMicros() = 0;
    // Monotonic clock for every interval (voice activity, decode cadence, decode durations):
    // a step of the system clock must not stall or hurry decoding.
    virtual qint64 steadyMicros() = 0;
    virtual void startTickTimer(qint64 periodUs) = 0;
    virtual void cancelTickTimer() = 0;
};

struct DecodeScheduleDecision {
    bool quickDue = false;
    bool slowDue = false;
    bool idleDue = false;
    SherpaDecodeScheduleKind kind = SherpaDecodeScheduleKind::none;
    bool consumedOnDemand = false;
    qint64 contextSamples = 0;
    std::optional<SherpaOnDemandQuickTrigger> trigger;
};

struct AudioWindow {
    qint64 startSample = 0;
    qint64 endSample = 0;
};

// Inputs of one schedule decision; pure so it can be checked on its own.
struct DecodeScheduleInputs {
    qint64 bufferedSamples = 0;
    qint64 newSinceQuick = 0;
    qint64 newSinceSlow = 0;
    qint64 idleNew = 0;
    qint64 sinceLastSlowUs = 0;
    qint64 sinceLastIdleUs = 0;
    bool forceQuick = false;
    std::optional<SherpaOnDemandQuickTrigger> pendingTrigger;
    bool speechActive = false;
    bool highCostEligible = false;
    bool idleEligible = false;
};

DecodeScheduleDecision decideDecodeSchedule(const DecodeScheduleInputs &in, const DecodeProfileConfig &config);

SpeechObservationOrigin observationOriginFor(qint64 contextSamples, int sampleRate, bool speechActive,
                                             std::optional<qint64> sinceLastSpeechUs);

class SherpaDecodeWorker
{
public:
    SherpaDecodeWorker(SherpaWorkerHost &host, std::shared_ptr<OfflineRecognizerBackend> backend);
    ~SherpaDecodeWorker();

    // The first message of every worker.
    void sendReady();
    // The command dispatcher: one request (a map with "type", "requestId", "payload").
    void handleMessage(const QVariantMap &message);
    // One period of the tick timer.
    void tick();

    bool isDisposed() const { return m_disposed; }
    bool isRunning() const { return m_running; }
    bool isSuspended() const { return m_suspended; }
    bool hasRecognizer() const { return m_recognizer != nullptr; }
    RealtimeDecodeProfile profile() const { return m_profile; }
    const DecodeProfileConfig &profileConfig() const { return m_profileConfig; }
    const DecodeTuningConfig &tuning() const { return m_tuning; }
    const AudioRingBuffer &buffer() const { return m_buffer; }
    const EnergyVoiceActivityDetector &voiceActivity() const { return m_vad; }
    qint64 totalReceived() const { return m_totalReceived; }
    std::optional<SherpaOnDemandQuickTrigger> pendingTrigger() const { return m_pendingTrigger; }
    int sampleRate() const { return m_sampleRate; }

private:
    void dispatch(const QString &type, const QVariantMap &payload);
    void init(const QVariantMap &payload);
    void start(const QVariantMap &payload);
    void ingestChunk(const QVariantMap &payload);
    void setSuspended(const QVariantMap &payload);
    void setDecodeProfile(const QVariantMap &payload);
    void stop();
    void dispose();
    void resetStreamState();
    void restartTickTimer();

    void attemptDecode(bool forceQuick);
    void offerTrigger(SherpaOnDemandQuickTrigger trigger);
    void sendDebug(const QString &kind, const QString &key, const QString &value);
    void logCadence();
    void logSchedule(const DecodeScheduleDecision &decision, bool forceQuick, bool speechActive, bool highCost,
                     const QString &outcome, const std::optional<QString> &text = std::nullopt);
    void sendPartial(const QString &text, qint64 nowUs, bool speechActive, const DecodeScheduleDecision &decision,
                     SpeechObservationOrigin origin, const AudioWindow &window, qint64 durationUs, bool evidenceOnly);
    void drainMicrotasks();

    SherpaWorkerHost &m_host;
    std::shared_ptr<OfflineRecognizerBackend> m_backend;
    std::unique_ptr<OfflineSpeechRecognizer> m_recognizer;
    AudioRingBuffer m_buffer{128000};
    bool m_debugPort = false;
    bool m_skipRecognizer = false;
    bool m_running = false;
    bool m_suspended = false;
    bool m_decodeInFlight = false;
    bool m_disposed = false;
    int m_sampleRate = 16000;
    int m_maxBufferSeconds = 8;
    qint64 m_newSinceQuick = 0;
    qint64 m_newSinceSlow = 0;
    qint64 m_idleNew = 0;
    qint64 m_totalReceived = 0;
    qint64 m_observationSequence = 0;
    qint64 m_streamId = 1;
    QString m_lastText;
    qint64 m_lastTextEnd = -1;
    qint64 m_lastQuickUs = 0;
    qint64 m_lastSlowUs = 0;
    qint64 m_lastIdleUs = 0;
    EnergyVoiceActivityDetector m_vad;
    RealtimeDecodeProfile m_profile = RealtimeDecodeProfile::normal;
    DecodeTuningConfig m_tuning;
    DecodeProfileConfig m_profileConfig = DecodeProfileConfig::defaultNormal();
    SherpaQuickScheduleVariant m_quickSchedule = SherpaQuickScheduleVariant::onDemandOnly;
    std::optional<SherpaOnDemandQuickTrigger> m_pendingTrigger;
    std::optional<qint64> m_lastSlowCursor;
    bool m_rerunRequested = false;
    std::optional<SherpaOnDemandQuickTrigger> m_lastDeferredTrigger;
    // A byte left over from an odd-sized chunk; joined with the next chunk's first byte.
    std::optional<char> m_carryByte;
    std::deque<std::function<void()>> m_microtasks;
};
