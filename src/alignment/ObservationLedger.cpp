/*
 * Turns each recogniser observation into a ledger entry and keeps a bounded window of the newest.
 * A session must begin before ingestObservation, which continues or starts an acoustic stream,
 * builds the entry, remembers it as the last one and appends it to the window. The session
 * identity is held in the ledger's members, the stream state and the window; beginning a session
 * or applying an epoch writes all of them, because an entry takes its identity from the stream
 * state and is then checked against the window.
 */
#include "alignment/ObservationLedger.h"

#include "alignment/AlignmentErrors.h"
#include "language/AlignmentLanguagePack.h"

namespace {

// Stands in wherever no rate is given, so an observation without one and an observation at 16000
// Hz can share a stream.
constexpr int defaultSampleRateHz = 16000;

const QString beginSessionBeforeIngest = QStringLiteral("beginSession is required before ingest.");
const QString beginSessionBeforeStream = QStringLiteral("beginSession is required before beginAcousticStream.");
const QString beginBeforeAdmit = QStringLiteral("beginSession and beginAcousticStream are required before admit.");

void checkSessionId(const QString &sessionId)
{
    if (sessionId.isEmpty())
        throw AlignmentArgumentError(QStringLiteral("sessionId"), QStringLiteral("must not be empty"), sessionId);
}

void checkNotNegative(const char *name, qint64 value)
{
    if (value < 0)
        throw AlignmentArgumentError(QString::fromLatin1(name), QStringLiteral("must not be negative"),
                                     QString::number(value));
}

void checkIdentity(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch)
{
    checkSessionId(sessionId);
    checkNotNegative("scriptRevision", scriptRevision);
    checkNotNegative("alignmentEpoch", alignmentEpoch);
}

// The start may be zero but the end must lie past it: 0 to 1600 is valid, the empty window 0 to 0
// is not.
bool hasValidSampleWindow(const SpeechObservation &observation)
{
    return observation.audioWindowStartSample >= 0 &&
           observation.audioWindowStartSample < observation.audioWindowEndSample;
}

QString describeObservation(const SpeechObservation &observation)
{
    return QStringLiteral("SpeechObservation(text: %1, start: %2, end: %3)")
        .arg(observation.text)
        .arg(observation.audioWindowStartSample)
        .arg(observation.audioWindowEndSample);
}

} // namespace

// Only sherpa results can count as ranged audio, and only with a valid window; without one they
// drop to text only, which evidenceEligibilityOf keeps out of commits.
AcousticEvidenceCapability evidenceCapabilityOf(const SpeechObservation &observation)
{
    if (observation.source == SpeechResultSource::sherpa && hasValidSampleWindow(observation))
        return AcousticEvidenceCapability::rangedAudio;
    if (observation.source == SpeechResultSource::iosCameraPip)
        return AcousticEvidenceCapability::opaqueSpeechEvent;
    return AcousticEvidenceCapability::textOnly;
}

// Sample positions and sequence numbers repeat between streams, so both kinds of reference carry
// the stream id. Text alone yields no reference.
std::optional<EvidenceRef> evidenceRefOf(const LedgerEntry &entry)
{
    switch (entry.capability) {
    case AcousticEvidenceCapability::rangedAudio:
        return EvidenceRef::rangedAudio(entry.streamId, entry.sampleRateHz.value_or(defaultSampleRateHz),
                                        entry.sampleStart.value_or(0), entry.sampleEnd.value_or(0));
    case AcousticEvidenceCapability::opaqueSpeechEvent:
        return EvidenceRef::speechEvent(entry.streamId, entry.streamSequence);
    case AcousticEvidenceCapability::textOnly:
        break;
    }
    return std::nullopt;
}

EvidenceEligibility evidenceEligibilityOf(const LedgerEntry &entry)
{
    if (entry.capability == AcousticEvidenceCapability::textOnly)
        return EvidenceEligibility::diagnosticOnly;
    const bool hasRef = evidenceRefOf(entry).has_value();
    if (entry.evidenceOnly && !hasRef)
        return EvidenceEligibility::diagnosticOnly;
    // speechActive counts only together with an activity signal: false without the signal does not
    // hold the entry back, false with it limits the entry to live use.
    if (entry.usedIdleDecode || entry.observationOrigin == SpeechObservationOrigin::idle ||
        (entry.hasSpeechActivitySignal && !entry.speechActive))
        return EvidenceEligibility::liveOnly;
    if (!hasRef)
        return EvidenceEligibility::liveOnly;
    return EvidenceEligibility::commitEligible;
}

