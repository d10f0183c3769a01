#include "language/lexicon/LexiconTable.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

ReadingTable sampleTable()
{
    return ReadingTable(QHash<QString, QStringList>{
        {u("東京"), {u("とうきょう")}},
        {u("日本"), {u("にっぽん"), u("にほん")}},
        {u("空"), {}},
        {u("a"), {u("x")}},
        {u("𠀋"), {u("じょう")}},
    });
}

void setWord(QByteArray &bytes, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

TEST(LexiconTableTest, LooksUpWhatItWasBuiltFrom)
{
    const ReadingTable table = sampleTable();
    ASSERT_EQ(table.size(), 5);
    EXPECT_EQ(table.value(u("日本")), QStringList({u("にっぽん"), u("にほん")}));
    EXPECT_EQ(table.value(u("𠀋")), QStringList({u("じょう")}));
    EXPECT_TRUE(table.contains(u("空")));
    EXPECT_TRUE(table.value(u("空")).isEmpty());
    for (const char *missing : {"", "東", "東京タワー", "b"})
        EXPECT_FALSE(table.contains(u(missing))) << missing;
    // Keys in UTF-16 order; a view into a longer text finds its key.
    for (qsizetype k = 1; k < table.size(); ++k)
        EXPECT_LT(table.keyAt(k - 1), table.keyAt(k));
    const QString text = u("ようこそ東京へ");
    EXPECT_EQ(table.indexOf(QStringView(text).mid(4, 2)), table.indexOf(u("東京")));

    // The same entries in another order give the same bytes; other contents differ.
    QHash<QString, QStringList> entries = table.toHash();
    EXPECT_EQ(ReadingTable(entries), table);
    entries[u("日本")] = {u("にほん"), u("にっぽん")};
    EXPECT_NE(ReadingTable(entries), table);
    EXPECT_TRUE(ReadingTable().isEmpty());
    EXPECT_FALSE(ReadingTable().contains(u("a")));

    const PronunciationTable english(
        QHash<QString, QString>{{u("hello"), u("HH AH0 L OW1")}, {u("read"), u("R IY1 D")}});
    EXPECT_EQ(english.value(u("read")), u("R IY1 D"));
    EXPECT_EQ(english.value(u("gone")), QString());
    EXPECT_EQ(LexiconTextSet(QSet<QString>{u("はやし"), u("りん")}).size(), 2);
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
    const QByteArray odd = QByteArray::fromRawData(shifted.constData() + 1, table.bytes().size());
    ASSERT_TRUE(LexiconTable::fromBytes(odd).has_value());
    EXPECT_EQ(ReadingTable(*LexiconTable::fromBytes(odd)).value(u("東京")), QStringList({u("とうきょう")}));

    // Header: magic, version, keys (5), values (5), slots (16), pool; then the text ends.
    const qsizetype textEnds = 24;
    const qsizetype valueStarts = textEnds + 4 * 11;
    const qsizetype slotArray = valueStarts + 4 * 6;
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
        const char *errorPart;
    };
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
        error.clear();
        EXPECT_FALSE(LexiconTable::fromBytes(bytes, &error).has_value()) << c.name;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.errorPart))) << c.name << ": " << error.toStdString();
    }
}

TEST(LexiconTableTest, PacksSeveralTablesIntoOneFile)
{
    const ReadingTable words = sampleTable();
    const PronunciationTable english(QHash<QString, QString>{{u("a"), u("AH0")}});
    const QByteArray packed = packLexiconTables({words, english, LexiconTable()});
    EXPECT_TRUE(looksLikeLexiconTables(packed));
    QString error;
    const auto tables = unpackLexiconTables(packed, 3, error);
    ASSERT_TRUE(tables.has_value()) << error.toStdString();
    EXPECT_EQ(ReadingTable(tables->at(0)), words);
    EXPECT_EQ(PronunciationTable(tables->at(1)), english);
    EXPECT_TRUE(tables->at(2).isEmpty());

    EXPECT_FALSE(unpackLexiconTables(packed, 2, error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("does not hold 2 tables"))) << error.toStdString();
    EXPECT_FALSE(unpackLexiconTables(packed.left(packed.size() - 8), 3, error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("cut short"))) << error.toStdString();
    EXPECT_FALSE(unpackLexiconTables(words.bytes(), 1, error).has_value());
}
