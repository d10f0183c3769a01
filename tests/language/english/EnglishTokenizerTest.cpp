/*
 * Checks the path from raw English text to alignment tokens, and the answers the language pack
 * gives about itself. Most tests tokenize with a pack built on the small test lexicon and compare
 * keys, kinds and surfaces as text. The text rewrites that expand, split and merge words are also
 * called on their own. The last tests load a dictionary through CmuDictProvider, wait for it to
 * finish and build a pack from the result, both with unusable files and with the real one.
 */
#include "EnglishTestSupport.h"

#include "language/english/EnglishLanguagePack.h"
#include "language/english/EnglishTokenizer.h"
#include "language/lexicon/CmuDictProvider.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// "key/kind/surface" per token.
QStringList render(const QList<AlignmentToken> &tokens)
{
    QStringList lines;
    for (const AlignmentToken &token : tokens)
        lines.append(token.key + QLatin1Char('/') + alignmentTokenKindName(token.kind) + QLatin1Char('/') +
                     token.surface.value_or(QStringLiteral("<none>")));
    return lines;
}

QStringList keys(const QList<AlignmentToken> &tokens)
{
    QStringList result;
    for (const AlignmentToken &token : tokens)
        result.append(token.key);
    return result;
}

// Uses the word list of legiblePronouncer with a version name of its own, so known words get
// capitals as keys and lexiconVersion has something to report.
EnglishLanguagePack legiblePack()
{
    return EnglishLanguagePack({}, EnglishLexicon(QStringLiteral("test-lexicon"), legiblePronouncer().entries()));
}

} // namespace

// An amount turns into one token per digit or sign, and each of these tokens carries the whole
// amount as its surface. The comma in 1,000.50 yields no token.
TEST(EnglishTokenizerTest, AmountsAfterWordsBecomeCurrencyAndNumberKeys)
{
    const EnglishLanguagePack pack = legiblePack();
    EXPECT_EQ(render(pack.tokenize(QStringLiteral("I'm gonna pay $1,000.50"))),
              QStringList({"I/phonetic/i", "AM/phonetic/am", "GOING/phonetic/going", "TO/phonetic/to",
                           "PAY/phonetic/pay", "SYM_CUR_$/number/$", "NUM_1/number/1,000.50", "NUM_0/number/1,000.50",
                           "NUM_0/number/1,000.50", "NUM_0/number/1,000.50", "SYM_POINT/number/1,000.50",
                           "NUM_5/number/1,000.50", "NUM_0/number/1,000.50"}));
    // The full-width sign gets the key of the ordinary yen sign, so both forms match, while the
    // surface keeps the sign as written.
    EXPECT_EQ(render(pack.tokenize(u("￥500"))),
              QStringList({u("SYM_CUR_¥/number/￥"), "NUM_5/number/500", "NUM_0/number/500", "NUM_0/number/500"}));
    EXPECT_EQ(render(pack.tokenize(QStringLiteral("2024"))),
              QStringList({"NUM_2/number/2024", "NUM_0/number/2024", "NUM_2/number/2024", "NUM_4/number/2024"}));
    // Unlike the currency sign, the percent sign stays with its number: both tokens have "5%" as
    // their surface.
    EXPECT_EQ(render(pack.tokenize(QStringLiteral("5%"))), QStringList({"NUM_5/number/5%", "SYM_PERCENT/number/5%"}));
    EXPECT_EQ(keys(pack.tokenize(QStringLiteral("at 10:30"))),
              QStringList({"AT", "NUM_1", "NUM_0", "SYM_COLON", "NUM_3", "NUM_0"}));
    EXPECT_TRUE(pack.tokenize(QString()).isEmpty());
    // Text without a word or number gives no tokens at all, just like empty text.
    EXPECT_TRUE(pack.tokenize(QStringLiteral(" ,;! -- ")).isEmpty());
}

