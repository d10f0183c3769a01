/*
 * Stores a map from texts to lists of texts in one flat block of bytes that is searched in place.
 * The block holds a header, text ends, value starts, a hash index and a UTF-16 pool, in that
 * order; build writes it, and fromBytes accepts one after checking its sizes, offsets and index. A
 * lookup goes from hash slot to key number, then through the value starts to texts in the pool.
 * The derived tables shape the input of build and the results of lookups, and the pack functions
 * join several tables into one file.
 */
#include "language/lexicon/LexiconTable.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr char tableMagic[4] = {'O', 'L', 'X', 'T'};
constexpr char packMagic[4] = {'O', 'L', 'X', 'F'};
constexpr quint32 formatVersion = 1;
constexpr qsizetype tableHeaderSize = 24;
constexpr qsizetype packHeaderSize = 12;

// FNV-1a taken over UTF-16 units instead of bytes, with unsigned wrap-around. Stored indexes
// depend on it: after a change here, lookups in tables written before would miss their keys.
quint32 hashKey(QStringView key)
{
    quint32 hash = 2166136261u;
    for (const QChar c : key) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

quint32 readWord(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void appendWord(QByteArray &out, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Nothing when the numbers at `offset`, `count` of them, do not rise from `first` to `last`.
bool risesFromTo(const QByteArray &bytes, qsizetype offset, qsizetype count, quint32 first, quint32 last)
{
    // Equal neighbours pass, since an empty text or a key without values repeats the offset before
    // it.
    quint32 previous = first;
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 value = readWord(bytes, offset + 4 * i);
        if (value < previous || (i == 0 && value != first))
            return false;
        previous = value;
    }
    return previous == last;
}

qsizetype paddedToFour(qsizetype size)
{
    // For example 82 becomes 84, and 84 stays 84.
    return (size + 3) & ~qsizetype(3);
}

} // namespace

LexiconTable::LexiconTable()
{
    // Empty tables share one block built on first use. This does not recurse, because build ends
    // in the constructor that takes bytes.
    static const LexiconTable empty = build({});
    *this = empty;
}

// Derives the section offsets from the header's counts without checking them, so the bytes must
// already hold a full header. With 2 keys, 2 values and 4 slots the sections start at 24, 44, 56
// and 72.
LexiconTable::LexiconTable(QByteArray bytes) : m_bytes(std::move(bytes))
{
    m_keyCount = readWord(m_bytes, 8);
    const qsizetype valueCount = readWord(m_bytes, 12);
    m_slotCount = readWord(m_bytes, 16);
    m_textEnds = tableHeaderSize;
    m_valueStarts = m_textEnds + 4 * (m_keyCount + valueCount + 1);
    m_slots = m_valueStarts + 4 * (m_keyCount + 1);
    m_pool = m_slots + 4 * m_slotCount;
}

LexiconTable LexiconTable::build(QList<std::pair<QString, QStringList>> entries)
{
    // Sorting makes the bytes independent of the order in which a QHash or QSet is walked, so
    // equal maps with distinct keys give equal bytes.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const qsizetype keyCount = entries.size();
    qsizetype valueCount = 0;
    for (const auto &entry : entries)
        valueCount += entry.second.size();
    qsizetype slotCount = 0;
    if (keyCount > 0) {
        // The slot count is a power of two so that a mask can replace a division, and at least
        // twice the key count so that free slots remain to end a probe. Three keys get 8 slots.
        slotCount = 1;
        while (slotCount < 2 * keyCount)
            slotCount *= 2;
    }

    QString pool;
    // Keys go into the pool first and values after them, so text k is key k. For a: [x] and b:
    // [yz] the pool is "abxyz", the ends are 0, 1, 2, 3, 5 and the value starts are 0, 1, 2. The
    // leading 0 lets the first text be read like the others.
    QList<quint32> textEnds{0};
    textEnds.reserve(keyCount + valueCount + 1);
    const auto addText = [&pool, &textEnds](const QString &text) {
        pool += text;
        textEnds.append(quint32(pool.size()));
    };
    for (const auto &entry : entries)
        addText(entry.first);
    QList<quint32> valueStarts{0};
    valueStarts.reserve(keyCount + 1);
    for (const auto &entry : entries) {
        for (const QString &value : entry.second)
            addText(value);
        valueStarts.append(quint32(valueStarts.last() + entry.second.size()));
    }
    QList<quint32> probeSlots(slotCount, 0);
    for (qsizetype k = 0; k < keyCount; ++k) {
        // A taken slot sends the key on to the next one, wrapping at the end. Slots store the key
        // number plus one, which keeps 0 free to mean empty.
        qsizetype slot = hashKey(entries.at(k).first) & (slotCount - 1);
        while (probeSlots.at(slot) != 0)
            slot = (slot + 1) & (slotCount - 1);
        probeSlots[slot] = quint32(k + 1);
    }

    QByteArray bytes;
    bytes.reserve(tableHeaderSize + 4 * (textEnds.size() + valueStarts.size() + slotCount) + 2 * pool.size());
    bytes.append(tableMagic, 4);
    // The order of these words is the header layout that the bytes constructor and fromBytes read
    // back at offsets 4 to 20.
    for (const qsizetype value : {qsizetype(formatVersion), keyCount, valueCount, slotCount, pool.size()})
        appendWord(bytes, quint32(value));
    for (const QList<quint32> *numbers : {&textEnds, &valueStarts, &probeSlots}) {
        for (const quint32 value : *numbers)
            appendWord(bytes, value);
    }
    for (const QChar c : std::as_const(pool)) {
        const quint16 little = qToLittleEndian(c.unicode());
        bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
    }
    return LexiconTable(std::move(bytes));
}

bool LexiconTable::looksLikeTable(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayView(tableMagic, 4));
}

