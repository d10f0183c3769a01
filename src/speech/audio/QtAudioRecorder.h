#pragma once
// The real microphone through Qt Multimedia: the default input device, 16 kHz mono Int16,
// cleaned by an AudioInputProcessor with the switches of each start before it is delivered.
#include "speech/audio/AudioInputProcessor.h"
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
    explicit QtAudioRecorder(std::unique_ptr<AudioInputProcessor> processor, DeviceSource deviceSource = {},
                             QObject *parent = nullptr);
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

    std::unique_ptr<AudioInputProcessor> m_processor;
    DeviceSource m_deviceSource;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_io;
    QMediaDevices *m_mediaDevices = nullptr;
    // Captured bytes not yet delivered; the first m_processedBytes of them are processed.
    QByteArray m_pending;
    qsizetype m_processedBytes = 0;
    int m_chunkBytes = 6400;
    bool m_disposed = false;
};
