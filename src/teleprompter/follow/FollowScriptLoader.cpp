/*
 * Loads a script into the voice follow and replaces its alignment actor when that fails. A load
 * waits for the dictionaries, preprocesses the text, picks a language pack, compiles, starts an
 * actor session and only then installs the client, script and initial focus together. Each wait
 * can let the session move on, so the epochs noted at the start are compared again afterwards, and
 * a load that is no longer wanted closes its client and throws. Recovery builds a second client
 * from the failed one's compiled script and anchors it at the committed character. Both share the
 * single client slot in FollowSession.
 */
#include "teleprompter/follow/FollowScriptLoader.h"

#include "core/Log.h"
#include "language/TextPreprocessor.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "teleprompter/follow/FocusPublisher.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowPositions.h"
#include "teleprompter/follow/FollowRuntimeReset.h"
#include "teleprompter/follow/FollowSession.h"
#include "teleprompter/follow/FollowViewport.h"
#include "teleprompter/follow/ScriptLoadErrors.h"

#include <QScopeGuard>

FollowScriptLoader::FollowScriptLoader(ProviderContainer &container, AlignmentActorClientEnvironment actorEnvironment,
                                       std::shared_ptr<CmuDictProvider> englishDictionary,
                                       std::shared_ptr<JapaneseDictProvider> japaneseDictionary,
                                       ScriptLanguagePackChooser chooseLanguagePack,
                                       std::shared_ptr<FollowSession> session, std::shared_ptr<FocusPublisher> focus,
                                       std::shared_ptr<FollowViewport> viewport,
                                       std::shared_ptr<FollowRuntimeReset> runtime)
    : m_container(&container), m_actorEnvironment(std::move(actorEnvironment)),
      m_englishDictionary(std::move(englishDictionary)), m_japaneseDictionary(std::move(japaneseDictionary)),
      m_chooseLanguagePack(std::move(chooseLanguagePack)), m_session(std::move(session)), m_focus(std::move(focus)),
      m_viewport(std::move(viewport)), m_runtime(std::move(runtime))
{
}

void FollowScriptLoader::setHealth(AlignmentActorHealth health)
{
    m_container->notifier(alignmentActorHealthProvider)->setState(health);
}

std::shared_ptr<AlignmentActorClient>
FollowScriptLoader::createClient(const ScriptContent &content, std::shared_ptr<const AlignmentLanguagePack> pack)
{
    // The failure callback is bound to this loader and to the client it belongs to.
    auto identity = std::make_shared<const AlignmentActorClient *>(nullptr);
    // A weak pointer, so that a client outliving the loader neither keeps it alive nor calls into
    // a destroyed one.
    const std::weak_ptr<FollowScriptLoader> weak = weak_from_this();
    // The holder stays null until the client exists; a failure reported before then matches no
    // installed client and is ignored by onAlignmentActorUnavailable.
    std::shared_ptr<AlignmentActorClient> client = createAlignmentActorClient(
        *m_container, content, std::move(pack),
        [weak, identity](const AlignmentActorUnavailable &failure) {
            if (const auto loader = weak.lock())
                loader->onAlignmentActorUnavailable(*identity, failure);
        },
        m_actorEnvironment);
    *identity = client.get();
    return client;
}

