/*
 * Maps a radical or compatibility ideograph to its unified ideograph. The supplement radicals are
 * looked up in a table by offset; Kangxi radicals and compatibility ideographs go through Qt's
 * Unicode decomposition data. Both ways report "no equivalent" as 0.
 */
#include "library/documents/UnifiedIdeographs.h"

#include "core/CharacterClasses.h"

#include <QChar>
#include <QString>
#include <iterator>

namespace {

// U+2E81..U+2EF3: the equivalent unified ideograph of each radical of the CJK radicals
// supplement (0 for U+2E9A, which is unassigned), from Unicode's EquivalentUnifiedIdeograph.txt
// (Debian's unicode-data). Only two of them have a compatibility decomposition.
constexpr char32_t firstSupplementRadical = 0x2E81;
// Position is meaning here: the entry for c sits at c - 0x2E81, so U+2E9A is entry 25, the 0 that
// keeps its place. Adding or dropping an entry shifts all that follow, and the range check below
// takes its end from the table's size.
constexpr char32_t supplementEquivalents[] = {
    0x5382,  0x4E5B, 0x4E5A,  0x4E59,  0x4EBB, 0x5182,  0x20628, 0x5200,  0x5202,  0x535C, 0x353E, 0x5C0F, 0x5C0F,
    0x5140,  0x5C23, 0x5C22,  0x21BC2, 0x5DF3, 0x5E7A,  0x5F51,  0x2B739, 0x5FC4,  0x5FC3, 0x624C, 0x6535, 0,
    0x65E1,  0x65E5, 0x6708,  0x6B7A,  0x6BCD, 0x6C11,  0x6C35,  0x6C3A,  0x706C,  0x722B, 0x722B, 0x4E2C, 0x725B,
    0x72AD,  0x738B, 0x24D14, 0x76EE,  0x793A, 0x793B,  0x25AD7, 0x7CF9,  0x7E9F,  0x7F53, 0x7F52, 0x34C1, 0x5197,
    0x2626B, 0x7F8A, 0x2634C, 0x2634B, 0x8002, 0x8080,  0x807F,  0x8089,  0x26951, 0x8279, 0x8279, 0x8279, 0x864E,
    0x8864,  0x8980, 0x897F,  0x89C1,  0x89D2, 0x278B2, 0x8BA0,  0x8D1D,  0x27FB7, 0x8F66, 0x8FB6, 0x8FB6, 0x8FB6,
    0x9091,  0x9485, 0x9577,  0x9578,  0x957F, 0x95E8,  0x28E0F, 0x961D,  0x96E8,  0x9752, 0x97E6, 0x9875, 0x98CE,
    0x98DE,  0x98DF, 0x2967F, 0x98E0,  0x9963, 0x29810, 0x9A6C,  0x9AA8,  0x9B3C,  0x9C7C, 0x9E1F, 0x5364, 0x9EA6,
    0x9EC4,  0x9EFE, 0x6589,  0x9F50,  0x6B6F, 0x9F7F,  0x7ADC,  0x9F99,  0x9F9C,  0x4E80, 0x9F9F,
};

} // namespace

char32_t unifiedIdeographFor(char32_t c)
{
    if (c >= firstSupplementRadical && c < firstSupplementRadical + std::size(supplementEquivalents))
        return supplementEquivalents[c - firstSupplementRadical];
    // Kangxi radicals decompose (compatibility) and compatibility ideographs (canonically) to one
    // unified ideograph.
    const bool kangxi = c >= 0x2F00 && c <= 0x2FDF;
    const bool compatibility =
        cjkCompatibilityIdeographsBlock.contains(c) || cjkCompatibilityIdeographsSupplementBlock.contains(c);
    if (!kangxi && !compatibility)
        return 0;
    // Empty when c has no decomposition, as for unassigned code points at the end of the Kangxi
    // block, or U+FA0E, which is itself a unified ideograph.
    const QString decomposition = QChar::decomposition(c);
    if (decomposition.isEmpty())
        return 0;
    // A target beyond U+FFFF arrives as two UTF-16 units and must be joined: U+2F803 gives D840
    // DD22, which is U+20122.
    const char32_t target = decomposition.at(0).isHighSurrogate() && decomposition.size() > 1
                                ? QChar::surrogateToUcs4(decomposition.at(0), decomposition.at(1))
                                : decomposition.at(0).unicode();
    return target;
}
