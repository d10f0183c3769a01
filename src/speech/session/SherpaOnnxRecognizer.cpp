/*
 * Records microphone audio, streams it to a decode worker and publishes the worker's partials as
 * observations. The first start initialises on demand: permission, then model, then worker. Start,
 * stop, recovery and disposal are coroutines that share the recorder, the worker client and the
 * lifecycle, and each may be overtaken while it waits. They therefore compare m_streamGeneration,
 * m_disposed or the recorder after waiting, and leave the state alone when it is no longer theirs.
 * The generation also serves as the worker's stream id, which lets late partials be told from
 * current ones.
 */
#include "speech/session/SherpaOnnxRecognizer.h"

#include "core/Log.h"
#include "speech/audio/QtAudioRecorder.h"
#include "speech/decoder/DecodeProfileConfig.h"
#include "speech/decoder/SpeechLogTag.h"
#include "speech/session/PartialObservation.h"

namespace {
const QString recognizerTag = QStringLiteral("SherpaOnnxRecognizer");
constexpr int recorderReleaseLimitMs = 500;

// Clearing the list makes a repeated call harmless and lets the list be filled again.
void disconnectEach(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    connections.clear();
}

// Keeps a log entry on one line and short: 100 characters without line breaks become the first 96
// plus "...". Line breaks are replaced first, so the added characters count towards the limit.
QString debugText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    if (shown.size() > 96)
        shown = shown.left(96) + QStringLiteral("...");
    return shown;
}
} // namespace

// The recorder and the worker client are given as factories, not objects, because one recogniser
// may need several: a new recorder after a recovery, a new worker after a failure.
SherpaRecognizerEnvironment SherpaRecognizerEnvironment::system()
{
    SherpaRecognizerEnvironment env;
    env.modelDescriptor = SherpaModelDescriptor::bundled();
    env.prepareModel = &prepareSherpaModel;
    env.createRecorder = [] { return std::make_shared<QtAudioRecorder>(std::make_unique<AudioInputProcessor>()); };
    env.timers = std::make_shared<QtTimerScheduler>();
    env.createWorkerClient = [timers = env.timers] { return std::make_shared<ProcessRecognizerWorkerClient>(timers); };
    env.isLowEndDevice = [] { return readyFuture(false); };
    env.clock = std::make_shared<SystemClock>();
    return env;
}

RecordConfig buildRecordConfig(bool autoGain, bool echoCancel, bool noiseSuppress)
{
    RecordConfig config;
    // Rate and channel count belong to a chain of equal values: the worker is configured for 16000
    // as well, and audioWindowEndMonotonic converts samples to time with the same number.
    config.sampleRate = 16000;
    config.numChannels = 1;
    config.bitRate = 128000;
    config.autoGain = autoGain;
    config.echoCancel = echoCancel;
    config.noiseSuppress = noiseSuppress;
    config.pauseOnInterruption = true;
    config.streamBufferSize = 6400;
    return config;
}

// The object goes straight into a shared_ptr because self(), which the coroutines use to stay
// alive, works only on an object owned by one.
std::shared_ptr<SherpaOnnxRecognizer> SherpaOnnxRecognizer::create(QString language, bool echoCancel,
                                                                   bool noiseSuppress, bool autoGain,
                                                                   SherpaRecognizerEnvironment environment)
{
    return std::shared_ptr<SherpaOnnxRecognizer>(
        new SherpaOnnxRecognizer(std::move(language), echoCancel, noiseSuppress, autoGain, std::move(environment)));
}

SherpaOnnxRecognizer::SherpaOnnxRecognizer(QString language, bool echoCancel, bool noiseSuppress, bool autoGain,
                                           SherpaRecognizerEnvironment environment)
    : m_language(std::move(language)), m_echoCancel(echoCancel), m_noiseSuppress(noiseSuppress), m_autoGain(autoGain),
      m_env(std::move(environment))
{
    // The recorder is needed before any stream, as initialisation asks it for the microphone
    // permission.
    m_recorder = m_env.createRecorder();
}

SherpaOnnxRecognizer::~SherpaOnnxRecognizer()
{
    // The coroutines that touch members hold a shared_ptr to this object, so none of them is
    // waiting when the destructor runs.
    cancelAudioSubscription();
    disconnectEach(m_workerSubscriptions);
}