QFuture<void> FollowScriptLoader::loadScriptForAlignment(QString rawText, ScriptLoadWatch watch)
{
    // Keeps the loader alive across the waits, even when its owner lets go of it meanwhile.
    const std::shared_ptr<FollowScriptLoader> self = shared_from_this();
    const QString text = rawText;
    // The identity this load started from. The new script takes the next revision and alignment
    // epoch, so revision 3 and epoch 7 install as 4 and 8.
    const qint64 g = m_session->sessionEpoch();
    const qint64 l = m_session->scriptRevision();
    const qint64 m = m_session->alignmentEpoch();
    logDebug(QStringLiteral("[加载文稿] 开始加载，长度: %1").arg(text.size()), teleprompterLogTag);

    const std::shared_ptr<CmuDictProvider> cmu = m_englishDictionary;
    const std::shared_ptr<JapaneseDictProvider> japanese = m_japaneseDictionary;
    const auto dictionaryFlags = [&] {
        return QStringLiteral("cmuLoaded=%1, jaLoaded=%2")
            .arg(boolText(cmu->words().has_value()),
                 boolText(japanese->words().has_value() && japanese->kanji().has_value()));
    };
    logDebug(QStringLiteral("[加载文稿] 检查字典状态: ") + dictionaryFlags(), teleprompterLogTag);
    // Both loads are started before either is awaited, so the second does not have to wait for the
    // first to finish.
    const QFuture<void> englishLoaded = cmu->loadCmuDict();
    const QFuture<void> japaneseLoaded = japanese->loadJapaneseLexicon();
    co_await englishLoaded;
    co_await japaneseLoaded;
    // A watch without a stillWanted callback counts as always wanted.
    const auto wanted = [&] { return !watch.stillWanted || watch.stillWanted(); };
    if (m_session->isDisposed() || m_session->sessionEpoch() != g || !wanted())
        throw SessionChangedError(); // the container may be gone
    logDebug(QStringLiteral("[加载文稿] 字典加载完成: ") + dictionaryFlags(), teleprompterLogTag);

    const PreprocessedScript prepared = textPreprocessorProvider().preprocessScriptText(text);
    const ScriptContent content = prepared.content;
    logDebug(QStringLiteral("[加载文稿] 预处理完成，字符数: %1, 字词数: %2")
                 .arg(content.rawText.size())
                 .arg(scriptWordCount(content)),
             teleprompterLogTag);
    qint64 shownLoad = 0;
    // Runs on every way out, whether the load finishes or throws. It reads shownLoad by reference
    // at that moment, and the value is still 0 if the script was never shown early.
    const auto endShownLoad = qScopeGuard([this, &shownLoad] { m_session->endShownScriptLoad(shownLoad); });
    // Only a session without a script or client shows its text early. A reload leaves the old
    // script on the screen until the new one is installed, so a failed reload does not leave text
    // that no actor follows.
    if (m_session->scriptRevision() == 0 && !m_session->actorClient()) {
        // Nothing of this session shows yet: its script shows now, and its compile and actor start
        // follow while it shows (listening waits for them).
        shownLoad = m_session->beginShownScriptLoad();
        m_container->notifier(preparedScriptProvider)->setState(std::optional<ScriptContent>(content));
        m_container->notifier(preparedAlignmentScriptProvider)
            ->setState(std::optional<LineSpacingInfo>(prepared.lineSpacing));
        if (watch.onScriptShown)
            watch.onScriptShown();
    }
    const std::shared_ptr<const AlignmentLanguagePack> pack = m_chooseLanguagePack(*m_container, content.rawText);
    std::shared_ptr<AlignmentActorClient> client = createClient(content, pack);
    // A first check on the text alone, which spares the compile for a script the pack cannot read.
    // From here on, a failure closes the new client before it throws, because the session does not
    // know this client yet.
    if (!pack->supportsScript(content.rawText)) {
        client->closeActor();
        throw UnsupportedReadingsError(pack->typeName());
    }
    // The compile runs on the compile thread; this thread goes on drawing meanwhile.
    try {
        const QFuture<ActorDone> compiled = client->prepareScript();
        co_await compiled;
    } catch (...) {
        client->closeActor();
        throw;
    }
    // A new session, or a prompter closed meanwhile, drops this load before its actor starts.
    if (m_session->isDisposed() || m_session->sessionEpoch() != g || !wanted()) {
        client->closeActor();
        throw SessionChangedError();
    }
    // The second check looks at the compiled units, which exist only now, and can refuse a script
    // whose text passed the first one.
    if (!pack->supportsUnits(client->compiledScript().units)) {
        client->closeActor();
        throw UnsupportedReadingsError(pack->typeName());
    }

    // Compares with the identity from the start of the load, so a release of the script or another
    // install during a wait defeats this one. It also refuses a client that has failed meanwhile.
    const auto unchanged = [&] { return m_session->isCurrent(g, l, m) && !client->failure() && wanted(); };
    try {
        const QFuture<ActorDone> started = client->ensureActorStarted();
        co_await started;
        // The actor is given the next revision and epoch before the session adopts them; until the
        // install, the session still runs on the old ones.
        const QFuture<AlignmentActorReply> begun =
            client->beginActorSession(FollowSession::sessionIdFor(g), l + 1, m + 1);
        co_await begun;
        if (!unchanged())
            throw SessionChangedError();
    } catch (...) {
        client->closeActor();
        throw;
    }

    // The old client goes only once the new actor has answered, so a load that fails earlier
    // leaves the previous script followed.
    if (m_session->actorClient())
        m_session->retireClient(m_session->takeActorClient()); // closing never fails here
    // Asked again because retiring the old client comes between the first check and the install.
    if (!unchanged()) {
        client->closeActor();
        throw SessionChangedError();
    }

    // Install, with no wait in between.
    m_container->notifier(preparedScriptProvider)->setState(std::optional<ScriptContent>(content));
    m_session->installScript(client, l + 1, m + 1);
    setHealth(AlignmentActorHealth::ready);
    // A new actor's ledger starts afresh. With a leftover value of 40, applyAlignmentResult would
    // drop its early replies as outdated; -1 lets revision 0 through.
    m_session->setLastLedgerRevision(-1);
    m_session->beginLedgerSession(AlignmentControlEvent(ReloadControlEvent{}));
    m_container->notifier(preparedAlignmentScriptProvider)
        ->setState(std::optional<LineSpacingInfo>(prepared.lineSpacing));
    const qint64 n = content.rawText.size();
    // Nothing is read yet, so lock and partial are 0 and only the predicted lead is shown: 48
    // characters for English speech or 20 otherwise, and no more than the script has.
    const VisualFocusState initial{0, 0, initialPredictedLead(n, m_focus->isEnglishSpeech()), n};
    m_focus->setCommittedFocus(initial);
    m_focus->publishVisualFocus(initial, VisualFocusUpdateSource::resetOrScriptChange);
    m_runtime->resetFollowRuntime();
    m_viewport->forgetViewport();
    m_focus->setHighlightsActivated(false);
    logDebug(QStringLiteral("[加载文稿] 完成"), teleprompterLogTag);
}

