/*
 * Pins the text forms of a speech observation and its timestamp. One fully specified sample feeds
 * the serializer, the parser and the copy helper, and each test changes just the fields it is
 * about. Key order and number formatting are checked on the raw JSON bytes, because a parsed
 * QJsonObject keeps neither. Parser failures are checked through the error text as well as the
 * empty result.
 */
#include "speech/SpeechObservation.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The window runs from sample 16000 to 64000, which at 16000 Hz is second 1 to second 4, and its
// 48000 samples match decodeContextSamples. streamId, audioWindowEndMonotonicMicros, confidence
// and isFinal stay at their defaults; the JSON text test relies on the first three being
// untouched.
SpeechObservation sampleObservation()
{
    SpeechObservation o;
    o.text = QStringLiteral("大家好");
    o.timestamp = LocalTimestamp::fromIsoString(QStringLiteral("2026-03-04T05:06:07.123456")).value();
    o.alternates = {QStringLiteral("大家号")};
    o.speechActive = true;
    o.hasSpeechActivitySignal = true;
    o.decodeContextSamples = 48000;
    o.observationOrigin = SpeechObservationOrigin::trailingSpeech;
    o.source = SpeechResultSource::sherpa;
    o.sampleRateHz = 16000;
    o.audioWindowStartSample = 16000;
    o.audioWindowEndSample = 64000;
    o.emittedAtMonotonicMicros = 123456789;
    o.decodeDurationMicros = 0;
    o.observationSequence = 7;
    o.decodeProfile = QStringLiteral("normal");
    o.decodeKind = QStringLiteral("quick");
    o.evidenceOnly = true;
    return o;
}

} // namespace

TEST(LocalTimestamp, KeepsMicrosecondsThroughIsoText)
{
    const auto parsed = LocalTimestamp::fromIsoString(QStringLiteral("2026-03-04T05:06:07.123456"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toIsoString(), QStringLiteral("2026-03-04T05:06:07.123456"));
    // The remainder is the fraction within the second. It comes out the same in every time zone,
    // since UTC offsets are whole seconds.
    EXPECT_EQ(parsed->microsSinceEpoch() % 1000000, 123456);
    // Fewer digits are a fraction of a second; no digits at all is a whole second.
    EXPECT_EQ(LocalTimestamp::fromIsoString(QStringLiteral("2026-03-04T05:06:07.5"))->toIsoString(),
              QStringLiteral("2026-03-04T05:06:07.500000"));
    EXPECT_EQ(LocalTimestamp::fromIsoString(QStringLiteral("2026-03-04T05:06:07"))->toIsoString(),
              QStringLiteral("2026-03-04T05:06:07.000000"));
    // Instants before 1970 keep the right second.
    EXPECT_EQ(LocalTimestamp::fromMicrosSinceEpoch(-1).microsSinceEpoch(), -1);
    // A seventh fraction digit is refused rather than rounded away, and a date without a time does
    // not count as midnight.
    for (const char *bad : {"", "2026-03-04", "2026-03-04T05:06:07.1234567", "2026-13-04T05:06:07", "x"})
        EXPECT_FALSE(LocalTimestamp::fromIsoString(QString::fromLatin1(bad))) << bad;
}

TEST(SpeechObservation, JsonTextWritesKeysInOrderWithNullsAndOptionalStreamId)
{
    SpeechObservation o = sampleObservation();
    const QByteArray text = speechObservationToJsonText(o);
    // Key order follows the documented list; streamId is absent without a value.
    const QJsonObject parsed = QJsonDocument::fromJson(text).object();
    EXPECT_FALSE(parsed.contains(QStringLiteral("streamId")));
    // Starting at -1 makes a missing first key fail too: indexOf() returns -1, which is not
    // greater than -1.
    qsizetype last = -1;
    for (const QString &key : speechObservationJsonKeys()) {
        if (key == QLatin1String("streamId"))
            continue;
        // The quotes and the colon keep the search from matching a value or a longer key that
        // contains the same word.
        const qsizetype at = text.indexOf("\"" + key.toUtf8() + "\":");
        ASSERT_GT(at, last) << key.toStdString();
        last = at;
    }
    // Checked as text because 0 and 0.0 are the same number once parsed.
    EXPECT_TRUE(text.contains("\"confidence\":0.0,"));
    EXPECT_TRUE(text.contains("\"audioWindowEndMonotonicMicros\":null"));
    EXPECT_TRUE(text.contains("\"observationOrigin\":\"trailingSpeech\""));
    EXPECT_TRUE(text.contains("\"timestamp\":\"2026-03-04T05:06:07.123456\""));

    o.streamId = 3;
    const QByteArray withStream = speechObservationToJsonText(o);
    // The closing brace in the pattern proves that streamId, when present, is the last key.
    EXPECT_TRUE(withStream.endsWith(",\"streamId\":3}"));
}

TEST(SpeechObservation, JsonRoundTripAndCopyWith)
{
    SpeechObservation o = sampleObservation();
    o.streamId = 2;
    // Too large for 32 bits, so a narrowed field would break the equality below.
    o.audioWindowEndMonotonicMicros = 9000000000LL;
    const auto back = speechObservationFromJson(QJsonDocument::fromJson(speechObservationToJsonText(o)).object());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, o);

    const SpeechObservation copy = o.copyWith(QStringLiteral("trimmed"));
    EXPECT_EQ(copy.text, QStringLiteral("trimmed"));
    EXPECT_EQ(copy.evidenceOnly, o.evidenceOnly);
    EXPECT_EQ(copy.observationSequence, o.observationSequence);
    EXPECT_EQ(copy.audioWindowStartSample, o.audioWindowStartSample);
    EXPECT_EQ(copy.audioWindowEndSample, o.audioWindowEndSample);
    EXPECT_EQ(copy.alternates, o.alternates);
    // nullopt keeps the current text, unlike an empty string, which would be a value of its own.
    const SpeechObservation final = o.copyWith(std::nullopt, true);
    EXPECT_TRUE(final.isFinal);
    EXPECT_EQ(final.text, o.text);
    EXPECT_EQ(enumText(SpeechObservationOrigin::trailingSpeech),
              QStringLiteral("SpeechObservationOrigin.trailingSpeech"));
}

