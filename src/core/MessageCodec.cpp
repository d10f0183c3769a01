#include "core/MessageCodec.h"

#include "core/Log.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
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
// Writes straight into the output, without an intermediate tree holding a second copy of every
// text; other kinds take the form toCbor gives them, so the bytes are the same.
void writeCbor(QCborStreamWriter &writer, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList items = value.toList();
        writer.startArray(quint64(items.size()));
        for (const QVariant &item : items)
            writeCbor(writer, item);
        writer.endArray();
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        writer.startMap(quint64(map.size()));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            writer.append(QStringView(it.key()));
            writeCbor(writer, it.value());
        }
        writer.endMap();
        return;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        writer.append(QStringView(text));
        return;
    }
    default:
        toCbor(value).toCbor(writer);
        return;
    }
}
} // namespace

QByteArray encodeMessage(const QVariant &value)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writeCbor(writer, value);
    return bytes;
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
