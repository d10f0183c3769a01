/*
 * Exercises the energy-based speech detector with made-up chunks and explicit times in
 * microseconds, so no test depends on a real clock. Chunks with a chosen peak and RMS go in
 * through updateVoiceActivity, decode results through recordDecodeOutcome, and the answers are
 * read at times picked right at the edges. Two timers interact: the silence hold after speech, and
 * the back-off after repeated empty decodes, which counts just those decodes made while the hold
 * lasts.
 */
#include "speech/decoder/EnergyVoiceActivityDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr qint64 t0 = 1'700'000'000'000'000;

// A chunk with the given peak and RMS (one peak sample, the rest at a level giving the RMS).
std::vector<float> chunkWith(double peak, double rms, int n = 3200)
{
    // Solves rms² · n = peak² + (n - 1) · rest² for rest. A peak of 0.3 and an RMS of 0.1 over
    // 3200 samples give (32 - 0.09) / 3199, so about 0.0999. The lower limit of 0 avoids the root
    // of a negative number when the peak alone holds more energy than asked for.
    const double rest = std::sqrt(std::max(0.0, (rms * rms * n - peak * peak) / (n - 1)));
    std::vector<float> v(static_cast<size_t>(n), static_cast<float>(rest));
    for (size_t i = 1; i < v.size(); i += 2)
        v[i] = -v[i];
    // The sign flips above start at index 1, so the peak stays positive.
    v[0] = float(peak);
    return v;
}

std::vector<float> loud()
{
    return chunkWith(0.3, 0.1);
}

EnergyVoiceActivityDetector configured(RealtimeDecodeProfile profile)
{
    EnergyVoiceActivityDetector vad;
    vad.configure(profile, profile == RealtimeDecodeProfile::normal ? 900000 : 700000);
    return vad;
}

} // namespace

TEST(EnergyVoiceActivityDetector, ClassifiesByPeakAndRmsAgainstFreshFloors)
{
    // Peak and RMS must both be high enough: the second row fails on its RMS alone and the third
    // on its peak alone. Each row gets a new detector, so no noise floor learned from an earlier
    // row carries over.
    struct Case {
        double peak, rms;
        bool speech;
    } cases[] = {{0.02, 0.005, true}, {0.02, 0.003, false}, {0.018, 0.005, false}, {0.0, 0.0, false}};
    for (const Case &c : cases) {
        EnergyVoiceActivityDetector vad = configured(RealtimeDecodeProfile::normal);
        const auto chunk = chunkWith(c.peak, c.rms);
        EXPECT_EQ(vad.updateVoiceActivity(chunk.data(), qint64(chunk.size()), t0), c.speech) << c.peak << " " << c.rms;
    }
}

TEST(EnergyVoiceActivityDetector, FloorsStayWithinTheirBounds)
{
    EnergyVoiceActivityDetector vad = configured(RealtimeDecodeProfile::normal);
    const std::vector<float> zeros(3200, 0.0f);
    for (int i = 0; i < 200; ++i)
        vad.updateVoiceActivity(zeros.data(), 3200, t0 + i);
    // However long the silence, the floors stop here; at zero the faintest sound would stand out
    // from them.
    EXPECT_DOUBLE_EQ(vad.snapshot().noisePeak, 0.001);
    EXPECT_DOUBLE_EQ(vad.snapshot().noiseRms, 0.0004);
    EXPECT_FALSE(vad.snapshot().speechBurst);

    const auto noise = chunkWith(0.9, 0.5);
    // Even loud chunks pull the floors up, but no further than the upper bounds.
    for (int i = 0; i < 2000; ++i)
        vad.updateVoiceActivity(noise.data(), qint64(noise.size()), t0 + i);
    EXPECT_DOUBLE_EQ(vad.snapshot().noisePeak, 0.016);
    EXPECT_DOUBLE_EQ(vad.snapshot().noiseRms, 0.0048);
    // Thresholds are then 0.04 / 0.012: just above them is still speech.
    const auto justAbove = chunkWith(0.0405, 0.0125);
    // The thresholds are 2.5 times the floors: 0.016 gives 0.04 and 0.0048 gives 0.012.
    EXPECT_TRUE(vad.updateVoiceActivity(justAbove.data(), qint64(justAbove.size()), t0 + 5000));

    vad.reset();
    EXPECT_DOUBLE_EQ(vad.snapshot().noisePeak, 0.004);
    EXPECT_FALSE(vad.isSpeechActive(t0 + 5000));
    // After a reset there is no last speech to measure from, which is told apart from a time of
    // zero.
    EXPECT_FALSE(vad.timeSinceLastSpeechUs(t0 + 5000).has_value());
    EXPECT_EQ(vad.silenceHoldUs(), 900000); // configuration survives a reset
}