std::shared_ptr<SherpaOnnxRecognizer> SherpaOnnxRecognizer::self()
{
    return std::static_pointer_cast<SherpaOnnxRecognizer>(shared_from_this());
}

// Callers that arrive while an initialisation is running share its future, so only one worker is
// spawned. After a failure the stored future is dropped and the next call tries again.
QFuture<void> SherpaOnnxRecognizer::ensureInitialized()
{
    if (m_disposed)
        return failedFuture(std::make_exception_ptr(SpeechError(QStringLiteral("Sherpa recognizer already disposed"))));
    if (m_initialized)
        return readyFuture();
    if (m_initFuture)
        return *m_initFuture;
    const QFuture<void> future = initializeRecognizer();
    // A run that ended without waiting is not stored: success is already recorded in
    // m_initialized, and a stored failure would block a retry.
    if (future.isFinished())
        return future;
    m_initFuture = future;
    const quint64 serial = ++m_initSerial;
    // The serial keeps a late callback from clearing the future of a newer run, and the weak
    // pointer keeps the callback from prolonging the recogniser's life.
    whenFinished(future, [weak = std::weak_ptr<SherpaOnnxRecognizer>(self()), serial](QFuture<void>) {
        auto recognizer = weak.lock();
        if (recognizer && recognizer->m_initSerial == serial)
            recognizer->m_initFuture.reset();
    });
    return future;
}

// Runs permission, model and worker in that order, so a refused permission costs neither a model
// preparation nor a process. m_initialized is set only at the very end, which leaves every earlier
// exit open to a retry.
QFuture<void> SherpaOnnxRecognizer::initializeRecognizer()
{
    const auto keep = self();
    const QFuture<bool> permission = m_recorder->hasPermission();
    const bool granted = co_await permission;
    if (!granted) {
        m_lifecycle = SherpaRecognizerLifecycle::error;
        m_recognitionState = SpeechRecognitionState::error;
        throw SpeechError(QStringLiteral("Microphone permission not granted"));
    }

    const QFuture<PreparedSherpaModel> preparation = m_env.prepareModel(m_env.modelDescriptor);
    const PreparedSherpaModel model = co_await preparation;
    m_preparedModel = model;

    const std::shared_ptr<RecognizerWorkerClient> client = m_env.createWorkerClient();
    m_workerClient = client;
    // The error is carried out of the try block because co_await is not allowed inside a catch
    // handler, and the clean-up below has to wait.
    std::exception_ptr failure;
    try {
        const QFuture<bool> lowEndProbe = m_env.isLowEndDevice();
        const bool lowEnd = co_await lowEndProbe;
        const DecodeProfileTuningVariant variant = chooseDecodeTuningVariant(lowEnd);
        if (variant != DecodeProfileTuningVariant::balanced) {
            logDebug(
                QStringLiteral("[解码调参][tuning=%1] device low-end auto-downgrade from balanced (deviceIsLowEnd=%2)")
                    .arg(enumName(variant), lowEnd ? QStringLiteral("true") : QStringLiteral("false")),
                recognizerTag);
        }
        SherpaWorkerInitConfig config;
        config.modelFilePath = model.modelFilePath;
        config.tokensFilePath = model.tokensFilePath;
        config.language = recognizerLanguageCode(m_language);
        config.sampleRate = 16000;
        config.maxBufferSeconds = 8;
        config.initialProfile = RealtimeDecodeProfile::normal;
        config.tuningConfig = decodeTuningForVariant(variant);
        config.debugLifecyclePort = false;
        config.skipRecognizerInitializationForTesting = false;
        const QFuture<void> spawned = client->spawnDecodeWorker(config);
        co_await spawned;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || m_disposed) {
        // The member is cleared only if it still refers to this client; the local pointer keeps
        // the client alive until its disposal has ended.
        if (m_workerClient == client)
            m_workerClient.reset();
        const QFuture<void> disposal = ignoringErrors(client->disposeDecodeWorker(true));
        co_await disposal;
        if (failure)
            std::rethrow_exception(failure);
        co_return; // disposed meanwhile: not initialised, and no error
    }

    subscribeWorker(client);
    m_initialized = true;
    m_recognitionState = SpeechRecognitionState::idle;
    // Clears an earlier failure only. When startStreamBody is the caller the lifecycle is
    // starting, and it must stay so until the stream really runs.
    if (m_lifecycle == SherpaRecognizerLifecycle::error)
        m_lifecycle = SherpaRecognizerLifecycle::idle;
    logDebug(QStringLiteral("Sherpa initialized with model ") + model.modelId, speechTag);
}