TEST(EnglishTokenizerTest, LettersContractionsAndSpokenNumbers)
{
    const EnglishLanguagePack pack = legiblePack();
    // Among single letters "a" is read by its letter name, ey. Before an ordinary word, as in "a
    // cat" below, it stays the word A.
    EXPECT_EQ(render(pack.tokenize(QStringLiteral("a b c"))),
              QStringList({"ey/phonetic/a", "b iy/phonetic/b", "s iy/phonetic/c"}));
    EXPECT_EQ(keys(pack.tokenize(QStringLiteral("a cat"))), QStringList({"A", "CAT"}));
    EXPECT_EQ(keys(pack.tokenize(QStringLiteral("x"))), QStringList({"eh k s"}));
    // "I" keeps its word key, while the lone "x" above gets its letter name.
    EXPECT_EQ(keys(pack.tokenize(QStringLiteral("I am"))), QStringList({"I", "AM"}));
    EXPECT_EQ(render(pack.tokenize(QStringLiteral("can't"))), QStringList({"CAN/phonetic/can", "NOT/phonetic/not"}));
    // The word and the digit are merged into 25 before tokenizing. Read apart they would give 20
    // and 5, which is one digit more.
    EXPECT_EQ(keys(pack.tokenize(QStringLiteral("twenty 5"))), QStringList({"NUM_2", "NUM_5"}));
    // The 3 is cut off from the letters and becomes a number key, so it can match a spoken "three"
    // that was written as a digit.
    EXPECT_EQ(keys(pack.tokenize(QStringLiteral("mp3"))).last(), QStringLiteral("NUM_3"));
    // A word outside the lexicon gets its spelling key, of kind text.
    EXPECT_EQ(render(pack.tokenize(QStringLiteral("knight"))), QStringList({"nat|n300|nt/text/knight"}));
}

// Each function gets the original text rather than the output of another, so a column shows the
// effect of one rewrite alone.
TEST(EnglishTokenizerTest, TextRewrites)
{
    // Informal forms match whole words in any case, so "ungonna" is left alone. Digits stay
    // attached to a unit or an ordinal ending (5kg, 4K, 3rd) but are cut from other letters, as in
    // "10 xyz". Spoken numbers need a digit in the mix: "twenty-5" becomes 25, "3 hundred and 5"
    // becomes 3 x 100 + 5 = 305, and "Twenty Five" is unchanged.
    const struct {
        const char *text;
        const char *informal;
        const char *runs;
        const char *spoken;
    } cases[] = {
        {"Gonna WANNA gotta", "going to want to got to", "Gonna WANNA gotta", "Gonna WANNA gotta"},
        {"ungonna lemme", "ungonna let me", "ungonna lemme", "ungonna lemme"},
        {"mp3 5kg 3rd 4K abc12th", "mp3 5kg 3rd 4K abc12th", "mp 3 5kg 3rd 4K abc 12th", "mp3 5kg 3rd 4K abc12th"},
        {"v2beta 5KG 10xyz", "v2beta 5KG 10xyz", "v 2 beta 5KG 10 xyz", "v2beta 5KG 10xyz"},
        {"twenty 5 and twenty-5", "twenty 5 and twenty-5", "twenty 5 and twenty-5", "25 and 25"},
        {"Twenty Five", "Twenty Five", "Twenty Five", "Twenty Five"},
        {"per cent, Per-Cent", "per cent, Per-Cent", "per cent, Per-Cent", "percent, percent"},
        {"3 hundred and 5, 2 HUNDRED 40", "3 hundred and 5, 2 HUNDRED 40", "3 hundred and 5, 2 HUNDRED 40", "305, 240"},
    };
    for (const auto &c : cases) {
        // Latin-1 is enough here, since the table holds plain ASCII.
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(expandInformalForms(text), QString::fromLatin1(c.informal)) << c.text;
        EXPECT_EQ(splitLetterDigitRuns(text), QString::fromLatin1(c.runs)) << c.text;
        EXPECT_EQ(normalizeSpokenNumbers(text), QString::fromLatin1(c.spoken)) << c.text;
    }
}

