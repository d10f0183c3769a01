/*
 * Splits a QLocale into language, script and country codes, joins them again, and checks a
 * language against those the output window speaks. The checks compare canonical codes, so an old
 * or padded spelling still matches.
 */
#include "output/PrompterOutputLocaleState.h"

OutputLocaleCodes OutputLocaleCodes::fromLocale(const QLocale &locale)
{
    OutputLocaleCodes codes;
    codes.languageCode = QLocale::languageToCode(locale.language());
    // The script and territory only where the locale's name carries them (zh_Hant, ja_JP).
    const QStringList parts = locale.name().split(QLatin1Char('_'));
    // The first part is the language, already taken. A part of four characters is a script;
    // another length is a territory, such as JP or 419.
    for (const QString &part : parts.mid(1)) {
        if (part.size() == 4)
            codes.scriptCode = part;
        else if (!part.isEmpty())
            codes.countryCode = part;
    }
    // Qt works out the script even where the name lacks it: zh_TW gives zh, Hant and TW.
    if (locale.script() == QLocale::TraditionalHanScript && locale.language() == QLocale::Chinese)
        codes.scriptCode = QStringLiteral("Hant");
    return codes;
}

QLocale OutputLocaleCodes::toLocale() const
{
    // Qt expects the order language, script, territory, as in zh_Hant_TW.
    QString name = languageCode;
    if (scriptCode)
        name += QLatin1Char('_') + *scriptCode;
    if (countryCode)
        name += QLatin1Char('_') + *countryCode;
    return QLocale(name);
}

QString canonicalOutputLanguageCode(const QString &code)
{
    const QLocale::Language language = QLocale::codeToLanguage(code.trimmed());
    // An unknown code is kept, only trimmed, so that it can still be shown by name.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return code.trimmed();
    return QLocale::languageToCode(language);
}

bool isSupportedOutputLocale(const OutputLocaleCodes &locale)
{
    const QString language = canonicalOutputLanguageCode(locale.languageCode);
    // zh, zh-Hant, ja, en: a script is checked only for zh-Hant, and zh without one matches first.
    return language == QLatin1String("zh") || language == QLatin1String("ja") || language == QLatin1String("en");
}

QString unsupportedOutputLanguageName(const OutputLocaleCodes &locale)
{
    const QString language = canonicalOutputLanguageCode(locale.languageCode);
    if (language == QLatin1String("ja"))
        return QStringLiteral("Japanese");
    // A missing script differs from Hant, so plain zh falls through and gives "zh".
    if (language == QLatin1String("zh") && locale.scriptCode == QStringLiteral("Hant"))
        return QStringLiteral("Traditional Chinese");
    return language;
}