std::optional<LexiconTable> LexiconTable::fromBytes(const QByteArray &bytes, QString *error)
{
    // The size is tested first because the header words below are read without bounds checks.
    if (bytes.size() < tableHeaderSize || !looksLikeTable(bytes)) {
        setError(error, QStringLiteral("not a lexicon table"));
        return std::nullopt;
    }
    if (readWord(bytes, 4) != formatVersion) {
        setError(error, QStringLiteral("lexicon table format %1 is not known").arg(readWord(bytes, 4)));
        return std::nullopt;
    }
    // The counts are held in 64 bits so that sums and products of 32-bit numbers from the file do
    // not wrap.
    const qint64 keyCount = readWord(bytes, 8);
    const qint64 valueCount = readWord(bytes, 12);
    const qint64 slotCount = readWord(bytes, 16);
    const qint64 poolLength = readWord(bytes, 20);
    const qint64 expected =
        tableHeaderSize + 4 * (keyCount + valueCount + 1) + 4 * (keyCount + 1) + 4 * slotCount + 2 * poolLength;
    // Probing ends at an empty slot, so there must be more slots than keys.
    const bool slotsFit = keyCount == 0 ? slotCount == 0 : slotCount > keyCount && (slotCount & (slotCount - 1)) == 0;
    // The size must match exactly, so both cut-off and trailing bytes are refused. The example of
    // two keys above comes to 24 + 20 + 12 + 16 + 10 = 82 bytes.
    if (expected != bytes.size() || !slotsFit) {
        setError(error, QStringLiteral("the lexicon table's sizes do not add up"));
        return std::nullopt;
    }
    // The numbers are read where they lie; the text is viewed in place, which needs alignment.
    QByteArray aligned = bytes;
    // Aligned bytes stay shared with the caller; others are copied into a fresh buffer. The pool's
    // offset is a multiple of 4, so an aligned start also aligns its UTF-16 units.
    if (quintptr(aligned.constData()) % 4 != 0)
        aligned = QByteArray(bytes.constData(), bytes.size());
    LexiconTable table(std::move(aligned));
    const QByteArray &b = table.m_bytes;
    // These checks let text and valueCount subtract neighbouring offsets without going below zero
    // and keep the views inside the pool.
    if (!risesFromTo(b, table.m_textEnds, keyCount + valueCount + 1, 0, quint32(poolLength)) ||
        !risesFromTo(b, table.m_valueStarts, keyCount + 1, 0, quint32(valueCount))) {
        setError(error, QStringLiteral("the lexicon table's offsets are out of order"));
        return std::nullopt;
    }
    for (qsizetype s = 0; s < slotCount; ++s) {
        // A slot equal to the key count is valid, since it names the last key.
        if (readWord(b, table.m_slots + 4 * s) > keyCount) {
            setError(error, QStringLiteral("the lexicon table's index points past its keys"));
            return std::nullopt;
        }
    }
    return table;
}

quint32 LexiconTable::word(qsizetype offset) const
{
    return readWord(m_bytes, offset);
}

// The view points into this table's bytes, so it must not outlive them. Text 3 of the example
// above runs from 3 to 5 and is "yz".
QStringView LexiconTable::text(qsizetype textIndex) const
{
    const quint32 start = word(m_textEnds + 4 * textIndex);
    const quint32 end = word(m_textEnds + 4 * (textIndex + 1));
    const auto *pool = reinterpret_cast<const char16_t *>(m_bytes.constData() + m_pool);
    return QStringView(pool + start, qsizetype(end - start));
}

qsizetype LexiconTable::indexOf(QStringView key) const
{
    if (m_slotCount == 0)
        return -1;
    const qsizetype mask = m_slotCount - 1;
    qsizetype slot = hashKey(key) & mask;
    // The cap on probes ends the search even when a table read from bytes has no free slot.
    for (qsizetype probes = 0; probes < m_slotCount; ++probes) {
        const quint32 entry = word(m_slots + 4 * slot);
        if (entry == 0)
            return -1;
        // Different keys can share a slot or a probe run, so the text itself decides.
        if (text(entry - 1) == key)
            return entry - 1;
        slot = (slot + 1) & mask;
    }
    return -1;
}

