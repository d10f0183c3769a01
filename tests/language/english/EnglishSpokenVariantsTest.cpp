/*
 * Pins the readings that English words and amounts get when spoken, as tables that pair an input
 * with its complete, ordered list of tagged readings. checkCases feeds a word to
 * englishSpokenVariants with the small test pronouncer, renders the result to text lines and
 * compares the whole list, so an added, lost or reordered reading fails. The rendered lines hold
 * rule ids and token values but no source text or token kind, so separate assertions look at those
 * on the returned objects. The number, camel-case and duplicate helpers behind the readings are
 * also called directly for their edge cases.
 */
#include "EnglishTestSupport.h"

#include "language/english/EnglishAmountVariants.h"
#include "language/english/EnglishSpokenVariants.h"

#include <gtest/gtest.h>

namespace {

// One table row. The expected list is compared whole and in order, so a new rule that fires on the
// word has to be added here at its exact place. An empty list says that the word yields no
// variants, as for "---".
struct VariantCase {
    // UTF-8 text, since rows such as "25°" and "€2.50" go beyond ASCII.
    const char *word;
    std::vector<const char *> expected; // "tag: VALUES", "-" for no tag
};

// Decodes as UTF-8 like the input word, because expected lines can hold a currency sign
// themselves, as in "SYM_CUR_€ NUM_2".
QStringList listOf(const std::vector<const char *> &lines)
{
    QStringList result;
    for (const char *line : lines)
        result.append(QString::fromUtf8(line));
    return result;
}

// Uses EXPECT rather than ASSERT, so one wrong row doesn't hide the rows after it. The failure
// message prints the actual readings one per line, in the same form as the table.
void checkCases(const std::vector<VariantCase> &cases)
{
    for (const VariantCase &c : cases) {
        // Two variants that differ just in token kind or source text look the same once rendered,
        // so a row here can't tell them apart.
        const QStringList actual =
            renderVariants(englishSpokenVariants(legiblePronouncer(), QString::fromUtf8(c.word)));
        EXPECT_EQ(actual, listOf(c.expected)) << "word: " << c.word << "\nactual:\n" << str(actual);
    }
}

} // namespace

