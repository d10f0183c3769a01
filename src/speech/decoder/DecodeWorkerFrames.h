#pragma once
// Framing of the decode worker's pipe: each message is a 4-byte big-endian length
// followed by that many bytes of the message codec (CBOR).
#include <QByteArray>
#include <QCborValue>
#include <optional>

QByteArray encodeWorkerFrame(const QCborValue &message);

class WorkerFrameReader
{
public:
    // Frames larger than this mean the stream is corrupt.
    static constexpr quint32 maxFrameSize = 64u * 1024u * 1024u;

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    void append(const char *data, qsizetype size) { m_buffer.append(data, size); }
    // The next whole frame's payload, if one has arrived.
    std::optional<QByteArray> next();
    bool isCorrupt() const { return m_corrupt; }
    qsizetype pendingBytes() const { return m_buffer.size() - m_offset; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_corrupt = false;
};

// The same framing for a plain value, encoded with the app's message codec.
QByteArray encodeWorkerFrame(const QVariant &message);
