/*
 * Checks how settings move between JSON text and the AppSettings value, and how they are compared,
 * copied and repaired. Reading and repairing are separate stages: settingsFromJson settles types
 * and defaults but lets an out-of-range number through, and normalizeSettings then clamps it or
 * puts the default back. Migration of old keys edits the JSON object itself, so it comes before
 * the read, while an absent key can still be told from one holding null. The tests share no state
 * and start from JSON literals or from defaultAppSettings().
 */
#include "settings/AppSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

QJsonObject parseObject(const char *text)
{
    // Malformed text gives a null document and so an empty object. A typo in a literal would
    // therefore read as defaults instead of failing here.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

AppSettings readNormalized(const char *text)
{
    QJsonObject json = parseObject(text);
    // Migration changes the object in place. After the read it would come too late, because absent
    // fields would already hold their defaults.
    migrateLegacySettingsJson(json);
    return normalizeSettings(settingsFromJson(json));
}

} // namespace

TEST(AppSettingsJson, DefaultsWriteAllKeysInOrderWithRealsAsDecimals)
{
    // The comparison is on exact text, so key order matters. A QJsonObject sorts its keys and Qt
    // writes 32.0 as 32, so neither this order nor the decimals would survive a plain
    // QJsonDocument dump.
    const QString text = settingsToJsonText(defaultAppSettings());
    EXPECT_EQ(text,
              QStringLiteral(
                  "{\"fontSize\":32.0,\"lineHeight\":1.8,\"themeMode\":\"system\",\"language\":\"system\","
                  "\"speechLanguage\":\"system\",\"cloudSyncEnabled\":false,\"analyticsOptOut\":false,"
                  "\"mirrorMode\":false,\"textMirrorMode\":\"off\",\"debugMode\":false,"
                  "\"keepScreenOnWhileListening\":true,\"overlayEnabled\":false,"
                  "\"androidAccessibilityOverlayEnabled\":false,\"androidAccessibilityDisclosureStatus\":\"unknown\","
                  "\"androidAccessibilityDisclosureVersion\":0,\"cameraPrompterAreaPercent\":30,"
                  "\"cameraPrompterPosition\":\"auto\",\"floatingPrompterPanelPercent\":30,"
                  "\"floatingPrompterPosition\":\"auto\",\"floatingPrompterSizePercent\":75,"
                  "\"floatingPrompterBackgroundOpacityPercent\":100,\"floatingPrompterFontSize\":16.0,"
                  "\"recordingProfileId\":\"auto\",\"sherpaEchoCancelEnabled\":false,"
                  "\"sherpaNoiseSuppressEnabled\":false,\"sherpaAutoGainEnabled\":false,\"alwaysShowChrome\":false,"
                  "\"alwaysShowChromeHintSeen\":false,\"prompterMaxLineWidthPercent\":100,"
                  "\"prompterHorizontalMargin\":24.0,\"prompterReadingBand\":\"middle\","
                  "\"prompterLetterSpacing\":0.5,\"prompterParagraphSpacingPolicy\":\"standard\","
                  "\"prompterTextAlign\":\"start\",\"prompterPreviewLayout\":\"pip\","
                  "\"prompterPipCorner\":\"bottomRight\",\"shortcutTogglePrompter\":\"space\","
                  "\"shortcutRewindPrompter\":\"arrowLeft\",\"shortcutStopPrompter\":\"escape\","
                  "\"shortcutIncreasePrompterFont\":\"meta+equal\",\"shortcutDecreasePrompterFont\":\"meta+minus\","
                  "\"mainWindowAlwaysOnTop\":false,\"floatingOutputBodyPassthrough\":false}"));
    // Both mirror keys are in this count. A new stored field means changing the number and the
    // text above together.
    EXPECT_EQ(settingsToJson(defaultAppSettings()).size(), 43);
}

