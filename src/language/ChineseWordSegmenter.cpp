/*
 * Cuts a line into words in a single left-to-right scan, using a word set that
 * initChineseWordSegmenter loads beforehand. Until that load has succeeded, segmentChineseText
 * returns an empty list. Ideographs are looked up in the set, longest candidate first, while other
 * characters are gathered up to the next separator or ideograph.
 */
#include "language/ChineseWordSegmenter.h"

#include "core/CharacterClasses.h"
#include "core/MonotonicClock.h"
#include "language/TextRules.h"

#include <exception>

// Only the ideographs of the word list's era: a later one (U+9FA6 on) joins the run of other
// characters around it, as a letter does.
bool isSegmentHan(char16_t c)
{
    return unifiedRepertoireIdeographs.contains(c);
}

bool isSegmentSeparator(char16_t c)
{
    // White space of the ECMAScript \s set, or any Unicode punctuation (\p{P}).
    // A surrogate half is neither.
    if (isLineWhiteSpace(c))
        return true;
    // Characters are judged by single code units, so one stored as a surrogate pair stays in the
    // run around it, even if it is punctuation.
    return !QChar::isSurrogate(c) && QChar::isPunct(char32_t(c));
}

ChineseWordSegmenter::ChineseWordSegmenter(std::function<QSet<QString>()> wordSource)
    : m_wordSource(std::move(wordSource)), m_logger(QStringLiteral("ChineseWordSegmenter"))
{
}

void ChineseWordSegmenter::initChineseWordSegmenter()
{
    // Only a successful load stops later calls; after a failure the next call tries again.
    if (m_ready)
        return;
    m_logger.debug(QStringLiteral("🔤 [分词] 初始化分词词典"));
    try {
        const qint64 started = monotonicMicros();
        const QSet<QString> words = m_wordSource();
        for (const QString &word : words)
            m_dictionary.insert(word);
        const qint64 elapsed = monotonicMicros() - started;
        // Set after the last insertion, so an exception on the way leaves the segmenter not ready.
        m_ready = true;
        m_logger.info(QStringLiteral("Jieba OK (%1 words, %2ms)").arg(m_dictionary.size()).arg(elapsed / 1000));
    } catch (const std::exception &error) {
        m_logger.error(QStringLiteral("Jieba failed: ") + QString::fromUtf8(error.what()));
        m_ready = false;
    } catch (...) {
        m_logger.error(QStringLiteral("Jieba failed: unknown error"));
        m_ready = false;
    }
}

QStringList ChineseWordSegmenter::segmentChineseText(const QString &line) const
{
    QStringList words;
    if (!m_ready)
        return words;
    const qsizetype n = line.size();
    const QChar *data = line.constData();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = data[i].unicode();
        if (isSegmentSeparator(c)) {
            ++i;
            continue;
        }
        if (isSegmentHan(c)) {
            qsizetype matched = 0;
            // Candidates have at most eight code units, so a longer dictionary word is never found
            // whole. With both 中国 and 中国人 in the set, the text 中国人 gives the longer word.
            for (qsizetype length = 8; length >= 1; --length) {
                if (i + length > n)
                    continue;
                // A non-owning view: no allocation per probe.
                if (m_dictionary.contains(QString::fromRawData(data + i, length))) {
                    matched = length;
                    break;
                }
            }
            // An ideograph that starts no known word becomes a word by itself, which also keeps
            // the scan moving.
            if (matched == 0)
                matched = 1;
            words.append(line.mid(i, matched));
            i += matched;
            continue;
        }
        qsizetype j = i;
        // The character at i is neither separator nor ideograph, so the run holds at least one
        // character and the outer loop advances.
        while (j < n) {
            const char16_t d = data[j].unicode();
            if (isSegmentSeparator(d) || isSegmentHan(d))
                break;
            ++j;
        }
        words.append(lowerKeepingLength(line.mid(i, j - i)));
        i = j;
    }
    return words;
}

// Built on the first call but not loaded: initChineseWordSegmenter must still be called on it.
ChineseWordSegmenter &chineseWordSegmenterProvider()
{
    static ChineseWordSegmenter segmenter;
    return segmenter;
}
