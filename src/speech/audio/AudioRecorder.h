#pragma once
// The microphone as a stream of 16-bit PCM byte chunks. The recogniser owns one recorder,
// starts it with a RecordConfig and forwards every chunk to the decode worker.
#include "core/AsyncSupport.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

struct RecordConfig {
    int sampleRate = 16000;
    int numChannels = 1;
    int bitRate = 128000;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    // Pause (rather than end the stream) while the audio system interrupts capture.
    bool pauseOnInterruption = true;
    // Bytes per delivered chunk: 6400 bytes is 0.2 s of 16 kHz mono 16-bit audio.
    int streamBufferSize = 6400;

    friend bool operator==(const RecordConfig &, const RecordConfig &) = default;
};

// The machine offers no audio input device at all: the user has to connect or enable one.
class AudioInputMissingError : public SpeechError
{
public:
    AudioInputMissingError() : SpeechError(QStringLiteral("No audio input device available")) {}
};

class AudioRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the app may capture audio at all.
    virtual QFuture<bool> hasPermission() = 0;
    // Starts capturing; chunks then arrive through chunkReady, each exactly
    // config.streamBufferSize bytes. Fails (with a readable message) when capture cannot start.
    virtual QFuture<void> startStream(const RecordConfig &config) = 0;
    virtual bool isRecording() const = 0;
    // Ends capture; a partly filled last chunk is dropped.
    virtual QFuture<void> stop() = 0;
    // Ends capture at once, discarding anything buffered.
    virtual QFuture<void> cancel() = 0;
    // Releases the device for good.
    virtual QFuture<void> dispose() = 0;

signals:
    void chunkReady(const QByteArray &pcm);
    // Capture ended because of a fault (device lost, read error).
    void streamFailed(const QString &message);
};