// Advancing the session epoch comes first, so that a load or recovery still waiting finds it
// changed and gives up. The new epoch is returned.
int FollowScriptLoader::resetAlignmentSession()
{
    const qint64 sessionEpoch = m_session->advanceSessionEpoch();
    // The container may not outlive a disposed session, so its providers are left alone then.
    if (!m_session->isDisposed())
        setHealth(AlignmentActorHealth::idle);
    m_session->resetForNewSession();
    return int(sessionEpoch);
}

void FollowScriptLoader::releaseLoadedScript()
{
    if (m_session->isDisposed())
        return;
    // A load or a recovery compares the alignment epoch before it installs its client.
    m_session->advanceAlignmentEpoch();
    m_session->retireClient(m_session->takeActorClient());
    setHealth(AlignmentActorHealth::idle);
    m_container->notifier(preparedScriptProvider)->setState(std::optional<ScriptContent>());
}

// Acts only for the installed client; a failure of one already replaced, or still being prepared,
// is left to whoever holds it.
void FollowScriptLoader::onAlignmentActorUnavailable(const AlignmentActorClient *client,
                                                     const AlignmentActorUnavailable &failure)
{
    const std::shared_ptr<AlignmentActorClient> &current = m_session->actorClient();
    if (m_session->isDisposed() || !current || client != current.get())
        return;
    developerLog(QStringLiteral("actor unavailable: ") + alignmentActorFailureReasonName(failure.reason()),
                 QString::fromLatin1(developerLogName), 1000);
    // The client is passed by value, so it stays alive after the recovery empties the slot that
    // current refers to.
    m_session->trackActorRequest(recoverAlignmentActor(current));
}

