#pragma once
// Splits one line into words: Han runs by forward maximum matching against a
// built-in word list, every other run of letters, digits or symbols as one word;
// white space and punctuation separate words and are dropped.
#include "language/LeveledLogger.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

QSet<QString> chineseSegmenterWords();

class ChineseWordSegmenter
{
public:
    // The word source may throw; initialisation then leaves the segmenter not ready.
    explicit ChineseWordSegmenter(std::function<QSet<QString>()> wordSource = chineseSegmenterWords);

    bool ready() const { return m_ready; }
    const QSet<QString> &dictionary() const { return m_dictionary; }

    // Fills the dictionary once; never fails towards the caller.
    void initChineseWordSegmenter();
    // Empty while not ready.
    QStringList segmentChineseText(const QString &line) const;

private:
    std::function<QSet<QString>()> m_wordSource;
    QSet<QString> m_dictionary;
    bool m_ready = false;
    LeveledLogger m_logger;
};

// The single segmenter of the process (UI thread).
ChineseWordSegmenter &chineseWordSegmenterProvider();

// The character classes of segmentation, tested on one UTF-16 code unit.
bool isSegmentSeparator(char16_t unit);
bool isSegmentHan(char16_t unit);
