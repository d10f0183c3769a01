/*
 * Checks the plain data that passes between the app and its decode worker, without starting a
 * process: reading partial results from a map, cutting a byte stream into frames, building the
 * init payload and inspecting model files. The tests share no state and can run in any order.
 * Refusal looks different in each area: an empty optional or an exception for partials, a corrupt
 * flag for frames, and a message text for model files.
 */
#include "speech/decoder/DecodeWorkerFrames.h"
#include "speech/decoder/SenseVoiceModelCheck.h"
#include "speech/decoder/SherpaPartialMessage.h"
#include "speech/decoder/SherpaWorkerInitConfig.h"

#include <QCborMap>
#include <gtest/gtest.h>

TEST(SherpaPartialMessage, AbsentKeysTakeTheirDefaults)
{
    const QDateTime received = QDateTime::fromMSecsSinceEpoch(1234567);
    // A partial without text is no partial: the missing key gives an empty optional, while a text
    // of the wrong type throws, as the next test shows.
    EXPECT_FALSE(SherpaPartialMessage::fromMap({{"type", "partial"}}, received).has_value());
    const auto p = SherpaPartialMessage::fromMap({{"text", "hi"}}, received);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->emittedAt, received);
    EXPECT_EQ(p->observationOrigin, SpeechObservationOrigin::unknown);
    EXPECT_EQ(p->audioWindowStartSample, -1);
    EXPECT_EQ(p->audioWindowEndSample, -1);
    EXPECT_EQ(p->streamId, 1);
    EXPECT_FALSE(p->observationSequence.has_value());
    EXPECT_FALSE(p->evidenceOnly);

    const auto full = SherpaPartialMessage::fromMap({{"text", "x"},
                                                     {"emittedAtMicros", qint64(1700000000123456)},
                                                     {"observationOrigin", "trailingSpeech"},
                                                     {"observationSequence", 4},
                                                     {"evidenceOnly", true},
                                                     {"streamId", 9}});
    // Microseconds are cut to whole milliseconds: 1700000000123456 becomes 1700000000123 and the
    // last 456 are dropped.
    EXPECT_EQ(full->emittedAt.toMSecsSinceEpoch(), 1700000000123);
    EXPECT_EQ(full->observationOrigin, SpeechObservationOrigin::trailingSpeech);
    EXPECT_EQ(full->observationSequence, 4);
    EXPECT_TRUE(full->evidenceOnly);
    EXPECT_EQ(full->streamId, 9);
    // An unfamiliar string falls back to unknown; it is a wrong type, not an odd value, that
    // throws.
    EXPECT_EQ(SherpaPartialMessage::fromMap({{"text", "x"}, {"observationOrigin", "nope"}})->observationOrigin,
              SpeechObservationOrigin::unknown);
}

TEST(SherpaPartialMessage, WronglyTypedKeysFail)
{
    // QVariant itself would convert the string "1" to a number or 1 to a bool, so these rows show
    // that the parser looks at the stored type instead of converting.
    const QVariantMap bad[] = {{{"text", 5}},
                               {{"text", "x"}, {"streamId", "1"}},
                               {{"text", "x"}, {"speechActive", 1}},
                               {{"text", "x"}, {"decodeKind", 2}}};
    for (const QVariantMap &map : bad)
        EXPECT_THROW(SherpaPartialMessage::fromMap(map), SherpaMessageTypeError);
}

TEST(DecodeWorkerFrames, FramesSurviveAnySplitAndOversizeIsCorrupt)
{
    QByteArray stream;
    for (int i = 0; i < 3; ++i) {
        QCborMap m;
        m.insert(QStringLiteral("n"), i);
        m.insert(QStringLiteral("data"), QByteArray(i * 1000, char(i)));
        stream += encodeWorkerFrame(QCborValue(m));
    }
    WorkerFrameReader reader;
    QList<QByteArray> frames;
    // Seven-byte slices cut the frames at arbitrary places, and one slice may end a frame and
    // begin the next, hence the inner loop that drains the reader.
    for (qsizetype at = 0; at < stream.size(); at += 7) {
        reader.append(stream.mid(at, 7));
        while (auto f = reader.next())
            frames << *f;
    }
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(QCborValue::fromCbor(frames[2]).toMap().value(QStringLiteral("data")).toByteArray().size(), 2000);
    EXPECT_EQ(reader.pendingBytes(), 0);

    WorkerFrameReader broken;
    broken.append(QByteArray("\xff\xff\xff\xff", 4));
    // A reader still waiting for bytes returns no frame either, so the corrupt flag is what tells
    // a bad stream from an incomplete one.
    EXPECT_FALSE(broken.next().has_value());
    EXPECT_TRUE(broken.isCorrupt());
}

TEST(SherpaWorkerInitConfig, PayloadCarriesTheTuningMap)
{
    SherpaWorkerInitConfig config;
    config.modelFilePath = "/m";
    config.tuningConfig = decodeTuningForVariant(DecodeProfileTuningVariant::lowEnd);
    const QVariantMap payload = config.toPayload();
    EXPECT_EQ(payload.value("initialProfile"), "normal");
    EXPECT_EQ(payload.value("sampleRate").toInt(), 16000);
    EXPECT_EQ(payload.value("maxBufferSeconds").toInt(), 8);
    EXPECT_TRUE(payload.value("debugLifecyclePort").isNull());
    EXPECT_EQ(payload.value("skipRecognizerInitializationForTesting"), false);
    // The tuning has to survive the trip into a variant map and back unchanged.
    EXPECT_EQ(decodeTuningFromValue(payload.value("tuningConfig")), config.tuningConfig);
}

TEST(SenseVoiceModelCheck, ReadsMetadataAndRefusesWhatWouldEndTheProcess)
{
    const QString dir = QStringLiteral(SPEECH_TEST_DATA_DIR);
    const auto summary = readOnnxModelSummary(dir + "/good/model.int8.onnx");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->metadata.value("with_itn"), "14");
    EXPECT_EQ(summary->graphInputs, 4);
    EXPECT_EQ(summary->outputVocabSize, 20);
    // An empty text means the model was accepted.
    EXPECT_EQ(checkSenseVoiceModel(dir + "/good/model.int8.onnx", dir + "/good/tokens.txt"), "");
    // Good tokens are paired with the bad model, so the missing key is the one thing left to
    // complain about.
    EXPECT_TRUE(checkSenseVoiceModel(dir + "/missing-metadata/model.int8.onnx", dir + "/good/tokens.txt")
                    .contains("'with_itn' does not exist"));
    EXPECT_FALSE(readOnnxModelSummary(dir + "/good/tokens.txt").has_value());
}
