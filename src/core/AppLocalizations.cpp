/*
 * Chooses the interface language and puts it into effect. A setting, or else the system's
 * preferred languages, is resolved to the locale of one of four shared AppLocalizations objects.
 * setAppLocalizations then installs the matching translators, records the language as a property
 * on a root object and sends LanguageChange through its tree; appLocalizationsOf finds that
 * property again by walking up the parents. The translators are one state for the whole process,
 * while the property belongs to the object it was set on.
 */
#include "core/AppLocalizations.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QObject>
#include <QPointer>
#include <QTranslator>
#include <QVariant>

namespace {
// Holds an AppUiLanguage as an int. setAppLocalizations writes it and appLocalizationsOf casts it
// back, so both depend on the same encoding.
const char *const kLanguageProperty = "_oratelle_app_ui_language";

QString normalizedLanguageCode(const QString &code)
{
    // Deprecated ISO 639 codes still sent by some systems.
    static const QHash<QString, QString> deprecated{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("no"), QStringLiteral("nb")}, {QStringLiteral("sh"), QStringLiteral("sr")},
    };
    // Codes that are not in the table come back in lower case, which lets the later comparisons
    // with "zh", "ja" and "en" be exact.
    const QString lower = code.toLower();
    return deprecated.value(lower, lower);
}

// Language, script and region subtags of a BCP 47 name or QLocale, without QLocale's
// likely-subtag filling (QLocale("zh-TW") claims script Hant, which the resolution must not see).
struct LocaleParts {
    QString language;
    // Empty unless a script was named or derived from the region; only "Hant" affects the lookup.
    QString script;
};

LocaleParts partsOfName(const QString &name)
{
    // "zh_TW.UTF-8@variant" as the environment gives it, or a BCP 47 name.
    const QString bare = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // "zh_TW.UTF-8" becomes "zh-TW", then language "zh" and region "TW", and the region rule below
    // adds script "Hant". "zh-Hans-TW" keeps its own script and so resolves to simplified Chinese.
    const QStringList subtags = QString(bare).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    LocaleParts parts;
    parts.language = normalizedLanguageCode(subtags.value(0));
    QString region;
    for (int i = 1; i < subtags.size(); ++i) {
        // Subtags are told apart by length alone, four characters for a script and two for a
        // region, and the first of each kind wins.
        if (subtags[i].size() == 4 && parts.script.isEmpty())
            parts.script = subtags[i].left(1).toUpper() + subtags[i].mid(1).toLower();
        else if (subtags[i].size() == 2 && region.isEmpty())
            region = subtags[i].toUpper();
    }
    // Desktop systems name traditional Chinese by its region (LANG=zh_TW.UTF-8), seldom by a script.
    static const QStringList traditionalRegions{QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")};
    if (parts.language == QLatin1String("zh") && parts.script.isEmpty() && traditionalRegions.contains(region))
        parts.script = QStringLiteral("Hant");
    return parts;
}

LocaleParts partsOf(const QLocale &locale)
{
    LocaleParts parts;
    parts.language = normalizedLanguageCode(QLocale::languageToCode(locale.language()));
    // Other scripts are left out because lookup() tells only this one apart; Chinese without it is
    // treated as simplified.
    if (locale.script() == QLocale::TraditionalHanScript)
        parts.script = QStringLiteral("Hant");
    return parts;
}

bool supported(const LocaleParts &parts)
{
    return parts.language == QLatin1String("en") || parts.language == QLatin1String("ja") ||
           parts.language == QLatin1String("zh");
}

// A language that supported() would refuse also ends at simplified Chinese, the same fallback that
// resolveAppLocale uses.
const AppLocalizations &lookup(const LocaleParts &parts)
{
    if (parts.language == QLatin1String("zh") && parts.script == QLatin1String("Hant"))
        return TraditionalChineseLocalizations::instance();
    if (parts.language == QLatin1String("en"))
        return EnglishLocalizations::instance();
    if (parts.language == QLatin1String("ja"))
        return JapaneseLocalizations::instance();
    return SimplifiedChineseLocalizations::instance();
}

// The language part of translation file names, as Qt's own files use it; empty for English.
QString translationSuffix(AppUiLanguage language)
{
    switch (language) {
    case AppUiLanguage::simplifiedChinese:
        return QStringLiteral("zh_CN");
    case AppUiLanguage::traditionalChinese:
        return QStringLiteral("zh_TW");
    case AppUiLanguage::japanese:
        return QStringLiteral("ja");
    case AppUiLanguage::english:
        break;
    }
    return QString();
}

void sendLanguageChange(QObject *object)
{
    // sendEvent delivers before it returns, so the event can live on the stack.
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(object, &event);
    // A widget passes LanguageChange on to its children itself.
    if (!object->isWidgetType()) {
        for (QObject *child : object->children())
            sendLanguageChange(child);
    }
}
} // namespace