// Arguments are checked before any member changes, so a throw leaves the running session as it
// was. The observation counter is not reset, so ids keep rising across sessions of one ledger,
// while the stream sequence and generation return to zero.
void ObservationLedger::ledgerBeginSession(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch)
{
    checkIdentity(sessionId, scriptRevision, alignmentEpoch);

    m_streamState.sessionId = sessionId;
    m_streamState.scriptRevision = scriptRevision;
    m_streamState.alignmentEpoch = alignmentEpoch;
    m_streamState.currentStream.reset();
    m_streamState.streamSequence = 0;

    m_window = LedgerWindow{};
    setWindowIdentity(sessionId, scriptRevision, alignmentEpoch);

    m_sessionId = sessionId;
    m_scriptRevision = scriptRevision;
    m_alignmentEpoch = alignmentEpoch;
    m_streamSource.reset();
    m_streamCapability.reset();
    m_streamSampleRateHz.reset();
    m_lastSampleEnd.reset();
    m_streamGeneration = 0;
    clearPerObservationState();
}

// For the session already running only the script revision and epoch move on: retained entries
// keep their old identity and the acoustic stream carries on with its sequence. A first or
// different session goes through ledgerBeginSession, which empties the window.
void ObservationLedger::ledgerApplyEpoch(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch,
                                         const AlignmentControlEvent &event)
{
    Q_UNUSED(event); // every kind of event raises the revision alike
    if (!m_sessionId || *m_sessionId != sessionId) {
        ledgerBeginSession(sessionId, scriptRevision, alignmentEpoch);
    } else {
        if (!m_streamState.sessionId)
            throw AlignmentStateError(beginSessionBeforeStream);
        checkNotNegative("scriptRevision", scriptRevision);
        checkNotNegative("alignmentEpoch", alignmentEpoch);
        m_streamState.scriptRevision = scriptRevision;
        m_streamState.alignmentEpoch = alignmentEpoch;
        setWindowIdentity(sessionId, scriptRevision, alignmentEpoch);
        m_scriptRevision = scriptRevision;
        m_alignmentEpoch = alignmentEpoch;
    }
    m_window.ledgerRevision += 1;
    // The last entry, its reference, the search result and the unit evidence date from before the
    // change, so none may carry over.
    clearPerObservationState();
}

