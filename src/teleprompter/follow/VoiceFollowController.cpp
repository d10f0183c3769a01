#include "teleprompter/follow/VoiceFollowController.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "language/TextPreprocessor.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/DictionaryLoads.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowPositions.h"
#include "teleprompter/follow/ScriptLoadErrors.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

QString sessionIdFor(qint64 sessionEpoch)
{
    return QStringLiteral("teleprompter-session-%1").arg(sessionEpoch);
}
} // namespace

const Provider<std::shared_ptr<VoiceFollowController>> voiceFollowControllerProvider(
    [](ProviderRef &ref) {
        std::shared_ptr<VoiceFollowController> controller = VoiceFollowController::create(ref.container());
        const std::weak_ptr<VoiceFollowController> weak = controller;
        ref.listen(speechRecognitionStateProvider,
                   [weak](const SpeechRecognitionState &previous, const SpeechRecognitionState &next) {
                       if (const auto c = weak.lock())
                           c->onListeningStateChanged(previous, next);
                   });
        ref.onDispose([controller] { controller->dispose(); });
        return controller;
    },
    "voiceFollowControllerProvider");

std::shared_ptr<VoiceFollowController> VoiceFollowController::create(ProviderContainer &container)
{
    std::shared_ptr<VoiceFollowController> controller(new VoiceFollowController(container));
    const std::weak_ptr<VoiceFollowController> weak = controller;
    controller->m_speech->addObservationListener(controller.get(), [weak](const SpeechObservation &observation) {
        if (const auto c = weak.lock())
            c->ingestObservationForAlignment(observation);
    });
    // Both loads run once per process; the load path waits for them.
    startDictionaryLoads(container);
    return controller;
}

VoiceFollowController::VoiceFollowController(ProviderContainer &container)
    : m_container(&container), m_speech(container.read(speechProvider)), m_clock(container.read(speechClockProvider)),
      m_timers(container.read(speechTimerSchedulerProvider)),
      m_actorEnvironment(container.read(alignmentActorEnvironmentProvider))
{
    m_constructedAtMicros = m_clock->monotonicMicros();
    logDebug(QStringLiteral("[构建指纹] ") + QString::fromLatin1(buildFingerprint), teleprompterLogTag);
}

VoiceFollowController::~VoiceFollowController()
{
    dispose();
}

void VoiceFollowController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_speech->removeObservationListener(this);
    if (m_shadowLedger) {
        disposeObservationLedger(*m_shadowLedger);
        m_shadowLedger.reset();
    }
    if (m_actorClient)
        retireClient(std::exchange(m_actorClient, nullptr));
    m_autoNormalFallbackTimer.reset();
    m_flushTimer.reset();
    m_resumeTimer.reset();
}

qint64 VoiceFollowController::nowMicros() const
{
    // Converting the local wall time costs microseconds (a time-zone lookup each time), and a
    // reply asks several times: the wall clock is read again after 100 ms of monotonic time.
    const qint64 monotonic = m_clock->monotonicMicros();
    if (!m_wallReadAt || monotonic < m_wallReadAt->second || monotonic - m_wallReadAt->second >= 100'000) {
        m_wallReadAt = std::pair<qint64, qint64>{m_clock->now().toMSecsSinceEpoch() * 1000, monotonic};
        return m_wallReadAt->first;
    }
    return m_wallReadAt->first + (monotonic - m_wallReadAt->second);
}

bool VoiceFollowController::isEnglishSpeech() const
{
    return get(effectiveSpeechLanguageProvider) == QLatin1String("en-US");
}

QString VoiceFollowController::sessionId() const
{
    return sessionIdFor(m_sessionEpoch);
}

ShadowLedgerIdentity VoiceFollowController::shadowIdentity() const
{
    return ShadowLedgerIdentity{m_shadowLedger.get(), m_sessionEpoch, m_scriptRevision, m_alignmentEpoch};
}

bool VoiceFollowController::isCurrent(qint64 sessionEpoch, qint64 scriptRevision, qint64 alignmentEpoch) const
{
    return !m_disposed && m_sessionEpoch == sessionEpoch && m_scriptRevision == scriptRevision &&
           m_alignmentEpoch == alignmentEpoch;
}

qint64 VoiceFollowController::initialPredictedLead(qint64 textLength)
{
    return ::initialPredictedLead(textLength, isEnglishSpeech());
}