TEST(EnergyVoiceActivityDetector, HoldsSpeechPerProfile)
{
    for (auto [profile, hold] : {std::pair{RealtimeDecodeProfile::normal, qint64(900000)},
                                 std::pair{RealtimeDecodeProfile::responsive, qint64(700000)}}) {
        EnergyVoiceActivityDetector vad = configured(profile);
        EXPECT_FALSE(vad.isSpeechActive(t0));
        const auto chunk = loud();
        ASSERT_TRUE(vad.updateVoiceActivity(chunk.data(), qint64(chunk.size()), t0));
        // The hold includes its last microsecond: speech is still active at exactly the hold time
        // and over one microsecond later.
        EXPECT_TRUE(vad.isSpeechActive(t0 + hold));
        EXPECT_FALSE(vad.isSpeechActive(t0 + hold + 1));
        EXPECT_TRUE(vad.isIdleEligible(t0 + hold + 1));
        EXPECT_EQ(vad.timeSinceLastSpeechUs(t0 + 5), 5);
        // A time before the last speech is clamped to 0 and does not turn negative.
        EXPECT_EQ(vad.timeSinceLastSpeechUs(t0 - 5), 0);
    }
}

TEST(EnergyVoiceActivityDetector, EmptyDecodesStartABackoffThatSpeechEnds)
{
    struct Case {
        RealtimeDecodeProfile profile;
        int threshold;
        qint64 backoff;
    } cases[] = {{RealtimeDecodeProfile::normal, 3, 2400000}, {RealtimeDecodeProfile::responsive, 2, 1600000}};
    for (const Case &c : cases) {
        EnergyVoiceActivityDetector vad = configured(c.profile);
        const auto chunk = loud();
        vad.updateVoiceActivity(chunk.data(), qint64(chunk.size()), t0);
        // A tenth of a second after the speech, well inside the hold, so the empty decodes count.
        const qint64 t = t0 + 100000;
        for (int i = 0; i < c.threshold - 1; ++i)
            vad.recordDecodeOutcome(t, false, true);
        EXPECT_FALSE(vad.isInBackoff(t));
        vad.recordDecodeOutcome(t, false, false); // a duplicate does not count
        EXPECT_FALSE(vad.isInBackoff(t));
        vad.recordDecodeOutcome(t, false, true);
        EXPECT_TRUE(vad.isInBackoff(t));
        EXPECT_TRUE(vad.isInBackoff(t + c.backoff - 1));
        // Unlike the hold, the back-off is already over at its exact end time.
        EXPECT_FALSE(vad.isInBackoff(t + c.backoff));
        EXPECT_FALSE(vad.isHighCostEligible(t, false));
        EXPECT_TRUE(vad.isHighCostEligible(t, true));
        // The speech hold is still running, so it is the back-off that makes idle decoding
        // eligible here.
        EXPECT_TRUE(vad.isIdleEligible(t));
        // Starting the back-off uses up the count, and the next one needs the full number of empty
        // decodes again.
        EXPECT_EQ(vad.emptyDecodeCount(), 0);

        vad.updateVoiceActivity(chunk.data(), qint64(chunk.size()), t + 1);
        EXPECT_FALSE(vad.isInBackoff(t + 1));
        EXPECT_TRUE(vad.isHighCostEligible(t + 1, false));
    }

    // A speech chunk between empty decodes resets the count; so does a success.
    EnergyVoiceActivityDetector vad = configured(RealtimeDecodeProfile::normal);
    const auto chunk = loud();
    vad.updateVoiceActivity(chunk.data(), qint64(chunk.size()), t0);
    // Four empty decodes follow, but the speech chunk splits them two and two, short of the three
    // needed. The success then clears the second pair, or the empty decode after it would be the
    // third.
    vad.recordDecodeOutcome(t0, false, true);
    vad.recordDecodeOutcome(t0, false, true);
    vad.updateVoiceActivity(chunk.data(), qint64(chunk.size()), t0 + 1);
    vad.recordDecodeOutcome(t0 + 1, false, true);
    vad.recordDecodeOutcome(t0 + 1, false, true);
    EXPECT_FALSE(vad.isInBackoff(t0 + 1));
    vad.recordDecodeOutcome(t0 + 1, true, false);
    vad.recordDecodeOutcome(t0 + 1, false, true);
    EXPECT_FALSE(vad.isInBackoff(t0 + 1));
    // Empty decodes in silence do not count.
    for (int i = 0; i < 5; ++i)
        vad.recordDecodeOutcome(t0 + 5000000, false, true);
    // Five seconds are far past the 0.9 s hold, so the five empty decodes above left no mark.
    EXPECT_FALSE(vad.isInBackoff(t0 + 5000000));
}
