/*
 * Builds English, Chinese and repeated speech texts that come out the same on each call with the
 * same arguments. The first two draw from a fixed vocabulary with a generator seeded inside the
 * call, so no state passes between calls; the third repeats one sentence and cuts it to length.
 */
#include "BenchScripts.h"

#include <QStringList>
#include <random>

QString englishBenchScript(int words)
{
    static const QStringList vocabulary =
        QStringLiteral("the quick brown fox jumps over a lazy dog while our team ships version 2.5 today and we're "
                       "proud of it because 1,000 users asked for $5.99 plans at 12:30 with 3.5% growth in twenty-one "
                       "cities across the U.S.A so let's talk about voice following speech alignment and the future")
            .split(QLatin1Char(' '));
    // The modulo below is used on raw mt19937 output, which the standard fixes, so the text does
    // not depend on a library's distribution code.
    std::mt19937 rng(7);
    QString text;
    for (int i = 0; i < words; ++i) {
        text += vocabulary.at(int(rng() % vocabulary.size()));
        // The full stop wins where both rules match: i = 4 gives a comma, i = 16 a full stop, and
        // so does i = 84.
        text += (i % 17 == 16) ? QStringLiteral(".\n") : (i % 5 == 4 ? QStringLiteral(", ") : QStringLiteral(" "));
    }
    return text;
}

QString chineseBenchScript(int characters)
{
    static const QStringList phrases =
        QStringLiteral("各位 朋友们 大家好 今天 我们 讨论 人工智能技术 的 发展 以及 它 对 社会 经济 的 影响 "
                       "首先 我们 需要 理解 机器学习 和 深度学习 模型 的 基本 原理 2024年 市场 规模 达到 ¥100 亿 "
                       "增长 3.5% 会议 在 12:30 开始 主持人 嘉宾 提词器 语音识别 自动滚动 猫 狗 鱼 鸟 一百二十五 两百")
            .split(QLatin1Char(' '));
    std::mt19937 rng(11);
    QString text;
    int sentence = 0;
    while (text.size() < characters) {
        // Sentence 0 opens with the speaker label, 12 with the stage direction, 24 with the label
        // again.
        if (sentence % 12 == 0)
            text += (sentence % 24 == 0) ? QStringLiteral("主持人：") : QStringLiteral("（掌声）");
        for (int k = 0; k < 8; ++k)
            text += phrases.at(int(rng() % phrases.size()));
        text += (sentence % 4 == 3) ? QStringLiteral("。\n") : QStringLiteral("，");
        ++sentence;
    }
    text.truncate(characters);
    return text;
}

QString repeatedSpeechText(qsizetype length, bool cjk)
{
    const QString sentence =
        cjk ? QStringLiteral("今日は皆さんに新しい製品を紹介します。私たちの目標は、誰もが自然に話せることです。\n")
            : QStringLiteral("Today we introduce a product that lets anyone speak naturally. ");
    QString text;
    // The loop overshoots by less than one sentence, so this room avoids a reallocation.
    text.reserve(length + sentence.size());
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}
