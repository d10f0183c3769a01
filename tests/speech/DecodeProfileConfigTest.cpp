/*
 * Pins down the decode tuning tables and their conversion to and from maps. A tuning has a normal
 * and a responsive half, each with its own defaults, and reading a map starts from those defaults
 * and replaces just the keys it finds. Missing or null parts are accepted, while a value of the
 * wrong type throws. The remaining tests cover picking a half, picking a variant and mapping
 * language tags to recognizer codes.
 */
#include "speech/decoder/DecodeProfileConfig.h"

#include <gtest/gtest.h>

namespace {

// Listed by hand: a variant added to the enum is left out of the round trip until it is added here
// too.
const DecodeProfileTuningVariant allVariants[] = {
    DecodeProfileTuningVariant::legacy, DecodeProfileTuningVariant::conservative, DecodeProfileTuningVariant::balanced,
    DecodeProfileTuningVariant::lowEnd};

} // namespace

TEST(DecodeProfileConfig, ProfileMapHasThirteenIntegerKeysInOrder)
{
    const QStringList expected = {"quickDecodeIntervalUs", "quickMinDecodeSamples", "quickMinNewSamples",
                                  "quickContextSamples",   "slowDecodeIntervalUs",  "slowMinDecodeSamples",
                                  "slowMinNewSamples",     "slowContextSamples",    "idleDecodeIntervalUs",
                                  "idleMinNewSamples",     "idleContextSamples",    "silenceHoldUs",
                                  "tickIntervalUs"};
    // The order is checked on the key list because a QVariantMap sorts its keys and cannot show
    // it.
    EXPECT_EQ(decodeProfileKeys(), expected);
    const QVariantMap map = decodeProfileToMap(DecodeProfileConfig::defaultNormal());
    ASSERT_EQ(map.size(), 13);
    EXPECT_EQ(map.value("slowContextSamples").toLongLong(), 64000);
    EXPECT_EQ(map.value("tickIntervalUs").toLongLong(), 140000);
    EXPECT_EQ(decodeProfileToMap(DecodeProfileConfig::defaultResponsive()).value("tickIntervalUs").toLongLong(),
              120000);
}

TEST(DecodeProfileConfig, EveryTuningRoundTripsThroughItsMap)
{
    for (DecodeProfileTuningVariant variant : allVariants) {
        const DecodeTuningConfig tuning = decodeTuningForVariant(variant);
        EXPECT_EQ(decodeTuningFromMap(decodeTuningToMap(tuning)), tuning) << enumName(variant).toStdString();
    }
}

TEST(DecodeProfileConfig, FixedTuningsDifferOnlyWhereTheTableSays)
{
    EXPECT_EQ(decodeTuningForVariant(DecodeProfileTuningVariant::balanced), DecodeTuningConfig());
    const DecodeTuningConfig d = decodeTuningForVariant(DecodeProfileTuningVariant::lowEnd);
    EXPECT_EQ(d.normal.slowContextSamples, 32000);
    EXPECT_EQ(d.normal.idleDecodeIntervalUs, 6500000);
    EXPECT_EQ(d.responsive.slowContextSamples, 32000);
    EXPECT_EQ(d.responsive.idleDecodeIntervalUs, 5200000);
    // Sets the four values that differ back to the balanced ones, for example 32000 to 64000.
    // Equality with the default tuning then proves that no other field differs.
    DecodeTuningConfig back = d;
    back.normal.slowContextSamples = 64000;
    back.normal.idleDecodeIntervalUs = 5000000;
    back.responsive.slowContextSamples = 48000;
    back.responsive.idleDecodeIntervalUs = 4000000;
    EXPECT_EQ(back, DecodeTuningConfig());

    const DecodeTuningConfig b = decodeTuningForVariant(DecodeProfileTuningVariant::conservative);
    EXPECT_EQ(b.normal.idleContextSamples, 16000);
    EXPECT_EQ(b.responsive.quickContextSamples, 24000);
    EXPECT_EQ(b.responsive.idleDecodeIntervalUs, 2600000);
    const DecodeTuningConfig a = decodeTuningForVariant(DecodeProfileTuningVariant::legacy);
    EXPECT_EQ(a.normal.idleDecodeIntervalUs, 3600000);
    EXPECT_EQ(a.normal.idleContextSamples, 12000);
}