void SherpaOnnxRecognizer::subscribeWorker(const std::shared_ptr<RecognizerWorkerClient> &client)
{
    // Old connections go first, so that no partial is delivered twice.
    disconnectEach(m_workerSubscriptions);
    m_workerSubscriptions.append(
        connect(client.get(), &RecognizerWorkerClient::partialReceived, this, &SherpaOnnxRecognizer::adaptPartial));
    m_workerSubscriptions.append(
        connect(client.get(), &RecognizerWorkerClient::speechActivity, this, [this](bool active) {
            if (!m_streamsClosed)
                emit speechActivity(active);
        }));
    m_workerSubscriptions.append(
        connect(client.get(), &RecognizerWorkerClient::workerFailed, this, &SherpaOnnxRecognizer::onWorkerFailed));
}

// Does nothing when already listening, and refuses while a recovery is replacing the recorder. In
// other cases it takes a new generation, which makes a start or stop that is still waiting the
// outdated one: if stream 3 is starting, this call becomes 4 and the run for 3 no longer sets the
// state.
QFuture<void> SherpaOnnxRecognizer::startStream()
{
    if (m_disposed || m_lifecycle == SherpaRecognizerLifecycle::disposed) {
        m_recognitionState = SpeechRecognitionState::error;
        return failedFuture(std::make_exception_ptr(SpeechError(QStringLiteral("Sherpa recognizer already disposed"))));
    }
    if (m_lifecycle == SherpaRecognizerLifecycle::listening)
        return readyFuture();
    if (m_lifecycle == SherpaRecognizerLifecycle::recovering) {
        return failedFuture(std::make_exception_ptr(SpeechError(QStringLiteral(
            "Sherpa recognizer is recovering from a timed-out stop; startStream is blocked until recovery settles"))));
    }
    const qint64 generation = ++m_streamGeneration;
    m_lifecycle = SherpaRecognizerLifecycle::starting;
    return startStreamBody(generation);
}

