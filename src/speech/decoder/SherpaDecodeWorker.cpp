#include "speech/decoder/SherpaDecodeWorker.h"

#include "core/Log.h"
#include "core/VariantValues.h"
#include "speech/decoder/SpeechLogTag.h"

#include <QCborArray>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

const VariantReader &reader()
{
    static const VariantReader messages([](const QString &key, ValueKind expected, const QVariant &value) {
        throw SpeechWorkerError(QStringLiteral("Invalid value for '%1': expected %2, got %3")
                                    .arg(key, VariantReader::describe(expected), QLatin1String(value.typeName())));
    });
    return messages;
}

std::optional<qint64> optionalInt(const QVariantMap &map, const QString &key)
{
    return reader().optionalInteger(map, key);
}

std::optional<bool> optionalBool(const QVariantMap &map, const QString &key)
{
    return reader().optionalBool(map, key);
}

std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    return reader().optionalText(map, key);
}

QString requiredText(const QVariantMap &map, const QString &key)
{
    return reader().text(map, key);
}

QString logText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    if (escaped.size() > 96)
        escaped = escaped.left(96) + QStringLiteral("...");
    return escaped;
}

} // namespace

DecodeScheduleDecision decideDecodeSchedule(const DecodeScheduleInputs &in, const DecodeProfileConfig &config)
{
    DecodeScheduleDecision d;
    d.trigger = in.pendingTrigger;
    d.quickDue = in.bufferedSamples >= config.quickMinDecodeSamples && in.newSinceQuick >= config.quickMinNewSamples &&
                 (in.forceQuick || in.pendingTrigger.has_value());
    d.slowDue = in.speechActive && in.highCostEligible && in.bufferedSamples >= config.slowMinDecodeSamples &&
                in.newSinceSlow >= config.slowMinNewSamples && in.sinceLastSlowUs >= config.slowDecodeIntervalUs;
    d.idleDue = in.idleEligible && in.bufferedSamples >= config.idleContextSamples &&
                in.idleNew >= config.idleMinNewSamples && in.sinceLastIdleUs >= config.idleDecodeIntervalUs;
    if (d.quickDue) {
        d.kind = SherpaDecodeScheduleKind::quick;
        d.contextSamples = config.quickContextSamples;
    } else if (d.idleDue) {
        d.kind = SherpaDecodeScheduleKind::idle;
        d.contextSamples = config.idleContextSamples;
    } else if (d.slowDue) {
        d.kind = SherpaDecodeScheduleKind::slow;
        d.contextSamples = config.slowContextSamples;
    }
    d.consumedOnDemand = d.kind == SherpaDecodeScheduleKind::quick && in.pendingTrigger.has_value();
    return d;
}

SpeechObservationOrigin observationOriginFor(qint64 contextSamples, int sampleRate, bool speechActive,
                                             std::optional<qint64> sinceLastSpeechUs)
{
    if (speechActive)
        return SpeechObservationOrigin::active;
    if (!sinceLastSpeechUs || contextSamples <= 0 || sampleRate <= 0)
        return SpeechObservationOrigin::idle;
    const qint64 windowUs = std::min<qint64>(contextSamples * 1000000 / sampleRate, 1800000);
    return std::max<qint64>(*sinceLastSpeechUs, 0) <= windowUs ? SpeechObservationOrigin::trailingSpeech
                                                               : SpeechObservationOrigin::idle;
}

SherpaDecodeWorker::SherpaDecodeWorker(SherpaWorkerHost &host, std::shared_ptr<OfflineRecognizerBackend> backend)
    : m_host(host), m_backend(std::move(backend))
{
    m_vad.configure(m_profile, m_profileConfig.silenceHoldUs);
}

SherpaDecodeWorker::~SherpaDecodeWorker() = default;

void SherpaDecodeWorker::sendReady()
{
    QCborMap ready;
    ready.insert(QStringLiteral("type"), QStringLiteral("ready"));
    ready.insert(QStringLiteral("sendPort"), QStringLiteral("stdin"));
    m_host.sendMessage(ready);
}

