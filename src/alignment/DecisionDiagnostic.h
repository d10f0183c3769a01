/*
 * Holds plain value types: a decision record with a nested set of operation counts, compared
 * member by member, and functions that turn both into maps and back. A field in an optional can be
 * told apart from a real zero or empty text, while the plain fields always carry a value, zero or
 * false by default. Decoding reports a wrongly typed value by throwing DiagnosticDecodeError, so
 * callers that accept outside maps need a handler.
 */
#pragma once
// The flat record of what one decision saw, searched, timed and concluded, and its
// map form for the worker's replies.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

struct AlignmentOperationCounts {
    qint64 read = 0;
    qint64 insert = 0;
    qint64 skip = 0;
    qint64 replace = 0;
    // Defaulted, so a count added to the struct joins the comparison by itself.
    friend bool operator==(const AlignmentOperationCounts &, const AlignmentOperationCounts &) = default;
};

// The 57 members match the 57 keys one for one, with operationCounts as a single nested member. A
// new member therefore also concerns the key list and both conversions, which the compiler will
// not point out.
struct AlignmentDecisionDiagnostic {
    std::optional<qint64> triggerObservationId;
    QList<qint64> evidenceObservationIds;
    std::optional<qint64> estimateId;
    std::optional<qint64> checkpointId;
    qint64 ledgerRevision = 0;
    std::optional<qint64> viewportRevision;
    std::optional<qint64> manualInteractionRevision;
    qint64 durationMicros = 0;
    double bestCost = 0.0;
    std::optional<double> runnerUpCost;
    double evidenceMass = 0.0;
    AlignmentOperationCounts operationCounts;
    qint64 pathLength = 0;
    qint64 windowStartUnitIndex = 0;
    qint64 windowEndUnitIndex = 0;
    bool truncated = false;
    qint64 candidateWindowCount = 0;
    qint64 seedCount = 0;
    std::optional<QString> lexiconVersion;
    std::optional<QString> sessionId;
    std::optional<qint64> scriptRevision;
    std::optional<qint64> alignmentEpoch;
    std::optional<qint64> configVersion;
    bool accepted = false;
    std::optional<QString> commitReason;
    std::optional<QString> stage;
    std::optional<qint64> elapsedMicros;
    std::optional<qint64> budgetMicros;
    std::optional<qint64> windowUnits;
    std::optional<qint64> observedTokens;
    std::optional<qint64> hypothesisCount;
    std::optional<qint64> completedCandidateWindows;
    std::optional<qint64> queueDurationMicros;
    std::optional<qint64> accountingDurationMicros;
    std::optional<qint64> trackingDurationMicros;
    std::optional<qint64> reanchorDurationMicros;
    std::optional<qint64> roundTripDurationMicros;
    std::optional<qint64> committedUnitEnd;
    std::optional<qint64> trackingAnchorUnitIndex;
    std::optional<qint64> endpointUnitIndex;
    std::optional<double> requiredInformationMass;
    std::optional<QList<qint64>> hypothesisTokenCounts;
    std::optional<qint64> alternateCount;
    std::optional<QString> alignmentStage;
    std::optional<QString> reanchorTrigger;
    std::optional<QString> initialTrackingCommitReason;
    std::optional<qint64> searchStartUnitIndex;
    std::optional<double> bestQualityCost;
    std::optional<double> rankingCost;
    std::optional<double> runnerUpRankingCost;
    std::optional<QString> selectedHypothesisKind;
    std::optional<qint64> selectedHypothesisRank;
    std::optional<QString> continuityCheck;
    std::optional<qint64> continuityBlockedEndpointUnitIndex;
    std::optional<qint64> continuityBlockedForwardGap;
    std::optional<qint64> continuityBlockedReadUnits;
    std::optional<qint64> continuityRequiredReadUnits;

    // Compares every member, doubles exactly: a record holding a NaN cost is not even equal to
    // itself, and an empty optional differs from one holding 0.
    friend bool operator==(const AlignmentDecisionDiagnostic &, const AlignmentDecisionDiagnostic &) = default;
};

// A present key holding a value of the wrong type.
class DiagnosticDecodeError : public std::runtime_error
{
public:
    // Takes the key so that the error can be tied to one entry of the map.
    explicit DiagnosticDecodeError(const QString &key);
};

// The 57 keys in their documented order (QVariantMap itself sorts its keys).
const QStringList &decisionDiagnosticKeys();

// Ints travel as qint64, doubles as double, texts as QString, lists as QVariantList.
QVariantMap encodeDecisionDiagnostic(const AlignmentDecisionDiagnostic &diagnostic);
AlignmentDecisionDiagnostic decodeDecisionDiagnostic(const QVariantMap &map);
QVariantMap encodeOperationCounts(const AlignmentOperationCounts &counts);
AlignmentOperationCounts decodeOperationCounts(const QVariantMap &map);

// Works from a const reference and returns a new record, so the caller's one stays as it was. The
// three durations are neighbours of the same type: swapping two of them still compiles. `accepted`
// is an optional so that an explicit false differs from not given.
AlignmentDecisionDiagnostic withReplyDurations(const AlignmentDecisionDiagnostic &diagnostic,
                                               const std::optional<QString> &commitReason = std::nullopt,
                                               std::optional<qint64> queueDurationMicros = std::nullopt,
                                               std::optional<qint64> accountingDurationMicros = std::nullopt,
                                               std::optional<qint64> roundTripDurationMicros = std::nullopt,
                                               std::optional<bool> accepted = std::nullopt);

// A stable integer hash of a configuration version text (32-bit FNV-1a over UTF-16).
qint64 configVersionHash(const QString &version);
