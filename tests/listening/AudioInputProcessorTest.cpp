#include "TestRecordings.h"

#include "speech/audio/AudioInputProcessor.h"

#include <gtest/gtest.h>

namespace {
constexpr int rate = 16000;

RecordConfig switches(bool echoCancel, bool noiseSuppress, bool autoGain)
{
    RecordConfig config;
    config.echoCancel = echoCancel;
    config.noiseSuppress = noiseSuppress;
    config.autoGain = autoGain;
    return config;
}

// The recording as the recorder would deliver it with these switches: processed in pieces of a
// microphone read, which rarely end on a frame.
QByteArray processed(const RecordConfig &config, const QByteArray &pcm)
{
    AudioInputProcessor processor;
    processor.configure(config);
    QByteArray out = pcm;
    qsizetype done = 0;
    for (qsizetype end = 0; end < out.size();) {
        end = std::min<qsizetype>(end + 1234, out.size());
        done += processor.processFrames(out.data() + done, end - done);
    }
    EXPECT_EQ(done, out.size() - out.size() % processor.frameBytes());
    return out;
}

class AudioInputProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(AudioInputProcessorTest, WithNothingToApplyTheSamplesPassUnchanged)
{
    const QString path = makeSpeechWav(dir, QStringLiteral("speech"), -6);
    ASSERT_TRUE(path.endsWith(QStringLiteral(".wav"))) << path.toStdString();
    const QByteArray noisy = withNoise(wavSamples(path), -40, rate);
    // Echo cancellation alone has no far-end signal to work with, so it changes nothing either.
    for (const RecordConfig &config : {switches(false, false, false), switches(true, false, false)})
        EXPECT_EQ(processed(config, noisy), noisy) << "echo cancellation " << config.echoCancel;
}

TEST_F(AudioInputProcessorTest, NoiseSuppressionLowersTheNoiseFloor)
{
    const QString path = makeSpeechWav(dir, QStringLiteral("speech"), -6);
    ASSERT_TRUE(path.endsWith(QStringLiteral(".wav"))) << path.toStdString();
    const QByteArray speech = wavSamples(path);
    const qsizetype speechSamples = speech.size() / 2;
    const QByteArray noisy = withNoise(speech, -40, 2 * rate);
    // The floor: the last second, noise alone.
    const double floorBefore = levelDb(noisy, speechSamples + rate, rate);
    ASSERT_NEAR(floorBefore, -40, 1);

    const QByteArray cleaned = processed(switches(false, true, false), noisy);
    const double floorAfter = levelDb(cleaned, speechSamples + rate, rate);
    EXPECT_LT(floorAfter, floorBefore - 10);
    // The speech stays: the level while speaking falls far less than the floor.
    EXPECT_GT(levelDb(cleaned, 0, speechSamples), levelDb(noisy, 0, speechSamples) - 4);
}

TEST_F(AudioInputProcessorTest, AutomaticGainBringsAQuietRecordingUp)
{
    const QString path = makeSpeechWav(dir, QStringLiteral("quiet"), -36);
    ASSERT_TRUE(path.endsWith(QStringLiteral(".wav"))) << path.toStdString();
    const QByteArray quiet = wavSamples(path);
    const qsizetype samples = quiet.size() / 2;
    const QByteArray raised = processed(switches(false, false, true), quiet);
    // After the first second the gain has settled.
    EXPECT_GT(levelDb(raised, rate, samples - rate), levelDb(quiet, rate, samples - rate) + 6);
}
} // namespace