// NUM_ and NUMX_ values stand one per digit, so 112th ends in NUMX_1 NUMX_1 NUMX_2, while spelled
// numbers are lexicon words in capitals. A word the test lexicon lacks shows up as a key of three
// parts joined by bars, such as "21st|s300|21st".
TEST(EnglishSpokenVariantsTest, OrdinalsClockTimesFractionsDegreesNumberWordsAndRomanNumerals)
{
    checkCases({
        {"21st", {"-: 21st|s300|21st", "ordinal_suffix: TWENTY FIRST", "ordinal_suffix: NUMX_2 NUMX_1"}},
        {"112TH",
         {"-: 112th|t000|112th", "ordinal_suffix: ONE HUNDRED TWELFTH", "ordinal_suffix: NUMX_1 NUMX_1 NUMX_2"}},
        // No number to read: the chain stops and only the plain reading is left.
        {"0th", {"-: 0th|t000|0th"}},
        {"05th", {"-: 05th|t000|05th"}},
        {"1234567890123rd", {"-: 1234567890123rd|r300|1234567890123rd"}},
        {"9:05", {"-: NUM_9 SYM_COLON NUM_0 NUM_5", "clock_time: NINE OH FIVE", "clock_time: NUMX_9 NUMX_0 NUMX_5"}},
        {"9:00",
         {"-: NUM_9 SYM_COLON NUM_0 NUM_0", "clock_time: NINE OCLOCK", "clock_time: NINE",
          "clock_time: NUMX_9 NUMX_0 NUMX_0"}},
        {"25:99",
         {"-: NUM_2 NUM_5 SYM_COLON NUM_9 NUM_9", "clock_time: TWENTY FIVE NINETY NINE",
          "clock_time: NUMX_2 NUMX_5 NUMX_9 NUMX_9"}},
        {"3/4",
         {"fraction_simple: THREE QUARTERS", "fraction_simple: NUM_3 QUARTERS", "fraction_simple: THREE FOURTHS",
          "fraction_decimal_equivalent: NUM_0 SYM_POINT NUM_7 NUM_5", "-: 3||3 4||4"}},
        {"1/2",
         {"fraction_simple: ONE HALF", "fraction_simple: A HALF", "fraction_simple: HALF",
          "fraction_simple: NUM_1 HALF", "fraction_decimal_equivalent: NUM_0 SYM_POINT NUM_5", "-: 1||1 2||2"}},
        {"1/3",
         {"fraction_simple: ONE THIRD", "fraction_simple: A THIRD", "fraction_simple: THIRD",
          "fraction_simple: NUM_1 THIRD", "-: 1||1 3||3"}},
        {"5/16", {"fraction_simple: FIVE SIXTEENTHS", "fraction_simple: NUM_5 SIXTEENTHS", "-: 5||5 16||16"}},
        // A fraction of one or more keeps its whole part in the decimal form.
        {"5/4",
         {"fraction_simple: FIVE QUARTERS", "fraction_simple: NUM_5 QUARTERS", "fraction_simple: FIVE FOURTHS",
          "fraction_decimal_equivalent: NUM_1 SYM_POINT NUM_2 NUM_5", "-: 5||5 4||4"}},
        {"2-1/2",
         {"fraction_mixed: TWO AND A HALF", "fraction_mixed: NUM_2 AND A HALF", "fraction_mixed: TWO AND HALF",
          "fraction_mixed: TWO HALF", "fraction_decimal_equivalent: NUM_2 SYM_POINT NUM_5",
          "fraction_decimal_equivalent: TWO POINT FIVE", "fraction_decimal_equivalent: NUMX_2 NUMX_5"}},
        {"2-3/4",
         {"fraction_mixed: TWO AND THREE QUARTERS", "fraction_mixed: NUM_2 AND THREE QUARTERS",
          "fraction_decimal_equivalent: NUM_2 SYM_POINT NUM_7 NUM_5",
          "fraction_decimal_equivalent: NUMX_2 NUMX_7 NUMX_5", "-: 2||2 3||3 4||4"}},
        {"2-5/4", {"-: 2||2 5||5 4||4"}},
        {"1/65", {"-: 1||1 65||65"}},
        {"per cent", {"per_cent: PERCENT", "per_cent: SYM_PERCENT", "per_cent: PER CENT"}},
        {"25°",
         {"degree_symbol: NUM_2 NUM_5 DEGREE", "degree_symbol: NUM_2 NUM_5 DEGREES",
          "degree_symbol: TWENTY FIVE DEGREE", "degree_symbol: TWENTY FIVE DEGREES", "degree_symbol: TWO FIVE DEGREE",
          "degree_symbol: TWO FIVE DEGREES", "degree_symbol: NUM_2 NUM_5", "degree_symbol: TWENTY FIVE",
          "degree_symbol: TWO FIVE"}},
        {"25  °",
         {"degree_symbol: NUM_2 NUM_5 DEGREE", "degree_symbol: NUM_2 NUM_5 DEGREES",
          "degree_symbol: TWENTY FIVE DEGREE", "degree_symbol: TWENTY FIVE DEGREES", "degree_symbol: TWO FIVE DEGREE",
          "degree_symbol: TWO FIVE DEGREES", "degree_symbol: NUM_2 NUM_5", "degree_symbol: TWENTY FIVE",
          "degree_symbol: TWO FIVE"}},
        {"twenty-five", {"-: TWENTY FIVE", "number_words_to_digits: NUM_2 NUM_5"}},
        {"one", {"-: ONE", "number_words_to_digits: NUM_1"}},
        {"XIV",
         {"roman_numeral: FOURTEEN", "roman_numeral: NUM_1 NUM_4", "roman_numeral: FOURTEENTH",
          "roman_numeral: THE FOURTEENTH", "roman_numeral: eh k s ay v iy", "-: ksav|k210|ksv"}},
        {"II",
         {"roman_numeral: TWO", "roman_numeral: NUM_2", "roman_numeral: SECOND", "roman_numeral: THE SECOND",
          "roman_numeral: ay ay", "-: a|a000|a"}},
        {"xiv", {"-: ksav|k210|ksv"}},
        {"I", {"-: I"}},
    });
}