void SherpaDecodeWorker::handleMessage(const QVariantMap &message)
{
    if (m_disposed)
        return; // the command port is closed
    std::optional<qint64> requestId;
    QString type;
    try {
        type = requiredText(message, QStringLiteral("type"));
        requestId = optionalInt(message, QStringLiteral("requestId"));
        const QVariant rawPayload = message.value(QStringLiteral("payload"));
        if (!isAbsentValue(rawPayload) && rawPayload.typeId() != QMetaType::QVariantMap)
            reader().wrongType(QStringLiteral("payload"), ValueKind::map, rawPayload);
        static const QStringList known = {"init", "start",  "chunk", "setSuspended", "setDecodeProfile",
                                          "stop", "dispose"};
        // A caller that waits for a reply to an unknown request hears so at once, not at its time-out.
        if (!known.contains(type) && !requestId)
            return; // nobody waits for it
        if (!known.contains(type))
            throw std::invalid_argument(("Unknown request type: " + type).toStdString());
        dispatch(type, rawPayload.toMap());
        if (type != QLatin1String("chunk")) {
            QCborMap reply;
            reply.insert(QStringLiteral("type"), QStringLiteral("result"));
            reply.insert(QStringLiteral("requestId"), requestId ? QCborValue(*requestId) : QCborValue(nullptr));
            reply.insert(QStringLiteral("result"), true);
            m_host.sendMessage(reply);
        }
    } catch (const std::exception &error) {
        if (requestId) {
            QCborMap reply;
            reply.insert(QStringLiteral("type"), QStringLiteral("error"));
            reply.insert(QStringLiteral("requestId"), *requestId);
            reply.insert(QStringLiteral("message"), QString::fromUtf8(error.what()));
            m_host.sendMessage(reply);
        } else {
            logWarning(QStringLiteral("Sherpa worker request failed: ") + QString::fromUtf8(error.what()), speechTag);
        }
    }
    drainMicrotasks();
}

void SherpaDecodeWorker::tick()
{
    if (m_disposed)
        return;
    attemptDecode(false);
    drainMicrotasks();
}

void SherpaDecodeWorker::dispatch(const QString &type, const QVariantMap &payload)
{
    if (type == QLatin1String("init"))
        init(payload);
    else if (type == QLatin1String("start"))
        start(payload);
    else if (type == QLatin1String("chunk"))
        ingestChunk(payload);
    else if (type == QLatin1String("setSuspended"))
        setSuspended(payload);
    else if (type == QLatin1String("setDecodeProfile"))
        setDecodeProfile(payload);
    else if (type == QLatin1String("stop"))
        stop();
    else if (type == QLatin1String("dispose"))
        dispose();
}

void SherpaDecodeWorker::init(const QVariantMap &payload)
{
    // The debug port of a process worker is the client itself: any non-null value enables it.
    m_debugPort = !isAbsentValue(payload.value(QStringLiteral("debugLifecyclePort"))) &&
                  payload.value(QStringLiteral("debugLifecyclePort")) != QVariant(false);
    m_skipRecognizer = optionalBool(payload, QStringLiteral("skipRecognizerInitializationForTesting")).value_or(false);
    if (const auto rate = optionalInt(payload, QStringLiteral("sampleRate")))
        m_sampleRate = int(*rate);
    if (const auto seconds = optionalInt(payload, QStringLiteral("maxBufferSeconds")))
        m_maxBufferSeconds = int(*seconds);
    m_buffer = AudioRingBuffer(std::max<qint64>(qint64(m_maxBufferSeconds) * m_sampleRate, 0));
    m_profile =
        optionalText(payload, QStringLiteral("initialProfile")).value_or(QString()) == QLatin1String("responsive")
            ? RealtimeDecodeProfile::responsive
            : RealtimeDecodeProfile::normal;
    m_tuning = decodeTuningFromValue(payload.value(QStringLiteral("tuningConfig")));
    m_profileConfig = profileConfigFor(m_profile, m_tuning);
    logCadence();
    m_vad.configure(m_profile, m_profileConfig.silenceHoldUs);
    if (m_skipRecognizer)
        return;

    OfflineRecognizerSettings settings;
    settings.modelFilePath = requiredText(payload, QStringLiteral("modelFilePath"));
    settings.tokensFilePath = requiredText(payload, QStringLiteral("tokensFilePath"));
    settings.language = requiredText(payload, QStringLiteral("language"));
    settings.sampleRate = m_sampleRate;
    if (!m_backend)
        throw SpeechWorkerError(QString::fromLatin1(speechLibraryNotBoundError));
    m_backend->bind();
    m_recognizer.reset();
    m_recognizer = m_backend->create(settings);
}