std::shared_ptr<AlignmentActorClient>
VoiceFollowController::createClient(const ScriptContent &content, std::shared_ptr<const AlignmentLanguagePack> pack)
{
    // The failure callback is bound to this controller and to the client it belongs to.
    auto identity = std::make_shared<const AlignmentActorClient *>(nullptr);
    const std::weak_ptr<VoiceFollowController> weak = weak_from_this();
    std::shared_ptr<AlignmentActorClient> client = createAlignmentActorClient(
        *m_container, content, std::move(pack),
        [weak, identity](const AlignmentActorUnavailable &failure) {
            if (const auto controller = weak.lock())
                controller->onAlignmentActorUnavailable(*identity, failure);
        },
        m_actorEnvironment);
    *identity = client.get();
    return client;
}

void VoiceFollowController::retireClient(std::shared_ptr<AlignmentActorClient> client)
{
    if (!client)
        return;
    client->closeActor();
    m_retiredClients.push_back(std::move(client));
    if (m_retiredClients.size() > 1)
        return; // a release is already queued
    const std::weak_ptr<VoiceFollowController> weak = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            if (const auto controller = weak.lock())
                controller->m_retiredClients.clear();
        },
        Qt::QueuedConnection);
}

QFuture<void> VoiceFollowController::loadScriptForAlignment(QString rawText)
{
    const std::shared_ptr<VoiceFollowController> self = shared_from_this();
    const QString text = rawText;
    const qint64 g = m_sessionEpoch;
    const qint64 l = m_scriptRevision;
    const qint64 m = m_alignmentEpoch;
    logDebug(QStringLiteral("[加载文稿] 开始加载，长度: %1").arg(text.size()), teleprompterLogTag);

    const std::shared_ptr<CmuDictProvider> cmu = get(cmuDictionaryProvider);
    const std::shared_ptr<JapaneseDictProvider> japanese = get(japaneseDictionaryProvider);
    const auto dictionaryFlags = [&] {
        return QStringLiteral("cmuLoaded=%1, jaLoaded=%2")
            .arg(boolText(cmu->words().has_value()),
                 boolText(japanese->words().has_value() && japanese->kanji().has_value()));
    };
    logDebug(QStringLiteral("[加载文稿] 检查字典状态: ") + dictionaryFlags(), teleprompterLogTag);
    const QFuture<void> englishLoaded = cmu->loadCmuDict();
    const QFuture<void> japaneseLoaded = japanese->loadJapaneseLexicon();
    co_await englishLoaded;
    co_await japaneseLoaded;
    if (m_disposed)
        throw SessionChangedError(); // the container may be gone
    logDebug(QStringLiteral("[加载文稿] 字典加载完成: ") + dictionaryFlags(), teleprompterLogTag);

    const PreprocessedScript prepared = textPreprocessorProvider().preprocessScriptText(text);
    const ScriptContent content = prepared.content;
    logDebug(QStringLiteral("[加载文稿] 预处理完成，字符数: %1, 字词数: %2")
                 .arg(content.rawText.size())
                 .arg(scriptWordCount(content)),
             teleprompterLogTag);
    const std::shared_ptr<const AlignmentLanguagePack> pack =
        get(scriptLanguagePackProvider)(*m_container, content.rawText);
    std::shared_ptr<AlignmentActorClient> client = createClient(content, pack);

    if (!pack->supportsScript(content.rawText) || !pack->supportsUnits(client->compiledScript().units)) {
        client->closeActor();
        throw UnsupportedReadingsError(pack->typeName());
    }

    const auto unchanged = [&] { return isCurrent(g, l, m) && !client->failure(); };
    try {
        const QFuture<ActorDone> started = client->ensureActorStarted();
        co_await started;
        const QFuture<AlignmentActorReply> begun = client->beginActorSession(sessionIdFor(g), l + 1, m + 1);
        co_await begun;
        if (!unchanged())
            throw SessionChangedError();
    } catch (...) {
        client->closeActor();
        throw;
    }

    if (m_actorClient)
        retireClient(std::exchange(m_actorClient, nullptr)); // closing never fails here
    if (!unchanged()) {
        client->closeActor();
        throw SessionChangedError();
    }

    // Install, with no wait in between.
    set(preparedScriptProvider, std::optional<ScriptContent>(content));
    m_scriptRevision = l + 1;
    m_alignmentEpoch = m + 1;
    if (!m_shadowLedger)
        m_shadowLedger = std::make_unique<ObservationLedger>();
    m_actorClient = client;
    m_recoveryAttempts = 0;
    set(alignmentActorHealthProvider, AlignmentActorHealth::ready);
    m_lastLedgerRevision = -1;
    beginShadowLedgerSession(shadowIdentity(), AlignmentControlEvent(ReloadControlEvent{}));
    set(preparedAlignmentScriptProvider, std::optional<LineSpacingInfo>(prepared.lineSpacing));
    const qint64 n = content.rawText.size();
    const VisualFocusState initial{0, 0, initialPredictedLead(n), n};
    set(alignmentFocusProvider, initial);
    publishVisualFocus(initial, VisualFocusUpdateSource::resetOrScriptChange);
    resetFollowRuntime();
    m_currentViewport.reset();
    setHighlightsActivated(false);
    logDebug(QStringLiteral("[加载文稿] 完成"), teleprompterLogTag);
}

