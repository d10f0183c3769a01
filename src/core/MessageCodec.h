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
#include <vector>

QByteArray encodeMessage(const QVariant &value);
// Returns an invalid QVariant and sets *ok to false when the bytes are not one CBOR value.
QVariant decodeMessage(const QByteArray &bytes, bool *ok = nullptr);

// Decodes as decodeMessage does, for one receiver of messages that repeat large items (a script
// and its paragraph lists sent again with every reading position). The texts of at least
// largeTextBytes and the lists of at least largeListItems in a message (inside maps of text keys,
// not inside lists) are kept with their bytes; a later message that has the same bytes for one of
// them gets the kept QString or QVariantList, shared, instead of decoding those bytes again, so the
// receiver sees the unchanged item by identity. A message without such items leaves the kept ones.
// Not thread-safe: one decoder per receiving thread.
class MessageDecoder
{
public:
    static constexpr qsizetype defaultLargeTextBytes = 16 * 1024;
    static constexpr qsizetype defaultLargeListItems = 256;
    explicit MessageDecoder(qsizetype largeTextBytes = defaultLargeTextBytes,
                            qsizetype largeListItems = defaultLargeListItems);

    QVariant decode(const QByteArray &bytes, bool *ok = nullptr);

private:
    struct Kept {
        bool isText = false;
        // The message that carried the item, and where its bytes are in it.
        QByteArray message;
        qsizetype at = 0;
        qsizetype size = 0;
        QVariant value;
    };
    qsizetype m_largeTextBytes;
    qsizetype m_largeListItems;
    std::vector<Kept> m_kept;
};
