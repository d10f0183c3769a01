/*
 * Checks that the buffer returns its newest samples in arrival order, however the writes were cut
 * up, and that short, empty and zero-capacity cases give less or nothing instead of failing.
 */
#include "speech/decoder/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Each sample equals its position in the stream, so any loss or reordering shows. Floats hold
// these whole numbers exactly, which allows plain equality.
std::vector<float> ramp(float from, int count)
{
    std::vector<float> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), from);
    return v;
}

} // namespace

TEST(AudioRingBuffer, KeepsTheLatestSamplesInArrivalOrder)
{
    AudioRingBuffer buffer(128000);
    // 200000 samples in uneven chunks, so writes wrap at arbitrary points.
    float next = 0;
    const int chunkSizes[] = {3200, 777, 6400, 12345};
    for (int i = 0; next < 200000; ++i) {
        const int n = std::min<int>(chunkSizes[i % 4], int(200000 - next));
        buffer.append(ramp(next, n));
        next += float(n);
    }
    EXPECT_EQ(buffer.size(), 128000);
    const std::vector<float> all = buffer.readLatest(128000);
    ASSERT_EQ(all.size(), 128000u);
    EXPECT_EQ(all, ramp(200000 - 128000, 128000));
    EXPECT_EQ(buffer.readLatest(24000), ramp(200000 - 24000, 24000));
}

TEST(AudioRingBuffer, OversizedChunkShortReadsAndClear)
{
    AudioRingBuffer buffer(1000);
    buffer.append(ramp(0, 300));
    // 300 + 2500 samples make 2800; the newest 1000 therefore start at 1800, inside the oversized
    // chunk.
    buffer.append(ramp(300, 2500));
    EXPECT_EQ(buffer.readLatest(1000), ramp(1800, 1000));

    AudioRingBuffer small(128000);
    small.append(ramp(0, 10000));
    EXPECT_EQ(small.readLatest(24000), ramp(0, 10000));
    EXPECT_TRUE(small.readLatest(0).empty());
    EXPECT_TRUE(small.hasAudio());
    small.clear();
    EXPECT_FALSE(small.hasAudio());
    EXPECT_TRUE(small.readLatest(10).empty());
    small.append(ramp(5, 3));
    EXPECT_EQ(small.readLatest(10), ramp(5, 3));

    AudioRingBuffer none(0);
    none.append(ramp(0, 10));
    EXPECT_FALSE(none.hasAudio());
    EXPECT_TRUE(none.readLatest(10).empty());
    // A negative capacity is taken as zero.
    EXPECT_EQ(AudioRingBuffer(-5).capacity(), 0);
}