int VoiceFollowController::resetAlignmentSession()
{
    ++m_sessionEpoch;
    m_recoveryAttempts = 0;
    if (!m_disposed)
        set(alignmentActorHealthProvider, AlignmentActorHealth::idle);
    std::shared_ptr<AlignmentActorClient> previous = std::exchange(m_actorClient, nullptr);
    m_pendingActorRequests.clear(); // the futures run on
    retireClient(std::move(previous));
    if (m_shadowLedger)
        disposeObservationLedger(*m_shadowLedger);
    m_shadowLedger = std::make_unique<ObservationLedger>();
    m_scriptRevision = 0;
    m_alignmentEpoch = m_sessionEpoch;
    m_lastLedgerRevision = -1;
    m_consecutiveFailures = 0;
    m_stableAdvanceCount = 0;
    beginShadowLedgerSession(shadowIdentity());
    return int(m_sessionEpoch);
}

QFuture<void> VoiceFollowController::sendAlignmentControl(std::shared_ptr<AlignmentActorClient> client,
                                                          AlignmentControlEvent event, qint64 charIndex)
{
    const std::shared_ptr<VoiceFollowController> self = shared_from_this();
    try {
        const QFuture<AlignmentActorReply> sent =
            client->sendEpochControl(sessionId(), m_scriptRevision, m_alignmentEpoch, charIndex, event);
        const AlignmentActorReply reply = co_await sent;
        if (m_disposed || client != m_actorClient)
            co_return;
        if (reply.sessionId != sessionId() || reply.scriptRevision != m_scriptRevision ||
            reply.alignmentEpoch != m_alignmentEpoch)
            co_return;
        applyAlignmentResult(reply, false);
    } catch (...) {
        if (m_disposed || client != m_actorClient)
            co_return;
        logWarning(QStringLiteral("[AlignmentV2][cutover] actor control rejected: ") +
                       errorText(std::current_exception()),
                   teleprompterLogTag);
    }
}

void VoiceFollowController::onAlignmentActorUnavailable(const AlignmentActorClient *client,
                                                        const AlignmentActorUnavailable &failure)
{
    if (m_disposed || !m_actorClient || client != m_actorClient.get())
        return;
    developerLog(QStringLiteral("actor unavailable: ") + alignmentActorFailureReasonName(failure.reason()),
                 QString::fromLatin1(developerLogName), 1000);
    trackActorRequest(recoverAlignmentActor(m_actorClient));
}