// The form with the currency symbol comes first and the spoken forms follow. The unit agrees with
// the number: $1 is ONE DOLLAR and $5 is FIVE DOLLARS, while the decimal reading of $1.00 takes
// DOLLARS and a separate ONE DOLLAR is added for the zero cents.
TEST(EnglishSpokenVariantsTest, Amounts)
{
    // Cents below ten are said with OH: $9.05 gives NINE OH FIVE, whereas $9.75 gives NINE SEVENTY
    // FIVE. ONE CENT comes out in capitals because "per cent" puts "cent" in the lexicon. With
    // both signs, $5% is spoken as a percentage. A thousands comma rules out the year-like and
    // digit-by-digit readings, so 1984 can be NINETEEN EIGHTY FOUR but 1,984 can't. Large round
    // numbers are also scaled: 2,500,000 is 2.5 million, hence TWO POINT FIVE MILLION and TWO AND
    // A HALF MILLION.
    checkCases({
        {"$5",
         {"currency_symbol_amount: SYM_CUR_$ NUM_5", "currency_amount: FIVE DOLLARS", "currency_amount: NUM_5 DOLLARS",
          "currency_amount: NUMX_5"}},
        {"$1",
         {"currency_symbol_amount: SYM_CUR_$ NUM_1", "currency_amount: ONE DOLLAR", "currency_amount: NUM_1 DOLLAR",
          "currency_amount: NUMX_1"}},
        {"$1.00",
         {"currency_symbol_amount: SYM_CUR_$ NUM_1 SYM_POINT NUM_0 NUM_0",
          "currency_amount: ONE POINT ZERO ZERO DOLLARS", "currency_amount: NUMX_1 NUMX_0 NUMX_0 DOLLARS",
          "currency_amount: NUMX_1 NUMX_0 NUMX_0", "currency_amount: ONE DOLLAR"}},
        // Two-digit cents are also said as dollars and cents, or as two numbers, after the older readings
        // ("cents" is missing from the test lexicon, so it reads by its sound key).
        {"$9.75",
         {"currency_symbol_amount: SYM_CUR_$ NUM_9 SYM_POINT NUM_7 NUM_5",
          "currency_amount: NINE POINT SEVEN FIVE DOLLARS", "currency_amount: NUMX_9 NUMX_7 NUMX_5 DOLLARS",
          "currency_amount: NUMX_9 NUMX_7 NUMX_5", "currency_amount: NINE DOLLARS AND SEVENTY FIVE sant|s530|snt",
          "currency_amount: NINE SEVENTY FIVE"}},
        {"$1,000.50",
         {"currency_symbol_amount: SYM_CUR_$ NUM_1 NUM_0 NUM_0 NUM_0 SYM_POINT NUM_5 NUM_0",
          "currency_amount: ONE THOUSAND POINT FIVE ZERO DOLLARS",
          "currency_amount: NUMX_1 NUMX_0 NUMX_0 NUMX_0 NUMX_5 NUMX_0 DOLLARS",
          "currency_amount: NUMX_1 NUMX_0 NUMX_0 NUMX_0 NUMX_5 NUMX_0",
          "currency_amount: ONE THOUSAND DOLLARS AND FIFTY sant|s530|snt", "currency_amount: ONE THOUSAND FIFTY"}},
        {"$9.05",
         {"currency_symbol_amount: SYM_CUR_$ NUM_9 SYM_POINT NUM_0 NUM_5",
          "currency_amount: NINE POINT ZERO FIVE DOLLARS", "currency_amount: NUMX_9 NUMX_0 NUMX_5 DOLLARS",
          "currency_amount: NUMX_9 NUMX_0 NUMX_5", "currency_amount: NINE DOLLARS AND FIVE sant|s530|snt",
          "currency_amount: NINE OH FIVE"}},
        {"$0.01",
         {"currency_symbol_amount: SYM_CUR_$ NUM_0 SYM_POINT NUM_0 NUM_1",
          "currency_amount: ZERO POINT ZERO ONE DOLLARS", "currency_amount: NUMX_0 NUMX_0 NUMX_1 DOLLARS",
          "currency_amount: NUMX_0 NUMX_0 NUMX_1", "decimal_point_lossy: POINT ZERO ONE DOLLARS",
          "currency_amount: ONE CENT"}},
        // No minor-unit name for the euro: only the decimal readings.
        {"€2.50",
         {"currency_symbol_amount: SYM_CUR_€ NUM_2 SYM_POINT NUM_5 NUM_0", "currency_amount: TWO POINT FIVE ZERO EUROS",
          "currency_amount: NUMX_2 NUMX_5 NUMX_0 EUROS", "currency_amount: NUMX_2 NUMX_5 NUMX_0"}},
        {"€2",
         {"currency_symbol_amount: SYM_CUR_€ NUM_2", "currency_amount: TWO EUROS", "currency_amount: NUM_2 EUROS",
          "currency_amount: NUMX_2"}},
        {"$5%",
         {"currency_symbol_amount: SYM_CUR_$ NUM_5 SYM_PERCENT", "percent_symbol: FIVE PERCENT",
          "currency_amount: NUM_5 PERCENT", "currency_amount: NUMX_5"}},
        {"12.5%",
         {"percent_symbol: NUM_1 NUM_2 SYM_POINT NUM_5 SYM_PERCENT", "percent_symbol: TWELVE POINT FIVE PERCENT",
          "percent_symbol: NUM_1 NUM_2 SYM_POINT NUM_5 PERCENT", "percent_symbol: NUMX_1 NUMX_2 NUMX_5"}},
        {"1kg",
         {"-: 1kg|k200|1kg", "measure_unit: ONE KILOGRAM", "measure_unit: NUM_1 KILOGRAMS",
          "measure_unit: NUM_1 KILOGRAM"}},
        {"5KG",
         {"-: 5kg|k200|5kg", "measure_unit: FIVE KILOGRAMS", "measure_unit: NUM_5 KILOGRAMS",
          "measure_unit: NUM_5 KILOGRAM"}},
        {"5XL",
         {"-: 5ksl|k240|5ksl", "spec_digit_letter_suffix: FIVE eh k s eh l",
          "spec_digit_letter_suffix: NUM_5 eh k s eh l"}},
        {"0.5",
         {"-: NUM_0 SYM_POINT NUM_5", "number_spoken_cardinal: ZERO POINT FIVE", "decimal_point_lossy: NUMX_0 NUMX_5",
          "decimal_point_lossy: POINT FIVE"}},
        {"1984",
         {"-: NUM_1 NUM_9 NUM_8 NUM_4", "number_spoken_cardinal: ONE THOUSAND NINE HUNDRED EIGHTY FOUR",
          "number_large_scaled: ONE THOUSAND NINE HUNDRED AND EIGHTY FOUR", "digit_run_readings: NINETEEN EIGHTY FOUR",
          "digit_run_readings: ONE NINE EIGHT FOUR"}},
        {"1,984",
         {"-: NUM_1 NUM_9 NUM_8 NUM_4", "number_spoken_cardinal: ONE THOUSAND NINE HUNDRED EIGHTY FOUR",
          "number_large_scaled: ONE THOUSAND NINE HUNDRED AND EIGHTY FOUR"}},
        {"2000",
         {"-: NUM_2 NUM_0 NUM_0 NUM_0", "number_spoken_cardinal: TWO THOUSAND", "number_large_scaled: NUM_2 THOUSAND",
          "digit_run_readings: TWO ZERO ZERO ZERO"}},
        {"1,000",
         {"-: NUM_1 NUM_0 NUM_0 NUM_0", "number_spoken_cardinal: ONE THOUSAND", "number_large_scaled: NUM_1 THOUSAND"}},
        {"2,500,000",
         {"-: NUM_2 NUM_5 NUM_0 NUM_0 NUM_0 NUM_0 NUM_0", "number_spoken_cardinal: TWO MILLION FIVE HUNDRED THOUSAND",
          "number_large_scaled: NUM_2 SYM_POINT NUM_5 MILLION", "number_large_scaled: TWO POINT FIVE MILLION",
          "number_large_scaled: TWO AND A HALF MILLION", "number_large_scaled: NUM_2 AND A HALF MILLION",
          "number_large_scaled: NUMX_2 NUMX_5 MILLION"}},
        {"$150,000,000",
         {"currency_symbol_amount: SYM_CUR_$ NUM_1 NUM_5 NUM_0 NUM_0 NUM_0 NUM_0 NUM_0 NUM_0 NUM_0",
          "currency_amount: ONE HUNDRED FIFTY MILLION DOLLARS",
          "number_large_scaled: ONE HUNDRED AND FIFTY MILLION DOLLARS",
          "number_large_scaled: NUM_1 NUM_5 NUM_0 MILLION DOLLARS",
          "number_large_scaled: ONE HUNDRED AND FIFTY MILLION", "number_large_scaled: NUMX_1 NUMX_5 NUMX_0 MILLION",
          "currency_amount: NUM_1 NUM_5 NUM_0 NUM_0 NUM_0 NUM_0 NUM_0 NUM_0 NUM_0 DOLLARS",
          "currency_amount: NUMX_1 NUMX_5 NUMX_0 NUMX_0 NUMX_0 NUMX_0 NUMX_0 NUMX_0 NUMX_0"}},
        // A leading zero is never a cardinal; the digit run equals that reading and goes.
        {"007", {"-: NUM_0 NUM_0 NUM_7", "number_spoken_cardinal: ZERO ZERO SEVEN"}},
    });

    // "$ 5" reads as $5, with the joined word as source text.
    const SpokenVariants spaced = englishSpokenVariants(legiblePronouncer(), QStringLiteral("$ 5"));
    // Equal after rendering means equal rule ids and token values; the source text, where the two
    // inputs differ, is checked just below.
    EXPECT_EQ(renderVariants(spaced), renderVariants(englishSpokenVariants(legiblePronouncer(), QStringLiteral("$5"))));
    // Has to stop the test here, because first() must not be called on an empty list.
    ASSERT_FALSE(spaced.isEmpty());
    EXPECT_EQ(spaced.first().reading.first().sourceText, QStringLiteral("$ 5"));
    // The "and" goes between "hundred" and the smaller number that follows it. The same step turns
    // ONE HUNDRED FIFTY MILLION into ONE HUNDRED AND FIFTY MILLION in the $150,000,000 row.
    EXPECT_EQ(insertHundredAnd({"one", "hundred", "twenty", "three"}),
              QStringList({"one", "hundred", "and", "twenty", "three"}));
    // A scale word right after "hundred" leaves no place for an "and". The answer is then no value
    // rather than the unchanged list, so a caller can tell that there is no extra reading.
    EXPECT_FALSE(insertHundredAnd({"one", "hundred", "thousand"}).has_value());
}

