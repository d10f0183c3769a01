/*
 * Checks the packed form of the lexicon: hash contents become one block of bytes that is searched
 * in place, written out, read back and bundled with other tables. The damage test overwrites
 * single words at computed offsets, so it depends on the exact key and value counts of the shared
 * sample table.
 */
#include "language/lexicon/LexiconTable.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Five keys and five values: two readings under 日本, none under 空, and 𠀋, which takes two UTF-16
// units. The offsets in the damage test follow from these counts, so a change here moves them.
ReadingTable sampleTable()
{
    return ReadingTable(QHash<QString, QStringList>{
        {utf8("東京"), {utf8("とうきょう")}},
        {utf8("日本"), {utf8("にっぽん"), utf8("にほん")}},
        {utf8("空"), {}},
        {utf8("a"), {utf8("x")}},
        {utf8("𠀋"), {utf8("じょう")}},
    });
}

// Writes four bytes in little-endian order whatever the host uses. The caller must keep offset + 4
// within the array.
void setWord(QByteArray &bytes, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

TEST(LexiconTableTest, LooksUpWhatItWasBuiltFrom)
{
    const ReadingTable table = sampleTable();
    ASSERT_EQ(table.size(), 5);
    EXPECT_EQ(table.value(utf8("日本")), QStringList({utf8("にっぽん"), utf8("にほん")}));
    EXPECT_EQ(table.value(utf8("𠀋")), QStringList({utf8("じょう")}));
    EXPECT_TRUE(table.contains(utf8("空")));
    EXPECT_TRUE(table.value(utf8("空")).isEmpty());
    // The empty text, the start of a key, a key with more behind it, and a stranger: a match has
    // to cover the whole key.
    for (const char *missing : {"", "東", "東京タワー", "b"})
        EXPECT_FALSE(table.contains(utf8(missing))) << missing;
    // Keys in UTF-16 order; a view into a longer text finds its key.
    for (qsizetype k = 1; k < table.size(); ++k)
        EXPECT_LT(table.keyAt(k - 1), table.keyAt(k));
    // ようこそ fills units 0 to 3, so mid(4, 2) is exactly 東京, seen without a copy.
    const QString text = utf8("ようこそ東京へ");
    EXPECT_EQ(table.indexOf(QStringView(text).mid(4, 2)), table.indexOf(utf8("東京")));

    // The same entries in another order give the same bytes; other contents differ.
    QHash<QString, QStringList> entries = table.toHash();
    EXPECT_EQ(ReadingTable(entries), table);
    entries[utf8("日本")] = {utf8("にほん"), utf8("にっぽん")};
    EXPECT_NE(ReadingTable(entries), table);
    EXPECT_TRUE(ReadingTable().isEmpty());
    EXPECT_FALSE(ReadingTable().contains(utf8("a")));

    const PronunciationTable english(
        QHash<QString, QString>{{utf8("hello"), utf8("HH AH0 L OW1")}, {utf8("read"), utf8("R IY1 D")}});
    EXPECT_EQ(english.value(utf8("read")), utf8("R IY1 D"));
    EXPECT_EQ(english.value(utf8("gone")), QString());
    EXPECT_EQ(LexiconTextSet(QSet<QString>{utf8("はやし"), utf8("りん")}).size(), 2);
}

TEST(LexiconTableTest, ReadsBackItsBytesAndRefusesDamagedOnes)
{
    const ReadingTable table = sampleTable();
    QString error;
    const std::optional<LexiconTable> read = LexiconTable::fromBytes(table.bytes(), &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_EQ(ReadingTable(*read), table);
    // A copy at an odd address is still read.
    QByteArray shifted = QByteArray(1, 'x') + table.bytes();
    // fromRawData does not copy, so shifted has to stay alive and unchanged while odd is in use.
    const QByteArray odd = QByteArray::fromRawData(shifted.constData() + 1, table.bytes().size());
    ASSERT_TRUE(LexiconTable::fromBytes(odd).has_value());
    EXPECT_EQ(ReadingTable(*LexiconTable::fromBytes(odd)).value(utf8("東京")), QStringList({utf8("とうきょう")}));

    // Header: magic, version, keys (5), values (5), slots (16), pool; then the text ends.
    const qsizetype textEnds = 24;
    // Six header words of 4 bytes put the text ends at 24. Ten texts take 11 ends, so the value
    // starts begin at 24 + 44 = 68; five keys take 6 starts, so the slots begin at 68 + 24 = 92.
    const qsizetype valueStarts = textEnds + 4 * 11;
    const qsizetype slotArray = valueStarts + 4 * 6;
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
        const char *errorPart;
    };
    // Among the rules broken here: four slots cannot hold five keys, the third text end drops to 0
    // below the one before it, the last value start says 9 where there are 5 values, and a slot
    // says 6 where there are 5 keys.
    const Case cases[] = {
        {"cut short", [](QByteArray &b) { b.chop(2); }, "do not add up"},
        {"too short for a header", [](QByteArray &b) { b.truncate(10); }, "not a lexicon table"},
        {"other magic", [](QByteArray &b) { b[0] = 'X'; }, "not a lexicon table"},
        {"newer format", [](QByteArray &b) { setWord(b, 4, 2); }, "format 2"},
        {"too few slots", [](QByteArray &b) { setWord(b, 16, 4); }, "do not add up"},
        {"text ends fall back", [=](QByteArray &b) { setWord(b, textEnds + 8, 0); }, "out of order"},
        {"values past the last", [=](QByteArray &b) { setWord(b, valueStarts + 4 * 5, 9); }, "out of order"},
        {"slot past the keys", [=](QByteArray &b) { setWord(b, slotArray, 6); }, "past its keys"},
    };
    for (const Case &c : cases) {
        QByteArray bytes = table.bytes();
        bytes.detach();
        c.damage(bytes);
        // Cleared so that the previous case's message cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(LexiconTable::fromBytes(bytes, &error).has_value()) << c.name;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.errorPart))) << c.name << ": " << error.toStdString();
    }
}

TEST(LexiconTableTest, PacksSeveralTablesIntoOneFile)
{
    const ReadingTable words = sampleTable();
    const PronunciationTable english(QHash<QString, QString>{{utf8("a"), utf8("AH0")}});
    const QByteArray packed = packLexiconTables({words, english, LexiconTable()});
    EXPECT_TRUE(looksLikeLexiconTables(packed));
    QString error;
    const auto tables = unpackLexiconTables(packed, 3, error);
    ASSERT_TRUE(tables.has_value()) << error.toStdString();
    EXPECT_EQ(ReadingTable(tables->at(0)), words);
    EXPECT_EQ(PronunciationTable(tables->at(1)), english);
    EXPECT_TRUE(tables->at(2).isEmpty());

    // The count has to match exactly: a pack of three is refused when two are asked for.
    EXPECT_FALSE(unpackLexiconTables(packed, 2, error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("does not hold 2 tables"))) << error.toStdString();
    EXPECT_FALSE(unpackLexiconTables(packed.left(packed.size() - 8), 3, error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("cut short"))) << error.toStdString();
    EXPECT_FALSE(unpackLexiconTables(words.bytes(), 1, error).has_value());
}
