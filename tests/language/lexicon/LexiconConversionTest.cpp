/*
 * Checks how the state of a dictionary provider turns into a lexicon value, and how a lexicon
 * turns into a version string. Providers are loaded from JSON held in memory and passed to two
 * conversions per language: one gives a lexicon in every tested state, falling back to none, and
 * the other gives an optional one for the language pack. The languages differ after a failed load,
 * where Japanese gives the pack no lexicon and English gives it an empty one.
 */
#include "LexiconTestSupport.h"

#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "language/lexicon/LexiconVersion.h"

#include <gtest/gtest.h>

namespace {

const QString japaneseAssetKey = QString::fromLatin1(JapaneseDictProvider::assetKey);
const QString englishAssetKey = QString::fromLatin1(CmuDictProvider::assetKey);

// Returns a provider whose load has already finished, and the caller owns it. Unusable JSON is not
// reported here: the provider comes back loaded with empty maps.
JapaneseDictProvider *loadedJapanese(const QByteArray &json)
{
    auto *provider = new JapaneseDictProvider(FakeAssets::readerFor(FakeAssets::with(japaneseAssetKey, json)));
    provider->loadJapaneseLexicon().waitForFinished();
    return provider;
}

CmuDictProvider *loadedCmu(const QByteArray &json)
{
    auto *provider = new CmuDictProvider(FakeAssets::readerFor(FakeAssets::with(englishAssetKey, json)));
    provider->loadCmuDict().waitForFinished();
    return provider;
}

} // namespace

TEST(LexiconValueTest, NoneLexicons)
{
    EXPECT_EQ(JapaneseLexicon::none().version(), "none");
    EXPECT_TRUE(japaneseLexiconIsEmpty(JapaneseLexicon::none()));
    EXPECT_EQ(EnglishLexicon::none().version(), "none");
    EXPECT_TRUE(EnglishLexicon::none().entries().isEmpty());
    EXPECT_EQ(JapaneseLexicon::none().toString(), "JapaneseLexicon(none, 0 words, 0 kanji)");
    EXPECT_EQ(EnglishLexicon(QStringLiteral("v"), {{"a", "AH0"}}).toString(), "EnglishLexicon(v, 1 entries)");
    // A lexicon with only kanji still reads something.
    EXPECT_FALSE(japaneseLexiconIsEmpty(
        JapaneseLexicon(QStringLiteral("v"), {}, {{QStringLiteral("日"), {QStringLiteral("にち")}}})));
}

TEST(JapaneseLexiconFromDictTest, FollowsTheDictionaryState)
{
    // The load is not started, so the empty asset store plays no part; this is the state before
    // any data.
    JapaneseDictProvider unloaded(FakeAssets::readerFor(std::make_shared<FakeAssets>()));
    EXPECT_EQ(japaneseLexiconFromDict(unloaded), JapaneseLexicon::none());
    EXPECT_FALSE(japaneseLexiconForPack(unloaded).has_value());

    std::unique_ptr<JapaneseDictProvider> loaded(
        loadedJapanese(R"({"words": {"東京": ["とうきょう"]}, "kanji": {"日": ["にち", "ひ"]}})"));
    const JapaneseLexicon lexicon = japaneseLexiconFromDict(*loaded);
    EXPECT_EQ(lexicon.version(), "unidic-lite-ja-1.0+kanjidic2-2026-10");
    EXPECT_EQ(lexicon.words(), *loaded->words());
    EXPECT_EQ(lexicon.kanji(), *loaded->kanji());
    // Compares an optional with a plain lexicon, which is equal only if the optional holds a
    // value.
    EXPECT_EQ(japaneseLexiconForPack(*loaded), lexicon);

    // Only kanji: still a real lexicon.
    std::unique_ptr<JapaneseDictProvider> kanjiOnly(loadedJapanese(R"({"kanji": {"日": ["にち"]}})"));
    EXPECT_EQ(japaneseLexiconFromDict(*kanjiOnly).version(), "unidic-lite-ja-1.0+kanjidic2-2026-10");

    // Loaded but empty (as after a failure): the none lexicon, and no lexicon
    // for the pack, which then keeps its built-in readings.
    std::unique_ptr<JapaneseDictProvider> failed(loadedJapanese("[]"));
    ASSERT_TRUE(failed->isLoaded());
    EXPECT_EQ(japaneseLexiconFromDict(*failed), JapaneseLexicon::none());
    EXPECT_FALSE(japaneseLexiconForPack(*failed).has_value());
}

TEST(EnglishLexiconFromDictTest, FollowsTheDictionaryState)
{
    CmuDictProvider unloaded(FakeAssets::readerFor(std::make_shared<FakeAssets>()));
    EXPECT_EQ(englishLexiconFromDict(unloaded), EnglishLexicon::none());
    EXPECT_FALSE(englishLexiconForPack(unloaded).has_value());

    std::unique_ptr<CmuDictProvider> loaded(loadedCmu(R"({"hello": "HH AH0 L OW1"})"));
    const EnglishLexicon lexicon = englishLexiconFromDict(*loaded);
    EXPECT_EQ(lexicon.version(), "cmudict-0.7b");
    EXPECT_EQ(lexicon.entries(), (EnglishPronunciationMap{{"hello", "HH AH0 L OW1"}}));
    EXPECT_EQ(englishLexiconForPack(*loaded), lexicon);

    // After a failed load the pack carries the empty lexicon: version "none".
    std::unique_ptr<CmuDictProvider> failed(loadedCmu(R"({"hello": 1})"));
    // A number in place of the pronunciation string rejects the whole file, so this is a failed
    // load and not one with an entry missing.
    EXPECT_EQ(englishLexiconFromDict(*failed), EnglishLexicon::none());
    const std::optional<EnglishLexicon> forPack = englishLexiconForPack(*failed);
    ASSERT_TRUE(forPack.has_value());
    // The pointer leads into the optional, so forPack has to outlive the call. A lexicon that is
    // present decides the version, even when it is empty.
    EXPECT_EQ(englishPackLexiconVersion(&*forPack, std::nullopt), "none");
}

TEST(LexiconVersionTest, PackVersions)
{
    const EnglishLexicon cmu(QStringLiteral("cmudict-0.7b"), {{"a", "AH0"}});
    EXPECT_EQ(englishPackLexiconVersion(&cmu, QStringLiteral("cmudict-0.7b")), "cmudict-0.7b");
    // With no lexicon the second argument comes back unchanged, absent here and "p" in the next
    // line.
    EXPECT_EQ(englishPackLexiconVersion(nullptr, std::nullopt), std::nullopt);
    EXPECT_EQ(englishPackLexiconVersion(nullptr, QStringLiteral("p")), "p");

    const JapaneseLexicon none = JapaneseLexicon::none();
    EXPECT_EQ(japanesePackLexiconVersion(&none), "none");
    // A null lexicon gives the dictionary's version, while a pointer to the none lexicon gives
    // "none", so null and empty must not be exchanged. The English function has no such default
    // and returns no value.
    EXPECT_EQ(japanesePackLexiconVersion(nullptr), "unidic-lite-ja-1.0+kanjidic2-2026-10");
}