// Fixes the values that code outside the pack can see, for packs with and without a lexicon.
TEST(EnglishLanguagePackTest, ContractAnswers)
{
    const EnglishLanguagePack pack;
    EXPECT_EQ(pack.wireKind(), QStringLiteral("en"));
    EXPECT_TRUE(pack.mergesWords());
    EXPECT_EQ(pack.maxReadingAlternatives(), 10);
    // A pack made without a lexicon reports no version, while one given EnglishLexicon::none()
    // reports "none" at the end of this test. The two states must stay distinct.
    EXPECT_FALSE(pack.lexiconVersion().has_value());
    // Stop words are looked up without regard to case or surrounding spaces.
    EXPECT_TRUE(pack.isStopword(QStringLiteral(" The ")));
    EXPECT_FALSE(pack.isStopword(QStringLiteral("teleprompter")));
    // Even without a lexicon a word has a reading, its spelling key, so the primary reading below
    // exists.
    EXPECT_EQ(pack.readingsFor(QStringLiteral("knight")).size(), 1);
    EXPECT_EQ(renderReading(pack.primaryReading(QStringLiteral("knight"))), QStringLiteral("nat|n300|nt"));

    EXPECT_EQ(legiblePack().lexiconVersion(), QStringLiteral("test-lexicon"));
    EXPECT_EQ(EnglishLanguagePack({}, EnglishLexicon::none()).lexiconVersion(), QStringLiteral("none"));
}

// A dictionary that can't be used must be reported in the log and must still leave a working pack,
// one that reads by spelling keys.
TEST(EnglishLanguagePackTest, MissingOrMalformedDictionaryLeavesSpellingKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString assetPath = dir.filePath(QString::fromLatin1(CmuDictProvider::assetKey));
    // The null entry means that no file is written and has to come first: the directory is shared,
    // so a file from an earlier round would still be there. The other two are valid JSON of the
    // wrong shape, an array and a number where a pronunciation belongs.
    for (const QByteArray &content : {QByteArray(), QByteArray("[1, 2]"), QByteArray("{\"cat\": 5}")}) {
        if (!content.isNull()) {
            QDir().mkpath(QFileInfo(assetPath).path());
            // Declared inside this block so that it is closed, and its content written out, before
            // the provider reads the path. Opening with WriteOnly also empties what the previous
            // round left.
            QFile file(assetPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        CmuDictProvider provider(fileAssetReader(dir.path()));
        // Has to be in place before loading starts, or the failure message would be missed.
        LogCapture capture;
        // Loading is asynchronous; without the wait the log and the lexicon could be read too
        // early.
        provider.loadCmuDict().waitForFinished();
        const std::string log = capture.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_NE(log.find("Failed to load cmudict: "), std::string::npos) << log;

        const std::optional<EnglishLexicon> lexicon = englishLexiconForPack(provider);
        // A failed load still ends in a lexicon, an empty one with version "none", rather than in
        // no value.
        ASSERT_TRUE(lexicon.has_value());
        const EnglishLanguagePack pack({}, lexicon);
        EXPECT_EQ(pack.lexiconVersion(), QStringLiteral("none"));
        EXPECT_EQ(keys(pack.tokenize(QStringLiteral("knight"))), QStringList({"nat|n300|nt"}));
    }
}

// Runs against the dictionary generated by the build, so the build tree has to contain it.
TEST(EnglishLanguagePackTest, RealDictionaryGivesArpabetKeys)
{
    CmuDictProvider provider(fileAssetReader(QStringLiteral(ENGLISH_BUILD_ASSET_BASE_DIR)));
    provider.loadCmuDict().waitForFinished();
    const std::optional<EnglishLexicon> lexicon = englishLexiconForPack(provider);
    ASSERT_TRUE(lexicon.has_value());
    // Separates a missing dictionary from a wrong key: a failed load also gives a lexicon, so
    // has_value alone would not notice.
    ASSERT_FALSE(lexicon->entries().isEmpty()) << "the generated dictionary is not in the build tree";
    const EnglishLanguagePack pack({}, lexicon);
    EXPECT_EQ(pack.lexiconVersion(), QStringLiteral("cmudict-0.7b"));
    const QList<AlignmentToken> tokens = pack.tokenize(QStringLiteral("hello"));
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens.first().kind, AlignmentTokenKind::phonetic);
    // Spelling keys contain bars, so a key without one shows that the dictionary supplied the
    // pronunciation.
    EXPECT_FALSE(tokens.first().key.contains(QLatin1Char('|')));
    // Script word and heard word meet on the same key.
    EXPECT_EQ(pack.primaryReading(QStringLiteral("Hello,")).first().value, tokens.first().key);
}
