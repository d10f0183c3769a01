#pragma once
// The UI locale the host last sent to the output window, as codes (a locale of none follows the
// system), and the locales the output window speaks.
#include <QLocale>
#include <QString>
#include <optional>

struct OutputLocaleCodes {
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    static OutputLocaleCodes fromLocale(const QLocale &locale);
    QLocale toLocale() const;
    friend bool operator==(const OutputLocaleCodes &, const OutputLocaleCodes &) = default;
};

struct PrompterOutputLocaleState {
    bool received = false;
    std::optional<OutputLocaleCodes> locale;

    friend bool operator==(const PrompterOutputLocaleState &, const PrompterOutputLocaleState &) = default;
};

// The language code in its canonical form (deprecated codes such as "iw" read as "he").
QString canonicalOutputLanguageCode(const QString &code);
// zh, zh with script Hant, ja, en: a supported one matches when the canonical language codes are
// equal and, where the supported one has a script, the scripts are too.
bool isSupportedOutputLocale(const OutputLocaleCodes &locale);
// The page's words for an unsupported language: "Japanese", "Traditional Chinese", else the code.
QString unsupportedOutputLanguageName(const OutputLocaleCodes &locale);
