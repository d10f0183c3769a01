#pragma once
// The UI language of a screen. There are exactly four instances, one per UI language; they hold
// no texts: a screen writes its four texts itself and picks one by the instance in effect.
//
//   const AppLocalizations &l10n = appLocalizationsOf(this);
//   label->setText(l10n.pick(u"保存", u"儲存", u"保存", u"Save"));
//
// The root window attaches the instance with setAppLocalizations(window, ...); that also sends
// QEvent::LanguageChange to every widget below it, so screens re-pick their texts in changeEvent.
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

    // One of four texts: simplified Chinese, traditional Chinese, Japanese, and English for anything else.
    QString pick(const QString &simplifiedChinese, const QString &traditionalChinese, const QString &japanese,
                 const QString &english) const;
    // The same, with one text shared by both Chinese variants.
    QString pick(const QString &chinese, const QString &japanese, const QString &english) const
    {
        return pick(chinese, chinese, japanese, english);
    }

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

// Free-function form of AppLocalizations::pick.
inline QString pickText(const AppLocalizations &l10n, const QString &simplifiedChinese,
                        const QString &traditionalChinese, const QString &japanese, const QString &english)
{
    return l10n.pick(simplifiedChinese, traditionalChinese, japanese, english);
}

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
// supported. A language match is enough, except that Chinese with script Hant stays traditional.
// With no match at all, simplified Chinese.
QLocale resolveAppLocale(const std::optional<QLocale> &explicitLocale, const QStringList &preferredLanguages);

// The instance for a `language` setting value on this system.
const AppLocalizations &appLocalizationsForSetting(const QString &appLanguage,
                                                   const QStringList &preferredLanguages);

// Attaches the UI language to a window (or any object tree) and tells its widgets with
// QEvent::LanguageChange when it changed.
void setAppLocalizations(QObject *root, const AppLocalizations &l10n);
// The instance attached to context or its nearest ancestor; simplified Chinese when none is.
const AppLocalizations &appLocalizationsOf(const QObject *context);
