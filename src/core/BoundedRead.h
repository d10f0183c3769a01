#pragma once
// Reads a device to its end, but never more than a limit: the bytes, or nothing when there are
// more than limit. The read itself stops there, so a pipe or a device without a known size
// cannot make it hold more. Read errors are left on the device (errorString()).
#include <QByteArray>
#include <QIODevice>
#include <optional>

std::optional<QByteArray> readAtMost(QIODevice &device, qint64 limit);
