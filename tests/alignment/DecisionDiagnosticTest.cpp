/*
 * Checks how AlignmentDecisionDiagnostic is turned into a QVariantMap and back, and what the
 * engine writes into such records. The first two tests handle records and maps alone, including
 * maps with missing or ill-typed values. The last one drives an EngineFixture through an accepted
 * step and then a decision at the end of the script. Which keys are present is part of the format,
 * so key sets are compared as well as values.
 */
#include "alignment/DecisionDiagnostic.h"
#include "support/alignment/TestPack.h"

#include <gtest/gtest.h>

TEST(DecisionDiagnostic, RoundTripKeepsIntsAndDoubles)
{
    AlignmentDecisionDiagnostic d;
    d.triggerObservationId = 42;
    d.evidenceObservationIds = {42};
    d.ledgerRevision = 7;
    d.durationMicros = 1234;
    d.bestCost = 0.25;
    // Whole-valued doubles are the risky ones: 1.0 and 3.0 have to stay Double in the map and not
    // turn into integers, which the type checks below would catch.
    d.runnerUpCost = 1.0;
    d.evidenceMass = 3.0;
    d.operationCounts = {4, 1, 2, 0};
    d.pathLength = 7;
    d.windowStartUnitIndex = 3;
    d.windowEndUnitIndex = 40;
    d.lexiconVersion = QStringLiteral("x");
    d.sessionId = QStringLiteral("s");
    d.accepted = true;
    d.commitReason = QStringLiteral("accepted");
    d.hypothesisTokenCounts = QList<qint64>{3, 4};
    d.requiredInformationMass = 0.9;
    d.continuityCheck = QStringLiteral("passed");
    const QVariantMap map = encodeDecisionDiagnostic(d);
    // The type id is compared because QVariant converts between numeric types: toLongLong() would
    // also yield 7 from a double and hide the wrong type.
    EXPECT_EQ(map.value(QStringLiteral("ledgerRevision")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("evidenceMass")).typeId(), QMetaType::Double);
    EXPECT_EQ(map.value(QStringLiteral("runnerUpCost")).typeId(), QMetaType::Double);
    // The field was never set, so its key is left out instead of being written as null.
    EXPECT_FALSE(map.contains(QStringLiteral("estimateId")));
    // A field lost on the way shows up here only if it was given a value other than its default
    // above, so a new field should be set there too.
    EXPECT_EQ(decodeDecisionDiagnostic(map), d);

    // The always-written keys, with the trigger id as null.
    const QVariantMap empty = encodeDecisionDiagnostic(AlignmentDecisionDiagnostic{});
    EXPECT_EQ(empty.size(), 14);
    // value() also returns a null QVariant for an absent key, so the size check above is needed
    // alongside this one.
    EXPECT_TRUE(empty.value(QStringLiteral("triggerObservationId")).isNull());
    // A new key changes this count, and one appended at the end changes the last name as well.
    EXPECT_EQ(decisionDiagnosticKeys().size(), 57);
    EXPECT_EQ(decisionDiagnosticKeys().last(), QStringLiteral("continuityRequiredReadUnits"));
}

TEST(DecisionDiagnostic, DecodingIsLenientWhereDocumentedAndStrictOtherwise)
{
    // Four tolerated inputs: counts that are not a map become zeros, the text "true" is not taken
    // as a bool, 12.9 is cut to 12 and not rounded to 13, and the integer 2 widens to 2.0. The
    // keys left out of this map cause no error either.
    AlignmentDecisionDiagnostic d = decodeDecisionDiagnostic({{QStringLiteral("operationCounts"), QStringLiteral("x")},
                                                              {QStringLiteral("accepted"), QStringLiteral("true")},
                                                              {QStringLiteral("durationMicros"), 12.9},
                                                              {QStringLiteral("bestCost"), 2}});
    EXPECT_EQ(d.operationCounts, AlignmentOperationCounts{});
    EXPECT_FALSE(d.accepted);
    EXPECT_EQ(d.durationMicros, 12);
    EXPECT_EQ(d.bestCost, 2.0);
    // Text is not parsed into a number, even when it reads "7". In the same way a number is
    // refused where text or a list is expected.
    EXPECT_THROW(decodeDecisionDiagnostic({{QStringLiteral("ledgerRevision"), QStringLiteral("7")}}),
                 DiagnosticDecodeError);
    EXPECT_THROW(decodeDecisionDiagnostic({{QStringLiteral("stage"), 3}}), DiagnosticDecodeError);
    EXPECT_THROW(decodeDecisionDiagnostic({{QStringLiteral("evidenceObservationIds"), 3}}), DiagnosticDecodeError);
    // Count keys missing from the map are read as 0.
    EXPECT_EQ(decodeOperationCounts({{QStringLiteral("read"), 2}}), (AlignmentOperationCounts{2, 0, 0, 0}));

    // The input record was not accepted, so the true seen below comes from the last argument. A
    // duration passed as nullopt ends up unset, not 0.
    const AlignmentDecisionDiagnostic replied =
        withReplyDurations(d, QStringLiteral("commit_rejected"), 5, std::nullopt, 9, true);
    EXPECT_EQ(replied.commitReason, QStringLiteral("commit_rejected"));
    EXPECT_EQ(replied.queueDurationMicros, 5);
    EXPECT_FALSE(replied.accountingDurationMicros);
    EXPECT_EQ(replied.roundTripDurationMicros, 9);
    EXPECT_TRUE(replied.accepted);
}

