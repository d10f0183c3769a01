#pragma once
// Recognised English text to alignment tokens: informal forms expanded, letters
// glued to digits split, spoken number fragments turned into digits, then every
// digit a number key, every lone letter its name and every other word its
// pronunciation key, so heard tokens meet the script readings on the same keys.
#include "language/CompiledScript.h"
#include "language/english/EnglishWords.h"

#include <QList>
#include <QString>

// Spoken name of a lower-case letter as lower-case ARPAbet without stress
// ("b iy"); the empty text for anything else.
QString englishLetterName(QChar letter);

QList<AlignmentToken> tokenizeEnglish(const EnglishPronouncer &pronouncer, const QString &text);
QString expandInformalForms(const QString &text);
QString normalizeSpokenNumbers(const QString &text);
QString splitLetterDigitRuns(const QString &text);
void appendEnglishWordTokens(const EnglishPronouncer &pronouncer, const QString &stretch,
                             QList<AlignmentToken> &tokens);

// The number keys of a number text: NUM_d per digit, SYM_POINT, SYM_COLON and
// SYM_PERCENT; every other character (the thousands comma too) gives nothing.
QStringList englishNumberKeys(const QString &numberText);
// "SYM_CUR_" and the sign, the fullwidth yen written as ¥.
QString currencySymbolKey(QChar sign);
