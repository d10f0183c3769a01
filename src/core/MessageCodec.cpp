#include "core/MessageCodec.h"

#include "core/Log.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>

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

namespace {
// Where a large text lies in a message: the map keys that lead to it, each with the number of
// pairs its map holds, and its bytes.
struct TextPlace {
    struct Step {
        QString key;
        qsizetype pairs = 0;
    };
    std::vector<Step> path;
    qsizetype headAt = 0;
    qsizetype size = 0;
};

enum class Walk { found, absent, unknown };

constexpr int maxWalkDepth = 8;
// Skipping a list costs the reader about as much per item as decoding it, and the codec decodes it
// again afterwards: past a few items the walk gives up.
constexpr quint64 maxSkippedListItems = 32;

QString readKey(QCborStreamReader &reader, bool *ok)
{
    QString key;
    auto chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        key += chunk.data;
        chunk = reader.readString();
    }
    *ok = chunk.status == QCborStreamReader::EndOfString;
    return key;
}

// From the reader's item to the first text of at least largeBytes, without reading it: enters maps of
// known length and text keys, skips other items whole, and gives up (unknown) on tags, long lists
// and anything it does not follow.
Walk findLargeText(QCborStreamReader &reader, qsizetype largeBytes, int depth, TextPlace &place)
{
    if (reader.isString() && reader.isLengthKnown() && qsizetype(reader.length()) >= largeBytes) {
        place.headAt = reader.currentOffset();
        place.size = qsizetype(reader.length());
        return Walk::found;
    }
    if (reader.isTag() || (reader.isArray() && (!reader.isLengthKnown() || reader.length() > maxSkippedListItems)))
        return Walk::unknown;
    if (!reader.isMap())
        return reader.next() ? Walk::absent : Walk::unknown;
    if (depth == maxWalkDepth || !reader.isLengthKnown())
        return Walk::unknown;
    const auto pairs = qsizetype(reader.length());
    if (!reader.enterContainer())
        return Walk::unknown;
    while (reader.hasNext()) {
        if (!reader.isString())
            return Walk::unknown;
        bool ok = false;
        QString key = readKey(reader, &ok);
        if (!ok)
            return Walk::unknown;
        place.path.push_back({std::move(key), pairs});
        const Walk walk = findLargeText(reader, largeBytes, depth + 1, place);
        if (walk != Walk::absent)
            return walk;
        place.path.pop_back();
    }
    if (reader.lastError() != QCborError::NoError)
        return Walk::unknown;
    return reader.leaveContainer() ? Walk::absent : Walk::unknown;
}

// The size of a text's head from its first byte (a known length follows in 0, 1, 2, 4 or 8 bytes).
qsizetype headSize(char initial)
{
    switch (quint8(initial) & 0x1f) {
    case 24:
        return 2;
    case 25:
        return 3;
    case 26:
        return 5;
    case 27:
        return 9;
    default:
        return 1;
    }
}

// The value at the place in a decoded message; nullptr where a map on the way holds fewer entries
// than it had pairs (a later duplicate key may have replaced the value there).
QVariant *valueAt(QVariant &root, const std::vector<TextPlace::Step> &path)
{
    QVariant *value = &root;
    for (const TextPlace::Step &step : path) {
        if (value->typeId() != QMetaType::QVariantMap)
            return nullptr;
        // The decoder's own maps, held once: writing through them copies nothing.
        auto &map = *static_cast<QVariantMap *>(value->data());
        if (map.size() != step.pairs)
            return nullptr;
        const auto it = map.find(step.key);
        if (it == map.end())
            return nullptr;
        value = &*it;
    }
    return value;
}
} // namespace

MessageDecoder::MessageDecoder(qsizetype largeTextBytes) : m_largeTextBytes(std::max<qsizetype>(1, largeTextBytes)) {}

QVariant MessageDecoder::decode(const QByteArray &bytes, bool *ok)
{
    if (bytes.size() < m_largeTextBytes)
        return decodeMessage(bytes, ok);
    TextPlace place;
    {
        QCborStreamReader reader(bytes);
        if (findLargeText(reader, m_largeTextBytes, 0, place) != Walk::found)
            return decodeMessage(bytes, ok);
    }
    const qsizetype textAt = place.headAt + headSize(bytes[place.headAt]);
    const qsizetype textEnd = textAt + place.size;
    if (textEnd > bytes.size())
        return decodeMessage(bytes, ok);
    if (m_textSize > 0 && place.size == m_textSize &&
        std::memcmp(bytes.constData() + textAt, m_message.constData() + m_textAt, size_t(place.size)) == 0) {
        // The rest is decoded with an empty text in the kept one's place, which then takes it.
        QByteArray rest;
        rest.reserve(bytes.size() - (textEnd - place.headAt) + 1);
        rest.append(bytes.constData(), place.headAt);
        rest.append(char(0x60));
        rest.append(bytes.constData() + textEnd, bytes.size() - textEnd);
        bool parsed = false;
        QVariant value = decodeMessage(rest, &parsed);
        QVariant *slot = parsed ? valueAt(value, place.path) : nullptr;
        if (slot && slot->typeId() == QMetaType::QString && slot->toString().isEmpty()) {
            *slot = m_text;
            if (ok)
                *ok = true;
            return value;
        }
    }
    bool parsed = false;
    QVariant value = decodeMessage(bytes, &parsed);
    if (ok)
        *ok = parsed;
    QVariant *slot = parsed ? valueAt(value, place.path) : nullptr;
    if (slot && slot->typeId() == QMetaType::QString) {
        m_message = bytes;
        m_textAt = textAt;
        m_textSize = place.size;
        m_text = slot->toString();
    }
    return value;
}
