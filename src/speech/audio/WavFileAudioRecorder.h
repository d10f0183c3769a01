#pragma once
// A recorder that plays a 16 kHz mono 16-bit PCM WAV file as if it came from the microphone:
// whole chunks on a timer, then (optionally) silence. For tests, benchmarks and demos without
// an input device.
#include "core/Timers.h"
#include "speech/audio/AudioRecorder.h"

#include <memory>
#include <optional>

// The samples of a PCM WAV file, or none (and *error set) when it is not 16-bit PCM at
// the expected rate and channel count.
std::optional<QByteArray> readPcm16Wav(const QString &path, int sampleRate, int channels, QString *error);

class WavFileAudioRecorder final : public AudioRecorder
{
    Q_OBJECT
public:
    // chunkIntervalMs: time between chunks (200 plays in real time for 6400-byte chunks).
    // trailingSilenceChunks: silent chunks sent after the file, so a decoder sees the speech end.
    WavFileAudioRecorder(QString path, TimerScheduler &timers, int chunkIntervalMs = 200,
                         int trailingSilenceChunks = 10, QObject *parent = nullptr);
    ~WavFileAudioRecorder() override;

    QFuture<bool> hasPermission() override;
    QFuture<void> startStream(const RecordConfig &config) override;
    bool isRecording() const override { return m_timer != nullptr; }
    QFuture<void> stop() override;
    QFuture<void> cancel() override;
    QFuture<void> dispose() override;

    int chunksSent() const { return m_chunksSent; }
    bool finishedPlaying() const { return m_finished; }

private:
    void sendNext();

    QString m_path;
    TimerScheduler &m_timers;
    int m_intervalMs;
    int m_trailingSilenceChunks;
    QByteArray m_samples;
    qsizetype m_offset = 0;
    int m_chunkBytes = 6400;
    int m_silenceLeft = 0;
    int m_chunksSent = 0;
    bool m_finished = false;
    bool m_disposed = false;
    std::unique_ptr<Timer> m_timer;
};
