/*
 * Checks which alignment language pack a script gets and what the pack carries. Under the "system"
 * setting a long enough script decides by its own language, otherwise the effective language does.
 * A pack takes its lexicon from the dictionary providers, so these must have finished loading
 * before the pack is requested. The Dictionaries fixture backs both providers with small JSON
 * files in a temporary folder and leaves loading to the test, which allows a pack to be requested
 * too early on purpose. The last test goes through a ProviderContainer instead of passing the
 * values by hand.
 */
#include "support/language/JapaneseTestSupport.h"

#include "core/PreferencesStore.h"
#include "language/ChineseLanguagePack.h"
#include "language/english/EnglishLanguagePack.h"
#include "support/LogCapture.h"
#include "teleprompter/follow/LanguagePackChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These three sentences are long enough for the script to decide under "system"; shorter strings
// in the tests leave it undecided.
const char *const japaneseScript = "皆さん、こんにちは。今日は東京の天気をお伝えします。";
const char *const chineseSentence = "大家好，今天我们讨论人工智能的发展。";
const char *const englishSentence = "Good evening, here is the weather for tomorrow.";

// Both dictionaries read from a folder of our own; a null text leaves that asset out.
struct Dictionaries {
    // Writes the files and creates the providers but loads nothing. Call load() before asking for
    // a pack that should have a lexicon.
    explicit Dictionaries(
        const char *japaneseJson = R"({"words": {"東京": ["とうきょう"]}, "kanji": {"東": ["とう"]}})",
        const char *cmuJson = R"({"weather": "W EH1 DH ER0"})")
    {
        write("assets/models/japanese/japanese_lexicon.json", japaneseJson);
        write("assets/models/cmudict/cmudict.json", cmuJson);
        cmu = std::make_shared<CmuDictProvider>(fileAssetReader(dir.path()));
        japanese = std::make_shared<JapaneseDictProvider>(fileAssetReader(dir.path()));
    }
    void load()
    {
        // Blocks until both loads are over. A load that fails on bad content finishes as well, so
        // this returns in that case too.
        cmu->loadCmuDict().waitForFinished();
        japanese->loadJapaneseLexicon().waitForFinished();
    }
    void write(const QString &key, const char *text)
    {
        if (!text)
            return;
        // The keys contain folders, which QFile does not create, so the path is made first.
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(key)).path());
        // Closed by its destructor at the end of the function, which puts the text on disk before
        // a provider reads it.
        QFile file(dir.filePath(key));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }

    // Declared before the providers so that it is destroyed after them; QTemporaryDir removes the
    // folder when it goes.
    QTemporaryDir dir;
    std::shared_ptr<CmuDictProvider> cmu;
    std::shared_ptr<JapaneseDictProvider> japanese;
};

QString kindOf(const std::shared_ptr<const AlignmentLanguagePack> &pack)
{
    return pack ? pack->wireKind() : QStringLiteral("<none>");
}

} // namespace

TEST(LanguagePackChoiceTest, SettingScriptAndEffectiveLanguage)
{
    Dictionaries dictionaries;
    dictionaries.load();
    // The rows without "system" pair the setting with a script in another language, so a choice
    // that still looked at the script would give a different kind. "fr" has no pack of its own and
    // ends at Chinese; "EN-GB" shows that case does not matter.
    const struct {
        const char *setting;
        const char *effective;
        const char *script;
        const char *kind;
    } cases[] = {
        // Under "system" the script decides first, even against the effective language.
        {"system", "en-US", japaneseScript, "ja"},
        {"system", "ja-JP", chineseSentence, "zh"},
        {"system", "ja-JP", englishSentence, "en"},
        // Five counted characters or fewer decide nothing: the effective language holds.
        {"system", "en-US", "はい、東京", "en"},
        {"system", "ja-JP", "OK 123", "ja"},
        {"system", "zh", "", "zh"},
        // Any other setting: the effective language (which is then the setting) decides alone.
        {"en", "en", japaneseScript, "en"},
        {"en-US", "en-US", chineseSentence, "en"},
        {"ja", "ja", englishSentence, "ja"},
        {"ja-JP", "ja-JP", chineseSentence, "ja"},
        {"zh", "zh", japaneseScript, "zh"},
        {"fr", "fr", japaneseScript, "zh"},
        {"EN-GB", "EN-GB", chineseSentence, "en"},
    };
    for (const auto &c : cases) {
        const auto pack =
            languagePackForScript(u(c.script), u(c.setting), u(c.effective), *dictionaries.cmu, *dictionaries.japanese);
        EXPECT_EQ(kindOf(pack), u(c.kind)) << c.setting << " / " << c.effective << " / " << c.script;
    }

    // The Chinese pack is the one constant pack; the others are new each time.
    const auto zh1 =
        languagePackForScript(u(chineseSentence), u("zh"), u("zh"), *dictionaries.cmu, *dictionaries.japanese);
    const auto zh2 =
        languagePackForScript(u(chineseSentence), u("zh"), u("zh"), *dictionaries.cmu, *dictionaries.japanese);
    // Compares addresses, not contents: both calls hand out the one object behind defaultPack().
    EXPECT_EQ(zh1.get(), &ChineseLanguagePack::defaultPack());
    EXPECT_EQ(zh1.get(), zh2.get());
    const auto ja1 =
        languagePackForScript(u(japaneseScript), u("ja"), u("ja"), *dictionaries.cmu, *dictionaries.japanese);
    const auto ja2 =
        languagePackForScript(u(japaneseScript), u("ja"), u("ja"), *dictionaries.cmu, *dictionaries.japanese);
    // Both packs are still held here, so the two addresses cannot be equal by reuse of freed
    // memory.
    EXPECT_NE(ja1.get(), ja2.get());
}