// Covers words whose reading hangs on their form: a final dot, capitals, dots or hyphens between
// letters, a leading @ or slash, or a change of case inside the word.
TEST(EnglishSpokenVariantsTest, LettersNamesAndAddresses)
{
    // The dot matters for Co, Fig and No, which expand just with it, while Dr and Mrs expand
    // either way. Capitals are spelled out for DNA and HTML but not for the seven letters of
    // ABCDEFG, and lower-case abc stays a word. A dotted name is a host when its ending is known:
    // example.com gets the DOT readings, example.foo doesn't. "read" is in the test lexicon, yet
    // its two heteronym pronunciations take the place of the entry READ. Input with nothing to
    // say, "---" or an empty word, gives an empty list.
    checkCases({
        {"Dr", {"abbrev_expansion: DOCTOR", "abbrev_expansion: DRIVE", "-: dr|d600|dr"}},
        {"dr.", {"abbrev_expansion: DOCTOR", "abbrev_expansion: DRIVE", "-: dr|d600|dr"}},
        {"Mrs", {"abbrev_expansion: MISSUS", "abbrev_expansion: MISSES", "-: mrs|m620|mrs"}},
        {"Co", {"-: ca|c000|c"}},
        {"Co.", {"abbrev_expansion: COMPANY", "-: ca|c000|c"}},
        {"Fig", {"-: fag|f200|fg"}},
        {"Fig.", {"abbrev_expansion: FIGURE", "-: fag|f200|fg"}},
        {"No.", {"abbrev_expansion: NUMBER", "-: na|n000|n"}},
        {"no", {"-: na|n000|n"}},
        {"in.", {"abbrev_expansion: INCHES", "abbrev_expansion: INCH", "-: an|a500|an"}},
        {"HTML", {"-: html|h354|html", "letters_spelled: ey ch t iy eh m eh l"}},
        {"DNA", {"-: dna|d500|dn", "letters_spelled: d iy eh n ey"}},
        {"ABCDEFG", {"-: abcdafg|a123|abcdfg"}},
        {"U.S.A.", {"dotted_letters_spelled: asa|a200|as", "dotted_letters_spelled: y uw eh s ey"}},
        {"A-B-C", {"hyphen_letters_spelled: abc|a120|abc", "hyphen_letters_spelled: ey b iy s iy"}},
        {"example.com",
         {"domain_dotted_host: EXAMPLE COM", "domain_dotted_host: EXAMPLE DOT COM",
          "domain_dotted_host: aksamplacam|a251|aksmplcm"}},
        {"@example.com",
         {"domain_dotted_host: AT EXAMPLE COM", "domain_dotted_host: AT EXAMPLE DOT COM",
          "domain_dotted_host: AT aksamplacam|a251|aksmplcm", "domain_dotted_host: EXAMPLE COM",
          "domain_dotted_host: EXAMPLE DOT COM", "domain_dotted_host: aksamplacam|a251|aksmplcm"}},
        // Labels read as plain words: a alone is the word, b its letter name.
        {"a.b.com",
         {"domain_dotted_host: A b iy COM", "domain_dotted_host: A DOT b iy DOT COM",
          "domain_dotted_host: abcam|a125|abcm", "-: A b|b000|b COM"}},
        {"example.foo", {"-: EXAMPLE fa|f000|f"}},
        // No host; the lower-case letter before the digit still cuts it as camel case.
        {"example.c0m", {"-: EXAMPLE c0m|c500|c0m", "camel_case_split: EXAMPLE c|c000|c 0m|m000|0m"}},
        {"@example", {"-: EXAMPLE", "handle_at_prefix: AT EXAMPLE"}},
        {"/usr", {"-: USR", "path_slash_prefix: SLASH USR"}},
        {"saveAsPdf", {"-: savaspdf|s121|svspdf", "camel_case_split: SAVE AS PDF"}},
        {"abc", {"-: abc|a120|abc"}},
        {"eMail", {"-: amal|a540|aml"}},
        {"version2", {"-: varzhan2|v625|vrzhn2", "letter_digit_glued: VERSION NUM_2"}},
        {"read", {"heteronym_pronunciation: R EH1 D", "heteronym_pronunciation: R IY1 D"}},
        {"Read", {"heteronym_pronunciation: R EH1 D", "heteronym_pronunciation: R IY1 D"}},
        {"hello", {"-: HELLO"}},
        {"b", {"-: b iy"}},
        {"---", {}},
        {"", {}},
    });
    // In a run of capitals the last one belongs to the word that follows, so the cut falls before
    // the P and not after it.
    EXPECT_EQ(splitCamelCase(QStringLiteral("HTMLParser")), QStringList({"HTML", "Parser"}));
    // A step from letter to digit also cuts. The step from digit back to letter doesn't, which is
    // why "c0m" in the table above splits into "c" and "0m".
    EXPECT_EQ(splitCamelCase(QStringLiteral("abc12")), QStringList({"abc", "12"}));
    // A single lower-case letter before the capital is not split off. The word comes back whole,
    // as a list of one, and the table above accordingly has no camel_case_split line for eMail.
    EXPECT_EQ(splitCamelCase(QStringLiteral("eMail")), QStringList({"eMail"}));
}

