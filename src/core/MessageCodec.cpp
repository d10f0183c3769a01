#include "core/MessageCodec.h"

#include "core/Log.h"

#include <QCborArray>
#include <QCborMap>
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
// Where a large text or list lies in a message: the map keys that lead to it, each with the number
// of pairs its map holds, and its bytes (for a text, those after its head).
struct Place {
    struct Step {
        QString key;
        qsizetype pairs = 0;
    };
    std::vector<Step> path;
    bool isText = false;
    qsizetype headAt = 0;
    qsizetype bodyAt = 0;
    qsizetype end = 0;
    // The kept list the bytes there repeat, or -1.
    int keptList = -1;
};

constexpr int maxWalkDepth = 16;
// More large items than a message of ours holds are not looked for.
constexpr std::size_t maxPlaces = 8;

struct Head {
    quint8 major = 0;
    quint64 value = 0;
    qsizetype size = 0;
};

// The head of the item at `at`: its major type, its argument (a length, a count or a number) and
// its size. False for indefinite lengths, reserved forms, a break, or bytes cut short.
bool readHead(const QByteArray &bytes, qsizetype at, Head &head)
{
    if (at < 0 || at >= bytes.size())
        return false;
    const auto initial = quint8(bytes[at]);
    head.major = initial >> 5;
    const quint8 info = initial & 0x1f;
    if (info < 24) {
        head.value = info;
        head.size = 1;
        return true;
    }
    if (info > 27)
        return false;
    const qsizetype extra = qsizetype(1) << (info - 24);
    if (bytes.size() - at - 1 < extra)
        return false;
    quint64 value = 0;
    for (qsizetype i = 1; i <= extra; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    head.value = value;
    head.size = 1 + extra;
    return true;
}

// Where the item at `at` ends, from the heads alone (nothing is validated: the codec does that);
// -1 where the walk does not follow (tags, indefinite lengths, deep nesting, bytes cut short).
qsizetype skipItem(const QByteArray &bytes, qsizetype at, int depth)
{
    Head head;
    if (depth > maxWalkDepth || !readHead(bytes, at, head))
        return -1;
    qsizetype end = at + head.size;
    const auto remaining = quint64(bytes.size() - end);
    switch (head.major) {
    case 0:
    case 1:
    case 7:
        return end;
    case 2:
    case 3:
        return head.value <= remaining ? end + qsizetype(head.value) : -1;
    case 4:
    case 5: {
        // Every item takes at least a byte.
        if (head.value > remaining)
            return -1;
        const quint64 items = head.major == 5 ? 2 * head.value : head.value;
        const auto *data = reinterpret_cast<const quint8 *>(bytes.constData());
        for (quint64 i = 0; i < items && end >= 0; ++i) {
            if (end >= bytes.size())
                return -1;
            // Numbers (a list of offsets) are stepped over here, the rest in turn.
            const quint8 major = data[end] >> 5;
            const quint8 info = data[end] & 0x1f;
            if ((major <= 1 || major == 7) && info < 28) {
                end += info < 24 ? 1 : 1 + (qsizetype(1) << (info - 24));
                if (end > bytes.size())
                    return -1;
            } else {
                end = skipItem(bytes, end, depth + 1);
            }
        }
        return end;
    }
    default:
        return -1;
    }
}

struct Limits {
    qsizetype textBytes;
    qsizetype listItems;
};

// The bytes of the lists kept from messages before. A kept list was decoded, so it is one whole
// item: where the same bytes begin, that item ends after them, and the walk need not step through.
struct KeptBytes {
    const char *data = nullptr;
    qsizetype size = 0;
};

// From the item at `at` on, the large texts and lists in maps (not in lists) of text keys; returns
// where the item ends, or -1 where the walk stopped (the places found before stay right).
qsizetype findPlaces(const QByteArray &bytes, qsizetype at, int depth, Limits limits,
                     const std::vector<KeptBytes> &keptLists, std::vector<Place::Step> &path,
                     std::vector<Place> &places)
{
    Head head;
    if (places.size() == maxPlaces || !readHead(bytes, at, head))
        return -1;
    const bool largeText = head.major == 3 && head.value >= quint64(limits.textBytes);
    const bool largeList = head.major == 4 && head.value >= quint64(limits.listItems);
    if (largeList) {
        for (std::size_t i = 0; i < keptLists.size(); ++i) {
            const KeptBytes &kept = keptLists[i];
            if (kept.size <= bytes.size() - at &&
                std::memcmp(bytes.constData() + at, kept.data, size_t(kept.size)) == 0) {
                places.push_back({path, false, at, at, at + kept.size, int(i)});
                return at + kept.size;
            }
        }
    }
    if (largeText || largeList) {
        const qsizetype end = skipItem(bytes, at, depth);
        if (end >= 0)
            places.push_back({path, largeText, at, at + (largeText ? head.size : 0), end});
        return end;
    }
    if (head.major != 5 || depth == maxWalkDepth)
        return skipItem(bytes, at, depth);
    qsizetype next = at + head.size;
    if (head.value > quint64(bytes.size() - next))
        return -1;
    const auto pairs = qsizetype(head.value);
    for (qsizetype i = 0; i < pairs; ++i) {
        Head key;
        if (!readHead(bytes, next, key) || key.major != 3 || key.value > quint64(bytes.size() - next - key.size))
            return -1;
        const qsizetype keyAt = next + key.size;
        path.push_back({QString::fromUtf8(bytes.constData() + keyAt, qsizetype(key.value)), pairs});
        next = findPlaces(bytes, keyAt + qsizetype(key.value), depth + 1, limits, keptLists, path, places);
        path.pop_back();
        if (next < 0)
            return -1;
    }
    return next;
}

// The value at the path in a decoded message; nullptr where a map on the way holds fewer entries
// than it had pairs (a later duplicate key may have replaced the value there).
QVariant *valueAt(QVariant &root, const std::vector<Place::Step> &path)
{
    QVariant *value = &root;
    for (const Place::Step &step : path) {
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

bool holds(const QVariant &value, bool isText)
{
    return value.typeId() == (isText ? QMetaType::QString : QMetaType::QVariantList);
}

bool isEmptyOfKind(const QVariant &value, bool isText)
{
    return holds(value, isText) && (isText ? value.toString().isEmpty() : value.toList().isEmpty());
}
} // namespace

MessageDecoder::MessageDecoder(qsizetype largeTextBytes, qsizetype largeListItems)
    : m_largeTextBytes(std::max<qsizetype>(1, largeTextBytes)), m_largeListItems(std::max<qsizetype>(1, largeListItems))
{
}

QVariant MessageDecoder::decode(const QByteArray &bytes, bool *ok)
{
    // A list of n items takes at least n + 1 bytes.
    if (bytes.size() < std::min(m_largeTextBytes, m_largeListItems + 1))
        return decodeMessage(bytes, ok);
    std::vector<Place> places;
    std::vector<const Kept *> keptLists;
    {
        std::vector<KeptBytes> listBytes;
        for (const Kept &kept : m_kept) {
            if (!kept.isText) {
                keptLists.push_back(&kept);
                listBytes.push_back({kept.message.constData() + kept.at, kept.size});
            }
        }
        std::vector<Place::Step> path;
        findPlaces(bytes, 0, 0, Limits{m_largeTextBytes, m_largeListItems}, listBytes, path, places);
    }
    if (places.empty())
        return decodeMessage(bytes, ok);

    // The kept item each place repeats, if any.
    std::vector<const Kept *> repeats(places.size(), nullptr);
    bool anyRepeat = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place &place = places[i];
        if (place.keptList >= 0) {
            repeats[i] = keptLists[std::size_t(place.keptList)];
            anyRepeat = true;
            continue;
        }
        const qsizetype size = place.end - place.bodyAt;
        for (const Kept &kept : m_kept) {
            if (kept.isText == place.isText && kept.size == size &&
                std::memcmp(bytes.constData() + place.bodyAt, kept.message.constData() + kept.at, size_t(size)) == 0) {
                repeats[i] = &kept;
                anyRepeat = true;
                break;
            }
        }
    }

    QVariant value;
    bool parsed = false;
    if (anyRepeat) {
        // The rest is decoded with an empty text or list in each repeated item's place, which then
        // takes the kept value.
        QByteArray rest;
        rest.reserve(bytes.size());
        qsizetype copied = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (!repeats[i])
                continue;
            rest.append(bytes.constData() + copied, places[i].headAt - copied);
            rest.append(char(places[i].isText ? 0x60 : 0x80));
            copied = places[i].end;
        }
        rest.append(bytes.constData() + copied, bytes.size() - copied);
        value = decodeMessage(rest, &parsed);
        for (std::size_t i = 0; parsed && i < places.size(); ++i) {
            if (!repeats[i])
                continue;
            QVariant *slot = valueAt(value, places[i].path);
            if (slot && isEmptyOfKind(*slot, places[i].isText))
                *slot = repeats[i]->value;
            else
                parsed = false;
        }
    }
    if (!parsed)
        value = decodeMessage(bytes, &parsed);
    if (ok)
        *ok = parsed;
    if (!parsed)
        return value;

    std::vector<Kept> kept;
    for (const Place &place : places) {
        const QVariant *slot = valueAt(value, place.path);
        if (slot && holds(*slot, place.isText))
            kept.push_back({place.isText, bytes, place.bodyAt, place.end - place.bodyAt, *slot});
    }
    // A message without any keeps what came before (a repeated script after a short message).
    if (!kept.empty())
        m_kept = std::move(kept);
    return value;
}
