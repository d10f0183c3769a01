#pragma once
// The real microphone through Qt Multimedia: the default input device, 16 kHz mono Int16.
#include "speech/audio/AudioRecorder.h"

#include <QAudioDevice>
#include <QPointer>
#include <functional>
#include <memory>

class QAudioSource;
class QIODevice;
class QMediaDevices;

class QtAudioRecorder final : public AudioRecorder
{
    Q_OBJECT
public:
    using DeviceSource = std::function<QAudioDevice()>;
    // deviceSource picks the input device at each start; the default is the system's default input.
    explicit QtAudioRecorder(DeviceSource deviceSource = {}, QObject *parent = nullptr);
    ~QtAudioRecorder() override;

    QFuture<bool> hasPermission() override;
    QFuture<void> startStream(const RecordConfig &config) override;
    bool isRecording() const override;
    QFuture<void> stop() override;
    QFuture<void> cancel() override;
    QFuture<void> dispose() override;

private:
    void readAvailable();
    void onStateChanged();
    void onInputsChanged();
    void release();
    void fail(const QString &message);

    DeviceSource m_deviceSource;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_io;
    QMediaDevices *m_mediaDevices = nullptr;
    QByteArray m_pending;
    int m_chunkBytes = 6400;
    bool m_disposed = false;
};

// Logs once per process that the audio system offers none of the requested processing.
void noteUnsupportedAudioProcessing(const RecordConfig &config);