QFuture<void> VoiceFollowController::recoverAlignmentActor(std::shared_ptr<AlignmentActorClient> failed)
{
    const std::shared_ptr<VoiceFollowController> self = shared_from_this();
    if (m_disposed || failed != m_actorClient)
        co_return;
    m_actorClient.reset();
    const qint64 d = ++m_alignmentEpoch;
    const qint64 e = m_sessionEpoch;
    const qint64 f = m_scriptRevision;
    const qint64 anchor = committedFocus().lockedCharIndex;
    beginShadowLedgerSession(shadowIdentity(),
                             AlignmentControlEvent(ResetControlEvent{QStringLiteral("actor_failure")}));

    if (m_recoveryAttempts >= 1) {
        set(alignmentActorHealthProvider, AlignmentActorHealth::failed);
        retireClient(failed);
        co_return;
    }
    ++m_recoveryAttempts;
    set(alignmentActorHealthProvider, AlignmentActorHealth::recovering);
    retireClient(failed);
    if (m_disposed || m_sessionEpoch != e || m_scriptRevision != f)
        co_return;

    std::shared_ptr<AlignmentActorClient> replacement = createClient(failed->scriptContent(), failed->languagePack());
    const auto stillOurs = [&] {
        return !m_disposed && m_sessionEpoch == e && m_scriptRevision == f && !m_actorClient;
    };
    bool threw = false;
    try {
        const QFuture<ActorDone> started = replacement->ensureActorStarted();
        co_await started;
        const QFuture<AlignmentActorReply> begun = replacement->beginActorSession(sessionIdFor(e), f, d);
        co_await begun;
        const QFuture<AlignmentActorReply> anchored = replacement->sendEpochControl(
            sessionIdFor(e), f, d, anchor, AlignmentControlEvent(ManualAnchorControlEvent{anchor}));
        co_await anchored;
    } catch (...) {
        threw = true;
    }
    if (!threw && stillOurs() && m_alignmentEpoch == d && !replacement->failure()) {
        m_actorClient = replacement;
        m_lastLedgerRevision = -1;
        m_consecutiveFailures = 0;
        m_stableAdvanceCount = 0;
        set(alignmentActorHealthProvider, AlignmentActorHealth::ready);
        developerLog(QStringLiteral("actor recovered at confirmed checkpoint"), QString::fromLatin1(developerLogName));
        co_return;
    }
    retireClient(replacement);
    if (stillOurs()) {
        set(alignmentActorHealthProvider, AlignmentActorHealth::failed);
        if (threw)
            developerLog(QStringLiteral("actor recovery failed"), QString::fromLatin1(developerLogName), 2000);
    }
}

void VoiceFollowController::trackActorRequest(const QFuture<void> &request)
{
    if (request.isFinished())
        return;
    const quint64 tag = m_nextRequestTag++;
    m_pendingActorRequests.emplace(tag, request);
    const std::weak_ptr<VoiceFollowController> weak = weak_from_this();
    whenFinished(request, [weak, tag](const QFuture<void> &) {
        if (const auto controller = weak.lock())
            controller->m_pendingActorRequests.erase(tag);
    });
}

QFuture<void> VoiceFollowController::clearTeardownWhenDone(QFuture<void> chain, quint64 serial)
{
    const std::shared_ptr<VoiceFollowController> self = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await chain;
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_teardownSerial == serial)
        m_teardownChain.reset();
    if (failure)
        std::rethrow_exception(failure);
}

namespace {
QFuture<void> afterIgnoringErrors(QFuture<void> previous, QFuture<void> next)
{
    const auto pending = ignoringErrors(previous);
    co_await pending;
    co_await next;
}
} // namespace

void VoiceFollowController::chainTeardown(const QFuture<void> &work)
{
    const QFuture<void> chained = m_teardownChain ? afterIgnoringErrors(*m_teardownChain, work) : work;
    const quint64 serial = ++m_teardownSerial;
    m_teardownChain = clearTeardownWhenDone(chained, serial);
}

QFuture<void> VoiceFollowController::awaitPendingTeardown()
{
    return m_teardownChain ? ignoringErrors(*m_teardownChain) : readyFuture();
}

void VoiceFollowController::onListeningStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next)
{
    if (previous == next || m_disposed)
        return;
    const bool wasListening = previous == SpeechRecognitionState::listening;
    const bool isListening = next == SpeechRecognitionState::listening;
    if (wasListening != isListening) {
        m_speechRateAnchorAt.reset();
        m_speechRateAnchorIndex.reset();
    }
    if (isListening && !wasListening)
        setHighlightsActivated(true);
}

void VoiceFollowController::resetFollowRuntime()
{
    m_flushTimer.reset();
    m_resumeTimer.reset();
    m_stagedFocus.reset();
    m_lastFocusTraceKey.reset();
    m_consecutiveFailures = 0;
    m_stableAdvanceCount = 0;
    m_vadActive = false;
    m_vadChangedAt = 0;
    m_vadSignalSeen = false;
    get(speechRateProvider)->resetSpeechRateTracker();
    m_speechRateAnchorAt.reset();
    m_speechRateAnchorIndex.reset();
    refreshSpeechRateStats();
    setManualViewportPending(false);
    setAutoFollowSuspended(false);
    m_autoNormalFallbackTimer.reset();
    m_lastPartialAt = 0;
    m_englishMatchBoostUntil = 0;
    m_partialActivityBoostUntil = 0;
}
