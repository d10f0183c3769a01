#include "core/MessageCodec.h"

#include "core/Log.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QStringEncoder>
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
constexpr qsizetype largeText = 16 * 1024;
constexpr qsizetype keptTextBytes = 4 * 1024 * 1024;

// The encoder would write U+FFFD for a lone surrogate where the writer writes '?'.
bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate())
            continue;
        if (!text[i].isHighSurrogate() || i + 1 == text.size() || !text[i + 1].isLowSurrogate())
            return true;
        ++i;
    }
    return false;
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
        if (text.size() < largeText || hasLoneSurrogate(text)) {
            writer.append(QStringView(text));
            return;
        }
        // A large text (a script) is converted into a buffer kept for the next one: a fresh
        // buffer of that size each time costs more in page faults than the conversion itself.
        // Beyond a few megabytes the buffer is not kept.
        thread_local QByteArray kept;
        QByteArray once;
        QStringEncoder encoder(QStringEncoder::Utf8);
        const qsizetype room = encoder.requiredSpace(text.size());
        QByteArray &utf8 = room <= keptTextBytes ? kept : once;
        if (utf8.size() < room)
            utf8.resize(room);
        const char *end = encoder.appendToBuffer(utf8.data(), text);
        writer.appendTextString(utf8.constData(), end - utf8.constData());
        return;
    }
    default:
        toCbor(value).toCbor(writer);
        return;
    }
}
// At least the encoded size of lists, maps and texts (UTF-8 takes at most three bytes per UTF-16
// unit); other kinds count 9 bytes, their largest fixed form.
qsizetype encodedSizeBound(const QVariant &value)
{
    constexpr qsizetype head = 9;
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        qsizetype size = head;
        for (const QVariant &item : value.toList())
            size += encodedSizeBound(item);
        return size;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        qsizetype size = head;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            size += head + 3 * it.key().size() + encodedSizeBound(it.value());
        return size;
    }
    case QMetaType::QString:
        return head + 3 * value.toString().size();
    case QMetaType::QByteArray:
        return head + value.toByteArray().size();
    default:
        return head;
    }
}
} // namespace

QByteArray encodeMessage(const QVariant &value)
{
    QByteArray bytes;
    // Room for the whole message at once: a large text otherwise grows the bytes in steps.
    bytes.reserve(encodedSizeBound(value));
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