QStringView LexiconTable::keyAt(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_keyCount);
    return text(index);
}

qsizetype LexiconTable::valueCount(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_keyCount);
    return qsizetype(word(m_valueStarts + 4 * (index + 1)) - word(m_valueStarts + 4 * index));
}

QStringView LexiconTable::valueAt(qsizetype index, qsizetype valueIndex) const
{
    Q_ASSERT(valueIndex >= 0 && valueIndex < valueCount(index));
    // Value texts follow the key texts. In the example, value 0 of key 1 is text 2 + 1 + 0 = 3.
    return text(m_keyCount + word(m_valueStarts + 4 * index) + valueIndex);
}

QStringList LexiconTable::valuesAt(qsizetype index) const
{
    QStringList values;
    const qsizetype count = valueCount(index);
    values.reserve(count);
    for (qsizetype j = 0; j < count; ++j)
        values.append(valueAt(index, j).toString());
    return values;
}

PronunciationTable::PronunciationTable(const QHash<QString, QString> &entries)
{
    QList<std::pair<QString, QStringList>> list;
    list.reserve(entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        list.append({it.key(), QStringList{it.value()}});
    // build returns the base type, so its result is assigned to the base part of this object.
    static_cast<LexiconTable &>(*this) = build(std::move(list));
}

// The match is exact, with no change of case. A missing key gives a null string.
QString PronunciationTable::value(QStringView key) const
{
    const qsizetype index = indexOf(key);
    return index >= 0 && valueCount(index) > 0 ? valueAt(index, 0).toString() : QString();
}

QHash<QString, QString> PronunciationTable::toHash() const
{
    QHash<QString, QString> hash;
    hash.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        hash.insert(keyAt(k).toString(), valueCount(k) > 0 ? valueAt(k, 0).toString() : QString());
    return hash;
}

ReadingTable::ReadingTable(const QHash<QString, QStringList> &entries)
{
    QList<std::pair<QString, QStringList>> list;
    list.reserve(entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        list.append({it.key(), it.value()});
    static_cast<LexiconTable &>(*this) = build(std::move(list));
}

QStringList ReadingTable::value(QStringView key) const
{
    const qsizetype index = indexOf(key);
    return index >= 0 ? valuesAt(index) : QStringList();
}

QHash<QString, QStringList> ReadingTable::toHash() const
{
    QHash<QString, QStringList> hash;
    hash.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        hash.insert(keyAt(k).toString(), valuesAt(k));
    return hash;
}

LexiconTextSet::LexiconTextSet(const QSet<QString> &texts)
{
    QList<std::pair<QString, QStringList>> list;
    list.reserve(texts.size());
    for (const QString &text : texts)
        list.append({text, {}});
    // The texts are stored as keys without values, so membership uses the same hash index.
    static_cast<LexiconTable &>(*this) = build(std::move(list));
}

// Writes a header, the size of each table and then the tables. Tables of 82 and 32 bytes have a
// 20-byte head and start at 20 and 104.
QByteArray packLexiconTables(const QList<LexiconTable> &tables)
{
    QByteArray out;
    out.append(packMagic, 4);
    appendWord(out, formatVersion);
    appendWord(out, quint32(tables.size()));
    for (const LexiconTable &table : tables)
        appendWord(out, quint32(table.bytes().size()));
    for (const LexiconTable &table : tables) {
        out.append(table.bytes());
        // The stored size leaves out this padding, which keeps the start of each table at a
        // multiple of 4.
        out.append(paddedToFour(table.bytes().size()) - table.bytes().size(), '\0');
    }
    return out;
}

bool looksLikeLexiconTables(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayView(packMagic, 4));
}

std::optional<QList<LexiconTable>> unpackLexiconTables(const QByteArray &bytes, qsizetype count, QString &error)
{
    if (bytes.size() < packHeaderSize || !looksLikeLexiconTables(bytes) || readWord(bytes, 4) != formatVersion) {
        error = QStringLiteral("not a lexicon file");
        return std::nullopt;
    }
    // The table count must be the one the caller expects, and the list of sizes must be present
    // before it is read.
    if (readWord(bytes, 8) != quint32(count) || bytes.size() < packHeaderSize + 4 * count) {
        error = QStringLiteral("the lexicon file does not hold %1 tables").arg(count);
        return std::nullopt;
    }
    QList<LexiconTable> tables;
    qint64 offset = packHeaderSize + 4 * count;
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 size = readWord(bytes, packHeaderSize + 4 * i);
        if (offset + size > bytes.size()) {
            error = QStringLiteral("the lexicon file is cut short");
            return std::nullopt;
        }
        // Each slice goes through the full table checks, and one bad table refuses the whole file
        // with that table's error.
        std::optional<LexiconTable> table = LexiconTable::fromBytes(bytes.mid(offset, size), &error);
        if (!table)
            return std::nullopt;
        tables.append(std::move(*table));
        // Steps over the padding as well, in line with how packLexiconTables lays the tables out.
        offset += paddedToFour(size);
    }
    return tables;
}