// Checks what the rendered lines leave out: the source text and kind of the tokens, and which of
// two equal variants survives.
TEST(EnglishSpokenVariantsTest, SourceTextsAndDuplicates)
{
    const SpokenVariants twentyFive = englishSpokenVariants(legiblePronouncer(), QStringLiteral("twenty-five"));
    // Guards the at(1) below: index 0 is the reading as words, index 1 the reading as digits.
    ASSERT_EQ(twentyFive.size(), 2);
    // The digit reading belongs to the number the words were turned into, so its source text is
    // "25" and not the hyphenated input.
    EXPECT_EQ(twentyFive.at(1).reading.first().sourceText, QStringLiteral("25"));

    const SpokenVariants read = englishSpokenVariants(legiblePronouncer(), QStringLiteral("Read"));
    // The source text keeps the capital, although the pronunciation found is the same as for
    // lower-case "read".
    EXPECT_EQ(read.first().reading.first().sourceText, QStringLiteral("Read"));
    EXPECT_EQ(read.first().reading.first().kind, AlignmentTokenKind::phonetic);

    // Generated phrase words carry no source text; sourced ones carry their word.
    const SpokenVariants clock = englishSpokenVariants(legiblePronouncer(), QStringLiteral("9:05"));
    // Index 1 is NINE OH FIVE, the first clock_time reading; index 0 is the untagged one made of
    // the characters as written.
    EXPECT_FALSE(clock.at(1).reading.first().sourceText.has_value());
    const SpokenVariants perCent = englishSpokenVariants(legiblePronouncer(), QStringLiteral("per cent"));
    // The two words are joined before they are read, so the token carries "percent" and not "per
    // cent".
    EXPECT_EQ(perCent.first().reading.first().sourceText, QStringLiteral("percent"));

    // The three readings share the value X. The second differs from the first in kind and the
    // third in source text, which shows the fields that count when variants are compared.
    const Reading a{ReadingToken{"X", AlignmentTokenKind::text, QStringLiteral("x")}};
    const Reading sameButKind{ReadingToken{"X", AlignmentTokenKind::phonetic, QStringLiteral("x")}};
    const Reading otherSource{ReadingToken{"X", AlignmentTokenKind::text, std::nullopt}};
    // Four variants go in and two come out. The empty reading is dropped, and "second" falls to
    // "first" because kind doesn't count. "third" stays, because a missing source text differs
    // from "x".
    const SpokenVariants deduped = dedupeSpokenVariants({
        {QStringLiteral("first"), a},
        {std::nullopt, {}},
        {QStringLiteral("second"), sameButKind},
        {QStringLiteral("third"), otherSource},
    });
    ASSERT_EQ(deduped.size(), 2);
    // The earlier of two equal variants wins and keeps its rule id, so the order in which variants
    // are produced decides which tag is reported.
    EXPECT_EQ(deduped.at(0).ruleId, QStringLiteral("first"));
    EXPECT_EQ(deduped.at(1).ruleId, QStringLiteral("third"));
}