QFuture<void> SherpaOnnxRecognizer::startStreamBody(qint64 generation)
{
    const auto keep = self();
    std::exception_ptr failure;
    std::shared_ptr<AudioRecorder> startedRecorder;
    try {
        if (!m_initialized) {
            const QFuture<void> init = ensureInitialized();
            co_await init;
        }
        // Disposed while waiting: start nothing; the recogniser stays disposed.
        if (m_disposed || m_streamGeneration != generation)
            co_return;

        // Ends a capture left from an earlier stream, so the recorder is not started while it is
        // still recording.
        const QFuture<void> captureStopped = stopCapture();
        co_await captureStopped;

        const std::shared_ptr<RecognizerWorkerClient> client = m_workerClient;
        const std::shared_ptr<AudioRecorder> recorder = m_recorder;
        // Worker and recorder are both started before either is awaited, so their start-up times
        // overlap. The generation is passed as the stream id that adaptPartial later compares.
        const QFuture<void> workerStarted = client ? client->startWorkerStream(generation) : readyFuture();
        const QFuture<void> recorderStarted =
            recorder->startStream(buildRecordConfig(m_autoGain, m_echoCancel, m_noiseSuppress));
        // The new stream counts as not suspended; a stale true would make applySuspended(true)
        // skip its request as no change.
        m_suspended = false;
        // Both are awaited before either failure counts, so a recorder that did start is
        // known and can be stopped again.
        std::exception_ptr startFailure;
        try {
            co_await recorderStarted;
            startedRecorder = recorder;
        } catch (...) {
            startFailure = std::current_exception();
        }
        // The worker's error is kept only if the recorder reported none, so the recorder's reason
        // takes precedence.
        try {
            co_await workerStarted;
        } catch (...) {
            if (!startFailure)
                startFailure = std::current_exception();
        }
        if (startFailure)
            std::rethrow_exception(startFailure);

        if (m_disposed || m_streamGeneration != generation || m_recorder != recorder) {
            // Superseded (or recovered) while starting: the newer owner of the stream decides.
            if (m_disposed || m_recorder != recorder) {
                // If only the generation has changed, the recorder may already belong to the newer
                // start and is left alone. Here it has no further use, so its capture is ended.
                const QFuture<void> released = ignoringErrors(recorder->stop());
                co_await released;
            }
            co_return;
        }

        // Taken once both sides have started, this is the time that sample 0 stands for when
        // window ends are converted.
        m_streamStartMonotonicMicros = m_env.clock->monotonicMicros();
        cancelAudioSubscription();
        AudioRecorder *source = recorder.get();
        // The client is looked up for each chunk, so audio that arrives after the worker was lost
        // is dropped instead of going to the old client.
        m_audioSubscription.append(connect(source, &AudioRecorder::chunkReady, this, [this](const QByteArray &pcm) {
            if (m_workerClient)
                m_workerClient->sendAudioChunk(pcm);
        }));
        m_audioSubscription.append(
            connect(source, &AudioRecorder::streamFailed, this, &SherpaOnnxRecognizer::onAudioStreamFailed));
        // From here on adaptPartial lets partials through; those that came during the start were
        // dropped.
        m_lifecycle = SherpaRecognizerLifecycle::listening;
        m_recognitionState = SpeechRecognitionState::listening;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    // The clean-up ignores its own errors, so the caller gets the error that made the start fail.
    if (const std::shared_ptr<RecognizerWorkerClient> client = m_workerClient) {
        const QFuture<void> stopped = ignoringErrors(client->stopWorkerStream());
        co_await stopped;
    }
    // Nothing may keep holding the device after a failed start.
    if (startedRecorder) {
        const QFuture<void> released = ignoringErrors(startedRecorder->stop());
        co_await released;
    }
    // A newer start or a disposal has set its own state, which this failure must not overwrite.
    if (m_streamGeneration == generation && !m_disposed) {
        m_lifecycle = SherpaRecognizerLifecycle::error;
        m_recognitionState = SpeechRecognitionState::error;
        m_streamStartMonotonicMicros.reset();
    }
    logError(QStringLiteral("Failed to start Sherpa recognition: ") + errorText(failure), speechTag);
    std::rethrow_exception(failure);
}

// Unsubscribes before stopping, so no chunk reaches the worker while the recorder winds down. The
// recorder itself is kept for the next stream.
QFuture<void> SherpaOnnxRecognizer::stopCapture()
{
    const auto keep = self();
    cancelAudioSubscription();
    const std::shared_ptr<AudioRecorder> recorder = m_recorder;
    if (recorder && recorder->isRecording()) {
        const QFuture<void> stopped = ignoringErrors(recorder->stop());
        co_await stopped;
    }
}

// Returns at once when a stop, a recovery or a disposal is already in charge. Errors are
// swallowed, so a stop that fails still ends in idle if nothing overtook it.
QFuture<void> SherpaOnnxRecognizer::stopStream()
{
    if (m_disposed || m_lifecycle == SherpaRecognizerLifecycle::disposed ||
        m_lifecycle == SherpaRecognizerLifecycle::recovering || m_lifecycle == SherpaRecognizerLifecycle::stopping)
        co_return;
    const auto keep = self();
    const qint64 generation = m_streamGeneration;
    m_lifecycle = SherpaRecognizerLifecycle::stopping;
    try {
        // Capture ends before the worker's stream, so no audio is sent to a stream that is being
        // closed.
        const QFuture<void> captureStopped = stopCapture();
        co_await captureStopped;
        if (const std::shared_ptr<RecognizerWorkerClient> client = m_workerClient) {
            const QFuture<void> stopped = client->stopWorkerStream();
            co_await stopped;
        }
    } catch (...) {
    }
    m_suspended = false;
    // If startStream was called during the waits, for example raising the generation from 3 to 4,
    // the state already belongs to stream 4 and must not go back to idle.
    if (!m_disposed && m_streamGeneration == generation) {
        m_lifecycle = SherpaRecognizerLifecycle::idle;
        m_recognitionState = SpeechRecognitionState::idle;
        m_streamStartMonotonicMicros.reset();
    }
}

// Each wait is limited to 500 ms, so a recorder that hangs holds the caller up for about a second
// at most. cancel() is tried even if stop() failed or ran out of time.
QFuture<void> SherpaOnnxRecognizer::releaseRecorder(std::shared_ptr<AudioRecorder> recorder)
{
    if (!recorder)
        co_return;
    const auto keep = self();
    const std::shared_ptr<TimerScheduler> timers = m_env.timers;
    const QFuture<void> stopped = ignoringErrors(withTimeout(recorder->stop(), recorderReleaseLimitMs, *timers));
    co_await stopped;
    const QFuture<void> cancelled = ignoringErrors(withTimeout(recorder->cancel(), recorderReleaseLimitMs, *timers));
    co_await cancelled;
}

// Gives up the current recorder and puts a new one in its place, while the worker client is kept.
// The recovering state blocks startStream and stopStream until the exchange is done.
QFuture<void> SherpaOnnxRecognizer::recoverAfterStopTimeout()
{
    if (m_disposed || m_lifecycle == SherpaRecognizerLifecycle::disposed)
        co_return;
    const auto keep = self();
    m_lifecycle = SherpaRecognizerLifecycle::recovering;
    resetOperationChain();
    // A start still hanging must not take the stream over once it resumes.
    ++m_streamGeneration;
    cancelAudioSubscription();
    const std::shared_ptr<AudioRecorder> old = m_recorder;
    const QFuture<void> released = releaseRecorder(old);
    co_await released;
    if (old) {
        const QFuture<void> disposed = ignoringErrors(old->dispose());
        co_await disposed;
    }
    if (m_disposed)
        co_return;
    // Replacing the recorder also tells a start that still waits on the old one that it has lost
    // it, and that start then stops the old one itself.
    m_recorder = m_env.createRecorder();
    m_suspended = false;
    // A worker failure during the waits sets the lifecycle to error, and that must not be covered
    // up by idle.
    if (m_lifecycle == SherpaRecognizerLifecycle::recovering) {
        m_lifecycle = SherpaRecognizerLifecycle::idle;
        m_recognitionState = SpeechRecognitionState::idle;
    }
}

QFuture<void> SherpaOnnxRecognizer::dispose()
{
    // Repeated calls share one future, so the teardown runs once and each caller waits for its
    // end.
    if (!m_disposeFuture)
        m_disposeFuture = disposeRecognizer();
    return *m_disposeFuture;
}

QFuture<void> SherpaOnnxRecognizer::disposeRecognizer()
{
    const auto keep = self();
    // Both marks are set before the first wait, so operations that resume meanwhile see them and
    // back out.
    m_disposed = true;
    m_lifecycle = SherpaRecognizerLifecycle::disposed;
    resetOperationChain();
    // A running initialisation is awaited first: it finds m_disposed set and disposes the worker
    // it has just spawned.
    if (m_initFuture) {
        const QFuture<void> init = ignoringErrors(*m_initFuture);
        co_await init;
    }
    cancelAudioSubscription();
    disconnectEach(m_workerSubscriptions);
    const std::shared_ptr<AudioRecorder> recorder = m_recorder;
    const QFuture<void> released = releaseRecorder(recorder);
    co_await released;
    // Taking the client out of the member stops further requests and audio from reaching it during
    // its disposal.
    if (const std::shared_ptr<RecognizerWorkerClient> client = std::exchange(m_workerClient, nullptr)) {
        const QFuture<void> workerDisposed = ignoringErrors(client->disposeDecodeWorker(true));
        co_await workerDisposed;
    }
    std::exception_ptr recorderFailure;
    try {
        if (recorder) {
            const QFuture<void> disposed = recorder->dispose();
            co_await disposed;
        }
    } catch (...) {
        recorderFailure = std::current_exception();
    }
    // The failure is logged and not passed on, so the disposal still completes and the steps below
    // run.
    if (recorderFailure)
        logError(QStringLiteral("Failed to dispose Sherpa audio recorder: ") + errorText(recorderFailure), speechTag);
    m_initialized = false;
    m_recognitionState = SpeechRecognitionState::idle;
    m_streamsClosed = true;
}

// Without a worker the profile is not remembered; a worker spawned later begins with the normal
// profile.
QFuture<void> SherpaOnnxRecognizer::applyDecodeProfile(RealtimeDecodeProfile profile)
{
    if (!m_workerClient)
        return readyFuture();
    return m_workerClient->setWorkerDecodeProfile(profile);
}

// The flag is set before the worker has answered, so a second call with the same value returns at
// once without waiting for the first.
QFuture<void> SherpaOnnxRecognizer::applySuspended(bool suspended)
{
    if (suspended == m_suspended)
        return readyFuture();
    m_suspended = suspended;
    if (!m_workerClient)
        return readyFuture();
    return m_workerClient->setWorkerSuspended(suspended);
}

// Lets a partial through only while listening and only if its stream id equals the current
// generation; one from stream 3 that arrives during stream 4 is dropped. This runs before any
// conversion, because m_streamStartMonotonicMicros belongs to the current stream.
void SherpaOnnxRecognizer::adaptPartial(const SherpaPartialMessage &partial)
{
    if (m_disposed || m_lifecycle != SherpaRecognizerLifecycle::listening || partial.streamId != m_streamGeneration) {
        logDebug(QStringLiteral("Sherpa partial dropped as stale/late result: streamId=%1 vs session=%2 lifecycle=%3")
                     .arg(partial.streamId)
                     .arg(m_streamGeneration)
                     .arg(enumName(m_lifecycle)),
                 speechTag);
        return;
    }
    const qint64 received = m_env.clock->monotonicMicros();
    const std::optional<SpeechObservation> observation = buildPartialObservation(
        partial, received, audioWindowEndMonotonic(m_streamStartMonotonicMicros, partial.audioWindowEndSample));
    if (!observation) {
        logDebug(QStringLiteral("Sherpa partial dropped as empty after adapt"), speechTag);
        return;
    }
    if (debugLinesWanted()) {
        const QDateTime now = m_env.clock->now();
        // The clock's milliseconds are raised to microseconds for the subtraction: 5,000 ms
        // against a timestamp of 4,750,000 µs gives an age of 250 ms.
        const qint64 ageMs = (now.toMSecsSinceEpoch() * 1000 - observation->timestamp.microsSinceEpoch()) / 1000;
        logDebug(QStringLiteral("Sherpa partial adapted len=%1 sourceAge=%2ms text=\"%3\"")
                     .arg(observation->text.size())
                     .arg(ageMs)
                     .arg(debugText(observation->text)),
                 speechTag);
    }
    if (!m_streamsClosed)
        emit this->observation(*observation);
}

void SherpaOnnxRecognizer::onAudioStreamFailed(const QString &message)
{
    m_recognitionState = SpeechRecognitionState::error;
    emitObservationError(message);
}

// Tears down at once what the lost worker leaves behind, without waiting for the disposals. Taking
// the client out of the member makes a second failure report return at the check above it.
void SherpaOnnxRecognizer::onWorkerFailed(const QString &error)
{
    if (m_disposed || !m_workerClient)
        return;
    // The worker is gone: capture stops, and the next start builds a new worker.
    logError(QStringLiteral("Sherpa decode worker failed: ") + error, speechTag);
    const std::shared_ptr<RecognizerWorkerClient> client = std::exchange(m_workerClient, nullptr);
    disconnectEach(m_workerSubscriptions);
    // This is what sends the next startStream through ensureInitialized again.
    m_initialized = false;
    cancelAudioSubscription();
    if (m_recorder && m_recorder->isRecording())
        ignoringErrors(m_recorder->stop());
    // The client lives until its disposal has finished.
    whenFinished(client->disposeDecodeWorker(true), [client](QFuture<void>) {});
    // Read before the lifecycle is overwritten below. A worker lost while idle is not reported as
    // an observation error, as no stream was affected.
    const bool wasActive =
        m_lifecycle == SherpaRecognizerLifecycle::listening || m_lifecycle == SherpaRecognizerLifecycle::starting;
    // A start that is still waiting finds its generation outdated and does not switch to listening
    // without a worker.
    ++m_streamGeneration;
    m_streamStartMonotonicMicros.reset();
    m_lifecycle = SherpaRecognizerLifecycle::error;
    m_recognitionState = SpeechRecognitionState::error;
    if (wasActive)
        emitObservationError(error);
}

void SherpaOnnxRecognizer::emitObservationError(const QString &message)
{
    // Once the disposal has completed, errors are no longer sent to listeners.
    if (!m_streamsClosed)
        emit observationError(message);
}

void SherpaOnnxRecognizer::cancelAudioSubscription()
{
    disconnectEach(m_audioSubscription);
}
