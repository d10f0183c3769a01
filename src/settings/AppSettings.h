#pragma once
// The settings record: every user preference of the app, stored as one JSON
// object under the preferences key "app_settings".
#include "settings/OrderedJson.h"
#include "settings/TextMirrorMode.h"

#include <QDebug>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A plain value: copies are independent, so holding one never changes the
// app's settings. Change settings through the setters of SettingsNotifier.
struct AppSettings {
    double fontSize = 32.0;
    double lineHeight = 1.8;
    QString themeMode = QStringLiteral("system");
    QString language = QStringLiteral("system");
    QString speechLanguage = QStringLiteral("system");
    bool cloudSyncEnabled = false;
    bool analyticsOptOut = false;
    TextMirrorMode textMirrorMode = TextMirrorMode::off;
    bool debugMode = false;
    bool keepScreenOnWhileListening = true;
    bool overlayEnabled = false;
    bool androidAccessibilityOverlayEnabled = false;
    QString androidAccessibilityDisclosureStatus = QStringLiteral("unknown");
    qint64 androidAccessibilityDisclosureVersion = 0;
    qint64 cameraPrompterAreaPercent = 30;
    QString cameraPrompterPosition = QStringLiteral("auto");
    qint64 floatingPrompterPanelPercent = 30;
    QString floatingPrompterPosition = QStringLiteral("auto");
    qint64 floatingPrompterSizePercent = 75;
    qint64 floatingPrompterBackgroundOpacityPercent = 100;
    double floatingPrompterFontSize = 16.0;
    QString recordingProfileId = QStringLiteral("auto");
    bool sherpaEchoCancelEnabled = false;
    bool sherpaNoiseSuppressEnabled = false;
    bool sherpaAutoGainEnabled = false;
    bool alwaysShowChrome = false;
    bool alwaysShowChromeHintSeen = false;
    qint64 prompterMaxLineWidthPercent = 100;
    double prompterHorizontalMargin = 24.0;
    QString prompterReadingBand = QStringLiteral("middle");
    double prompterLetterSpacing = 0.5;
    QString prompterParagraphSpacingPolicy = QStringLiteral("standard");
    QString prompterTextAlign = QStringLiteral("start");
    QString prompterPreviewLayout = QStringLiteral("pip");
    QString prompterPipCorner = QStringLiteral("bottomRight");
    QString shortcutTogglePrompter = QStringLiteral("space");
    QString shortcutRewindPrompter = QStringLiteral("arrowLeft");
    QString shortcutStopPrompter = QStringLiteral("escape");
    QString shortcutIncreasePrompterFont = QStringLiteral("meta+equal");
    QString shortcutDecreasePrompterFont = QStringLiteral("meta+minus");
    bool mainWindowAlwaysOnTop = false;
    bool floatingOutputBodyPassthrough = false;

    QString toString() const;
};

// The one default record used by the store, the reset and the provider.
const AppSettings &defaultAppSettings();

// The fields a copy may replace: all but analyticsOptOut, debugMode,
// androidAccessibilityDisclosureStatus/Version, cameraPrompterPosition,
// floatingPrompterPosition and alwaysShowChromeHintSeen, which only ever come
// from the stored JSON.
struct AppSettingsChanges {
    std::optional<double> fontSize = std::nullopt;
    std::optional<double> lineHeight = std::nullopt;
    std::optional<QString> themeMode = std::nullopt;
    std::optional<QString> language = std::nullopt;
    std::optional<QString> speechLanguage = std::nullopt;
    std::optional<bool> cloudSyncEnabled = std::nullopt;
    std::optional<TextMirrorMode> textMirrorMode = std::nullopt;
    std::optional<bool> keepScreenOnWhileListening = std::nullopt;
    std::optional<bool> overlayEnabled = std::nullopt;
    std::optional<bool> androidAccessibilityOverlayEnabled = std::nullopt;
    std::optional<qint64> cameraPrompterAreaPercent = std::nullopt;
    std::optional<qint64> floatingPrompterPanelPercent = std::nullopt;
    std::optional<qint64> floatingPrompterSizePercent = std::nullopt;
    std::optional<qint64> floatingPrompterBackgroundOpacityPercent = std::nullopt;
    std::optional<double> floatingPrompterFontSize = std::nullopt;
    std::optional<QString> recordingProfileId = std::nullopt;
    std::optional<bool> sherpaEchoCancelEnabled = std::nullopt;
    std::optional<bool> sherpaNoiseSuppressEnabled = std::nullopt;
    std::optional<bool> sherpaAutoGainEnabled = std::nullopt;
    std::optional<bool> alwaysShowChrome = std::nullopt;
    std::optional<qint64> prompterMaxLineWidthPercent = std::nullopt;
    std::optional<double> prompterHorizontalMargin = std::nullopt;
    std::optional<QString> prompterReadingBand = std::nullopt;
    std::optional<double> prompterLetterSpacing = std::nullopt;
    std::optional<QString> prompterParagraphSpacingPolicy = std::nullopt;
    std::optional<QString> prompterTextAlign = std::nullopt;
    std::optional<QString> prompterPreviewLayout = std::nullopt;
    std::optional<QString> prompterPipCorner = std::nullopt;
    std::optional<QString> shortcutTogglePrompter = std::nullopt;
    std::optional<QString> shortcutRewindPrompter = std::nullopt;
    std::optional<QString> shortcutStopPrompter = std::nullopt;
    std::optional<QString> shortcutIncreasePrompterFont = std::nullopt;
    std::optional<QString> shortcutDecreasePrompterFont = std::nullopt;
    std::optional<bool> mainWindowAlwaysOnTop = std::nullopt;
    std::optional<bool> floatingOutputBodyPassthrough = std::nullopt;
};

// Thrown by settingsFromJson when a stored value has the wrong JSON type.
class SettingsFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

AppSettings settingsCopyWith(const AppSettings &settings, const AppSettingsChanges &changes);

// The 43 keys in declaration order ("mirrorMode" derived, before "textMirrorMode").
OrderedJsonObject settingsToJson(const AppSettings &settings);
// Compact JSON text of settingsToJson, as stored under "app_settings".
QString settingsToJsonText(const AppSettings &settings);
// Reads the 42 fields; throws SettingsFormatError on a wrongly typed value. Does not normalise.
AppSettings settingsFromJson(const QJsonObject &json);
// The same field by field: a wrongly typed value gives that field's default alone, and its key
// is listed.
struct SettingsRead {
    AppSettings settings;
    QStringList unreadableKeys;
    QString firstError;
};
SettingsRead readSettingsFieldByField(const QJsonObject &json);
// Copies legacy keys to their current names, in place, before settingsFromJson.
void migrateLegacySettingsJson(QJsonObject &json);
AppSettings normalizeSettings(const AppSettings &settings);

// All 42 stored fields equal; reals by numeric equality (NaN equals nothing).
bool settingsEquals(const AppSettings &a, const AppSettings &b);
bool operator==(const AppSettings &a, const AppSettings &b);
size_t qHash(const AppSettings &settings, size_t seed = 0);
bool isMirrored(const AppSettings &settings);

QString canonicalLanguageCode(const QString &code);
QString normalizeAppLanguage(const QString &code);
// The recording profile ids in their table order.
const QStringList &recordingProfileIds();

QDebug operator<<(QDebug debug, const AppSettings &settings);
