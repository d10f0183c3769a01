#pragma once
// The one codec for every message that crosses a channel, a worker or a process:
// plain values (null, bool, integer, double, text, bytes, list, map) as CBOR.
#include <QByteArray>
#include <QVariant>

QByteArray encodeMessage(const QVariant &value);
// Returns an invalid QVariant and sets *ok to false when the bytes are not one CBOR value.
QVariant decodeMessage(const QByteArray &bytes, bool *ok = nullptr);
