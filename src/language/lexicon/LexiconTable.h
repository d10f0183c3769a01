#pragma once
// A read-only map from texts to lists of texts, held in one block of bytes: the keys in
// UTF-16 code unit order, their values, and a hash index over the keys. A dictionary of a
// few hundred thousand words costs a few bytes per character this way instead of a
// string object per word and reading, loads without decoding (the build writes the block,
// tools/lexicon-gen), and crosses to a worker thread as one shared byte array.
//
// Block layout (little-endian 32-bit numbers):
//   "OLXT", format version 1, key count K, value count V, slot count S, pool length P,
//   text ends [K + V + 1]   (text t is pool[ends[t], ends[t + 1]); keys first, then values)
//   value starts [K + 1]    (the values of key k are the texts K + starts[k] .. K + starts[k + 1])
//   slots [S]               (open addressing over FNV-1a of the key's code units; 0 = empty,
//                            else key index + 1; S is a power of two, at least twice K)
//   pool [P]                (UTF-16 code units)
// Equal contents give equal bytes, so tables compare by their bytes.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>

class LexiconTable
{
public:
    // The empty table.
    LexiconTable();

    // Keys may come in any order; the table keeps them sorted. Keys must be distinct.
    static LexiconTable build(QList<std::pair<QString, QStringList>> entries);
    // A block written by bytes(); nothing (and why in `error`) when it is not one.
    static std::optional<LexiconTable> fromBytes(const QByteArray &bytes, QString *error = nullptr);
    static bool looksLikeTable(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    qsizetype size() const { return m_keyCount; }
    bool isEmpty() const { return m_keyCount == 0; }

    // The key's position in key order, or -1.
    qsizetype indexOf(QStringView key) const;
    bool contains(QStringView key) const { return indexOf(key) >= 0; }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    // Views into the table's bytes: valid while the table (or a copy of it) lives.
    QStringView keyAt(qsizetype index) const;
    qsizetype valueCount(qsizetype index) const;
    QStringView valueAt(qsizetype index, qsizetype valueIndex) const;
    QStringList valuesAt(qsizetype index) const;

    friend bool operator==(const LexiconTable &a, const LexiconTable &b) { return a.m_bytes == b.m_bytes; }

private:
    explicit LexiconTable(QByteArray bytes);
    quint32 word(qsizetype offset) const;
    QStringView text(qsizetype textIndex) const;

    QByteArray m_bytes;
    qsizetype m_keyCount = 0;
    qsizetype m_slotCount = 0;
    // Byte offsets of the arrays in m_bytes.
    qsizetype m_textEnds = 0;
    qsizetype m_valueStarts = 0;
    qsizetype m_slots = 0;
    qsizetype m_pool = 0;
};

// Word -> its one pronunciation text (the English lexicon).
class PronunciationTable : public LexiconTable
{
public:
    PronunciationTable() = default;
    explicit PronunciationTable(LexiconTable table) : LexiconTable(std::move(table)) {}
    PronunciationTable(const QHash<QString, QString> &entries);

    // The word's first value, or the empty text.
    QString value(QStringView key) const;
    QString value(const QString &key) const { return value(QStringView(key)); }
    QHash<QString, QString> toHash() const;

    friend bool operator==(const PronunciationTable &a, const PronunciationTable &b)
    {
        return static_cast<const LexiconTable &>(a) == b;
    }
};

// Word -> its readings in order (the Japanese words and kanji).
class ReadingTable : public LexiconTable
{
public:
    ReadingTable() = default;
    explicit ReadingTable(LexiconTable table) : LexiconTable(std::move(table)) {}
    ReadingTable(const QHash<QString, QStringList> &entries);

    // The readings, or an empty list.
    QStringList value(QStringView key) const;
    QStringList value(const QString &key) const { return value(QStringView(key)); }
    QHash<QString, QStringList> toHash() const;

    friend bool operator==(const ReadingTable &a, const ReadingTable &b)
    {
        return static_cast<const LexiconTable &>(a) == b;
    }
};

// A set of texts: a table whose keys have no values.
class LexiconTextSet : public LexiconTable
{
public:
    LexiconTextSet() = default;
    explicit LexiconTextSet(LexiconTable table) : LexiconTable(std::move(table)) {}
    LexiconTextSet(const QSet<QString> &texts);

    friend bool operator==(const LexiconTextSet &a, const LexiconTextSet &b)
    {
        return static_cast<const LexiconTable &>(a) == b;
    }
};

// Several tables in one file: "OLXF", format version 1, table count N, N byte sizes, then the
// tables one after the other, each padded to a multiple of four bytes.
QByteArray packLexiconTables(const QList<LexiconTable> &tables);
bool looksLikeLexiconTables(const QByteArray &bytes);
// Exactly `count` tables, or nothing (and why in `error`).
std::optional<QList<LexiconTable>> unpackLexiconTables(const QByteArray &bytes, qsizetype count, QString &error);