// Each locale must lead lookupAppLocalizations back to the same object, because
// appLocalizationsForSetting resolves to a locale and then looks that up. Traditional Chinese
// therefore names its script.
QLocale AppLocalizations::locale() const
{
    switch (m_language) {
    case AppUiLanguage::simplifiedChinese:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case AppUiLanguage::traditionalChinese:
        return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::AnyTerritory);
    case AppUiLanguage::japanese:
        return QLocale(QLocale::Japanese, QLocale::Japan);
    case AppUiLanguage::english:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Japanese gives "oratelle_ja". English gives an empty name, as installAppTranslator returns
// before loading a file for it.
QString AppLocalizations::translationName() const
{
    const QString suffix = translationSuffix(m_language);
    return suffix.isEmpty() ? QString() : QStringLiteral("oratelle_") + suffix;
}

// Built on the first call and kept until the program ends, so returned references stay valid; the
// three functions below work the same way.
const SimplifiedChineseLocalizations &SimplifiedChineseLocalizations::instance()
{
    static const SimplifiedChineseLocalizations value;
    return value;
}

const TraditionalChineseLocalizations &TraditionalChineseLocalizations::instance()
{
    static const TraditionalChineseLocalizations value;
    return value;
}

const JapaneseLocalizations &JapaneseLocalizations::instance()
{
    static const JapaneseLocalizations value;
    return value;
}

const EnglishLocalizations &EnglishLocalizations::instance()
{
    static const EnglishLocalizations value;
    return value;
}

// A number outside the enumeration, which the cast in appLocalizationsOf could pass, falls through
// to English.
const AppLocalizations &appLocalizationsFor(AppUiLanguage language)
{
    switch (language) {
    case AppUiLanguage::simplifiedChinese:
        return SimplifiedChineseLocalizations::instance();
    case AppUiLanguage::traditionalChinese:
        return TraditionalChineseLocalizations::instance();
    case AppUiLanguage::japanese:
        return JapaneseLocalizations::instance();
    case AppUiLanguage::english:
        break;
    }
    return EnglishLocalizations::instance();
}

// The match is exact and case-sensitive. Any other text, such as "fr" or an empty setting, gives
// no locale, which makes resolveAppLocale go by the preferred languages.
std::optional<QLocale> localeForAppLanguage(const QString &appLanguage)
{
    if (appLanguage == QLatin1String("zh") || appLanguage == QLatin1String("zh-CN"))
        return QLocale(QLocale::Chinese, QLocale::AnyScript, QLocale::China);
    if (appLanguage == QLatin1String("zh-Hant"))
        return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::AnyTerritory);
    if (appLanguage == QLatin1String("ja") || appLanguage == QLatin1String("ja-JP"))
        return QLocale(QLocale::Japanese, QLocale::Japan);
    if (appLanguage == QLatin1String("en") || appLanguage == QLatin1String("en-US"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return std::nullopt;
}

bool isSupportedAppLocale(const QLocale &locale)
{
    return supported(partsOf(locale));
}

const AppLocalizations &lookupAppLocalizations(const QLocale &locale)
{
    return lookup(partsOf(locale));
}

// An explicit locale that is not supported goes straight to simplified Chinese; the preferred
// languages are consulted only when there is no explicit one.
QLocale resolveAppLocale(const std::optional<QLocale> &explicitLocale, const QStringList &preferredLanguages)
{
    if (explicitLocale && isSupportedAppLocale(*explicitLocale))
        return lookupAppLocalizations(*explicitLocale).locale();
    if (!explicitLocale) {
        // A C or POSIX locale (LANG=C.UTF-8, or no LANG at all) names no language: English.
        if (preferredLanguages.isEmpty())
            return EnglishLocalizations::instance().locale();
        // The first supported name wins: "fr-FR", "ja-JP" gives Japanese, while "fr-FR" alone runs
        // off the end to simplified Chinese. A C or POSIX entry stops the search, even with
        // supported names after it.
        for (const QString &name : preferredLanguages) {
            const QString bare = name.section(u'.', 0, 0);
            if (bare.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ||
                bare.compare(QLatin1String("POSIX"), Qt::CaseInsensitive) == 0)
                return EnglishLocalizations::instance().locale();
            const LocaleParts parts = partsOfName(name);
            if (supported(parts))
                return lookup(parts).locale();
        }
    }
    return SimplifiedChineseLocalizations::instance().locale();
}

const AppLocalizations &appLocalizationsForSetting(const QString &appLanguage, const QStringList &preferredLanguages)
{
    return lookupAppLocalizations(resolveAppLocale(localeForAppLanguage(appLanguage), preferredLanguages));
}

namespace {
// The application's translators; owned by the application, so they go with it.
struct InstalledTranslators {
    // Null while English is in effect, and also once the application that owned the translator has
    // been destroyed.
    QPointer<QTranslator> ours;
    // May be null beside a loaded app translator, since Qt's own file is optional.
    QPointer<QTranslator> qt;
    AppUiLanguage language = AppUiLanguage::english;
};

InstalledTranslators &installedTranslators()
{
    static InstalledTranslators translators;
    return translators;
}

// Deleting the translator also clears the QPointer, so the caller's field reads null afterwards.
void removeTranslator(QPointer<QTranslator> &translator)
{
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator.data();
}
} // namespace

bool installAppTranslator(const AppLocalizations &l10n)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    InstalledTranslators &installed = installedTranslators();
    // A matching language is not enough: the translator may have been destroyed with an earlier
    // application object and then has to be loaded again. English has no translator to check.
    if (installed.language == l10n.language() && (installed.ours || l10n.language() == AppUiLanguage::english))
        return true;
    removeTranslator(installed.ours);
    removeTranslator(installed.qt);
    // Set before the load, so that a failure leaves a record that matches the state: no
    // translators, and therefore English.
    installed.language = AppUiLanguage::english;
    if (l10n.language() == AppUiLanguage::english)
        return true;
    auto *ours = new QTranslator(app);
    if (!ours->load(QStringLiteral(":/i18n/") + l10n.translationName())) {
        logWarning(QStringLiteral("Missing translation %1").arg(l10n.translationName()), QStringLiteral("L10n"));
        delete ours;
        return false;
    }
    // Qt's own texts (standard buttons and dialogs) where Debian's qt6-translations-l10n is installed.
    auto *qt = new QTranslator(app);
    if (qt->load(QStringLiteral("qtbase_") + translationSuffix(l10n.language()),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        installed.qt = qt;
    } else {
        delete qt;
    }
    // Qt asks the translator installed last first, so the app's texts take precedence over Qt's
    // where both have an entry.
    QCoreApplication::installTranslator(ours);
    installed.ours = ours;
    installed.language = l10n.language();
    return true;
}

AppUiLanguage installedAppUiLanguage()
{
    const InstalledTranslators &installed = installedTranslators();
    // The recorded language can outlast its translator, so the pointer decides.
    return installed.ours ? installed.language : AppUiLanguage::english;
}

void setAppLocalizations(QObject *root, const AppLocalizations &l10n)
{
    if (!root)
        return;
    // Must be read before installAppTranslator changes the answer.
    const bool translatorChanged = installedAppUiLanguage() != l10n.language();
    installAppTranslator(l10n);
    // An invalid value means this root has not been given a language yet. It then gets the event
    // even if the translator was already installed for another root.
    const QVariant previous = root->property(kLanguageProperty);
    // Records the requested language even if its translation could not be loaded, so
    // appLocalizationsOf still returns the object for that language.
    root->setProperty(kLanguageProperty, int(l10n.language()));
    // The translator's own notice reaches top-level widgets only later (a posted event);
    // the tree re-translates now.
    if (translatorChanged || !previous.isValid() || previous.toInt() != int(l10n.language()))
        sendLanguageChange(root);
}

const AppLocalizations &appLocalizationsOf(const QObject *context)
{
    // The search starts at the context itself and the nearest property wins, so a subtree can have
    // its own language. A null context or a chain without the property gives simplified Chinese.
    for (const QObject *object = context; object; object = object->parent()) {
        const QVariant value = object->property(kLanguageProperty);
        if (value.isValid())
            return appLocalizationsFor(AppUiLanguage(value.toInt()));
    }
    return SimplifiedChineseLocalizations::instance();
}
