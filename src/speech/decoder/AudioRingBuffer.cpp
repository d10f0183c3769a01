/*
 * Holds m_size valid samples that begin at m_start and wrap at the end of m_storage. append()
 * moves the start past whatever it overwrites, and readLatest() copies the newest samples out in
 * time order. A buffer of capacity 0 stores nothing, and both methods return before they divide by
 * the capacity.
 */
#include "speech/decoder/AudioRingBuffer.h"

#include <algorithm>
#include <cstring>

AudioRingBuffer::AudioRingBuffer(qint64 capacity) : m_storage(size_t(std::max<qint64>(capacity, 0))) {}

void AudioRingBuffer::append(const float *samples, qint64 count)
{
    const qint64 capacity = this->capacity();
    if (count <= 0 || capacity == 0)
        return;
    if (count >= capacity) {
        std::memcpy(m_storage.data(), samples + (count - capacity), size_t(capacity) * sizeof(float));
        m_start = 0;
        m_size = capacity;
        return;
    }
    // With capacity 10, start 0, size 8 and count 4, overflow is 2 and write is 8: two samples go
    // to the end, two to the front, and the start becomes 2.
    const qint64 overflow = std::max<qint64>(count + m_size - capacity, 0);
    const qint64 write = (m_start + m_size) % capacity;
    const qint64 first = std::min(count, capacity - write);
    std::memcpy(m_storage.data() + write, samples, size_t(first) * sizeof(float));
    if (first < count)
        std::memcpy(m_storage.data(), samples + first, size_t(count - first) * sizeof(float));
    m_start = (m_start + overflow) % capacity;
    m_size = count + m_size - overflow;
}

std::vector<float> AudioRingBuffer::readLatest(qint64 count) const
{
    const qint64 k = std::min(count, m_size);
    if (k <= 0)
        return {};
    const qint64 capacity = this->capacity();
    const qint64 from = (m_start + m_size - k) % capacity;
    std::vector<float> out(static_cast<size_t>(k));
    const qint64 first = std::min(k, capacity - from);
    std::memcpy(out.data(), m_storage.data() + from, size_t(first) * sizeof(float));
    if (first < k)
        std::memcpy(out.data() + first, m_storage.data(), size_t(k - first) * sizeof(float));
    return out;
}

void AudioRingBuffer::clear()
{
    m_start = 0;
    m_size = 0;
}
