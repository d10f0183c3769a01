/*
 * Checks how a language setting and the system's locales lead to one of four sets of texts, and
 * how a window passes its language on to its widgets. The choice goes from the setting to the
 * system list and then to a fallback. The installed translator is shared by the whole process,
 * while each window remembers its own language, so attaching a language to a window also has to
 * bring the translator in line. Widgets learn of it through a LanguageChange event.
 */
#include "core/AppLocalizations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

TEST(AppLocalizationsTest, LocaleForAppLanguage)
{
    // No value means that the setting names no language, as with "system", an empty string or an
    // unknown name. The match is case-sensitive, so "EN-us" gives none. Traditional Chinese is
    // fixed by its script and leaves the territory open.
    struct Case {
        const char *setting;
        std::optional<QLocale> expected;
    } cases[] = {
        {"zh", QLocale(QLocale::Chinese, QLocale::China)},
        {"zh-CN", QLocale(QLocale::Chinese, QLocale::China)},
        {"zh-Hant", QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::AnyTerritory)},
        {"ja", QLocale(QLocale::Japanese, QLocale::Japan)},
        {"en-US", QLocale(QLocale::English, QLocale::UnitedStates)},
        {"system", std::nullopt},
        {"EN-us", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localeForAppLanguage(QString::fromLatin1(c.setting)), c.expected) << c.setting;
}

TEST(AppLocalizationsTest, ResolvesOneOfFourInstances)
{
    // A setting that names a language wins over the system list; "system" and unknown settings go
    // on to the list. There unsupported entries are skipped, so fr-FR then ja gives Japanese. A
    // script beats a region: zh-Hans-HK is simplified although zh_HK is traditional. If nothing
    // matches, fr-FR alone ends at simplified Chinese, but an empty list or one with a C locale
    // ends at English.
    struct Case {
        const char *setting;
        QStringList system;
        AppUiLanguage expected;
    } cases[] = {
        {"zh-Hant", {QStringLiteral("en-US")}, AppUiLanguage::traditionalChinese},
        {"ja-JP", {}, AppUiLanguage::japanese},
        {"en", {QStringLiteral("zh-Hans-CN")}, AppUiLanguage::english},
        {"system", {QStringLiteral("zh-Hant-TW")}, AppUiLanguage::traditionalChinese},
        // Here the region says traditional Chinese when no script does.
        {"system", {QStringLiteral("zh-TW")}, AppUiLanguage::traditionalChinese},
        {"system", {QStringLiteral("zh_HK.UTF-8")}, AppUiLanguage::traditionalChinese},
        {"system", {QStringLiteral("zh-MO"), QStringLiteral("en")}, AppUiLanguage::traditionalChinese},
        {"system", {QStringLiteral("zh-Hans-HK")}, AppUiLanguage::simplifiedChinese},
        {"system", {QStringLiteral("zh-CN")}, AppUiLanguage::simplifiedChinese},
        {"system", {QStringLiteral("zh-SG")}, AppUiLanguage::simplifiedChinese},
        {"zh-CN", {QStringLiteral("zh-TW")}, AppUiLanguage::simplifiedChinese},
        {"system", {QStringLiteral("fr-FR")}, AppUiLanguage::simplifiedChinese},
        {"system", {QStringLiteral("fr-FR"), QStringLiteral("ja")}, AppUiLanguage::japanese},
        {"system", {QStringLiteral("en_GB")}, AppUiLanguage::english},
        {"unknown", {QStringLiteral("en-US")}, AppUiLanguage::english},
        // A C or POSIX locale (LANG=C.UTF-8, or unset) names no language: English.
        {"system", {QStringLiteral("C")}, AppUiLanguage::english},
        {"system", {QStringLiteral("C.UTF-8")}, AppUiLanguage::english},
        {"system", {QStringLiteral("POSIX")}, AppUiLanguage::english},
        {"system", {}, AppUiLanguage::english},
        {"system", {QStringLiteral("fr-FR"), QStringLiteral("C")}, AppUiLanguage::english},
    };
    for (const auto &c : cases)
        EXPECT_EQ(appLocalizationsForSetting(QString::fromLatin1(c.setting), c.system).language(), c.expected)
            << c.setting << " " << c.system.join(',').toStdString();

    EXPECT_TRUE(isSupportedAppLocale(QLocale(QLocale::Japanese)));
    EXPECT_FALSE(isSupportedAppLocale(QLocale(QLocale::Hebrew)));
}

TEST(AppLocalizationsTest, EachLanguageHasItsCompiledTranslation)
{
    // The translator stays installed after the test. English comes last, so that is what the loop
    // leaves behind.
    for (AppUiLanguage language : {AppUiLanguage::simplifiedChinese, AppUiLanguage::traditionalChinese,
                                   AppUiLanguage::japanese, AppUiLanguage::english}) {
        EXPECT_TRUE(installAppTranslator(appLocalizationsFor(language))) << int(language);
        EXPECT_EQ(installedAppUiLanguage(), language);
        // Qt's own texts (standard buttons) follow the same language.
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        // Two truths are compared: the text must stay "Cancel" in English and must differ from it
        // in the other three. A missing Qt translation would leave the English word and fail
        // there.
        EXPECT_EQ(cancel == QLatin1String("Cancel"), language == AppUiLanguage::english) << int(language);
    }
}

namespace {
// Counts the language changes it is told of and notes which translator was installed at that
// moment, which shows the order of the two steps.
class CountingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int languageChanges = 0;
    AppUiLanguage translatorAtChange = AppUiLanguage::english;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++languageChanges;
            translatorAtChange = installedAppUiLanguage();
        }
        // The base class still gets the event, so QWidget's own handling goes on.
        QWidget::changeEvent(event);
    }
};
} // namespace

TEST(AppLocalizationsTest, WindowsCarryTheirLanguageAndTellTheirWidgets)
{
    QWidget window;
    CountingWidget child(&window);
    // A window with no language attached gives simplified Chinese. The addresses are compared
    // because each language has one shared instance, and the child finds it through its window.
    EXPECT_EQ(&appLocalizationsOf(&child), &SimplifiedChineseLocalizations::instance());
    setAppLocalizations(&window, JapaneseLocalizations::instance());
    EXPECT_EQ(&appLocalizationsOf(&child), &JapaneseLocalizations::instance());
    const int changes = child.languageChanges;
    EXPECT_EQ(changes, 1);
    // The widgets re-translate with the new translator already in place.
    EXPECT_EQ(child.translatorAtChange, AppUiLanguage::japanese);
    // The same language with its translator still in place changes nothing, so the widgets get no
    // further event.
    setAppLocalizations(&window, JapaneseLocalizations::instance());
    EXPECT_EQ(child.languageChanges, changes);
    setAppLocalizations(&window, EnglishLocalizations::instance());
    EXPECT_EQ(child.languageChanges, changes + 1);
    EXPECT_EQ(child.translatorAtChange, AppUiLanguage::english);

    // Attaching the language again restores its translator when something else replaced it.
    setAppLocalizations(&window, JapaneseLocalizations::instance());
    // This replaces only the shared translator; the window still has Japanese attached.
    installAppTranslator(TraditionalChineseLocalizations::instance());
    // The count is taken after the replacement, so events caused by that step are left out and the
    // +1 below belongs to the next call alone.
    const int before = child.languageChanges;
    setAppLocalizations(&window, JapaneseLocalizations::instance());
    EXPECT_EQ(installedAppUiLanguage(), AppUiLanguage::japanese);
    EXPECT_EQ(child.languageChanges, before + 1);
    EXPECT_EQ(child.translatorAtChange, AppUiLanguage::japanese);
}
