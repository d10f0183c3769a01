/*
 * Turns speech observations, viewports, control events and replies into QVariantMaps and back, so
 * that client and worker exchange plain values. The request builders wrap the encoded maps with a
 * message type. The worker unpacks them with the matching read functions, and its answers return
 * through encodeActorReply, overloadedReply or failureReply to readActorReply and
 * errorReplyFailure. Nothing here keeps state: each function works from its arguments alone. A key
 * written by an encoder and its reader must change together, since the key text is repeated on
 * both sides. Readers are strict about most keys but give some a default, as noted where that
 * happens.
 */
#include "alignment/actor/ActorProtocol.h"

#include "alignment/AlignmentErrors.h"
#include "alignment/actor/ActorErrors.h"
#include "language/wire/WireValues.h"

namespace {

// An absent number becomes an invalid QVariant, so the key is still written to the map. This
// differs from insertPresent in encodeObservationMap, which leaves the key out.
QVariant optionalInt(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Checks the stored type of every element instead of letting QVariant convert it, so a list such
// as ["a", 5] is refused as a whole and never becomes ["a", "5"]. The error names the key, not the
// position of the element.
QStringList wireTextList(const QVariantMap &map, const QString &key)
{
    QStringList texts;
    for (const QVariant &element : wireList(map, key)) {
        if (element.typeId() != QMetaType::QString)
            throw WireTypeError(QStringLiteral("Wire value \"%1\" must be a list of texts.").arg(key));
        texts.append(element.toString());
    }
    return texts;
}

// Enumerations travel by name, so renaming an enumerator changes the message format. A missing or
// mistyped key already fails in wireText; a text that matches no enumerator fails here with
// WireStateError.
template<typename E>
E wireEnum(const QVariantMap &map, const QString &key)
{
    const QString name = wireText(map, key);
    const auto value = enumFromName<E>(name);
    if (!value)
        throw WireStateError(QStringLiteral("No element: \"%1\" named \"%2\".").arg(key, name));
    return *value;
}

} // namespace

// QDateTime resolves only milliseconds, so the microseconds below them are worked out separately
// and appended as digits. With 1500123 microseconds since the epoch the seconds end in "01.500",
// the remainder is 123, and the text ends in "01.500123".
QString observationTimestampText(const LocalTimestamp &timestamp)
{
    const QDateTime time = timestamp.toDateTime();
    QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The remainder of a negative number is negative in C++, so 1000 is added and the remainder
    // taken again to keep the result in 0 to 999. For -1 this gives -1, then 999, then 999; for
    // 123 it gives 123, then 1123, then 123.
    const qint64 micros = ((timestamp.microsSinceEpoch() % 1000) + 1000) % 1000;
    // Padded to three digits because they continue the fraction: 7 microseconds after .500 must
    // give .500007, while an unpadded 7 would read as .5007.
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    // The suffix marks UTC. Any other time gets no suffix or offset, which ISO 8601 reads as local
    // time.
    if (time.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

// Seventeen keys are written for every observation; the last seven appear only when their optional
// holds a value. readObservationMap relies on this split: it requires the first group, apart from
// a possible null in sampleRateHz, and reads the others as optional.
QVariantMap encodeObservationMap(const SpeechObservation &o)
{
    QVariantMap map;
    map.insert(QStringLiteral("text"), o.text);
    map.insert(QStringLiteral("isFinal"), o.isFinal);
    map.insert(QStringLiteral("timestamp"), observationTimestampText(o.timestamp));
    map.insert(QStringLiteral("confidence"), o.confidence);
    map.insert(QStringLiteral("hasConfidence"), o.hasConfidence);
    map.insert(QStringLiteral("alternates"), o.alternates);
    map.insert(QStringLiteral("recognizedPhrases"), o.recognizedPhrases);
    map.insert(QStringLiteral("speechActive"), o.speechActive);
    map.insert(QStringLiteral("hasSpeechActivitySignal"), o.hasSpeechActivitySignal);
    map.insert(QStringLiteral("usedIdleDecode"), o.usedIdleDecode);
    map.insert(QStringLiteral("decodeContextSamples"), o.decodeContextSamples);
    map.insert(QStringLiteral("observationOrigin"), enumName(o.observationOrigin));
    map.insert(QStringLiteral("source"), enumName(o.source));
    // Unlike the optionals below, a missing sample rate keeps its key and carries an invalid
    // value.
    map.insert(QStringLiteral("sampleRateHz"), o.sampleRateHz ? QVariant(*o.sampleRateHz) : QVariant());
    // The sample window uses the short keys "start" and "end", not the field names, so a search
    // for the field names will not find the keys.
    map.insert(QStringLiteral("start"), o.audioWindowStartSample);
    map.insert(QStringLiteral("end"), o.audioWindowEndSample);
    map.insert(QStringLiteral("evidenceOnly"), o.evidenceOnly);
    // Generic over the optional's type, so the same lambda stores both the integer and the text
    // fields; an empty optional adds no key.
    const auto insertPresent = [&](const char *key, const auto &value) {
        if (value)
            map.insert(QString::fromLatin1(key), *value);
    };
    insertPresent("emittedAtMonotonicMicros", o.emittedAtMonotonicMicros);
    insertPresent("audioWindowEndMonotonicMicros", o.audioWindowEndMonotonicMicros);
    insertPresent("decodeDurationMicros", o.decodeDurationMicros);
    insertPresent("observationSequence", o.observationSequence);
    insertPresent("decodeProfile", o.decodeProfile);
    insertPresent("decodeKind", o.decodeKind);
    insertPresent("streamId", o.streamId);
    return map;
}

// Stops at the first key that cannot be read, and the exception leaves the caller without a partly
// filled observation. The worker calls this before it touches the ledger, so a malformed
// observation is not recorded there.
SpeechObservation readObservationMap(const QVariantMap &map)
{
    SpeechObservation o;
    o.text = wireText(map, QStringLiteral("text"));
    o.isFinal = wireBool(map, QStringLiteral("isFinal"));
    const QString timestampText = wireText(map, QStringLiteral("timestamp"));
    const auto timestamp = LocalTimestamp::fromIsoString(timestampText);
    if (!timestamp)
        throw WireTypeError(
            QStringLiteral("Wire value \"timestamp\" is not an ISO 8601 date-time: %1.").arg(timestampText));
    o.timestamp = *timestamp;
    o.confidence = wireDouble(map, QStringLiteral("confidence"));
    o.hasConfidence = wireBool(map, QStringLiteral("hasConfidence"));
    o.alternates = wireTextList(map, QStringLiteral("alternates"));
    o.recognizedPhrases = wireTextList(map, QStringLiteral("recognizedPhrases"));
    o.speechActive = wireBool(map, QStringLiteral("speechActive"));
    o.hasSpeechActivitySignal = wireBool(map, QStringLiteral("hasSpeechActivitySignal"));
    o.usedIdleDecode = wireBool(map, QStringLiteral("usedIdleDecode"));
    o.decodeContextSamples = wireInt64(map, QStringLiteral("decodeContextSamples"));
    o.observationOrigin = wireEnum<SpeechObservationOrigin>(map, QStringLiteral("observationOrigin"));
    o.source = wireEnum<SpeechResultSource>(map, QStringLiteral("source"));
    // An absent key and a null value both leave the rate unset. A value that is present must be a
    // number, and the limits of int go to the wire helper with it because the result is then
    // narrowed to int.
    const QVariant sampleRate = map.value(QStringLiteral("sampleRateHz"));
    if (sampleRate.isValid() && !sampleRate.isNull())
        o.sampleRateHz = int(wireNumberToInteger(sampleRate, QStringLiteral("sampleRateHz"),
                                                 std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    o.audioWindowStartSample = wireInt64(map, QStringLiteral("start"));
    o.audioWindowEndSample = wireInt64(map, QStringLiteral("end"));
    o.evidenceOnly = wireBool(map, QStringLiteral("evidenceOnly"));
    o.emittedAtMonotonicMicros = wireOptionalInt64(map, QStringLiteral("emittedAtMonotonicMicros"));
    o.audioWindowEndMonotonicMicros = wireOptionalInt64(map, QStringLiteral("audioWindowEndMonotonicMicros"));
    o.decodeDurationMicros = wireOptionalInt64(map, QStringLiteral("decodeDurationMicros"));
    o.observationSequence = wireOptionalInt64(map, QStringLiteral("observationSequence"));
    o.decodeProfile = wireOptionalText(map, QStringLiteral("decodeProfile"));
    o.decodeKind = wireOptionalText(map, QStringLiteral("decodeKind"));
    o.streamId = wireOptionalInt64(map, QStringLiteral("streamId"));
    return o;
}

// The manual interaction revision is left out when unset; the other keys are always written. The
// same map is used alone in a viewport request and nested in an observation request.
QVariantMap encodeViewportMap(const AlignmentViewport &viewport)
{
    QVariantMap map;
    map.insert(QStringLiteral("startCharIndex"), viewport.startCharIndex);
    map.insert(QStringLiteral("endCharIndex"), viewport.endCharIndex);
    map.insert(QStringLiteral("viewportRevision"), viewport.viewportRevision);
    if (viewport.manualInteractionRevision)
        map.insert(QStringLiteral("manualInteractionRevision"), *viewport.manualInteractionRevision);
    map.insert(QStringLiteral("source"), alignmentViewportSourceName(viewport.source));
    map.insert(QStringLiteral("isManualScroll"), viewport.isManualScroll);
    return map;
}

AlignmentViewport readViewportMap(const QVariantMap &map)
{
    AlignmentViewport viewport;
    viewport.startCharIndex = wireInt64(map, QStringLiteral("startCharIndex"));
    viewport.endCharIndex = wireInt64(map, QStringLiteral("endCharIndex"));
    viewport.viewportRevision = wireInt64(map, QStringLiteral("viewportRevision"));
    viewport.manualInteractionRevision = wireOptionalInt64(map, QStringLiteral("manualInteractionRevision"));
    // The source is read leniently: a missing or non-text value counts as external instead of
    // failing the message. The two indexes and the viewport revision above remain required.
    const QVariant source = map.value(QStringLiteral("source"));
    viewport.source = source.typeId() == QMetaType::QString ? alignmentViewportSourceFromName(source.toString())
                                                            : AlignmentViewportSource::external;
    viewport.isManualScroll = wireOptionalBool(map, QStringLiteral("isManualScroll")).value_or(false);
    return viewport;
}

// Tries the permitted event types one after another and throws for whatever is left, so a new
// alternative in the variant is refused here until it gets its own branch and a matching kind in
// readControlEventMap.
QVariantMap encodeControlEventMap(const AlignmentControlEvent &event)
{
    QVariantMap map;
    if (const auto *reset = std::get_if<ResetControlEvent>(&event)) {
        map.insert(QStringLiteral("kind"), QStringLiteral("reset"));
        map.insert(QStringLiteral("reason"), reset->reason);
        return map;
    }
    if (const auto *anchor = std::get_if<ManualAnchorControlEvent>(&event)) {
        map.insert(QStringLiteral("kind"), QStringLiteral("manualAnchor"));
        map.insert(QStringLiteral("charIndex"), anchor->charIndex);
        return map;
    }
    throw AlignmentActorArgumentError(QStringLiteral("Only control events cross cutover transport."));
}

// Accepts one kind more than the encoder above produces: "reload". A kind that is missing or not
// text matches none of the names and ends in the same error as an unknown one.
AlignmentControlEvent readControlEventMap(const QVariantMap &map)
{
    const QVariant kind = map.value(QStringLiteral("kind"));
    const QString kindText = kind.typeId() == QMetaType::QString ? kind.toString() : QString();
    if (kindText == QLatin1String("reset"))
        return ResetControlEvent{wireText(map, QStringLiteral("reason"))};
    if (kindText == QLatin1String("manualAnchor"))
        return ManualAnchorControlEvent{wireInt64(map, QStringLiteral("charIndex"))};
    if (kindText == QLatin1String("reload")) {
        wireInt64(map, QStringLiteral("scriptRevision")); // required, then dropped
        return ReloadControlEvent{};
    }
    throw AlignmentStateError(QStringLiteral("Unknown control event."));
}

// The three identity values are the ones the worker's readIdentity takes from the message, under
// the same keys as in an epoch request.
QVariantMap beginSessionRequest(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch)
{
    return {{ActorMessage::type, ActorMessage::beginSession},
            {QStringLiteral("sessionId"), sessionId},
            {QStringLiteral("scriptRevision"), scriptRevision},
            {QStringLiteral("alignmentEpoch"), alignmentEpoch}};
}

// The character index travels beside the event and not only inside it, because the worker uses
// them separately: the event goes to the ledger, the index moves the engine's anchor. A
// manual-anchor event therefore carries an index of its own as well, and nothing here compares the
// two.
QVariantMap epochRequest(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch, qint64 charIndex,
                         const AlignmentControlEvent &event)
{
    // Encoded first: an event that cannot cross fails before anything else.
    const QVariantMap eventMap = encodeControlEventMap(event);
    return {{ActorMessage::type, ActorMessage::epoch},          {QStringLiteral("sessionId"), sessionId},
            {QStringLiteral("scriptRevision"), scriptRevision}, {QStringLiteral("alignmentEpoch"), alignmentEpoch},
            {QStringLiteral("charIndex"), charIndex},           {QStringLiteral("event"), eventMap}};
}

QVariantMap viewportRequest(const AlignmentViewport &viewport)
{
    return {{ActorMessage::type, ActorMessage::viewport}, {QStringLiteral("viewport"), encodeViewportMap(viewport)}};
}

// Without a viewport the key must be left out, not set to null: the worker tests for its presence
// and then requires a map under it.
QVariantMap observationRequest(const SpeechObservation &observation, qint64 receivedAt,
                               const std::optional<AlignmentViewport> &viewport)
{
    QVariantMap map{{ActorMessage::type, ActorMessage::observation},
                    {QStringLiteral("result"), encodeObservationMap(observation)},
                    {QStringLiteral("receivedAt"), receivedAt}};
    if (viewport)
        map.insert(QStringLiteral("viewport"), encodeViewportMap(*viewport));
    return map;
}

// The focus is flattened into the four keys "locked", "partial", "predicted" and "total", which
// readActorReply puts together again in that order. The observation id is always present, possibly
// without a value, while the diagnostic key exists only when there is a diagnostic.
QVariantMap encodeActorReply(const AlignmentActorReply &reply)
{
    QVariantMap map;
    map.insert(ActorMessage::type, ActorMessage::result);
    map.insert(ActorMessage::requestId, reply.requestId);
    map.insert(QStringLiteral("observationId"), optionalInt(reply.observationId));
    map.insert(QStringLiteral("locked"), reply.focus.lockedCharIndex);
    map.insert(QStringLiteral("partial"), reply.focus.partialEndIndex);
    map.insert(QStringLiteral("predicted"), reply.focus.predictedCharIndex);
    map.insert(QStringLiteral("total"), reply.focus.totalChars);
    map.insert(QStringLiteral("sessionId"), reply.sessionId);
    map.insert(QStringLiteral("scriptRevision"), reply.scriptRevision);
    map.insert(QStringLiteral("alignmentEpoch"), reply.alignmentEpoch);
    map.insert(QStringLiteral("ledgerRevision"), reply.ledgerRevision);
    map.insert(QStringLiteral("commitAccepted"), reply.commitAccepted);
    map.insert(QStringLiteral("commitReason"), reply.commitReason);
    map.insert(QStringLiteral("publishEligibility"), alignmentPublishEligibilityName(reply.publishEligibility));
    map.insert(QStringLiteral("coalesced"), reply.coalesced);
    if (reply.diagnostic)
        map.insert(QStringLiteral("diagnostic"), encodeDecisionDiagnostic(*reply.diagnostic));
    return map;
}

// Built for a request that was refused before it was parsed, so the request id is passed on as it
// came, and no identity or ledger revision is included. The client recognises this case by the
// "overloaded" flag, not by the error text.
QVariantMap overloadedReply(const QVariant &requestId)
{
    return {{ActorMessage::type, ActorMessage::error},
            {ActorMessage::requestId, requestId.isValid() ? requestId : QVariant()},
            {ActorMessage::error, QString::fromLatin1(actorOverloadedText)},
            {QStringLiteral("overloaded"), true}};
}

// Carries the identity and ledger revision along with the error text, so the receiver can tell
// which session and state the failure belongs to. The worker passes 0 as request id and then
// overwrites that key with the id it received, which need not be an integer.
QVariantMap failureReply(qint64 requestId, const QString &errorText, const ActorIdentity &identity,
                         std::optional<qint64> observationId, qint64 ledgerRevision)
{
    return {{ActorMessage::type, ActorMessage::error},
            {ActorMessage::requestId, requestId},
            {ActorMessage::error, errorText},
            {QStringLiteral("sessionId"), identity.sessionId},
            {QStringLiteral("scriptRevision"), identity.scriptRevision},
            {QStringLiteral("alignmentEpoch"), identity.alignmentEpoch},
            {QStringLiteral("observationId"), optionalInt(observationId)},
            {QStringLiteral("ledgerRevision"), ledgerRevision}};
}

// The request id, focus, session id, commit flag and commit reason are required and throw when
// they are missing. The revisions and epoch fall back to 0 and the coalesced flag to false.
AlignmentActorReply readActorReply(const QVariantMap &map, std::optional<qint64> roundTripMicros)
{
    AlignmentActorReply reply;
    reply.requestId = wireInt64(map, ActorMessage::requestId);
    reply.observationId = wireOptionalInt64(map, QStringLiteral("observationId"));
    reply.focus =
        VisualFocusState{wireInt64(map, QStringLiteral("locked")), wireInt64(map, QStringLiteral("partial")),
                         wireInt64(map, QStringLiteral("predicted")), wireInt64(map, QStringLiteral("total"))};
    reply.sessionId = wireText(map, QStringLiteral("sessionId"));
    reply.scriptRevision = wireOptionalInt64(map, QStringLiteral("scriptRevision")).value_or(0);
    reply.alignmentEpoch = wireOptionalInt64(map, QStringLiteral("alignmentEpoch")).value_or(0);
    reply.ledgerRevision = wireOptionalInt64(map, QStringLiteral("ledgerRevision")).value_or(0);
    reply.commitAccepted = wireBool(map, QStringLiteral("commitAccepted"));
    reply.commitReason = wireText(map, QStringLiteral("commitReason"));
    const QString eligibility = map.value(QStringLiteral("publishEligibility")).toString();
    // Only the two known names, stored as text, let a reply be published or used as a fallback. A
    // missing, mistyped or unknown value takes the most restrictive result, unpublishableTimeout,
    // and does not throw.
    if (map.value(QStringLiteral("publishEligibility")).typeId() == QMetaType::QString &&
        eligibility == QLatin1String("publishable"))
        reply.publishEligibility = AlignmentPublishEligibility::publishable;
    else if (map.value(QStringLiteral("publishEligibility")).typeId() == QMetaType::QString &&
             eligibility == QLatin1String("safeFallback"))
        reply.publishEligibility = AlignmentPublishEligibility::safeFallback;
    else
        reply.publishEligibility = AlignmentPublishEligibility::unpublishableTimeout;
    reply.coalesced = wireOptionalBool(map, QStringLiteral("coalesced")).value_or(false);
    const QVariant diagnostic = map.value(QStringLiteral("diagnostic"));
    // Anything but a map is ignored, and the reply then has no diagnostic. A measured round trip
    // has nowhere to go in that case and is dropped with it.
    if (diagnostic.typeId() == QMetaType::QVariantMap) {
        reply.diagnostic = decodeDecisionDiagnostic(diagnostic.toMap());
        // Only the round trip is supplied here, since it can be measured only where the request
        // was sent. The worker fills in the queue and accounting times and leaves this one empty.
        if (roundTripMicros)
            reply.diagnostic =
                withReplyDurations(*reply.diagnostic, std::nullopt, std::nullopt, std::nullopt, roundTripMicros);
    }
    return reply;
}

// Returns the failure instead of throwing it, a form that ActorPromise::fail can take directly.
// The flag must be a real boolean true: a text "true" or a number 1 leads to the ordinary error
// path. If the error text is missing or is not text, the general "Actor command failed." text
// stands in.
std::exception_ptr errorReplyFailure(const QVariantMap &map)
{
    if (map.value(QStringLiteral("overloaded")).typeId() == QMetaType::Bool &&
        map.value(QStringLiteral("overloaded")).toBool())
        return std::make_exception_ptr(AlignmentActorQueueExceeded(actorQueueLimit));
    const QVariant error = map.value(ActorMessage::error);
    const QString text =
        error.typeId() == QMetaType::QString ? error.toString() : QString::fromLatin1(actorCommandFailedText);
    return std::make_exception_ptr(AlignmentActorStateError(text));
}
