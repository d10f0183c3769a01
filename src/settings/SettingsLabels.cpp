/*
 * Maps stored setting values to display text through chains of exact comparisons. Language codes
 * go through canonicalLanguageCode first, while theme modes and profile ids are compared as they
 * come. speechLanguageSummary builds its longer forms around speechLanguageLabel. Translations are
 * looked up at each call, so a label kept across a change of UI language has to be fetched again.
 */
#include "settings/SettingsLabels.h"

#include "settings/AppSettings.h"

#include <QCoreApplication>

namespace {
// The context here must be the same as in the QT_TRANSLATE_NOOP marks at the callers. Those marks
// let lupdate find the literals, which it could not do through this wrapper.
QString text(const char *source, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("SettingsLabels", source, disambiguation);
}

// The ")" that closes a form, which reads differently per form in some languages.
struct MarkedText {
    // QT_TRANSLATE_NOOP3 expands to a braced source and comment pair, which fills these two fields
    // in this order.
    const char *source;
    // Part of the lookup key: it keeps the two ")" texts apart as separate translations.
    const char *comment;
};
QString closer(const MarkedText &marked)
{
    return text(marked.source, marked.comment);
}
} // namespace

QString speechLanguageLabel(const QString &code)
{
    const QString canonical = canonicalLanguageCode(code);
    if (canonical == QLatin1String("system"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Follow System"));
    if (canonical == QLatin1String("zh-CN"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Chinese"));
    if (canonical == QLatin1String("zh-Hant"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Traditional Chinese"));
    if (canonical == QLatin1String("en-US"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "English"));
    if (canonical == QLatin1String("ja-JP"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Japanese"));
    // Returns the code as passed, not its canonical form.
    return code;
}

QString appLanguageName(const QString &code)
{
    // Each language in its own name, so a reader finds theirs whatever the UI shows now.
    const QString canonical = canonicalLanguageCode(code);
    if (canonical == QLatin1String("system"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Follow System"));
    if (canonical == QLatin1String("zh-CN"))
        return QStringLiteral("简体中文");
    if (canonical == QLatin1String("zh-Hant"))
        return QStringLiteral("繁體中文");
    if (canonical == QLatin1String("en-US"))
        return QStringLiteral("English");
    if (canonical == QLatin1String("ja-JP"))
        return QStringLiteral("日本語");
    return code;
}

QString speechLanguageSummary(const QString &speechLanguageSetting, const std::optional<QString> &detectedLanguage,
                              const QString &effectiveLanguage, bool openedFromPrompter)
{
    // A fixed language settles the answer, so the detected and effective languages count only for
    // "system".
    if (canonicalLanguageCode(speechLanguageSetting) != QLatin1String("system"))
        return speechLanguageLabel(speechLanguageSetting);
    if (!openedFromPrompter)
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Auto"));
    // With nothing detected and "en-US" in effect, the untranslated text is "Auto (Not detected,
    // using: English)".
    if (!detectedLanguage)
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Auto (Not detected, using: ")) +
               speechLanguageLabel(effectiveLanguage) +
               closer(QT_TRANSLATE_NOOP3("SettingsLabels", ")", "closes the not-detected form"));
    // The optional is known to be filled here. A detected "ja-JP" gives "Auto (Current script:
    // Japanese)", and the effective language is not used.
    return text(QT_TRANSLATE_NOOP("SettingsLabels", "Auto (Current script: ")) +
           speechLanguageLabel(*detectedLanguage) +
           closer(QT_TRANSLATE_NOOP3("SettingsLabels", ")", "closes the current-script form"));
}

QString themeModeLabel(const QString &themeMode)
{
    // Case matters: "Dark" matches nothing and is shown as it is.
    if (themeMode == QLatin1String("system"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "System Default"));
    if (themeMode == QLatin1String("light"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Light Mode"));
    if (themeMode == QLatin1String("dark"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Dark Mode"));
    return themeMode;
}

QString recordingProfileDescription(const QString &profileId)
{
    if (profileId == QLatin1String("720p30"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Smallest files with the broadest device compatibility."));
    if (profileId == QLatin1String("1080p30"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Safer default for most devices and front cameras."));
    if (profileId == QLatin1String("4k30"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels", "Higher resolution with a more balanced stability tradeoff."));
    if (profileId == QLatin1String("4k60"))
        return text(QT_TRANSLATE_NOOP("SettingsLabels",
                                      "Up to 4K 60Hz. Falls back automatically if the device cannot keep up."));
    // No test for a known id comes before this, so a mistyped id also reads as recommended.
    return text(QT_TRANSLATE_NOOP(
        "SettingsLabels",
        "Recommended: records at the highest quality available and falls back automatically when needed."));
}
