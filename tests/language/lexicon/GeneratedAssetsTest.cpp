// Checks the lexicons the build generates, when it generated them.
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
const QString buildBase = QStringLiteral(LEXICON_BUILD_ASSET_BASE_DIR);

// Places the relative key under the build's asset folder without checking that the file exists;
// callers do that.
QFileInfo assetFile(const char *key)
{
    return QFileInfo(QDir(buildBase).filePath(QString::fromLatin1(key)));
}
} // namespace

TEST(GeneratedLexiconAssetsTest, EnglishHasCommonWordsWithStress)
{
    const QFileInfo file = assetFile(CmuDictProvider::assetKey);
    // Ends the test with a clear reason when the build made no lexicon, before the later checks
    // fail less plainly.
    ASSERT_TRUE(file.exists()) << "not generated: " << file.filePath().toStdString();
    // A lower bound in bytes: small changes in the data pass, while a nearly empty file fails.
    EXPECT_GT(file.size(), 2'000'000);
    EXPECT_TRUE(QFileInfo::exists(file.dir().filePath(QStringLiteral("LICENSE.txt"))));

    CmuDictProvider provider(fileAssetReader(buildBase));
    provider.loadCmuDict().waitForFinished();
    // Goes through the conversion rather than the provider's map, so a failed load shows up as
    // zero entries in the next check.
    const EnglishLexicon lexicon = englishLexiconFromDict(provider);
    EXPECT_GT(lexicon.entries().size(), 100'000);
    EXPECT_EQ(lexicon.entries().value("hello"), "HH AH0 L OW1");
    // Looked up the way the English pack does: lower case, apostrophes removed.
    EXPECT_EQ(lexicon.entries().value("obrien"), "OW0 B R AY1 IH0 N");
    // The CMU dictionary marks further pronunciations of a word with a number in parentheses. Such
    // keys must not reach the lexicon.
    EXPECT_FALSE(lexicon.entries().contains("hello(2)"));
}

TEST(GeneratedLexiconAssetsTest, JapaneseHasWordsAndKanjiInHiragana)
{
    const QFileInfo file = assetFile(JapaneseDictProvider::assetKey);
    ASSERT_TRUE(file.exists()) << "not generated: " << file.filePath().toStdString();
    EXPECT_GT(file.size(), 4'000'000);
    for (const char *notice : {"NOTICE.txt", "LICENSE-ipadic.txt", "LICENSE-kanjidic2.txt"})
        EXPECT_TRUE(QFileInfo::exists(file.dir().filePath(QString::fromLatin1(notice)))) << notice;

    JapaneseDictProvider provider(fileAssetReader(buildBase));
    provider.loadJapaneseLexicon().waitForFinished();
    const JapaneseLexicon lexicon = japaneseLexiconFromDict(provider);
    EXPECT_GT(lexicon.words().size(), 100'000);
    EXPECT_GT(lexicon.kanji().size(), 10'000);
    // A missing word gives an empty list, and value(0) of that gives an empty string, so a gap
    // shows as a mismatch and not as an index out of range. Position 0 also makes this a check of
    // the order of readings.
    EXPECT_EQ(lexicon.words().value(QStringLiteral("東京")).value(0), QStringLiteral("とうきょう"));
    EXPECT_EQ(lexicon.words().value(QStringLiteral("今日")).value(0), QStringLiteral("きょう"));
    EXPECT_EQ(lexicon.kanji().value(QStringLiteral("日")).value(0), QStringLiteral("にち"));
}

TEST(GeneratedLexiconAssetsTest, CompactFormsHoldTheSameLexiconsAsTheJson)
{
    // Needed because compactFormFirst goes on to the JSON when the compact file is absent; the
    // test would then compare the JSON with itself and pass.
    for (const char *key : {CmuDictProvider::compactAssetKey, JapaneseDictProvider::compactAssetKey})
        ASSERT_TRUE(assetFile(key).exists()) << "not generated: " << key;

    // The app's default readers take the compact forms.
    const AssetReader json = fileAssetReader(buildBase);
    CmuDictProvider englishJson(json);
    CmuDictProvider englishCompact(compactFormFirst(json, QString::fromLatin1(CmuDictProvider::assetKey),
                                                    QString::fromLatin1(CmuDictProvider::compactAssetKey)));
    JapaneseDictProvider japaneseJson(json);
    JapaneseDictProvider japaneseCompact(compactFormFirst(json, QString::fromLatin1(JapaneseDictProvider::assetKey),
                                                          QString::fromLatin1(JapaneseDictProvider::compactAssetKey)));
    // All four loads must be finished before the comparisons, which would otherwise see none
    // lexicons.
    for (CmuDictProvider *provider : {&englishJson, &englishCompact})
        provider->loadCmuDict().waitForFinished();
    for (JapaneseDictProvider *provider : {&japaneseJson, &japaneseCompact})
        provider->loadJapaneseLexicon().waitForFinished();

    // Two failed loads would also compare equal, as two empty lexicons, so the size is checked
    // first.
    EXPECT_GT(englishCompact.words()->size(), 100'000);
    EXPECT_EQ(englishLexiconFromDict(englishCompact), englishLexiconFromDict(englishJson));
    const JapaneseLexicon compact = japaneseLexiconFromDict(japaneseCompact);
    const JapaneseLexicon fromJson = japaneseLexiconFromDict(japaneseJson);
    EXPECT_GT(compact.words().size(), 100'000);
    EXPECT_EQ(compact, fromJson);
    EXPECT_EQ(compact.wordReadings(), fromJson.wordReadings());
    // The longest entry is compared by itself too, so both forms must agree on it as well as on
    // the words.
    EXPECT_EQ(compact.longestEntry(), fromJson.longestEntry());
}

TEST(AssetBaseDirectoryTest, EnvironmentFirstThenNearestAssetsFolder)
{
    // The variable's value is returned as given. It applies to the whole process, so it is removed
    // again before the second half, where the folder search has to run.
    qputenv(assetBaseDirEnvironmentVariable, "/somewhere/else");
    EXPECT_EQ(assetBaseDirectory(), "/somewhere/else");
    qunsetenv(assetBaseDirEnvironmentVariable);

    ASSERT_TRUE(QFileInfo(QDir(buildBase).filePath(QStringLiteral("assets"))).isDir())
        << "no asset folder in the build tree";
    // This program lives two levels below the build tree's asset folder.
    EXPECT_EQ(QDir(assetBaseDirectory()).canonicalPath(), QDir(buildBase).canonicalPath());
}