void SherpaDecodeWorker::start(const QVariantMap &payload)
{
    m_streamId = optionalInt(payload, QStringLiteral("streamId")).value_or(1);
    resetStreamState();
    m_running = true;
    restartTickTimer();
}

void SherpaDecodeWorker::ingestChunk(const QVariantMap &payload)
{
    if (!m_running)
        return;
    const QVariant data = payload.value(QStringLiteral("data"));
    if (isAbsentValue(data))
        return;
    if (data.typeId() != QMetaType::QByteArray)
        reader().wrongType(QStringLiteral("data"), ValueKind::bytes, data);
    const QByteArray bytes = data.toByteArray();

    // 16-bit little-endian samples; an odd trailing byte waits for the next chunk so a
    // sample split across two chunks stays whole.
    const qint64 available = qint64(bytes.size()) + (m_carryByte ? 1 : 0);
    std::vector<float> samples(static_cast<size_t>(available / 2));
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData());
    qint64 offset = 0;
    size_t index = 0;
    if (m_carryByte && bytes.size() > 0) {
        const quint16 value = quint16(static_cast<unsigned char>(*m_carryByte)) | quint16(raw[0]) << 8;
        samples[index++] = float(qint16(value)) / 32768.0f;
        offset = 1;
        m_carryByte.reset();
    }
    for (; offset + 1 < bytes.size(); offset += 2) {
        const quint16 value = quint16(raw[offset]) | quint16(raw[offset + 1]) << 8;
        samples[index++] = float(qint16(value)) / 32768.0f;
    }
    if (offset < bytes.size())
        m_carryByte = char(raw[offset]);
    samples.resize(index);
    const qint64 n = qint64(samples.size());

    m_totalReceived += n;
    m_buffer.append(samples);
    m_newSinceQuick += n;
    m_newSinceSlow += n;
    const qint64 now = m_host.steadyMicros();
    const bool wasActive = m_vad.isSpeechActive(now);
    const bool speech = m_vad.updateVoiceActivity(samples.data(), n, now);
    if (speech && !wasActive) {
        offerTrigger(SherpaOnDemandQuickTrigger::burst);
        sendDebug(QStringLiteral("onDemandRequested"), QStringLiteral("trigger"), QStringLiteral("burst"));
        if (m_buffer.size() >= m_profileConfig.quickMinDecodeSamples &&
            m_newSinceQuick >= m_profileConfig.quickMinNewSamples)
            attemptDecode(true);
    }
    if (!m_vad.isSpeechActive(now) || m_vad.isInBackoff(now))
        m_idleNew += n;
    else
        m_idleNew = 0;
}

void SherpaDecodeWorker::setSuspended(const QVariantMap &payload)
{
    m_suspended = optionalBool(payload, QStringLiteral("suspended")).value_or(false);
    if (m_suspended || !m_running || !m_buffer.hasAudio())
        return;
    offerTrigger(SherpaOnDemandQuickTrigger::resume);
    sendDebug(QStringLiteral("onDemandRequested"), QStringLiteral("trigger"), QStringLiteral("resume"));
    attemptDecode(true);
}