TEST(LanguagePackChoiceTest, PacksCarryTheLoadedDictionaries)
{
    Dictionaries dictionaries;
    // Has to exist before the call whose log line is checked.
    LogCapture capture;
    const auto beforeLoad =
        languagePackForScript(u(japaneseScript), u("system"), u("en-US"), *dictionaries.cmu, *dictionaries.japanese);
    const std::string log = capture.lines().join(QLatin1Char('\n')).toStdString();
    // The log names ja-JP although the effective language is en-US, because the script decided.
    EXPECT_NE(log.find("[Teleprompter] [加载文稿] 对齐语言=ja-JP configured=system"), std::string::npos) << log;
    // Nothing has been loaded yet, so the pack exists but its lexicon is null. The cast relies on
    // the script having led to the Japanese pack.
    EXPECT_FALSE(static_cast<const JapaneseLanguagePack &>(*beforeLoad).lexicon());

    dictionaries.load();
    const auto japanese = std::static_pointer_cast<const JapaneseLanguagePack>(
        languagePackForScript(u(japaneseScript), u("ja"), u("ja"), *dictionaries.cmu, *dictionaries.japanese));
    // Fatal, since the next line dereferences the lexicon.
    ASSERT_TRUE(japanese->lexicon());
    EXPECT_EQ(japanese->lexicon()->words().value(u("東京")), QStringList({u("とうきょう")}));
    // The JSON file has a kanji entry for 東, yet the pack's kanji readings equal the eight
    // built-in ones; the file's words are reached through lexicon().
    EXPECT_EQ(japanese->kanjiReadings(), builtInJapaneseKanjiReadings());
    EXPECT_EQ(japanese->kanjiReadings().size(), 8);
    const auto english = std::static_pointer_cast<const EnglishLanguagePack>(
        languagePackForScript(u(englishSentence), u("en"), u("en"), *dictionaries.cmu, *dictionaries.japanese));
    ASSERT_TRUE(english->lexicon());
    EXPECT_EQ(english->lexicon()->entries().value(u("weather")), u("W EH1 DH ER0"));
}

TEST(LanguagePackChoiceTest, MalformedJapaneseLexiconKeepsTheBuiltInReadings)
{
    // "words" is a list where a map is expected, so the Japanese load fails; the English
    // dictionary keeps its default content.
    Dictionaries dictionaries(R"({"words": ["not", "a", "map"]})");
    LogCapture capture;
    dictionaries.load();
    const std::string log = capture.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(log.find("[JapaneseDictProvider] Failed to load japanese lexicon: "), std::string::npos) << log;

    const auto pack = std::static_pointer_cast<const JapaneseLanguagePack>(
        languagePackForScript(u(japaneseScript), u("ja-JP"), u("ja-JP"), *dictionaries.cmu, *dictionaries.japanese));
    EXPECT_FALSE(pack->lexicon());
    // The readings come from the built-in table, as there is no lexicon to ask.
    EXPECT_EQ(render(pack->readingsFor(u("日本語"))), u("に ほ ん ご"));
    EXPECT_TRUE(pack->supportsScript(u("皆さん、明日は東京で音声の日本語です。")));
    // Without a lexicon the built-in readings do not cover the kanji 大阪, and the script is
    // refused.
    EXPECT_FALSE(pack->supportsScript(u("大阪です。")));
}

TEST(LanguagePackChoiceTest, ReadsTheAppProviders)
{
    QTemporaryDir prefsDir;
    Dictionaries dictionaries;
    dictionaries.load();
    // The file does not exist yet, so the settings start from their defaults, under which the
    // script decides.
    auto prefs = std::make_shared<PreferencesStore>(prefsDir.filePath(QStringLiteral("prefs.json")));
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(prefs),
                                 effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")),
                                 cmuDictionaryProvider.overrideWithValue(dictionaries.cmu),
                                 japaneseDictionaryProvider.overrideWithValue(dictionaries.japanese)});
    EXPECT_EQ(kindOf(languagePackForScript(container, u(japaneseScript))), u("ja"));
    // Two characters are too few to decide, so the overridden effective language en-US holds.
    EXPECT_EQ(kindOf(languagePackForScript(container, u("はい"))), u("en"));
    // The override is a fixed value and does not follow the setting. Leaving "system" stops the
    // script from deciding, so the Japanese script that gave "ja" above now gives "en".
    container.notifier(settingsProvider)->setSpeechLanguage(QStringLiteral("zh"));
    EXPECT_EQ(kindOf(languagePackForScript(container, u(japaneseScript))), u("en")); // the effective language holds
}