TEST(AppSettingsJson, RoundTripKeepsEveryFieldAndDerivesMirrorMode)
{
    // The values are picked to strain the writer: 0.1 has no exact binary form, and the shortcut
    // holds a quote, a backslash, a newline and a non-ASCII letter that must survive escaping and
    // UTF-8.
    AppSettings settings =
        settingsCopyWith(defaultAppSettings(), {.fontSize = 41.25,
                                                .themeMode = QStringLiteral("dark"),
                                                .textMirrorMode = TextMirrorMode::vertical,
                                                .floatingPrompterBackgroundOpacityPercent = 60,
                                                .prompterLetterSpacing = 0.1,
                                                .shortcutStopPrompter = QStringLiteral("q\"\\\n\u00e9")});
    const QString text = settingsToJsonText(settings);
    // The copy sets only textMirrorMode. The older boolean is derived on writing, and any mode but
    // off should give true, as vertical does here.
    EXPECT_TRUE(text.contains(QStringLiteral("\"mirrorMode\":true,\"textMirrorMode\":\"vertical\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"prompterLetterSpacing\":0.1,")));
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    ASSERT_TRUE(doc.isObject());
    // No normalizing happens in between, so a difference can only come from writing or reading.
    EXPECT_TRUE(settingsEquals(settingsFromJson(doc.object()), settings));
}