void SherpaDecodeWorker::setDecodeProfile(const QVariantMap &payload)
{
    const QVariant raw = payload.value(QStringLiteral("profile"));
    const RealtimeDecodeProfile next =
        raw.typeId() == QMetaType::QString && raw.toString() == QLatin1String("responsive")
            ? RealtimeDecodeProfile::responsive
            : RealtimeDecodeProfile::normal;
    if (next == m_profile)
        return;
    logDebug(QStringLiteral("Sherpa decode profile change ") + enumName(m_profile) + QStringLiteral(" -> ") +
                 enumName(next),
             speechTag);
    m_profile = next;
    m_profileConfig = profileConfigFor(m_profile, m_tuning);
    logCadence();
    m_vad.configure(m_profile, m_profileConfig.silenceHoldUs);
    if (!m_running || m_suspended || !m_buffer.hasAudio())
        return;
    restartTickTimer();
    if (m_profile == RealtimeDecodeProfile::responsive) {
        offerTrigger(SherpaOnDemandQuickTrigger::profile);
        sendDebug(QStringLiteral("onDemandRequested"), QStringLiteral("trigger"), QStringLiteral("profile"));
        attemptDecode(true);
    } else {
        attemptDecode(false);
    }
}

void SherpaDecodeWorker::stop()
{
    m_running = false;
    m_host.cancelTickTimer();
    resetStreamState();
}

void SherpaDecodeWorker::dispose()
{
    stop();
    m_recognizer.reset();
    if (m_debugPort)
        m_host.sendDebugMessage(QCborValue(QStringLiteral("dispose")));
    m_disposed = true;
}

void SherpaDecodeWorker::resetStreamState()
{
    m_buffer.clear();
    m_newSinceQuick = 0;
    m_newSinceSlow = 0;
    m_idleNew = 0;
    m_totalReceived = 0;
    m_observationSequence = 0;
    m_decodeInFlight = false;
    m_suspended = false;
    m_lastText.clear();
    m_lastTextEnd = -1;
    m_lastQuickUs = 0;
    m_lastSlowUs = 0;
    m_lastIdleUs = 0;
    m_vad.reset();
    m_pendingTrigger.reset();
    m_lastSlowCursor.reset();
    m_rerunRequested = false;
    m_lastDeferredTrigger.reset();
    m_carryByte.reset();
}

void SherpaDecodeWorker::restartTickTimer()
{
    m_host.cancelTickTimer();
    m_host.startTickTimer(m_profileConfig.tickIntervalUs);
}

void SherpaDecodeWorker::offerTrigger(SherpaOnDemandQuickTrigger trigger)
{
    if (!m_pendingTrigger ||
        (*m_pendingTrigger == SherpaOnDemandQuickTrigger::burst && trigger != SherpaOnDemandQuickTrigger::burst))
        m_pendingTrigger = trigger;
}

void SherpaDecodeWorker::sendDebug(const QString &kind, const QString &key, const QString &value)
{
    if (!m_debugPort)
        return;
    QCborMap message;
    message.insert(QStringLiteral("kind"), kind);
    message.insert(key, value);
    m_host.sendDebugMessage(message);
}

