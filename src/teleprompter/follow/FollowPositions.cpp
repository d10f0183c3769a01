/*
 * Pure arithmetic on character offsets into the script text, with no state of its own. Speech
 * rates are in words per second, so the script's average characters per word turns them into
 * distances.
 */
#include "teleprompter/follow/FollowPositions.h"

#include <algorithm>
#include <cmath>

qint64 roundHalfAway(double value)
{
    return qint64(std::round(value)); // std::round rounds halves away from zero
}

qint64 phraseStartBefore(const QString &text, qint64 n)
{
    if (text.isEmpty() || n < 1)
        return 0;
    static const QString delimiters = QStringLiteral("，。！？；：、,.!?;:\n ");
    const qint64 length = text.size();
    n = std::min(n, length);
    if (delimiters.contains(text.at(n - 1)))
        return n;
    // For "Hi, you" and n = 6 this steps back over "o" and "y" and stops at 4, just after the
    // space.
    while (n > 0 && !delimiters.contains(text.at(n - 1)))
        --n;
    return std::min(n, length);
}

qint64 nextParagraphBreakAfter(const ScriptContent &content, qint64 a)
{
    for (const int offset : content.paragraphBreaks) {
        if (offset > a)
            return offset;
    }
    return content.rawText.size();
}

int scriptWordCount(const ScriptContent &content)
{
    return int(content.words.size());
}

qint64 predictedIndexAfter(const ScriptContent &content, qint64 a, double wordsPerSecond, bool englishSpeech)
{
    const qint64 length = content.rawText.size();
    const int words = scriptWordCount(content);
    const double charsPerWord = words > 0 ? double(length) / double(words) : 1.0;
    // The window shrinks for fast speech: 3 words per second look 9 words ahead, 4 look only 8.
    const double seconds = wordsPerSecond <= 3.0 ? 3.0 : 2.0;
    const qint64 lookahead = roundHalfAway(wordsPerSecond * seconds * charsPerWord);
    const qint64 minimumLead = englishSpeech ? 48 : 20;
    const qint64 target = a + std::max(minimumLead, lookahead);
    const qint64 m = nextParagraphBreakAfter(content, a);
    // The max keeps the clamp's bounds in order when a lies past the end of the text.
    const qint64 s = std::clamp(target, a, std::max(a, m));
    // With a = 100, a break at 110 and other than English speech, a target of 120 stays 120, while
    // 170 is cut to 140.
    if (s == m && m < length)
        return std::min(target, m + (englishSpeech ? 60 : 30));
    return s;
}

qint64 rewindDistance(qint64 textLength, int words, double wordsPerSecond)
{
    const double charsPerWord = words > 0 ? double(textLength) / double(words) : 4.0;
    const double rate = wordsPerSecond > 0 ? wordsPerSecond : 4.0;
    return roundHalfAway(rate * 15.0 * charsPerWord);
}

qint64 initialPredictedLead(qint64 textLength, bool englishSpeech)
{
    return std::min<qint64>(textLength, englishSpeech ? 48 : 20);
}
