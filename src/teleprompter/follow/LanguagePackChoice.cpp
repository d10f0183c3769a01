/*
 * Settles on a language code, logs it, and matches its first two letters to a pack. The code
 * starts as the effective speech language and can be replaced by the one detected in the script.
 * Each dictionary goes only to the pack that uses it. The returned pointer owns an English or
 * Japanese pack, but not the Chinese one, which is a static object behind a pointer with no
 * deleter.
 */
#include "teleprompter/follow/LanguagePackChoice.h"

#include "core/Log.h"
#include "language/ChineseLanguagePack.h"
#include "language/english/EnglishLanguagePack.h"
#include "speech/session/RecognitionLanguage.h"

const JapaneseKanjiReadings &builtInJapaneseKanjiReadings()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const JapaneseKanjiReadings readings{
        {QStringLiteral("日本語"), QStringLiteral("にほんご")}, {QStringLiteral("日本"), QStringLiteral("にほん")},
        {QStringLiteral("東京"), QStringLiteral("とうきょう")}, {QStringLiteral("今日"), QStringLiteral("きょう")},
        {QStringLiteral("明日"), QStringLiteral("あした")},     {QStringLiteral("皆さん"), QStringLiteral("みなさん")},
        {QStringLiteral("音声"), QStringLiteral("おんせい")},   {QStringLiteral("提詞"), QStringLiteral("ていし")},
    };
    return readings;
}

std::shared_ptr<const AlignmentLanguagePack> languagePackForScript(const QString &displayText,
                                                                   const QString &speechLanguageSetting,
                                                                   const QString &effectiveSpeechLanguage,
                                                                   const CmuDictProvider &cmuDictionary,
                                                                   const JapaneseDictProvider &japaneseDictionary)
{
    QString language = effectiveSpeechLanguage;
    // Detection runs only for "system". If it finds no language, the effective speech language
    // stays in use.
    if (speechLanguageSetting == QLatin1String("system")) {
        if (const auto detected = detectScriptSpeechLanguage(displayText).language)
            language = *detected;
    }
    logDebug(QStringLiteral("[加载文稿] 对齐语言=") + language + QStringLiteral(" configured=") + speechLanguageSetting,
             QStringLiteral("Teleprompter"));
    // Lowercasing makes the prefix tests ignore case: "EN-US" becomes "en-us" and matches "en",
    // while "zh-CN" or an empty code falls through to Chinese.
    const QString lower = language.toLower();
    if (lower.startsWith(QLatin1String("en")))
        return std::make_shared<const EnglishLanguagePack>(AlignmentCostConfig{}, englishLexiconForPack(cmuDictionary));
    if (lower.startsWith(QLatin1String("ja"))) {
        // A dictionary that failed to load gives no lexicon, so the built-in kanji words still read.
        return std::make_shared<const JapaneseLanguagePack>(AlignmentCostConfig{}, builtInJapaneseKanjiReadings(),
                                                            japaneseLexiconForPack(japaneseDictionary));
    }
    // The constant pack, shared, never deleted.
    return std::shared_ptr<const AlignmentLanguagePack>(std::shared_ptr<void>(), &ChineseLanguagePack::defaultPack());
}