void SherpaDecodeWorker::attemptDecode(bool forceQuick)
{
    if (m_decodeInFlight) {
        m_rerunRequested = true;
        return;
    }
    if (!m_running || m_suspended || !m_recognizer) {
        if (m_pendingTrigger)
            sendDebug(QStringLiteral("decodeEarlyReturn"), QStringLiteral("pending"), enumName(*m_pendingTrigger));
        return;
    }

    const qint64 now = m_host.steadyMicros();
    const bool speechActive = m_vad.isSpeechActive(now);
    const bool highCost = m_vad.isHighCostEligible(now, forceQuick);
    DecodeScheduleInputs inputs;
    inputs.bufferedSamples = m_buffer.size();
    inputs.newSinceQuick = m_newSinceQuick;
    inputs.newSinceSlow = m_newSinceSlow;
    inputs.idleNew = m_idleNew;
    inputs.sinceLastSlowUs = now - m_lastSlowUs;
    inputs.sinceLastIdleUs = now - m_lastIdleUs;
    inputs.forceQuick = forceQuick;
    inputs.pendingTrigger = m_pendingTrigger;
    inputs.speechActive = speechActive;
    inputs.highCostEligible = highCost;
    inputs.idleEligible = m_vad.isIdleEligible(now);
    const DecodeScheduleDecision decision = decideDecodeSchedule(inputs, m_profileConfig);

    if (decision.kind == SherpaDecodeScheduleKind::none) {
        if (m_pendingTrigger && m_pendingTrigger != m_lastDeferredTrigger) {
            m_lastDeferredTrigger = m_pendingTrigger;
            logSchedule(decision, forceQuick, speechActive, highCost, QStringLiteral("deferred"));
            sendDebug(QStringLiteral("deferredDiagnostic"), QStringLiteral("trigger"), enumName(*m_pendingTrigger));
        }
        return;
    }
    bool slowCursorSet = false;
    if (decision.kind == SherpaDecodeScheduleKind::slow) {
        if (m_lastSlowCursor == m_totalReceived) {
            logSchedule(decision, forceQuick, speechActive, highCost, QStringLiteral("duplicate-cursor"));
            return;
        }
        m_lastSlowCursor = m_totalReceived;
        slowCursorSet = true;
    }

    const SpeechObservationOrigin origin =
        observationOriginFor(decision.contextSamples, m_sampleRate, speechActive, m_vad.timeSinceLastSpeechUs(now));
    logSchedule(decision, forceQuick, speechActive, highCost, QStringLiteral("run"));
    m_decodeInFlight = true;

    switch (decision.kind) {
    case SherpaDecodeScheduleKind::idle:
        m_idleNew = 0;
        m_lastIdleUs = now;
        break;
    case SherpaDecodeScheduleKind::quick:
        m_newSinceQuick = 0;
        m_lastQuickUs = now;
        if (decision.consumedOnDemand) {
            m_pendingTrigger.reset();
            m_lastDeferredTrigger.reset();
        }
        break;
    case SherpaDecodeScheduleKind::slow:
        m_newSinceSlow = 0;
        m_lastSlowUs = now;
        m_newSinceQuick = 0;
        m_lastQuickUs = now;
        break;
    case SherpaDecodeScheduleKind::none:
        break;
    }

    try {
        const std::vector<float> samples = m_buffer.readLatest(decision.contextSamples);
        AudioWindow window;
        window.endSample = m_totalReceived;
        window.startSample = std::max<qint64>(window.endSample - qint64(samples.size()), 0);
        const qint64 decodeStart = m_host.steadyMicros();
        const QString text = m_recognizer->decode(samples, m_sampleRate).trimmed();
        const qint64 durationUs = m_host.steadyMicros() - decodeStart;

        const bool empty = text.isEmpty();
        const bool duplicate = !empty && text == m_lastText;
        const qint64 extra = m_lastText.size() - text.size();
        const bool shorterPrefix = !empty && !duplicate && m_lastText.startsWith(text) && extra >= 1 && extra <= 6;
        if (empty || duplicate || shorterPrefix) {
            logSchedule(decision, forceQuick, speechActive, highCost,
                        empty       ? QStringLiteral("empty")
                        : duplicate ? QStringLiteral("duplicate")
                                    : QStringLiteral("shorter-prefix"),
                        text);
            m_vad.recordDecodeOutcome(now, false, empty);
            if (duplicate && m_lastTextEnd >= 0 && window.endSample - m_lastTextEnd >= 5600) {
                m_lastTextEnd = window.endSample;
                ++m_observationSequence;
                sendPartial(text, m_host.wallClockMicros(), speechActive, decision, origin, window, durationUs, true);
            }
            QCborMap vad;
            vad.insert(QStringLiteral("type"), QStringLiteral("vad"));
            vad.insert(QStringLiteral("speechActive"), speechActive);
            m_host.sendMessage(vad);
        } else {
            logSchedule(decision, forceQuick, speechActive, highCost, QStringLiteral("run"), text);
            m_vad.recordDecodeOutcome(now, true, false);
            m_lastText = text;
            m_lastTextEnd = window.endSample;
            ++m_observationSequence;
            sendPartial(text, m_host.wallClockMicros(), speechActive, decision, origin, window, durationUs, false);
        }
    } catch (const std::exception &error) {
        if (slowCursorSet && m_lastSlowCursor == m_totalReceived)
            m_lastSlowCursor.reset();
        logWarning(QStringLiteral("Sherpa worker decode failed: ") + QString::fromUtf8(error.what()), speechTag);
    }

    m_decodeInFlight = false;
    const bool rerun = m_rerunRequested;
    m_rerunRequested = false;
    if (rerun && m_running && !m_suspended && m_recognizer)
        m_microtasks.push_back([this] { attemptDecode(false); });
}

