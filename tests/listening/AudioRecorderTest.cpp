/*
 * Drives two audio recorders and the WAV reader without a microphone or real waiting. The device
 * recorder gets a lookup that finds no device, while the file recorder plays a generated WAV on a
 * fake scheduler, so chunks arrive only as the test advances time. Failures are read from the
 * returned futures or, for the reader, from an error string.
 */
#include "ListeningTestSupport.h"

#include "core/Clock.h"
#include "core/Timers.h"
#include "speech/audio/QtAudioRecorder.h"
#include "speech/audio/WavFileAudioRecorder.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// Builds a 44-byte PCM header followed by the data, with every number little-endian whatever the
// host. The sample width is fixed at 16 bits, so 16000 Hz mono gives 32000 bytes a second and 2
// bytes a frame.
QByteArray wavBytes(int sampleRate, int channels, const QByteArray &data)
{
    QByteArray header("RIFF");
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size leaves out its own first 8 bytes, hence 36 plus the data rather than 44.
    header += u32(36 + data.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(channels) + u32(sampleRate) +
              u32(sampleRate * channels * 2) + u16(channels * 2) + u16(16) + "data" + u32(data.size());
    return header + data;
}

TEST(AudioRecorderTest, MissingInputDeviceFailsClearlyAndHoldsNothing)
{
    QtAudioRecorder recorder(std::make_unique<AudioInputProcessor>(), [] { return QAudioDevice(); });
    const QFuture<void> started = recorder.startStream(RecordConfig{});
    ASSERT_TRUE(started.isFinished());
    EXPECT_EQ(futureError(started), QStringLiteral("No audio input device available"));
    EXPECT_FALSE(recorder.isRecording());
    // Nothing is left half-open: stop and dispose are harmless afterwards.
    EXPECT_EQ(futureError(recorder.stop()), QString());
    EXPECT_EQ(futureError(recorder.dispose()), QString());
    // The lookup still finds no device, so this message shows that disposal is checked first.
    EXPECT_EQ(futureError(recorder.startStream(RecordConfig{})), QStringLiteral("Audio recorder already disposed"));
}

TEST(AudioRecorderTest, WavRecorderDeliversWholeChunksThenSilenceThenStops)
{
    QTemporaryDir temp;
    QByteArray samples(10000, '\0');
    // Values run from 1 to 7, never zero, so file data cannot be mistaken for padding or silence.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i % 7 + 1);
    const QString path = temp.filePath(QStringLiteral("speech.wav"));
    writeFile(path, wavBytes(16000, 1, samples));

    FakeClock clock;
    FakeTimerScheduler timers(&clock);
    // At 16000 Hz mono, 200 ms is 3200 samples or 6400 bytes, so the 10000 bytes split into 6400
    // and 3600, leaving 2800 to pad.
    WavFileAudioRecorder recorder(path, timers, 200, 2);
    QList<QByteArray> chunks;
    QObject::connect(&recorder, &AudioRecorder::chunkReady, [&](const QByteArray &chunk) { chunks.append(chunk); });
    ASSERT_EQ(futureError(recorder.startStream(RecordConfig{})), QString());
    EXPECT_TRUE(recorder.isRecording());

    timers.advanceMs(1000);
    ASSERT_EQ(chunks.size(), 4); // two of the file (the second padded), two of silence
    for (const QByteArray &chunk : chunks)
        EXPECT_EQ(chunk.size(), 6400);
    EXPECT_EQ(chunks[0], samples.left(6400));
    EXPECT_EQ(chunks[1].left(3600), samples.mid(6400));
    EXPECT_EQ(chunks[1].mid(3600), QByteArray(2800, '\0'));
    EXPECT_EQ(chunks[3], QByteArray(6400, '\0'));
    EXPECT_TRUE(recorder.finishedPlaying());

    recorder.stop();
    EXPECT_FALSE(recorder.isRecording());
    timers.advanceMs(1000);
    EXPECT_EQ(chunks.size(), 4);
}

TEST(AudioRecorderTest, WavReaderRejectsOtherFormats)
{
    QTemporaryDir temp;
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"8 kHz", wavBytes(8000, 1, QByteArray(100, '\0'))},
        {"stereo", wavBytes(16000, 2, QByteArray(100, '\0'))},
        {"not a wav", QByteArray("hello world, not a riff file")},
    };
    for (const Case &c : cases) {
        const QString path = temp.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        QString error;
        EXPECT_FALSE(readPcm16Wav(path, 16000, 1, &error).has_value()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}
} // namespace