TEST(AppSettingsJson, RealFormattingIsShortestAndReadsBack)
{
    // The list mixes a whole number, a sum with rounding error, very large and very small
    // magnitudes and the smallest positive double. A whole number must still show a point or an
    // exponent, so that it stays recognizable as a real.
    for (const double value : {32.0, 1.8, 0.1 + 0.2, 1e21, 1e-7, -0.0, 123456789.125, 5e-324}) {
        const QString text = formatJsonDouble(value);
        EXPECT_TRUE(text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'))) << text.toStdString();
        EXPECT_EQ(text.toDouble(), value) << text.toStdString();
    }
    // This is the double that 0.1 + 0.2 yields. It needs 17 significant digits, since with 16 it
    // would read back as the different double 0.3.
    EXPECT_EQ(formatJsonDouble(0.30000000000000004), QStringLiteral("0.30000000000000004"));
    // JSON has no NaN: never write an unreadable document.
    EXPECT_EQ(formatJsonDouble(std::nan("")), QStringLiteral("null"));
    // A real field holding null reads back as its default, so the document stays loadable.
    EXPECT_EQ(formatJsonDouble(-std::numeric_limits<double>::infinity()), QStringLiteral("null"));
}

TEST(AppSettingsJson, ReadingFollowsFieldTypes)
{
    EXPECT_TRUE(settingsEquals(settingsFromJson(QJsonObject()), defaultAppSettings()));
    // Normalizing must leave the defaults alone, or a fresh install would differ from its own
    // defaults after the first load.
    EXPECT_TRUE(settingsEquals(normalizeSettings(defaultAppSettings()), defaultAppSettings()));

    // 100 is above the limit of 72 that normalizing applies, yet the plain read keeps it.
    EXPECT_EQ(settingsFromJson(parseObject(R"({"fontSize": 100})")).fontSize, 100.0);
    EXPECT_EQ(settingsFromJson(parseObject(R"({"fontSize": null})")).fontSize, 32.0);
    // Integer fields drop the fraction toward zero: 75.6 becomes 75, and -40.9 below becomes -40,
    // where rounding down would give -41.
    EXPECT_EQ(settingsFromJson(parseObject(R"({"prompterMaxLineWidthPercent": 75.6})")).prompterMaxLineWidthPercent,
              75);
    EXPECT_EQ(settingsFromJson(parseObject(R"({"floatingPrompterBackgroundOpacityPercent": -40.9})"))
                  .floatingPrompterBackgroundOpacityPercent,
              -40);
    // This is 2^53 + 1, which a double cannot hold. Going through a double would give
    // 9007199254740992, so whole numbers must be read as integers.
    EXPECT_EQ(settingsFromJson(parseObject(R"({"androidAccessibilityDisclosureVersion": 9007199254740993})"))
                  .androidAccessibilityDisclosureVersion,
              9007199254740993LL);
}

TEST(AppSettingsJson, WrongTypesFailTheWholeRead)
{
    // One bad field rejects the object instead of falling back to a default. Numbers and booleans
    // do not stand in for each other, and 1e300 and -1e19 fail because they do not fit a signed
    // 64-bit integer, where the conversion would be undefined.
    for (const char *text : {R"({"fontSize": "32"})", R"({"cloudSyncEnabled": 1})", R"({"themeMode": 3})",
                             R"({"cameraPrompterAreaPercent": true})", R"({"mirrorMode": "yes"})",
                             R"({"prompterMaxLineWidthPercent": 1e300})", R"({"cameraPrompterAreaPercent": -1e19})",
                             R"({"language": ["en"]})", R"({"debugMode": {}})"}) {
        EXPECT_THROW(settingsFromJson(parseObject(text)), SettingsFormatError) << text;
    }
    // The largest double below 2^63 still fits.
    EXPECT_NO_THROW(settingsFromJson(parseObject(R"({"prompterMaxLineWidthPercent": 9.2233720368547748e18})")));
    // This literal is exactly 2^63, one more than the largest signed 64-bit value. Doubles just
    // below it are 1024 apart, so the accepted value above is its direct neighbour.
    EXPECT_THROW(settingsFromJson(parseObject(R"({"prompterMaxLineWidthPercent": 9.2233720368547758e18})")),
                 SettingsFormatError);
}

TEST(AppSettingsJson, MirrorModeFallsBackToLegacyBoolean)
{
    // A recognized textMirrorMode wins. Otherwise mirrorMode decides, with true giving horizontal
    // and an absent key giving off. "Vertical" fails the exact match, so its row falls through to
    // the boolean and ends as horizontal. In the last row the name is recognized, so the badly
    // typed boolean is not looked at.
    struct Case {
        const char *json;
        TextMirrorMode expected;
    } cases[] = {
        {R"({"mirrorMode": true})", TextMirrorMode::horizontal},
        {R"({"textMirrorMode": "vertical", "mirrorMode": false})", TextMirrorMode::vertical},
        {R"({"textMirrorMode": "Vertical", "mirrorMode": true})", TextMirrorMode::horizontal},
        {R"({"textMirrorMode": 2})", TextMirrorMode::off},
        {R"({"textMirrorMode": "horizontal", "mirrorMode": "ignored"})", TextMirrorMode::horizontal},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settingsFromJson(parseObject(c.json)).textMirrorMode, c.expected) << c.json;
    // Here the number 2 is no mode name, so the boolean is needed after all and its wrong type
    // fails the read.
    EXPECT_THROW(settingsFromJson(parseObject(R"({"textMirrorMode": 2, "mirrorMode": 1})")), SettingsFormatError);
}

TEST(AppSettingsMigration, LegacyKeysFillOnlyAbsentFields)
{
    // Two old keys feed the same field: androidOverlayEnabled here and iosPipEnabled next. A
    // stored overlayEnabled of false still beats an old true.
    const AppSettings overlay = readNormalized(R"({"androidOverlayEnabled": true})");
    EXPECT_TRUE(overlay.overlayEnabled);
    EXPECT_TRUE(readNormalized(R"({"iosPipEnabled": true})").overlayEnabled);
    EXPECT_FALSE(readNormalized(R"({"overlayEnabled": false, "iosPipEnabled": true})").overlayEnabled);
    // A key present with null counts as present: it reads as the default.
    EXPECT_FALSE(readNormalized(R"({"overlayEnabled": null, "iosPipEnabled": true})").overlayEnabled);

    // One old key fills two fields, and each is judged separately. With the camera area already
    // stored as 70, only the floating panel takes the 50.
    const AppSettings height = readNormalized(R"({"overlayHeightPercent": 50})");
    EXPECT_EQ(height.cameraPrompterAreaPercent, 50);
    EXPECT_EQ(height.floatingPrompterPanelPercent, 50);
    const AppSettings partly = readNormalized(R"({"overlayHeightPercent": 50, "cameraPrompterAreaPercent": 70})");
    EXPECT_EQ(partly.cameraPrompterAreaPercent, 70);
    EXPECT_EQ(partly.floatingPrompterPanelPercent, 50);
    // An old value must still be an accepted choice: 40 ends as the default 30, while 50 went
    // through.
    EXPECT_EQ(readNormalized(R"({"overlayHeightPercent": 40})").floatingPrompterPanelPercent, 30);

    // Old and new keys have different names here, and one new key is already present. The old
    // "left" reaches the camera position while the stored floating position stays "right".
    const AppSettings rest = readNormalized(
        R"({"overlayCameraPosition": "left", "iosPipSizePercent": 133, "overlayFontSize": 20, "floatingPrompterPosition": "right"})");
    EXPECT_EQ(rest.cameraPrompterPosition, QStringLiteral("left"));
    EXPECT_EQ(rest.floatingPrompterPosition, QStringLiteral("right"));
    EXPECT_EQ(rest.floatingPrompterSizePercent, 133);
    EXPECT_EQ(rest.floatingPrompterFontSize, 20.0);

    // The check is on the object, not on the settings, because a copied null would read as the
    // default and hide the difference.
    QJsonObject json = parseObject(R"({"overlayFontSize": null})");
    migrateLegacySettingsJson(json);
    EXPECT_FALSE(json.contains(QStringLiteral("floatingPrompterFontSize")));
}

TEST(AppSettingsNormalize, ClampsChoicesAndNonFiniteValues)
{
    // Font size is a range, so 100 and 10 move to the nearest limit, 72 and 16. Choice fields
    // behave differently: an area of 40 goes back to the default 30, not to the nearest choice.
    EXPECT_EQ(readNormalized(R"({"fontSize": 100})").fontSize, 72.0);
    EXPECT_EQ(readNormalized(R"({"fontSize": 10})").fontSize, 16.0);
    EXPECT_EQ(readNormalized(R"({"cameraPrompterAreaPercent": 40})").cameraPrompterAreaPercent, 30);
    EXPECT_EQ(readNormalized(R"({"floatingPrompterSizePercent": 133})").floatingPrompterSizePercent, 133);
    EXPECT_EQ(readNormalized(R"({"floatingPrompterSizePercent": 120})").floatingPrompterSizePercent, 75);
    EXPECT_EQ(readNormalized(R"({"prompterMaxLineWidthPercent": 10})").prompterMaxLineWidthPercent, 50);
    EXPECT_EQ(readNormalized(R"({"prompterMaxLineWidthPercent": 1000})").prompterMaxLineWidthPercent, 100);
    EXPECT_EQ(readNormalized(R"({"recordingProfileId": "8k"})").recordingProfileId, QStringLiteral("auto"));
    EXPECT_EQ(readNormalized(R"({"recordingProfileId": "4k60"})").recordingProfileId, QStringLiteral("4k60"));
    EXPECT_EQ(readNormalized(R"({"prompterReadingBand": "Top"})").prompterReadingBand, QStringLiteral("middle"));
    EXPECT_EQ(readNormalized(R"({"prompterPipCorner": "topLeft"})").prompterPipCorner, QStringLiteral("topLeft"));
    // Opacity is not held to a list of choices: 7 stays 7.
    EXPECT_EQ(
        readNormalized(R"({"floatingPrompterBackgroundOpacityPercent": 7})").floatingPrompterBackgroundOpacityPercent,
        7);

    // JSON has no NaN or infinity, so these values are set directly on the struct.
    AppSettings wild = defaultAppSettings();
    const double inf = std::numeric_limits<double>::infinity();
    wild.fontSize = std::nan("");
    wild.lineHeight = inf;
    wild.floatingPrompterFontSize = -inf;
    wild.prompterHorizontalMargin = std::nan("");
    wild.prompterLetterSpacing = 99;
    const AppSettings normalized = normalizeSettings(wild);
    EXPECT_EQ(normalized.fontSize, 32.0);
    // Infinity gives the default 1.8 instead of the upper limit, so the finiteness check has to
    // come before clamping. The finite 99 for letter spacing is clamped to 2.0.
    EXPECT_EQ(normalized.lineHeight, 1.8);
    EXPECT_EQ(normalized.floatingPrompterFontSize, 16.0);
    EXPECT_EQ(normalized.prompterHorizontalMargin, 24.0);
    EXPECT_EQ(normalized.prompterLetterSpacing, 2.0);
}

TEST(AppSettingsNormalize, AppLanguageRule)
{
    // The canonical form only expands the bare codes zh, ja and en and passes other text through.
    // Normalizing then turns an unsupported code into "system": zh-TW keeps its canonical form but
    // is not accepted as an app language. Matching is case-sensitive, so ZH is not expanded.
    struct Case {
        const char *input, *canonical, *normalized;
    } cases[] = {
        {"zh", "zh-CN", "zh-CN"},     {"zh-CN", "zh-CN", "zh-CN"}, {"zh-Hant", "zh-Hant", "zh-Hant"},
        {"ja", "ja-JP", "ja-JP"},     {"en", "en-US", "en-US"},    {"system", "system", "system"},
        {"zh-TW", "zh-TW", "system"}, {"fr", "fr", "system"},      {"ZH", "ZH", "system"},
        {"", "", "system"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(canonicalLanguageCode(QString::fromUtf8(c.input)), QString::fromUtf8(c.canonical)) << c.input;
        EXPECT_EQ(normalizeAppLanguage(QString::fromUtf8(c.input)), QString::fromUtf8(c.normalized)) << c.input;
    }
}

TEST(AppSettingsValue, EqualityHashAndCopy)
{
    AppSettings a = defaultAppSettings();
    AppSettings b = settingsCopyWith(a, {});
    EXPECT_TRUE(settingsEquals(a, b));
    // Equal values must hash alike, or a lookup in a hash container would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    b = settingsCopyWith(a, {.floatingOutputBodyPassthrough = true});
    EXPECT_FALSE(settingsEquals(a, b));
    EXPECT_TRUE(b.floatingOutputBodyPassthrough);

    // Fields outside the copy's reach differ only when read from stored JSON.
    const AppSettings stored = settingsFromJson(parseObject(R"({"debugMode": true})"));
    EXPECT_FALSE(settingsEquals(stored, a));
    // A copy starts from its source, so debugMode carries over although the copy call does not set
    // it.
    EXPECT_TRUE(settingsCopyWith(stored, {.fontSize = 40.0}).debugMode);

    // Equality follows the floating-point rule that NaN differs from itself. Settings holding NaN
    // would look changed at each comparison until normalized.
    AppSettings nan = defaultAppSettings();
    nan.fontSize = std::nan("");
    EXPECT_FALSE(settingsEquals(nan, nan));
    EXPECT_TRUE(a.toString().contains(QStringLiteral("textMirrorMode: TextMirrorMode.off")));
}

TEST(TextMirrorModeTest, ParsesOnlyExactValueNames)
{
    // The parser takes both QVariant and QJsonValue. A wrong type, a missing value or different
    // letter case gives nullopt, which lets the caller choose a fallback.
    EXPECT_EQ(parseTextMirrorMode(QVariant(QStringLiteral("horizontal"))), TextMirrorMode::horizontal);
    EXPECT_EQ(parseTextMirrorMode(QJsonValue(QStringLiteral("off"))), TextMirrorMode::off);
    EXPECT_EQ(parseTextMirrorMode(QVariant(1)), std::nullopt);
    EXPECT_EQ(parseTextMirrorMode(QVariant()), std::nullopt);
    EXPECT_EQ(parseTextMirrorMode(QJsonValue(QStringLiteral("OFF"))), std::nullopt);
    // The modes form a cycle of three, so three steps from off lead back to off.
    EXPECT_EQ(nextTextMirrorMode(nextTextMirrorMode(nextTextMirrorMode(TextMirrorMode::off))), TextMirrorMode::off);
}