LedgerSnapshot ObservationLedger::ingestObservation(const SpeechObservation &observation,
                                                    qint64 receivedAtMainMonotonicMicros)
{
    if (!m_sessionId)
        throw AlignmentStateError(beginSessionBeforeIngest);

    const AcousticEvidenceCapability capability = evidenceCapabilityOf(observation);
    const bool ranged = capability == AcousticEvidenceCapability::rangedAudio;
    const int sampleRate = observation.sampleRateHz.value_or(defaultSampleRateHz);

    // A stream has one source and one capability, so a sherpa result that arrives without a valid
    // sample window also leaves the ranged stream.
    bool newStream = !m_streamSource || *m_streamSource != observation.source || !m_streamCapability ||
                     *m_streamCapability != capability;
    if (!newStream && ranged && m_streamSampleRateHz != sampleRate)
        newStream = true;
    // An end that moves backwards is taken as a restarted sample count. After an end of 32000,
    // another 32000 or a 40000 stays in the stream, while 16000 opens a new one.
    if (!newStream && ranged && m_lastSampleEnd && observation.audioWindowEndSample < *m_lastSampleEnd)
        newStream = true;
    if (newStream)
        beginAcousticStream(observation, capability);

    // Admission.
    if (!m_streamState.sessionId || !m_streamState.scriptRevision || !m_streamState.alignmentEpoch ||
        !m_streamState.currentStream)
        throw AlignmentStateError(beginBeforeAdmit);
    checkNotNegative("receivedAtMainMonotonicMicros", receivedAtMainMonotonicMicros);
    // The observation id counts over the whole ledger, the sequence only within the stream:
    // beginAcousticStream sets it to zero, so the first entry of a stream gets 1.
    m_streamState.observationCounter += 1;
    m_streamState.streamSequence += 1;

    LedgerEntry entry;
    entry.sessionId = *m_streamState.sessionId;
    entry.scriptRevision = *m_streamState.scriptRevision;
    entry.observationId = m_streamState.observationCounter;
    entry.alignmentEpoch = *m_streamState.alignmentEpoch;
    entry.streamId = m_streamState.currentStream->streamId;
    entry.streamSequence = m_streamState.streamSequence;
    entry.capability = m_streamState.currentStream->capability;
    if (entry.capability == AcousticEvidenceCapability::rangedAudio) {
        if (!hasValidSampleWindow(observation))
            throw AlignmentArgumentError(QStringLiteral("result"),
                                         QStringLiteral("rangedAudio requires a valid sample window."),
                                         describeObservation(observation));
        entry.sampleRateHz = m_streamState.currentStream->sampleRateHz;
        entry.sampleStart = observation.audioWindowStartSample;
        entry.sampleEnd = observation.audioWindowEndSample;
    }
    entry.isFinal = observation.isFinal;
    entry.speechActive = observation.speechActive;
    entry.hasSpeechActivitySignal = observation.hasSpeechActivitySignal;
    entry.usedIdleDecode = observation.usedIdleDecode;
    entry.observationOrigin = observation.observationOrigin;
    entry.evidenceOnly = observation.evidenceOnly;
    entry.hypotheses.reserve(1 + observation.alternates.size() + observation.recognizedPhrases.size());
    // The primary text comes first and alone can carry a confidence. Alternates and phrases count
    // from 0 within their own kind: two alternates and one phrase give primary 0, alternate 0,
    // alternate 1 and recognizedPhrase 0, so an index identifies a hypothesis only together with
    // its kind.
    entry.hypotheses.append(
        SpeechHypothesis{observation.text, SpeechHypothesisKind::primary, 0,
                         observation.hasConfidence ? std::optional<double>(observation.confidence) : std::nullopt});
    for (int i = 0; i < observation.alternates.size(); ++i)
        entry.hypotheses.append(SpeechHypothesis{observation.alternates[i], SpeechHypothesisKind::alternate, i, {}});
    for (int i = 0; i < observation.recognizedPhrases.size(); ++i)
        entry.hypotheses.append(
            SpeechHypothesis{observation.recognizedPhrases[i], SpeechHypothesisKind::recognizedPhrase, i, {}});

    m_lastEvidenceRef = evidenceRefOf(entry);
    m_lastEntry = entry;
    if (entry.capability == AcousticEvidenceCapability::rangedAudio)
        m_lastSampleEnd = observation.audioWindowEndSample;

    appendToWindow(entry, observation.isFinal);
    return ledgerSnapshot();
}

LedgerSnapshot ObservationLedger::ledgerSnapshot() const
{
    return LedgerSnapshot{m_window.entries, m_window.ledgerRevision};
}

// Tokens and memoised DP prices were worked out under the former attachment, so they are dropped
// along with the last search. Identity, stream and window stay as they are.
void ObservationLedger::attachEngine(std::shared_ptr<const CompiledScript> script,
                                     std::shared_ptr<const AlignmentLanguagePack> pack,
                                     const CommitThresholds &thresholds)
{
    m_scoringPolicy.thresholds = thresholds;
    m_compiledScript = std::move(script);
    m_languagePack = std::move(pack);
    m_lastSearchResult.reset();
    m_lastEvidenceRef.reset();
    m_lastEntry.reset();
    m_tokenCache.clear();
    m_dpWorkspace.reset();
}

// The reference points into the cache, so use or copy it before the next call: a new text may
// clear or rehash the table. Cached texts are returned before the pack is checked, which holds
// because attaching and releasing both empty the cache.
const QList<AlignmentToken> &ObservationLedger::tokensFor(const QString &text)
{
    auto it = m_tokenCache.find(text);
    if (it != m_tokenCache.end())
        return it.value();
    if (!m_languagePack)
        throw AlignmentStateError(QStringLiteral("tokensFor needs a language pack."));
    // Hypotheses of a few recent observations are enough to keep.
    if (m_tokenCache.size() >= 64)
        m_tokenCache.clear();
    // A cache of 64 texts is emptied whole, so the 65th distinct text becomes its only entry.
    return m_tokenCache.insert(text, m_languagePack->tokenize(text)).value();
}

