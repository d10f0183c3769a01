/*
 * Replays a PCM WAV file as a stream of equal-sized chunks. Each start reads and checks the whole
 * file again, rewinds the playback state and creates a periodic timer, whose ticks call sendNext()
 * to emit the file's audio, then the silent chunks, then nothing. A file that cannot be used is
 * reported through a failed future carrying the parser's message. Holding a timer is what counts
 * as recording, so stop() and cancel() just drop it, while dispose() also bars later starts.
 */
#include "speech/audio/WavFileAudioRecorder.h"

#include "core/AsyncSupport.h"

#include <QFile>
#include <QtEndian>

// Walks the RIFF chunks that follow the 12-byte header, skips those it does not know and returns
// at the first data chunk, so the format chunk has to come before it.
std::optional<QByteArray> readPcm16Wav(const QString &path, int sampleRate, int channels, QString *error)
{
    auto fail = [error](const QString &message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return fail(QStringLiteral("%1 is not a WAV file").arg(path));
    bool formatOk = false;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        // Only the data chunk may claim more bytes than the file holds; its length is cut to the
        // bytes present further down.
        if (size > quint32(bytes.size() - body) && id != "data")
            return fail(QStringLiteral("%1 is truncated").arg(path));
        if (id == "fmt ") {
            if (size < 16)
                return fail(QStringLiteral("%1 has a malformed format chunk").arg(path));
            const auto *f = bytes.constData() + body;
            const quint16 tag = qFromLittleEndian<quint16>(f);
            const quint16 ch = qFromLittleEndian<quint16>(f + 2);
            const quint32 rate = qFromLittleEndian<quint32>(f + 4);
            const quint16 bits = qFromLittleEndian<quint16>(f + 14);
            // 0xFFFE (extensible) carries plain PCM too.
            if ((tag != 1 && tag != 0xFFFE) || bits != 16 || ch != channels || int(rate) != sampleRate)
                return fail(
                    QStringLiteral("%1 is not %2 Hz %3-channel 16-bit PCM").arg(path).arg(sampleRate).arg(channels));
            formatOk = true;
        } else if (id == "data") {
            if (!formatOk)
                return fail(QStringLiteral("%1 has no format chunk before its data").arg(path));
            const qsizetype length = std::min<qsizetype>(size, bytes.size() - body);
            // Clearing the low bit drops half a sample at the end: 6401 bytes give 6400.
            return bytes.mid(body, length & ~qsizetype(1));
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
        pos = body + size + (size & 1);
    }
    return fail(QStringLiteral("%1 has no audio data").arg(path));
}

WavFileAudioRecorder::WavFileAudioRecorder(QString path, TimerScheduler &timers, int chunkIntervalMs,
                                           int trailingSilenceChunks, QObject *parent)
    : AudioRecorder(parent), m_path(std::move(path)), m_timers(timers), m_intervalMs(chunkIntervalMs),
      m_trailingSilenceChunks(trailingSilenceChunks)
{
}

WavFileAudioRecorder::~WavFileAudioRecorder() = default;

QFuture<bool> WavFileAudioRecorder::hasPermission()
{
    return readyFuture(true);
}

QFuture<void> WavFileAudioRecorder::startStream(const RecordConfig &config)
{
    if (m_disposed)
        return failedFuture(std::make_exception_ptr(SpeechError(QStringLiteral("Audio recorder already disposed"))));
    QString error;
    std::optional<QByteArray> samples = readPcm16Wav(m_path, config.sampleRate, config.numChannels, &error);
    if (!samples)
        return failedFuture(std::make_exception_ptr(SpeechError(error)));
    // Playback state changes only after the file has parsed, so a failed start leaves an earlier
    // stream as it was.
    m_samples = std::move(*samples);
    m_offset = 0;
    m_chunkBytes = config.streamBufferSize > 0 ? config.streamBufferSize : 6400;
    m_silenceLeft = m_trailingSilenceChunks;
    m_finished = false;
    m_timer = m_timers.periodic(m_intervalMs, [this] { sendNext(); });
    return readyFuture();
}

void WavFileAudioRecorder::sendNext()
{
    QByteArray chunk;
    if (m_offset < m_samples.size()) {
        chunk = m_samples.mid(m_offset, m_chunkBytes);
        m_offset += chunk.size();
        // The last piece of the file is padded to a whole chunk, as a microphone would deliver it.
        if (chunk.size() < m_chunkBytes)
            chunk.append(QByteArray(m_chunkBytes - chunk.size(), '\0'));
    } else if (m_silenceLeft > 0) {
        --m_silenceLeft;
        chunk = QByteArray(m_chunkBytes, '\0');
    } else {
        // The timer stays in place here, so isRecording() remains true after the last chunk until
        // the stream is stopped.
        m_finished = true;
        return;
    }
    // Counts silent chunks too, and runs on across restarts because startStream() does not reset
    // it.
    ++m_chunksSent;
    emit chunkReady(chunk);
}

QFuture<void> WavFileAudioRecorder::stop()
{
    m_timer.reset();
    return readyFuture();
}

QFuture<void> WavFileAudioRecorder::cancel()
{
    m_timer.reset();
    return readyFuture();
}

QFuture<void> WavFileAudioRecorder::dispose()
{
    m_disposed = true;
    m_timer.reset();
    return readyFuture();
}
