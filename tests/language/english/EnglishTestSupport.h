/*
 * Gives the English tests a fixed pronouncer and a way to compare readings as plain text.
 * renderVariants builds one line per variant through renderReading, and str joins such lines for
 * failure messages. Token kind and source text are not rendered, so a test that cares about them
 * has to check the tokens themselves.
 */
#pragma once
// A small pronouncer whose lexicon spells each known word as its upper-case
// self ("twenty" -> "TWENTY"), so expected readings stay legible, and a
// one-line text form of variants and readings.
#include "language/english/EnglishReadings.h"
#include "language/english/EnglishWords.h"

#include <QStringList>
#include <string>

inline EnglishPronouncer legiblePronouncer()
{
    // Built on the first call and kept for the whole test run; callers receive it by value.
    static const EnglishPronouncer pronouncer = [] {
        // Adding a word changes expected results elsewhere: a word not listed, such as "cents",
        // reads by its sound key, and once listed it would read as CENTS.
        const QString vocabulary = QStringLiteral(
            "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
            "seventeen eighteen nineteen twenty thirty forty fifty sixty seventy eighty ninety hundred thousand "
            "million "
            "billion oh first second third fourth fifth sixth eighth ninth twelfth eleventh fourteenth twentieth "
            "half halves quarter quarters fourths thirds sixteenths and a the point percent per cent degree degrees "
            "dollar dollars euro euros kilogram kilograms oclock doctor drive missus misses mister number figure "
            "inches "
            "inch company dot com org io at slash save as pdf version example usr going to pay i am can not will is "
            "cat bat hello world read lead");
        QHash<QString, QString> entries;
        // Splitting at spaces makes "per cent" two entries, "per" and "cent".
        for (const QString &word : vocabulary.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            entries.insert(word, word.toUpper());
        return EnglishPronouncer(entries, QStringLiteral("test-lexicon"));
    }();
    return pronouncer;
}

inline QString renderReading(const Reading &reading)
{
    QStringList values;
    for (const ReadingToken &token : reading)
        values.append(token.value);
    return values.join(QLatin1Char(' '));
}

// "tag: VALUES", with "-" for an untagged variant.
inline QStringList renderVariants(const SpokenVariants &variants)
{
    QStringList lines;
    for (const SpokenVariant &v : variants)
        lines.append(v.ruleId.value_or(QStringLiteral("-")) + QStringLiteral(": ") + renderReading(v.reading));
    return lines;
}

// Test messages are written to a standard stream, which takes std::string but not QStringList.
inline std::string str(const QStringList &lines)
{
    return lines.join(QStringLiteral("\n")).toStdString();
}
