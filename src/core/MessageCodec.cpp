#include "core/MessageCodec.h"

#include "core/Log.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QStringList>

namespace {
QCborValue toCbor(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QCborArray array;
        for (const QVariant &item : value.toList())
            array.append(toCbor(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.insert(it.key(), toCbor(it.value()));
        return map;
    }
    case QMetaType::QVariantHash: {
        QCborMap map;
        const QVariantHash source = value.toHash();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.insert(it.key(), toCbor(it.value()));
        return map;
    }
    default:
        break;
    }
    const QCborValue leaf = QCborValue::fromVariant(value);
    if (leaf.isUndefined() && value.isValid())
        logWarning(QStringLiteral("Message value of type %1 cannot be encoded; it is sent as nothing")
                       .arg(QString::fromLatin1(value.typeName())));
    return leaf;
}
} // namespace

QByteArray encodeMessage(const QVariant &value)
{
    return toCbor(value).toCbor();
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
