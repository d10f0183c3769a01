#include "core/BoundedRead.h"

#include <algorithm>

std::optional<QByteArray> readAtMost(QIODevice &device, qint64 limit)
{
    QByteArray bytes;
    // A file of known size is read into one block of the right size, with room for the one byte
    // that tells "exactly the limit" from "more" (or a file that grew meanwhile).
    if (!device.isSequential())
        bytes.reserve(qsizetype(std::clamp<qint64>(device.size() - device.pos(), 0, limit) + 1));
    constexpr qint64 chunk = 1024 * 1024;
    for (;;) {
        qint64 wanted = std::min(chunk, limit + 1 - bytes.size());
        if (bytes.capacity() > bytes.size())
            wanted = std::min<qint64>(wanted, bytes.capacity() - bytes.size());
        const qsizetype before = bytes.size();
        bytes.resize(before + qsizetype(wanted));
        const qint64 read = device.read(bytes.data() + before, wanted);
        bytes.resize(before + qsizetype(std::max<qint64>(read, 0)));
        if (bytes.size() > limit)
            return std::nullopt;
        if (read <= 0)
            return bytes;
    }
}
