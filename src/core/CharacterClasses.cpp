/*
 * Tests whole texts for ASCII digits and writes code-point ranges for regular expressions.
 */
#include "core/CharacterClasses.h"

bool isAsciiDigits(QStringView text)
{
    // The loop alone would accept an empty text.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

QString regexClassRange(CodePointRange range)
{
    // Four digits is a minimum width, so 0x20000 stays whole as \x{20000}.
    return QStringLiteral("\\x{%1}-\\x{%2}")
        .arg(uint(range.first), 4, 16, QLatin1Char('0'))
        .arg(uint(range.last), 4, 16, QLatin1Char('0'));
}
