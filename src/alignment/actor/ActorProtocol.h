#pragma once
// The messages between the alignment actor client (UI thread) and its worker: plain
// value maps whose keys, types and defaults are fixed here. Readers throw
// WireTypeError for a missing or mistyped required key, WireStateError for an unknown
// enumeration name, AlignmentStateError "Unknown control event." for an event kind
// they do not know.
#include "alignment/AlignmentControlEvent.h"
#include "alignment/AlignmentViewport.h"
#include "alignment/DecisionDiagnostic.h"
#include "alignment/ObservationDecision.h"
#include "alignment/VisualFocusState.h"
#include "speech/SpeechObservation.h"

#include <QVariantMap>
#include <optional>

// Message keys and types.
namespace ActorMessage {
inline const QString type = QStringLiteral("type");
inline const QString requestId = QStringLiteral("requestId");
inline const QString attach = QStringLiteral("attach");
inline const QString close = QStringLiteral("close");
inline const QString beginSession = QStringLiteral("beginSession");
inline const QString epoch = QStringLiteral("epoch");
inline const QString viewport = QStringLiteral("viewport");
inline const QString observation = QStringLiteral("observation");
inline const QString result = QStringLiteral("result");
inline const QString error = QStringLiteral("error");
} // namespace ActorMessage

inline constexpr char actorOverloadedText[] = "Alignment cutover actor overloaded.";
inline constexpr char actorCommandFailedText[] = "Actor command failed.";
inline constexpr int actorQueueLimit = 256;

// The client's record of a result reply.
struct AlignmentActorReply {
    qint64 requestId = 0;
    std::optional<qint64> observationId;
    qint64 ledgerRevision = 0;
    VisualFocusState focus;
    QString sessionId;
    qint64 scriptRevision = 0;
    qint64 alignmentEpoch = 0;
    bool commitAccepted = false;
    QString commitReason;
    AlignmentPublishEligibility publishEligibility = AlignmentPublishEligibility::unpublishableTimeout;
    bool coalesced = false;
    std::optional<AlignmentDecisionDiagnostic> diagnostic;

    friend bool operator==(const AlignmentActorReply &, const AlignmentActorReply &) = default;
};

// Observation map (24 keys).
QVariantMap encodeObservationMap(const SpeechObservation &observation);
SpeechObservation readObservationMap(const QVariantMap &map);
// ISO 8601: milliseconds, three more digits when the microseconds are not zero.
QString observationTimestampText(const LocalTimestamp &timestamp);

QVariantMap encodeViewportMap(const AlignmentViewport &viewport);
AlignmentViewport readViewportMap(const QVariantMap &map);

// Only reset and manual-anchor events cross; any other event is an
// AlignmentActorArgumentError "Only control events cross cutover transport.".
QVariantMap encodeControlEventMap(const AlignmentControlEvent &event);
AlignmentControlEvent readControlEventMap(const QVariantMap &map);

// Client requests (without "requestId", which the client adds last).
QVariantMap beginSessionRequest(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch);
QVariantMap epochRequest(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch, qint64 charIndex,
                         const AlignmentControlEvent &event);
QVariantMap viewportRequest(const AlignmentViewport &viewport);
QVariantMap observationRequest(const SpeechObservation &observation, qint64 receivedAt,
                               const std::optional<AlignmentViewport> &viewport);

// Worker replies.
struct ActorIdentity {
    QString sessionId;
    qint64 scriptRevision = 0;
    qint64 alignmentEpoch = 0;
};

QVariantMap encodeActorReply(const AlignmentActorReply &reply);
QVariantMap overloadedReply(const QVariant &requestId);
QVariantMap failureReply(qint64 requestId, const QString &errorText, const ActorIdentity &identity,
                         std::optional<qint64> observationId, qint64 ledgerRevision);

// Reads a result reply; roundTripMicros, when measured, goes into the diagnostic.
AlignmentActorReply readActorReply(const QVariantMap &map, std::optional<qint64> roundTripMicros = std::nullopt);
// The failure an error reply stands for: AlignmentActorQueueExceeded when overloaded,
// else AlignmentActorStateError with its text.
std::exception_ptr errorReplyFailure(const QVariantMap &map);
