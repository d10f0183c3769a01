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
#include <QString>
#include <QVariant>

QByteArray encodeMessage(const QVariant &value);
// Returns an invalid QVariant and sets *ok to false when the bytes are not one CBOR value.
QVariant decodeMessage(const QByteArray &bytes, bool *ok = nullptr);

// Decodes as decodeMessage does, for one receiver of messages that repeat a large text (a script
// sent again with every reading position). The first text of at least largeTextBytes in a message
// (inside maps, not lists, and not after a list of more than a few items) is kept with its UTF-8
// bytes; a later message whose text there has the same bytes gets the kept QString, shared,
// instead of a new conversion of them, so the receiver sees the unchanged text by identity.
// Not thread-safe: one decoder per receiving thread.
class MessageDecoder
{
public:
    static constexpr qsizetype defaultLargeTextBytes = 16 * 1024;
    explicit MessageDecoder(qsizetype largeTextBytes = defaultLargeTextBytes);

    QVariant decode(const QByteArray &bytes, bool *ok = nullptr);

private:
    qsizetype m_largeTextBytes;
    // The message that carried the kept text, and where its UTF-8 bytes are in it.
    QByteArray m_message;
    qsizetype m_textAt = 0;
    qsizetype m_textSize = 0;
    QString m_text;
};
