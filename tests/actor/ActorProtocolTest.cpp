/*
 * Checks that what passes between the app and the alignment worker survives being turned into
 * plain maps and read back. Observations, viewports, control events and replies each go through an
 * encoder and its reader and are compared as whole values, and observations and replies also make
 * a trip through JSON text. The rest pins how tolerant the readers are: which keys may be missing,
 * which defaults then apply, and which wrong values throw.
 */
#include "ActorTestSupport.h"

#include "alignment/AlignmentErrors.h"
#include "alignment/actor/ActorErrors.h"
#include "alignment/actor/ActorProtocol.h"
#include "language/wire/WireValues.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace actortest;

namespace {

QVariantMap viaJson(const QVariantMap &map)
{
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(map).toJson()).toVariant().toMap();
}

} // namespace

TEST(ActorProtocolTest, ObservationMapRoundTrip)
{
    SpeechObservation full = observation(QStringLiteral("你好"), 100, 16100);
    // The last six digits are the fraction of a second, so this time ends in .123456 when written
    // as text, which is checked below.
    full.timestamp = LocalTimestamp::fromMicrosSinceEpoch(1'765'000'000'123'456);
    full.alternates = {QStringLiteral("你号")};
    full.recognizedPhrases = {QStringLiteral("你好")};
    full.confidence = 0.5;
    full.hasConfidence = true;
    full.decodeContextSamples = 4800;
    // Small values that all differ, so two swapped keys would break the comparison.
    full.emittedAtMonotonicMicros = 1;
    full.audioWindowEndMonotonicMicros = 2;
    full.decodeDurationMicros = 3;
    full.observationSequence = 4;
    full.decodeProfile = QStringLiteral("normal");
    full.decodeKind = QStringLiteral("quick");
    full.streamId = 9;
    SpeechObservation bare = observation(QStringLiteral("你好"), 0, 0);
    // An unknown sample rate is still written, as a null, while an unset stream id leaves its key
    // out. A reader has to accept both forms.
    bare.sampleRateHz = std::nullopt;

    for (const SpeechObservation &o : {full, bare}) {
        const QVariantMap map = encodeObservationMap(o);
        EXPECT_EQ(readObservationMap(map), o);
        EXPECT_EQ(readObservationMap(viaJson(map)), o);
    }
    // Pins the key count of a fully filled observation, so a field added to the encoder has to be
    // added here too.
    EXPECT_EQ(encodeObservationMap(full).size(), 24);
    const QVariantMap bareMap = encodeObservationMap(bare);
    EXPECT_TRUE(bareMap.contains("sampleRateHz") && bareMap["sampleRateHz"].isNull());
    EXPECT_FALSE(bareMap.contains("streamId"));
    EXPECT_TRUE(encodeObservationMap(full)["timestamp"].toString().endsWith(".123456"));
    SpeechObservation wholeMillis = bare;
    // With no microseconds beyond the millisecond, three fraction digits are written instead of
    // six: .123, not .123000.
    wholeMillis.timestamp = LocalTimestamp::fromMicrosSinceEpoch(1'765'000'000'123'000);
    EXPECT_TRUE(encodeObservationMap(wholeMillis)["timestamp"].toString().endsWith(".123"));

    struct Case {
        const char *key;
        QVariant value;
    };
    // Each case spoils one key of a valid map, so nothing else can cause the exception. The text
    // "0" for a number is refused, not parsed.
    const Case bad[] = {{"observationOrigin", "sideways"}, {"source", "radio"},        {"text", 5},
                        {"alternates", QVariantList{1}},   {"timestamp", "yesterday"}, {"start", "0"}};
    for (const Case &c : bad) {
        SCOPED_TRACE(c.key);
        QVariantMap map = encodeObservationMap(full);
        map[c.key] = c.value;
        EXPECT_ANY_THROW(readObservationMap(map));
    }
}

TEST(ActorProtocolTest, ViewportAndControlEventMaps)
{
    const AlignmentViewport viewport{10, 90, 5, 2, AlignmentViewportSource::rendered, true};
    EXPECT_EQ(readViewportMap(encodeViewportMap(viewport)), viewport);
    const AlignmentViewport plain = viewportAt(1, 2, 3);
    EXPECT_FALSE(encodeViewportMap(plain).contains("manualInteractionRevision"));
    // The reader is lenient here: 1.0 counts as the integer 1, the unknown source "moon" becomes
    // external, and a missing manual scroll flag reads as false. An observation's unknown source
    // throws instead.
    const AlignmentViewport read =
        readViewportMap({{"startCharIndex", 1.0}, {"endCharIndex", 2}, {"viewportRevision", 3}, {"source", "moon"}});
    EXPECT_EQ(read, plain);
    EXPECT_EQ(read.source, AlignmentViewportSource::external);
    EXPECT_FALSE(read.isManualScroll);
    // The viewport revision has no default, so a map without it is refused.
    EXPECT_THROW(readViewportMap({{"startCharIndex", 1}, {"endCharIndex", 2}}), WireTypeError);

    EXPECT_EQ(readControlEventMap(encodeControlEventMap(ResetControlEvent{"why"})),
              AlignmentControlEvent(ResetControlEvent{"why"}));
    EXPECT_EQ(readControlEventMap(encodeControlEventMap(ManualAnchorControlEvent{12})),
              AlignmentControlEvent(ManualAnchorControlEvent{12}));
    // A reload can be read although the encoder refuses to write one. Its script revision must be
    // present, yet the event read equals an empty one.
    EXPECT_EQ(readControlEventMap({{"kind", "reload"}, {"scriptRevision", 4}}),
              AlignmentControlEvent(ReloadControlEvent{}));
    EXPECT_THROW(readControlEventMap({{"kind", "reload"}}), WireTypeError);
    // A missing kind gives the same error as an unknown one.
    for (const QVariantMap &unknown : {QVariantMap{{"kind", "jump"}}, QVariantMap{}}) {
        try {
            readControlEventMap(unknown);
            ADD_FAILURE();
        } catch (const AlignmentStateError &e) {
            EXPECT_EQ(e.message(), "Unknown control event.");
        }
    }
    try {
        encodeControlEventMap(ReloadControlEvent{});
        ADD_FAILURE();
    } catch (const AlignmentActorArgumentError &e) {
        EXPECT_EQ(e.message(), "Only control events cross cutover transport.");
    }
}

TEST(ActorProtocolTest, ResultRepliesReadWithDefaults)
{
    AlignmentActorReply reply;
    reply.requestId = 4;
    reply.observationId = 9;
    reply.ledgerRevision = 12;
    reply.focus = VisualFocusState{1, 2, 3, 40};
    reply.sessionId = "s";
    reply.scriptRevision = 1;
    reply.alignmentEpoch = 2;
    reply.commitAccepted = true;
    reply.commitReason = "tracking";
    reply.publishEligibility = AlignmentPublishEligibility::publishable;
    AlignmentDecisionDiagnostic diagnostic;
    diagnostic.commitReason = QStringLiteral("tracking");
    reply.diagnostic = diagnostic;
    EXPECT_EQ(readActorReply(encodeActorReply(reply)), reply);
    EXPECT_EQ(readActorReply(viaJson(encodeActorReply(reply))), reply);
    // The second argument is put into the diagnostic as the round trip time.
    EXPECT_EQ(readActorReply(encodeActorReply(reply), 77).diagnostic->roundTripDurationMicros, 77);

    // Leaves out every key that may be missing. The eligibility then reads as a timeout, coalesced
    // as false, and the observation id and diagnostic as absent; the revision 7.9 is cut to 7.
    const QVariantMap sparse{{"type", "result"},     {"requestId", 1},          {"locked", 0},
                             {"partial", 0},         {"predicted", 0},          {"total", 5},
                             {"sessionId", "s"},     {"commitAccepted", false}, {"commitReason", "x"},
                             {"ledgerRevision", 7.9}};
    const AlignmentActorReply read = readActorReply(sparse);
    EXPECT_EQ(read.publishEligibility, AlignmentPublishEligibility::unpublishableTimeout);
    EXPECT_FALSE(read.coalesced);
    EXPECT_EQ(read.ledgerRevision, 7);
    EXPECT_EQ(read.observationId, std::nullopt);
    EXPECT_FALSE(read.diagnostic.has_value());
    // An eligibility that is given wins over the default.
    QVariantMap fallback = sparse;
    fallback["publishEligibility"] = "safeFallback";
    EXPECT_EQ(readActorReply(fallback).publishEligibility, AlignmentPublishEligibility::safeFallback);
    // The focus total is required, unlike the keys left out above.
    QVariantMap missing = sparse;
    missing.remove("total");
    EXPECT_THROW(readActorReply(missing), WireTypeError);
}
