#pragma once
// Names of setting values as the settings pages show them, in the installed UI language.
#include <QString>
#include <optional>

// The name of a language code after canonicalLanguageCode: "Follow System", "Chinese",
// "Traditional Chinese", "English", "Japanese"; any other code as it was passed in.
QString speechLanguageLabel(const QString &code);
// The UI language choices: "Follow System" in the UI language, each language in its own name
// ("简体中文", "繁體中文", "English", "日本語"); any other code as it was passed in.
QString appLanguageName(const QString &code);

// The subtitle of the speech-recognition-language row: the chosen language, or for "system"
// "Auto", or (opened from the prompter) what the script was detected as, or what is used.
QString speechLanguageSummary(const QString &speechLanguageSetting, const std::optional<QString> &detectedLanguage,
                              const QString &effectiveLanguage, bool openedFromPrompter);

// "System Default", "Light Mode", "Dark Mode"; any other value itself.
QString themeModeLabel(const QString &themeMode);

// One line about a recording profile; the Auto profile's for any unknown id.
QString recordingProfileDescription(const QString &profileId);