QFuture<void> FollowScriptLoader::recoverAlignmentActor(std::shared_ptr<AlignmentActorClient> failed)
{
    const std::shared_ptr<FollowScriptLoader> self = shared_from_this();
    if (m_session->isDisposed() || failed != m_session->actorClient())
        co_return;
    // With the slot empty, further replies of the failed client are dropped, and a load that fills
    // it meanwhile takes precedence over this recovery.
    m_session->takeActorClient();
    // The new epoch also makes a load in progress give up, since it compares the epoch before
    // installing.
    const qint64 d = m_session->advanceAlignmentEpoch();
    const qint64 e = m_session->sessionEpoch();
    const qint64 f = m_session->scriptRevision();
    const qint64 anchor = m_focus->committedFocus().lockedCharIndex;
    m_session->beginLedgerSession(AlignmentControlEvent(ResetControlEvent{QStringLiteral("actor_failure")}));

    // Only one automatic attempt is made: a failure while the counter still holds an earlier
    // attempt ends as failed and is not retried, which prevents an endless restart loop.
    if (m_session->recoveryAttempts() >= 1) {
        setHealth(AlignmentActorHealth::failed);
        m_session->retireClient(failed);
        co_return;
    }
    m_session->setRecoveryAttempts(m_session->recoveryAttempts() + 1);
    setHealth(AlignmentActorHealth::recovering);
    m_session->retireClient(failed);
    if (m_session->isDisposed() || m_session->sessionEpoch() != e || m_session->scriptRevision() != f)
        co_return;

    // The failed client is already retired, but this coroutine still holds it, so its script, pack
    // and compiled form can be reused.
    std::shared_ptr<AlignmentActorClient> replacement = createClient(failed->scriptContent(), failed->languagePack());
    replacement->adoptCompiledScript(*failed); // the same script and pack: no second compile
    // The empty slot is part of the test: once another client is installed, this recovery must
    // neither replace it nor touch its health.
    const auto stillOurs = [&] {
        return !m_session->isDisposed() && m_session->sessionEpoch() == e && m_session->scriptRevision() == f &&
               !m_session->actorClient();
    };
    bool threw = false;
    try {
        const QFuture<ActorDone> started = replacement->ensureActorStarted();
        co_await started;
        const QFuture<AlignmentActorReply> begun = replacement->beginActorSession(FollowSession::sessionIdFor(e), f, d);
        co_await begun;
        // Anchors the new actor at the last committed character; with 340 committed it goes on
        // from 340 and not from the start of the script.
        const QFuture<AlignmentActorReply> anchored = replacement->sendEpochControl(
            FollowSession::sessionIdFor(e), f, d, anchor, AlignmentControlEvent(ManualAnchorControlEvent{anchor}));
        co_await anchored;
    } catch (...) {
        // Only noted here, so that an exception and a lost race share the cleanup below.
        threw = true;
    }
    if (!threw && stillOurs() && m_session->alignmentEpoch() == d && !replacement->failure()) {
        m_session->installRecoveredClient(replacement);
        setHealth(AlignmentActorHealth::ready);
        developerLog(QStringLiteral("actor recovered at confirmed checkpoint"), QString::fromLatin1(developerLogName));
        co_return;
    }
    m_session->retireClient(replacement);
    // The health is marked failed only while the slot is still this recovery's to fill, which
    // keeps it from overwriting the state of a newer session or load.
    if (stillOurs()) {
        setHealth(AlignmentActorHealth::failed);
        if (threw)
            developerLog(QStringLiteral("actor recovery failed"), QString::fromLatin1(developerLogName), 2000);
    }
}
