#include "support/language/JapaneseTestSupport.h"

#include "language/japanese/JapaneseKana.h"

#include <gtest/gtest.h>

namespace {

// "key/kind/surface" per token.
QStringList render(const QList<AlignmentToken> &tokens)
{
    QStringList lines;
    for (const AlignmentToken &token : tokens)
        lines.append(token.key + QLatin1Char('/') + alignmentTokenKindName(token.kind) + QLatin1Char('/') +
                     token.surface.value_or(QStringLiteral("<none>")));
    return lines;
}

} // namespace

TEST(JapaneseTokenizerTest, CharacterKeys)
{
    const struct {
        const char *character;
        const char *key;
    } cases[] = {
        {"ー", "ー"}, {"か", "か"}, {"ゝ", "ゝ"}, {"カ", "か"}, {"ヶ", "ゖ"}, {"ヷ", "ヷ"},
        {"ヽ", "ヽ"}, {"漢", "漢"}, {"㐀", "㐀"}, {"𠀋", ""},   {"A", "a"},   {"7", "7"},
        {"'", "'"},   {"K", "k"},   {"Ａ", ""},   {"、", ""},   {"々", ""},   {"゛", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(japaneseCharacterKey(u(c.character)), u(c.key)) << c.character;
    EXPECT_EQ(katakanaToHiragana(u("ヴァイオリン・ラーメンヵ")), u("ゔぁいおりん・らーめんゕ"));
}

TEST(JapaneseTokenizerTest, RecognisedTextWithoutLexicon)
{
    const JapaneseLanguagePack pack;
    EXPECT_EQ(keysOf(pack.tokenize(u("カタカナ"))), QStringList({u("か"), u("た"), u("か"), u("な")}));
    EXPECT_EQ(keysOf(pack.tokenize(u("ラーメン"))), QStringList({u("ら"), u("ー"), u("め"), u("ん")}));
    EXPECT_EQ(render(pack.tokenize(u("2024"))),
              QStringList({"NUM_2/number/2024", "NUM_0/number/2024", "NUM_2/number/2024", "NUM_4/number/2024"}));
    EXPECT_EQ(render(pack.tokenize(u("abc"))), QStringList({"abc/phonetic/abc"}));
    // Blanks and punctuation go; kanji stay as written; Latin runs keep their letters together.
    EXPECT_EQ(
        render(pack.tokenize(u("今日は、 iPhone15。"))),
        QStringList({u("今/phonetic/今"), u("日/phonetic/日"), u("は/phonetic/は"), u("iphone15/phonetic/iPhone15")}));
    // kanjiReadings are for script words only.
    const JapaneseLanguagePack builtIn({}, builtInReadings());
    EXPECT_EQ(keysOf(builtIn.tokenize(u("東京"))), QStringList({u("東"), u("京")}));
    EXPECT_TRUE(pack.tokenize(QString()).isEmpty());
}

TEST(JapaneseTokenizerTest, LexiconWordsAndReadingsBecomeOneToken)
{
    const JapaneseLanguagePack pack({}, {}, smallLexicon());
    EXPECT_EQ(render(pack.tokenize(u("東京"))), QStringList({u("とうきょう/phonetic/東京")}));
    EXPECT_EQ(render(pack.tokenize(u("とうきょう"))), QStringList({u("とうきょう/phonetic/とうきょう")}));
    // Longest match first; a single kanji takes its first reading; kana outside the lexicon stay single.
    EXPECT_EQ(keysOf(pack.tokenize(u("東京タワーへ日本語で"))),
              QStringList({u("とうきょうたわー"), u("へ"), u("にっぽん"), u("ご"), u("で")}));
    EXPECT_EQ(keysOf(pack.tokenize(u("京東"))), QStringList({u("きょう"), u("ひがし")}));
    // A kanji the lexicon does not know keeps itself.
    EXPECT_EQ(keysOf(pack.tokenize(u("猫"))), QStringList({u("猫")}));
}

TEST(JapaneseTokenizerTest, LexiconEdgeCases)
{
    // An entry without readings counts as absent; a kanji beyond the BMP is found in the kanji map.
    JapaneseReadingMap words = readingMap("東京=;東=");
    const JapaneseLexicon lexicon(QStringLiteral("t"), words, readingMap("𠀋=じょう;東=とう"));
    const JapaneseTokenizer tokenizer(lexicon);
    EXPECT_EQ(keysOf(tokenizeJapaneseText(tokenizer, u("東京𠀋"))), QStringList({u("とう"), u("京"), u("じょう")}));
    EXPECT_TRUE(tokenizer.lexiconReadingSet().isEmpty());

    // With the empty lexicon every character is its own token.
    const JapaneseTokenizer empty{JapaneseLexicon::none()};
    EXPECT_EQ(keysOf(tokenizeJapaneseText(empty, u("日本語カ"))), QStringList({u("日"), u("本"), u("語"), u("か")}));

    // Readings of one unit are not in the reading set; words longer than 16 units are never matched.
    const QString longWord = QString(17, QChar(u'語'));
    const JapaneseLexicon lexicon2(QStringLiteral("t"), readingMap("木=き;林=はやし,りん"), {});
    JapaneseReadingMap longWords = lexicon2.words().toHash();
    longWords.insert(longWord, {u("ながい")});
    const JapaneseTokenizer tokenizer2(JapaneseLexicon(QStringLiteral("t"), longWords, {}));
    EXPECT_EQ(tokenizer2.lexiconReadingSet(), QSet<QString>({u("はやし"), u("りん"), u("ながい")}));
    EXPECT_EQ(tokenizeJapaneseText(tokenizer2, longWord).size(), 17);
    EXPECT_EQ(keysOf(tokenizeJapaneseText(tokenizer2, u("きはやし"))), QStringList({u("き"), u("はやし")}));
}

TEST(JapaneseTokenizerTest, ReadingSetIsSharedByCopiesOfOneLexicon)
{
    const JapaneseLexicon lexicon = smallLexicon();
    const JapaneseLanguagePack first({}, {}, lexicon);
    const JapaneseLanguagePack second({}, {}, lexicon);
    EXPECT_EQ(&first.tokenizer().lexiconReadingSet(), &second.tokenizer().lexiconReadingSet());
    EXPECT_TRUE(first.tokenizer().lexiconReadingSet().contains(u("とうきょう")));
    EXPECT_FALSE(
        first.tokenizer().lexiconReadingSet().contains(u("ご"))); // kanji readings and one-unit readings stay out

    // Other data with the same content gets a set of its own.
    JapaneseReadingMap words = lexicon.words().toHash();
    words.insert(u("猫"), {u("ねこ")});
    const JapaneseLanguagePack other({}, {}, JapaneseLexicon(lexicon.version(), words, lexicon.kanji()));
    EXPECT_NE(&other.tokenizer().lexiconReadingSet(), &first.tokenizer().lexiconReadingSet());
    EXPECT_TRUE(other.tokenizer().lexiconReadingSet().contains(u("ねこ")));
    EXPECT_FALSE(first.tokenizer().lexiconReadingSet().contains(u("ねこ")));
}
