/*
 * Gives the ledger's enums and entries readable text, and builds and hashes evidence references.
 * An EvidenceRef is filled by one of two factories, and its kind then decides which fields
 * equality and hashing read. The entry description leaves out the hypotheses and the sample
 * window.
 */
#include "alignment/LedgerTypes.h"

// The last enumerator breaks out instead of returning, so the final return also names a value
// outside the enum. Without a default case, a compiler can warn about an enumerator added later.
QString acousticEvidenceCapabilityName(AcousticEvidenceCapability value)
{
    switch (value) {
    case AcousticEvidenceCapability::rangedAudio:
        return QStringLiteral("rangedAudio");
    case AcousticEvidenceCapability::opaqueSpeechEvent:
        return QStringLiteral("opaqueSpeechEvent");
    case AcousticEvidenceCapability::textOnly:
        break;
    }
    return QStringLiteral("textOnly");
}

QString speechHypothesisKindName(SpeechHypothesisKind value)
{
    switch (value) {
    case SpeechHypothesisKind::primary:
        return QStringLiteral("primary");
    case SpeechHypothesisKind::alternate:
        return QStringLiteral("alternate");
    case SpeechHypothesisKind::recognizedPhrase:
        break;
    }
    return QStringLiteral("recognizedPhrase");
}

QString evidenceEligibilityName(EvidenceEligibility value)
{
    switch (value) {
    case EvidenceEligibility::commitEligible:
        return QStringLiteral("commitEligible");
    case EvidenceEligibility::diagnosticOnly:
        return QStringLiteral("diagnosticOnly");
    case EvidenceEligibility::liveOnly:
        break;
    }
    return QStringLiteral("liveOnly");
}

QString describeLedgerEntry(const LedgerEntry &entry)
{
    return QStringLiteral("LedgerEntry(sessionId: %1, scriptRevision: %2, observationId: %3, alignmentEpoch: %4, "
                          "streamId: %5, streamSequence: %6, isFinal: %7)")
        .arg(entry.sessionId)
        .arg(entry.scriptRevision)
        .arg(entry.observationId)
        .arg(entry.alignmentEpoch)
        .arg(entry.streamId)
        .arg(entry.streamSequence)
        .arg(entry.isFinal ? QStringLiteral("true") : QStringLiteral("false"));
}

EvidenceRef EvidenceRef::rangedAudio(const QString &streamId, int sampleRateHz, qint64 start, qint64 end)
{
    EvidenceRef ref;
    ref.kind = Kind::rangedAudio;
    ref.streamId = streamId;
    ref.sampleRateHz = sampleRateHz;
    ref.sampleStart = start;
    ref.sampleEnd = end;
    return ref;
}

// The sample fields keep their defaults; equality and hashing ignore them for this kind.
EvidenceRef EvidenceRef::speechEvent(const QString &streamId, qint64 streamSequence)
{
    EvidenceRef ref;
    ref.kind = Kind::speechEvent;
    ref.streamId = streamId;
    ref.streamSequence = streamSequence;
    return ref;
}

// Reads the same fields per kind as operator==, so equal references hash alike, as QSet requires.
// A field added to one must be added to the other. The leading 1 or 2 mixes the kind into the
// hash.
size_t qHash(const EvidenceRef &ref, size_t seed)
{
    if (ref.kind == EvidenceRef::Kind::rangedAudio)
        return qHashMulti(seed, 1, ref.streamId, ref.sampleRateHz, ref.sampleStart, ref.sampleEnd);
    return qHashMulti(seed, 2, ref.streamId, ref.streamSequence);
}