TEST(DecisionDiagnostic, DecisionsFillTheirKeys)
{
    EngineFixture f;
    f.load(numberedWords(10));
    AlignmentViewport viewport;
    viewport.viewportRevision = 2;
    // The viewport has to be in place before the step, since the decision's record is expected to
    // carry its revision 2.
    engineUpdateViewport(*f.engine, viewport);
    const AlignmentDecision accepted = f.step(QStringLiteral("w0 w1 w2 w3"));
    // The values below describe an accepted commit, so the test stops here if the step was
    // rejected.
    ASSERT_TRUE(accepted.verdict.isAccepted());
    const QVariantMap map = encodeDecisionDiagnostic(accepted.diagnostic);
    EXPECT_EQ(map.value(QStringLiteral("stage")).toString(), QStringLiteral("reanchor"));
    // Four words read from unit 0 end at the exclusive index 4, which also gives the read count of
    // 4.
    EXPECT_EQ(map.value(QStringLiteral("endpointUnitIndex")).toLongLong(), 4);
    EXPECT_EQ(map.value(QStringLiteral("evidenceObservationIds")).toList().size(), 1);
    EXPECT_EQ(map.value(QStringLiteral("checkpointId")).toLongLong(), 1);
    EXPECT_EQ(map.value(QStringLiteral("operationCounts")).toMap().value(QStringLiteral("read")).toLongLong(), 4);
    EXPECT_EQ(map.value(QStringLiteral("hypothesisTokenCounts")).toList().size(), 1);
    EXPECT_EQ(map.value(QStringLiteral("viewportRevision")).toLongLong(), 2);

    // An at-end record: the always keys plus identity, reason, stage, budget and position.
    engineApplyManualAnchor(*f.engine, 1000);
    const AlignmentDecision atEnd = f.decide(f.admit(QStringLiteral("w9")));
    QStringList keys = encodeDecisionDiagnostic(atEnd.diagnostic).keys();
    // The first 14 names, up to "accepted", are the ones an empty record writes too; the rest
    // depend on the decision.
    QStringList expected = {"triggerObservationId",
                            "evidenceObservationIds",
                            "ledgerRevision",
                            "durationMicros",
                            "bestCost",
                            "evidenceMass",
                            "operationCounts",
                            "pathLength",
                            "windowStartUnitIndex",
                            "windowEndUnitIndex",
                            "truncated",
                            "candidateWindowCount",
                            "seedCount",
                            "accepted",
                            "lexiconVersion",
                            "sessionId",
                            "scriptRevision",
                            "alignmentEpoch",
                            "configVersion",
                            "commitReason",
                            "stage",
                            "budgetMicros",
                            "committedUnitEnd",
                            "viewportRevision",
                            "manualInteractionRevision"};
    expected.removeLast(); // the viewport has no manual-interaction revision
    // Only the set of keys matters, so both lists are sorted. Comparing whole lists catches an
    // extra key as well as a missing one.
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(atEnd.diagnostic.stage, QStringLiteral("at_end"));
    EXPECT_EQ(atEnd.diagnostic.commitReason, QStringLiteral("at_end"));
}