TEST(SpeechObservation, FromJsonRejectsBadWireValues)
{
    // key is how the error must begin, and why, when set, how it must end. Every case but the
    // first supplies a valid text, so the missing-text error cannot hide the one being tested. The
    // numbers sit on type limits: 9223372036854775808 is one above the largest qint64, and
    // 4294967296 would wrap to 0 in 32 bits.
    struct Case {
        const char *json;
        const char *key;
        const char *why = nullptr;
    } cases[] = {
        {R"({})", "text"},
        {R"({"text":"a","audioWindowEndSample":1.5})", "audioWindowEndSample", "must be an integer."},
        {R"({"text":"a","audioWindowEndSample":1e300})", "audioWindowEndSample", "is out of range."},
        {R"({"text":"a","observationSequence":9223372036854775808})", "observationSequence", "is out of range."},
        {R"({"text":"a","audioWindowStartSample":-2})", "audioWindowStartSample"},
        {R"({"text":"a","sampleRateHz":0})", "sampleRateHz"},
        {R"({"text":"a","sampleRateHz":4294967296})", "sampleRateHz"},
        {R"({"text":"a","source":"mystery"})", "source"},
        {R"({"text":"a","isFinal":"yes"})", "isFinal"},
        {R"({"text":"a","alternates":[1]})", "alternates"},
        {R"({"text":"a","timestamp":"yesterday"})", "timestamp"},
        {R"({"text":"a","observationSequence":"7"})", "observationSequence"},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
        QString error;
        const auto result = speechObservationFromJson(QJsonDocument::fromJson(c.json).object(), &error);
        EXPECT_FALSE(result) << c.json;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.key))) << c.json << " -> " << error.toStdString();
        if (c.why) {
            EXPECT_TRUE(error.endsWith(QLatin1String(c.why))) << c.json << " -> " << error.toStdString();
        }
    }
    // Large integers survive exactly.
    const auto big = speechObservationFromJson(
        QJsonDocument::fromJson(R"({"text":"a","audioWindowEndSample":9007199254740993})").object());
    ASSERT_TRUE(big);
    // This is 2^53 + 1, the first integer a double cannot hold; a detour through double would give
    // 9007199254740992.
    EXPECT_EQ(big->audioWindowEndSample, 9007199254740993LL);
}