void SherpaDecodeWorker::sendPartial(const QString &text, qint64 nowUs, bool speechActive,
                                     const DecodeScheduleDecision &decision, SpeechObservationOrigin origin,
                                     const AudioWindow &window, qint64 durationUs, bool evidenceOnly)
{
    QCborMap partial;
    partial.insert(QStringLiteral("type"), QStringLiteral("partial"));
    partial.insert(QStringLiteral("text"), text);
    partial.insert(QStringLiteral("emittedAtMicros"), nowUs);
    partial.insert(QStringLiteral("speechActive"), speechActive);
    partial.insert(QStringLiteral("usedIdleDecode"), decision.kind == SherpaDecodeScheduleKind::idle);
    partial.insert(QStringLiteral("contextSamples"), decision.contextSamples);
    partial.insert(QStringLiteral("observationOrigin"), enumName(origin));
    partial.insert(QStringLiteral("audioWindowStartSample"), window.startSample);
    partial.insert(QStringLiteral("audioWindowEndSample"), window.endSample);
    partial.insert(QStringLiteral("decodeDurationMicros"), durationUs);
    partial.insert(QStringLiteral("streamId"), m_streamId);
    partial.insert(QStringLiteral("observationSequence"), m_observationSequence);
    partial.insert(QStringLiteral("decodeProfile"), enumName(m_profile));
    partial.insert(QStringLiteral("decodeKind"), enumName(decision.kind));
    if (evidenceOnly)
        partial.insert(QStringLiteral("evidenceOnly"), true);
    m_host.sendMessage(partial);
}

void SherpaDecodeWorker::logCadence()
{
    logDebug(
        QStringLiteral("Sherpa cadence requested=baseline profile=%1 slowIntervalMs=%2 slowContextSamples=%3 tickMs=%4")
            .arg(enumName(m_profile))
            .arg(m_profileConfig.slowDecodeIntervalUs / 1000)
            .arg(m_profileConfig.slowContextSamples)
            .arg(m_profileConfig.tickIntervalUs / 1000),
        speechTag);
}

void SherpaDecodeWorker::logSchedule(const DecodeScheduleDecision &decision, bool forceQuick, bool speechActive,
                                     bool highCost, const QString &outcome, const std::optional<QString> &text)
{
    const VadSnapshot vad = m_vad.snapshot();
    QString line = QStringLiteral("Sherpa decode profile=") + enumName(m_profile) + QStringLiteral(" sched=") +
                   enumName(m_quickSchedule) + QStringLiteral(" onDemand=") +
                   (m_pendingTrigger ? enumName(*m_pendingTrigger) : QStringLiteral("none")) +
                   QStringLiteral(" forceQuick=") + boolText(forceQuick) + QStringLiteral(" speechActive=") +
                   boolText(speechActive) + QStringLiteral(" highCost=") + boolText(highCost) +
                   QStringLiteral(" quickDue=") + boolText(decision.quickDue) + QStringLiteral(" slowDue=") +
                   boolText(decision.slowDue) + QStringLiteral(" idleDue=") + boolText(decision.idleDue) +
                   QStringLiteral(" context=") + QString::number(decision.contextSamples) + QStringLiteral(" peak=") +
                   QString::number(vad.peak, 'f', 4) + QStringLiteral(" rms=") + QString::number(vad.rms, 'f', 4) +
                   QStringLiteral(" noisePeak=") + QString::number(vad.noisePeak, 'f', 4) +
                   QStringLiteral(" noiseRms=") + QString::number(vad.noiseRms, 'f', 4) +
                   QStringLiteral(" speechBurst=") + boolText(vad.speechBurst) + QStringLiteral("  outcome=") + outcome;
    if (text)
        line += QStringLiteral(" text=\"") + logText(*text) + QLatin1Char('"');
    logDebug(line, speechTag);
}

void SherpaDecodeWorker::drainMicrotasks()
{
    while (!m_microtasks.empty()) {
        auto task = std::move(m_microtasks.front());
        m_microtasks.pop_front();
        task();
    }
}
