#pragma once
// The last seconds of audio as float samples; full buffers overwrite their oldest audio.
#include <QtGlobal>
#include <vector>

class AudioRingBuffer
{
public:
    explicit AudioRingBuffer(qint64 capacity = 0);

    void append(const float *samples, qint64 count);
    void append(const std::vector<float> &samples) { append(samples.data(), qint64(samples.size())); }
    // The latest min(n, size) samples, oldest first.
    std::vector<float> readLatest(qint64 count) const;
    bool hasAudio() const { return m_size > 0; }
    void clear();

    qint64 capacity() const { return qint64(m_storage.size()); }
    qint64 size() const { return m_size; }

private:
    std::vector<float> m_storage;
    qint64 m_start = 0;
    qint64 m_size = 0;
};