// Calls the number helpers directly, mostly at the points where their answer changes form or
// stops.
TEST(EnglishSpokenVariantsTest, NumberHelpers)
{
    // Just the last word takes the ordinal form: 21 is "twenty" plus "first", and 112 below is
    // "one hundred" plus "twelfth".
    EXPECT_EQ(spellEnglishOrdinal(21), QStringList({"twenty", "first"}));
    EXPECT_EQ(spellEnglishOrdinal(112), QStringList({"one", "hundred", "twelfth"}));
    EXPECT_EQ(spellEnglishOrdinal(20), QStringList({"twentieth"}));
    EXPECT_EQ(spellEnglishOrdinal(100), QStringList({"one", "hundredth"}));
    // Zero has no ordinal, which agrees with "0th" keeping its plain reading alone in the table
    // above.
    EXPECT_FALSE(spellEnglishOrdinal(0).has_value());
    // A denominator is named by its ordinal with the plural on the last word: 32 gives "thirty
    // second" and then "thirty seconds".
    EXPECT_EQ(fractionDenominatorWords(32, true), QStringList({"thirty", "seconds"}));
    // The third argument asks for "fourths"; the tables above list both THREE QUARTERS and THREE
    // FOURTHS for 3/4.
    EXPECT_EQ(fractionDenominatorWords(4, true, true), QStringList({"fourths"}));
    // 39 is still accepted, while XL, which is 40, is refused on the next line although it is a
    // well-formed numeral.
    EXPECT_EQ(romanNumeralValue(QStringLiteral("XXXIX")), 39);
    EXPECT_FALSE(romanNumeralValue(QStringLiteral("XL")).has_value());
    // Four equal letters in a row are not a valid numeral, so the result is no value rather than
    // 4.
    EXPECT_FALSE(romanNumeralValue(QStringLiteral("IIII")).has_value());
    // The argument counts hundredths. 5 means .05 and needs its leading zero, since "5" would read
    // as .5.
    EXPECT_EQ(twoDigitFractionText(5), QStringLiteral("05"));
    // A trailing zero is dropped: 50 hundredths become "5", which fits the reading NUM_0 SYM_POINT
    // NUM_5 for 1/2.
    EXPECT_EQ(twoDigitFractionText(50), QStringLiteral("5"));
}