TEST(DecodeProfileConfig, PartialMapsFallBackToTheProfileDefaults)
{
    EXPECT_EQ(decodeTuningFromMap(std::nullopt), DecodeTuningConfig());
    EXPECT_EQ(decodeTuningFromValue(QVariant()), DecodeTuningConfig());

    const DecodeTuningConfig onlySlow =
        decodeTuningFromMap(QVariantMap{{"normal", QVariantMap{{"slowContextSamples", 32000}}}});
    DecodeProfileConfig expected = DecodeProfileConfig::defaultNormal();
    expected.slowContextSamples = 32000;
    EXPECT_EQ(onlySlow.normal, expected);
    EXPECT_EQ(onlySlow.responsive, DecodeProfileConfig::defaultResponsive());

    // A null profile and an empty one both count as not given, so each half keeps its own
    // defaults.
    const DecodeTuningConfig emptyAndNull =
        decodeTuningFromMap(QVariantMap{{"normal", QVariant::fromValue(nullptr)}, {"responsive", QVariantMap{}}});
    EXPECT_EQ(emptyAndNull, DecodeTuningConfig());

    // The fallback is the profile's default, never the other profile.
    const DecodeTuningConfig respOnly =
        decodeTuningFromMap(QVariantMap{{"responsive", QVariantMap{{"tickIntervalUs", 100000}}}});
    EXPECT_EQ(respOnly.responsive.quickMinNewSamples, 3200);
    EXPECT_EQ(respOnly.responsive.tickIntervalUs, 100000);
}

TEST(DecodeProfileConfig, NonIntegerValuesFailTheConversion)
{
    // QVariant itself would convert all three to an integer, so the reader has to check the stored
    // type and not merely whether a conversion works.
    const QVariant bad[] = {QString("140000"), 1.5, true};
    for (const QVariant &value : bad)
        EXPECT_THROW(decodeTuningFromMap(QVariantMap{{"normal", QVariantMap{{"tickIntervalUs", value}}}}),
                     DecodeConfigTypeError)
            << value.typeName();
    // Null was accepted above, but a profile that is present and not a map is an error. The same
    // holds for the whole value on the next line.
    EXPECT_THROW(decodeTuningFromMap(QVariantMap{{"normal", QString("x")}}), DecodeConfigTypeError);
    EXPECT_THROW(decodeTuningFromValue(QVariant(QString("x"))), DecodeConfigTypeError);
}

TEST(DecodeProfileConfig, ProfileConfigForPicksTheHalf)
{
    // Uses a tuning other than the default one, so a lookup that ignored its second argument would
    // be noticed. Without that argument the built-in defaults apply.
    DecodeTuningConfig tuning = decodeTuningForVariant(DecodeProfileTuningVariant::lowEnd);
    EXPECT_EQ(profileConfigFor(RealtimeDecodeProfile::responsive, tuning), tuning.responsive);
    EXPECT_EQ(profileConfigFor(RealtimeDecodeProfile::normal, tuning), tuning.normal);
    EXPECT_EQ(profileConfigFor(RealtimeDecodeProfile::responsive), DecodeProfileConfig::defaultResponsive());
}

TEST(DecodeProfileConfig, VariantChoiceAndLanguageCodes)
{
    EXPECT_EQ(chooseDecodeTuningVariant(false), DecodeProfileTuningVariant::balanced);
    EXPECT_EQ(chooseDecodeTuningVariant(true), DecodeProfileTuningVariant::lowEnd);
    EXPECT_EQ(enumName(DecodeProfileTuningVariant::balanced), "balanced");
    // Fixes the number behind the name; reordering the enum would change it.
    EXPECT_EQ(int(DecodeProfileTuningVariant::lowEnd), 3);

    // Tags are matched whole and by case: "en-US" and "en" give "en", but "en-GB" and "EN" fall to
    // "auto", as does "zh-TW" although "zh" is known.
    const std::pair<const char *, const char *> cases[] = {
        {"zh-CN", "zh"},   {"zh", "zh"},      {"ja-JP", "ja"},   {"ja", "ja"},       {"en-US", "en"}, {"en", "en"},
        {"zh-TW", "auto"}, {"en-GB", "auto"}, {"ko-KR", "auto"}, {"system", "auto"}, {"EN", "auto"},  {"", "auto"}};
    for (const auto &[input, code] : cases)
        EXPECT_EQ(recognizerLanguageCode(input), code) << input;
}
