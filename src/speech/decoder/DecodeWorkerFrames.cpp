/*
 * Builds length-prefixed frames and takes them apart again. Bytes are appended to the reader as
 * they arrive, and next() is then called until it returns nothing, which means either an
 * incomplete frame or a corrupt stream; isCorrupt() tells the two apart.
 */
#include "speech/decoder/DecodeWorkerFrames.h"

#include "core/MessageCodec.h"

#include <QtEndian>

QByteArray encodeWorkerFrame(const QCborValue &message)
{
    const QByteArray payload = message.toCbor();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

std::optional<QByteArray> WorkerFrameReader::next()
{
    if (m_corrupt || pendingBytes() < 4)
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (size > maxFrameSize) {
        // Stays set: after a bad length the next frame's start is unknown.
        m_corrupt = true;
        return std::nullopt;
    }
    if (pendingBytes() < 4 + qsizetype(size))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(m_offset + 4, size);
    m_offset += 4 + size;
    // Compact once the consumed prefix dominates, so appends stay cheap.
    if (m_offset > 65536 && m_offset * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return payload;
}

QByteArray encodeWorkerFrame(const QVariant &message)
{
    const QByteArray payload = encodeMessage(message);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}
