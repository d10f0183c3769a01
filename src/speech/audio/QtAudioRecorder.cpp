/*
 * Captures from an audio input through QAudioSource and hands the sound on in chunks of fixed
 * size. Bytes arriving from the device gather in one buffer, are processed there in whole frames,
 * and leave as chunks once enough processed bytes are present. Stopping, cancelling, disposing,
 * restarting and faults all go through one release step, which detaches the signals before ending
 * the source.
 */
#include "speech/audio/QtAudioRecorder.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

QtAudioRecorder::QtAudioRecorder(std::unique_ptr<AudioInputProcessor> processor, DeviceSource deviceSource,
                                 QObject *parent)
    : AudioRecorder(parent), m_processor(std::move(processor)), m_deviceSource(std::move(deviceSource))
{
    // An empty device source means the system's default input, looked up anew at each start.
    if (!m_deviceSource)
        m_deviceSource = [] { return QMediaDevices::defaultAudioInput(); };
}

QtAudioRecorder::~QtAudioRecorder()
{
    release();
}

QFuture<bool> QtAudioRecorder::hasPermission()
{
    // Linux grants audio capture to every user session; a missing or busy device shows at start.
    return readyFuture(true);
}

QFuture<void> QtAudioRecorder::startStream(const RecordConfig &config)
{
    if (m_disposed)
        return failedFuture(std::make_exception_ptr(SpeechError(QStringLiteral("Audio recorder already disposed"))));
    // A running capture ends before the new one is tried, so a start that fails further down
    // leaves the recorder stopped.
    release();

    const QAudioDevice device = m_deviceSource();
    if (device.isNull())
        return failedFuture(std::make_exception_ptr(AudioInputMissingError()));
    QAudioFormat format;
    format.setSampleRate(config.sampleRate);
    format.setChannelCount(config.numChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        return failedFuture(std::make_exception_ptr(
            SpeechError(QStringLiteral("Audio input device \"%1\" does not support %2 Hz mono 16-bit PCM")
                            .arg(device.description())
                            .arg(config.sampleRate))));
    }
    m_processor->configure(config);

    m_device = device;
    m_chunkBytes = config.streamBufferSize > 0 ? config.streamBufferSize : 6400;
    m_pending.clear();
    m_processedBytes = 0;
    m_source = std::make_unique<QAudioSource>(device, format);
    // Room for two chunks, requested before start because the size cannot be changed afterwards.
    // The default 6400 bytes ask for 12800, or 0.4 s of 16 kHz mono.
    m_source->setBufferSize(m_chunkBytes * 2);
    connect(m_source.get(), &QAudioSource::stateChanged, this, &QtAudioRecorder::onStateChanged);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        const QString message = QStringLiteral("Audio input device \"%1\" could not be opened (error %2)")
                                    .arg(device.description())
                                    .arg(int(m_source->error()));
        release();
        return failedFuture(std::make_exception_ptr(SpeechError(message)));
    }
    connect(m_io.data(), &QIODevice::readyRead, this, &QtAudioRecorder::readAvailable);
    // Created at the first successful start and kept across captures; onInputsChanged does nothing
    // while no source exists.
    if (!m_mediaDevices) {
        m_mediaDevices = new QMediaDevices(this);
        connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, this, &QtAudioRecorder::onInputsChanged);
    }
    return readyFuture();
}

bool QtAudioRecorder::isRecording() const
{
    return m_source && m_source->state() != QAudio::StoppedState;
}

QFuture<void> QtAudioRecorder::stop()
{
    release();
    return readyFuture();
}

QFuture<void> QtAudioRecorder::cancel()
{
    release();
    return readyFuture();
}

QFuture<void> QtAudioRecorder::dispose()
{
    m_disposed = true;
    release();
    return readyFuture();
}

void QtAudioRecorder::readAvailable()
{
    if (!m_io)
        return;
    m_pending.append(m_io->readAll());
    // Only bytes after m_processedBytes are passed in, so no frame is processed twice. If 1000
    // bytes arrive first with 320-byte frames, the count becomes 960 and the last 40 wait for the
    // next read.
    m_processedBytes +=
        m_processor->processFrames(m_pending.data() + m_processedBytes, m_pending.size() - m_processedBytes);
    qsizetype offset = 0;
    while (m_processedBytes - offset >= m_chunkBytes) {
        emit chunkReady(m_pending.mid(offset, m_chunkBytes));
        offset += m_chunkBytes;
        if (!m_io) // a receiver stopped the recorder
            return;
    }
    // Drops what was delivered and moves the count along with it, keeping it the length of the
    // processed front part of m_pending.
    m_pending.remove(0, offset);
    m_processedBytes -= offset;
}

void QtAudioRecorder::onStateChanged()
{
    if (!m_source)
        return;
    // Ordinary state changes and underruns are not faults; other errors end the capture.
    const QAudio::Error error = m_source->error();
    if (error == QAudio::NoError || error == QAudio::UnderrunError)
        return;
    fail(QStringLiteral("Audio input failed on \"%1\" (error %2)").arg(m_device.description()).arg(int(error)));
}

void QtAudioRecorder::onInputsChanged()
{
    if (!m_source)
        return;
    // The list also changes when some other device comes or goes, so capture fails only if its own
    // device is no longer in it.
    for (const QAudioDevice &input : QMediaDevices::audioInputs()) {
        if (input.id() == m_device.id())
            return;
    }
    fail(QStringLiteral("Audio input device \"%1\" was disconnected").arg(m_device.description()));
}

void QtAudioRecorder::fail(const QString &message)
{
    // Released before the signal, so a receiver already finds the recorder stopped.
    release();
    emit streamFailed(message);
}

void QtAudioRecorder::release()
{
    // Detached before stop(), whose state change would otherwise call back into onStateChanged
    // during the teardown. Calling this with nothing running is harmless.
    if (m_io)
        disconnect(m_io.data(), nullptr, this, nullptr);
    m_io = nullptr;
    if (m_source) {
        disconnect(m_source.get(), nullptr, this, nullptr);
        m_source->stop();
        m_source.reset();
    }
    m_pending.clear();
    m_processedBytes = 0;
}
