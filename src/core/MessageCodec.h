#pragma once
// The one codec for every message that crosses a channel, a worker or a process:
// plain values (null, bool, integer, double, text, bytes, list, map) as CBOR.
//
// Kinds survive the trip: true/false stay bool, integers come back as qlonglong (never
// double), doubles stay double even when whole (2.0), QVariant::fromValue(nullptr) stays a
// null value, an invalid QVariant() comes back invalid, and a map key that was absent stays
// absent. Also carried: QDateTime, QUrl, QUuid and the QJson* types (as their plain forms).
// Anything else (a QPointF, a custom type) cannot cross: it arrives as an invalid QVariant
// and encodeMessage logs a warning naming the type.
#include <QByteArray>
#include <QVariant>

QByteArray encodeMessage(const QVariant &value);
// Returns an invalid QVariant and sets *ok to false when the bytes are not one CBOR value.
QVariant decodeMessage(const QByteArray &bytes, bool *ok = nullptr);
