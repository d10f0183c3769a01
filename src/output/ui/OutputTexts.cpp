/*
 * Looks up texts through a language attached to an ancestor widget. setOutputLanguage stores the
 * language and translator as dynamic properties on a root; the lookups climb from a given widget
 * to the nearest root on each call, so a new language shows only when widgets fetch their texts
 * again. The label functions map a mode or code to a source text and pass it to outputText.
 */
#include "output/ui/OutputTexts.h"

#include "settings/AppSettings.h"

#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace {
const char kLanguageProperty[] = "oratelleOutputLanguage";
const char kTranslatorProperty[] = "oratelleOutputTranslator";

// The search starts at the widget itself, so a root is its own context; a null context gives null.
const QWidget *outputRootOf(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (w->property(kLanguageProperty).isValid())
            return w;
    }
    return nullptr;
}
} // namespace

void setOutputLanguage(QWidget *root, const AppLocalizations &l10n, QTranslator *translator)
{
    // Any int makes a valid QVariant, so even a language of value 0 marks the widget as a root.
    root->setProperty(kLanguageProperty, int(l10n.language()));
    // The property holds a plain pointer without ownership, so the translator has to outlive its
    // use here. Null is allowed and leaves texts in their source wording.
    root->setProperty(kTranslatorProperty, QVariant::fromValue<QObject *>(translator));
}

const AppLocalizations &outputLanguageOf(const QWidget *context)
{
    const QWidget *root = outputRootOf(context);
    return root ? appLocalizationsFor(AppUiLanguage(root->property(kLanguageProperty).toInt()))
                : EnglishLocalizations::instance();
}

QString outputText(const QWidget *context, const char *source, const char *disambiguationContext)
{
    if (const QWidget *root = outputRootOf(context)) {
        if (auto *translator = qobject_cast<QTranslator *>(root->property(kTranslatorProperty).value<QObject *>())) {
            const QString translated = translator->translate(disambiguationContext, source);
            // QTranslator returns an empty string for a text it lacks; the source text below then
            // stands in.
            if (!translated.isEmpty())
                return translated;
        }
    }
    return QString::fromUtf8(source);
}

QString outputMirrorModeLabel(const QWidget *context, TextMirrorMode mode)
{
    switch (mode) {
    case TextMirrorMode::off:
        return outputText(context, QT_TRANSLATE_NOOP("MirrorModeLabel", "Script: normal"), "MirrorModeLabel");
    case TextMirrorMode::horizontal:
        return outputText(context, QT_TRANSLATE_NOOP("MirrorModeLabel", "Script: horizontal mirror"),
                          "MirrorModeLabel");
    case TextMirrorMode::vertical:
        return outputText(context, QT_TRANSLATE_NOOP("MirrorModeLabel", "Script: vertical mirror"), "MirrorModeLabel");
    }
    return QString();
}

QString outputSpeechLanguageLabel(const QWidget *context, const QString &code)
{
    // The settings' words for the languages, in the output window's language.
    const auto label = [context](const char *source) { return outputText(context, source, "SettingsLabels"); };
    const QString canonical = canonicalLanguageCode(code);
    if (canonical == QLatin1String("system"))
        return label(QT_TRANSLATE_NOOP("SettingsLabels", "Follow System"));
    if (canonical == QLatin1String("zh-CN"))
        return label(QT_TRANSLATE_NOOP("SettingsLabels", "Chinese"));
    if (canonical == QLatin1String("zh-Hant"))
        return label(QT_TRANSLATE_NOOP("SettingsLabels", "Traditional Chinese"));
    if (canonical == QLatin1String("en-US"))
        return label(QT_TRANSLATE_NOOP("SettingsLabels", "English"));
    if (canonical == QLatin1String("ja-JP"))
        return label(QT_TRANSLATE_NOOP("SettingsLabels", "Japanese"));
    // An unknown code comes back as it was passed in, not in its canonical spelling.
    return code;
}
