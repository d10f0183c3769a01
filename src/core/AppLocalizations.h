#pragma once
// The UI language of a screen. There are exactly four instances, one per UI language; they hold
// no texts. Texts are English in the code, through tr() (or QCoreApplication::translate with a
// context), and translated by Qt's translator from translations/oratelle_<lang>.ts:
//
//   void MyScreen::retranslateUi() { saveButton->setText(tr("Save")); }
//   void MyScreen::changeEvent(QEvent *event)
//   {
//       if (event->type() == QEvent::LanguageChange)
//           retranslateUi();
//       QWidget::changeEvent(event);
//   }
//
// The root window attaches the instance with setAppLocalizations(window, ...); that installs the
// language's translator and sends QEvent::LanguageChange to every widget below it at once.
// appLocalizationsOf(widget) gives the language and locale in effect (for dates and numbers).
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

class QObject;

enum class AppUiLanguage { simplifiedChinese, traditionalChinese, japanese, english };

class AppLocalizations
{
public:
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;
    virtual ~AppLocalizations() = default;

    AppUiLanguage language() const { return m_language; }
    // The locale this instance stands for (zh_CN, zh_Hant, ja_JP, en_US).
    QLocale locale() const;

    // The name of the compiled translation ("oratelle_zh_CN", "oratelle_zh_TW", "oratelle_ja"), empty
    // for English, the language of the source texts.
    QString translationName() const;

    bool operator==(const AppLocalizations &other) const { return this == &other; }

protected:
    explicit AppLocalizations(AppUiLanguage language) : m_language(language) {}

private:
    AppUiLanguage m_language;
};

class SimplifiedChineseLocalizations final : public AppLocalizations
{
public:
    static const SimplifiedChineseLocalizations &instance();

private:
    SimplifiedChineseLocalizations() : AppLocalizations(AppUiLanguage::simplifiedChinese) {}
};

class TraditionalChineseLocalizations final : public AppLocalizations
{
public:
    static const TraditionalChineseLocalizations &instance();

private:
    TraditionalChineseLocalizations() : AppLocalizations(AppUiLanguage::traditionalChinese) {}
};

class JapaneseLocalizations final : public AppLocalizations
{
public:
    static const JapaneseLocalizations &instance();

private:
    JapaneseLocalizations() : AppLocalizations(AppUiLanguage::japanese) {}
};

class EnglishLocalizations final : public AppLocalizations
{
public:
    static const EnglishLocalizations &instance();

private:
    EnglishLocalizations() : AppLocalizations(AppUiLanguage::english) {}
};

const AppLocalizations &appLocalizationsFor(AppUiLanguage language);

// Language codes of `language` setting: "zh"/"zh-CN" -> zh_CN, "zh-Hant" -> zh_Hant, "ja"/"ja-JP" -> ja_JP,
// "en"/"en-US" -> en_US; anything else (including "system") -> none. Exact, case-sensitive.
std::optional<QLocale> localeForAppLanguage(const QString &appLanguage);

// Whether the locale's language (deprecated subtags such as "iw" read as "he") is en, ja or zh.
bool isSupportedAppLocale(const QLocale &locale);
// zh + Hant -> traditional Chinese; en; ja; other zh -> simplified Chinese. Unsupported
// locales give simplified Chinese, the first supported locale.
const AppLocalizations &lookupAppLocalizations(const QLocale &locale);

// Picks the UI locale: with an explicit locale, its best supported match; otherwise the first of
// the system's preferred languages (BCP 47 names, e.g. QLocale::system().uiLanguages()) that is
// supported. A language match is enough, except that Chinese with script Hant stays traditional,
// as does Chinese of Taiwan, Hong Kong or Macau without a script (zh_TW.UTF-8, zh-HK).
// With no match at all, simplified Chinese.
QLocale resolveAppLocale(const std::optional<QLocale> &explicitLocale, const QStringList &preferredLanguages);

// The instance for a `language` setting value on this system.
const AppLocalizations &appLocalizationsForSetting(const QString &appLanguage, const QStringList &preferredLanguages);

// Attaches the UI language to a window (or any object tree), installs its translator into the
// application and tells the tree's widgets with QEvent::LanguageChange when it changed.
void setAppLocalizations(QObject *root, const AppLocalizations &l10n);
// Makes l10n's translations (ours, and Qt's own for its standard dialogs where installed) the
// application's; English removes them. Returns false when our translation could not be loaded.
bool installAppTranslator(const AppLocalizations &l10n);
// The language whose translator is installed; English when none is.
AppUiLanguage installedAppUiLanguage();
// The instance attached to context or its nearest ancestor; simplified Chinese when none is.
const AppLocalizations &appLocalizationsOf(const QObject *context);
