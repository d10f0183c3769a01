#pragma once
// Which language the recogniser listens for: the setting, else the language the script is
// written in, else the platform locale's.
#include <QLocale>
#include <QString>
#include <optional>

struct DetectedSpeechLanguage {
    // "zh", "ja-JP", "en-US", or none when the text gives no clear answer.
    std::optional<QString> language;

    friend bool operator==(const DetectedSpeechLanguage &, const DetectedSpeechLanguage &) = default;
};

// Counts Han, kana and ASCII letters of text; needs more than 5 of them and a clear majority.
DetectedSpeechLanguage detectScriptSpeechLanguage(const QString &text);

class ScriptLanguageDetector
{
public:
    DetectedSpeechLanguage detectScriptSpeechLanguage(const QString &text) const
    {
        return ::detectScriptSpeechLanguage(text);
    }
};

// The setting unless it is "system"; then the script's language; then the locale's
// ("zh", "ja-JP", else "en-US").
QString effectiveSpeechLanguage(const QString &speechLanguageSetting, const DetectedSpeechLanguage &scriptLanguage,
                                const QLocale &platformLocale);
