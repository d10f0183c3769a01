/*
 * Holds a small fixed table of Japanese words with their hiragana readings, built on the first
 * call and then shared, so the returned reference stays valid until program exit.
 */
#include "language/LanguagePackChoice.h"

const JapaneseKanjiReadings &builtInJapaneseKanjiReadings()
{
    static const JapaneseKanjiReadings readings{
        {QStringLiteral("日本語"), QStringLiteral("にほんご")}, {QStringLiteral("日本"), QStringLiteral("にほん")},
        {QStringLiteral("東京"), QStringLiteral("とうきょう")}, {QStringLiteral("今日"), QStringLiteral("きょう")},
        {QStringLiteral("明日"), QStringLiteral("あした")},     {QStringLiteral("皆さん"), QStringLiteral("みなさん")},
        {QStringLiteral("音声"), QStringLiteral("おんせい")},   {QStringLiteral("提詞"), QStringLiteral("ていし")},
    };
    return readings;
}