// Created on first use and kept until attachEngine or releaseEngineState drops it; a reference
// taken earlier dangles after that.
AlignmentDpWorkspace &ObservationLedger::dpWorkspace()
{
    if (!m_dpWorkspace)
        m_dpWorkspace = std::make_unique<AlignmentDpWorkspace>();
    return *m_dpWorkspace;
}

// From here on tokensFor throws until attachEngine supplies a pack, while dpWorkspace would simply
// create a new workspace.
void ObservationLedger::releaseEngineState()
{
    m_compiledScript.reset();
    m_languagePack.reset();
    m_lastSearchResult.reset();
    m_lastEntry.reset();
    m_evidenceMap.clear();
    m_tokenCache.clear();
    m_dpWorkspace.reset();
}

void ObservationLedger::clearPerObservationState()
{
    m_lastSearchResult.reset();
    m_lastEvidenceRef.reset();
    m_lastEntry.reset();
    m_evidenceMap.clear();
}

// The generation keeps stream ids apart when a source comes back within a session: sherpa,
// iosCameraPip, sherpa gives generations 1, 2 and 3. The evidence map is emptied, so support
// gathered in one stream does not carry over into the next.
void ObservationLedger::beginAcousticStream(const SpeechObservation &observation, AcousticEvidenceCapability capability)
{
    const bool ranged = capability == AcousticEvidenceCapability::rangedAudio;
    const int sampleRate = observation.sampleRateHz.value_or(defaultSampleRateHz);
    m_streamGeneration += 1;
    m_evidenceMap.clear();
    AcousticStream stream;
    stream.streamId = QStringLiteral("%1:%2:%3")
                          .arg(m_sessionId.value_or(QString()), enumName(observation.source))
                          .arg(m_streamGeneration);
    stream.capability = capability;
    if (ranged)
        stream.sampleRateHz = sampleRate;
    if (!m_streamState.sessionId)
        throw AlignmentStateError(beginSessionBeforeStream);
    m_streamState.currentStream = stream;
    m_streamState.streamSequence = 0;
    m_streamSource = observation.source;
    m_streamCapability = capability;
    m_lastSampleEnd.reset();
    m_streamSampleRateHz = ranged ? std::optional<int>(sampleRate) : std::nullopt;
}

void ObservationLedger::setWindowIdentity(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch)
{
    checkIdentity(sessionId, scriptRevision, alignmentEpoch);
    m_window.sessionId = sessionId;
    m_window.scriptRevision = scriptRevision;
    m_window.alignmentEpoch = alignmentEpoch;
}

// Tests only the entry being added; entries already retained may carry an earlier epoch of the
// session.
void ObservationLedger::checkWindowIdentity(const LedgerEntry &entry) const
{
    if (!m_window.sessionId)
        return;
    if (entry.sessionId != *m_window.sessionId || entry.scriptRevision != m_window.scriptRevision ||
        entry.alignmentEpoch != m_window.alignmentEpoch)
        throw AlignmentArgumentError(QStringLiteral("batch"),
                                     QStringLiteral("observation identity does not match the active ledger epoch."),
                                     describeLedgerEntry(entry));
    checkIdentity(entry.sessionId, entry.scriptRevision, entry.alignmentEpoch);
}

// The checks all come before the append, so a throw leaves the window and its revision unchanged.
void ObservationLedger::appendToWindow(const LedgerEntry &entry, bool hardFinal)
{
    checkWindowIdentity(entry);
    if (hardFinal && !entry.isFinal)
        throw AlignmentArgumentError(QStringLiteral("batch"),
                                     QStringLiteral("HardFinalSegment requires a recognizer final observation."),
                                     describeLedgerEntry(entry));
    checkWindowIdentity(entry);
    for (const LedgerEntry &retained : m_window.entries) {
        if (retained.observationId == entry.observationId)
            throw AlignmentArgumentError(
                QStringLiteral("observationId"),
                QStringLiteral("observationId must be unique within the retained ledger window."),
                QString::number(entry.observationId));
    }
    m_window.entries.append(entry);
    // The oldest entries go first. The revision rises by one even when an entry falls out, so it
    // shows a change that the size of a full window cannot.
    while (m_window.entries.size() > ledgerWindowCapacity)
        m_window.entries.removeFirst();
    m_window.ledgerRevision += 1;
}
