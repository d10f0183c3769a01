/*
 * Builds tiny Japanese lexicons from compact strings and flattens tokens, readings and units back
 * into plain strings, so that a test can compare a whole result with one literal. readingMap fills
 * both tables of smallLexicon, and the render for units calls the render for readings on each
 * unit's alternatives. argumentErrorOf turns a thrown language error into its message.
 */
#pragma once
// Small lexicons and readable forms of tokens, readings and units for the Japanese pack tests.
#include "language/LanguageArgumentError.h"
#include "language/japanese/JapaneseLanguagePack.h"
#include "teleprompter/follow/LanguagePackChoice.h"

#include <QStringList>

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A lexicon written as "word=reading,reading;..." for words and kanji.
inline JapaneseReadingMap readingMap(const char *entries)
{
    JapaneseReadingMap map;
    for (const QString &entry : u(entries).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        // An entry without "=" gets an empty list of readings, because value(1) answers an empty
        // string past the end; "日=にち,ひ" gives 日 the readings にち and ひ, in that order.
        map.insert(parts.at(0), parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    return map;
}

inline JapaneseLexicon smallLexicon()
{
    return JapaneseLexicon(
        QStringLiteral("test-ja"),
        readingMap("東京=とうきょう;日本=にっぽん,にほん;今日=きょう,こんにち;東京タワー=とうきょうたわー;"
                   "一=いち,いつ,ひと,かず,はじめ"),
        readingMap("東=ひがし,とう;京=きょう,けい;日=にち,ひ;本=ほん,もと;語=ご,かたる;一=いち,いつ"));
}

inline const JapaneseKanjiReadings &builtInReadings()
{
    return builtInJapaneseKanjiReadings();
}

inline QStringList keysOf(const QList<AlignmentToken> &tokens)
{
    QStringList keys;
    for (const AlignmentToken &token : tokens)
        keys.append(token.key);
    return keys;
}

inline QStringList keysOf(const QList<TokenizedWord> &tokens)
{
    QStringList keys;
    for (const TokenizedWord &token : tokens)
        keys.append(token.key);
    return keys;
}

// "value value|value" : alternatives separated by "|".
inline QString render(const QList<Reading> &alternatives)
{
    QStringList rendered;
    for (const Reading &reading : alternatives) {
        QStringList values;
        for (const ReadingToken &token : reading)
            values.append(token.value);
        rendered.append(values.join(QLatin1Char(' ')));
    }
    return rendered.join(QLatin1Char('|'));
}

// "source@start:reading|reading" per unit.
inline QStringList render(const QList<ScriptUnit> &units)
{
    QStringList lines;
    for (const ScriptUnit &unit : units)
        lines.append(unit.source + QLatin1Char('@') + QString::number(unit.start) + QLatin1Char(':') +
                     render(unit.alternatives));
    return lines;
}

// A body that returns normally gives a null string, while exceptions other than
// LanguageArgumentError pass through to the test.
template<typename Body>
QString argumentErrorOf(Body body)
{
    try {
        body();
    } catch (const LanguageArgumentError &error) {
        return error.message();
    }
    return QString();
}
