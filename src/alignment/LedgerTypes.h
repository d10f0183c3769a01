#pragma once
// The values the observation ledger admits and hands on: entries with their
// hypotheses, evidence references and their eligibility, the bounded window.
#include "speech/decoder/SpeechEnums.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

enum class AcousticEvidenceCapability { rangedAudio, opaqueSpeechEvent, textOnly };
enum class SpeechHypothesisKind { primary, alternate, recognizedPhrase };
enum class EvidenceEligibility { commitEligible, diagnosticOnly, liveOnly };

QString acousticEvidenceCapabilityName(AcousticEvidenceCapability value);
QString speechHypothesisKindName(SpeechHypothesisKind value);
QString evidenceEligibilityName(EvidenceEligibility value);

struct SpeechHypothesis {
    QString text;
    SpeechHypothesisKind kind = SpeechHypothesisKind::primary;
    int rank = 0;
    std::optional<double> confidence;

    friend bool operator==(const SpeechHypothesis &, const SpeechHypothesis &) = default;
};

struct LedgerEntry {
    QString sessionId;
    qint64 scriptRevision = 0;
    qint64 observationId = 0;
    qint64 alignmentEpoch = 0;
    QString streamId;
    qint64 streamSequence = 0;
    // Present only for rangedAudio.
    std::optional<int> sampleRateHz;
    std::optional<qint64> sampleStart;
    std::optional<qint64> sampleEnd;
    AcousticEvidenceCapability capability = AcousticEvidenceCapability::textOnly;
    bool isFinal = false;
    bool speechActive = false;
    bool hasSpeechActivitySignal = false;
    bool usedIdleDecode = false;
    SpeechObservationOrigin observationOrigin = SpeechObservationOrigin::unknown;
    bool evidenceOnly = false;
    QList<SpeechHypothesis> hypotheses;

    friend bool operator==(const LedgerEntry &, const LedgerEntry &) = default;
};

QString describeLedgerEntry(const LedgerEntry &entry);

// An audio reference compared by value: either a sample window of one acoustic
// stream (ranged audio) or one event of a stream without sample positions.
struct EvidenceRef {
    enum class Kind { rangedAudio, speechEvent };
    Kind kind = Kind::rangedAudio;
    QString streamId;
    int sampleRateHz = 0;      // ranged audio
    qint64 sampleStart = 0;    // ranged audio
    qint64 sampleEnd = 0;      // ranged audio
    qint64 streamSequence = 0; // speech event

    static EvidenceRef rangedAudio(const QString &streamId, int sampleRateHz, qint64 start, qint64 end);
    static EvidenceRef speechEvent(const QString &streamId, qint64 streamSequence);

    friend bool operator==(const EvidenceRef &a, const EvidenceRef &b)
    {
        if (a.kind != b.kind || a.streamId != b.streamId)
            return false;
        if (a.kind == Kind::rangedAudio)
            return a.sampleRateHz == b.sampleRateHz && a.sampleStart == b.sampleStart && a.sampleEnd == b.sampleEnd;
        return a.streamSequence == b.streamSequence;
    }
};

size_t qHash(const EvidenceRef &ref, size_t seed = 0);

using EvidenceRefSet = QSet<EvidenceRef>;

// The last entries of the session, oldest first, with the identity they were stamped with.
struct LedgerWindow {
    QList<LedgerEntry> entries;
    std::optional<QString> sessionId;
    std::optional<qint64> scriptRevision;
    std::optional<qint64> alignmentEpoch;
    qint64 ledgerRevision = 0;
};

struct LedgerSnapshot {
    QList<LedgerEntry> entries;
    qint64 ledgerRevision = 0;
};

struct AcousticStream {
    QString streamId;
    AcousticEvidenceCapability capability = AcousticEvidenceCapability::textOnly;
    std::optional<int> sampleRateHz;
};

struct AcousticStreamState {
    qint64 observationCounter = 0;
    std::optional<QString> sessionId;
    std::optional<qint64> scriptRevision;
    std::optional<qint64> alignmentEpoch;
    std::optional<AcousticStream> currentStream;
    qint64 streamSequence = 0;
};

// Kept between the entries the window holds.
constexpr int ledgerWindowCapacity = 256;
