#include "core/MessageCodec.h"

#include <QCborValue>

QByteArray encodeMessage(const QVariant &value)
{
    return QCborValue::fromVariant(value).toCbor();
}

QVariant decodeMessage(const QByteArray &bytes, bool *ok)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    const bool parsed = error.error == QCborError::NoError;
    if (ok)
        *ok = parsed;
    return parsed ? value.toVariant() : QVariant();
}
