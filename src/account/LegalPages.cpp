/*
 * Builds the address of a legal page from the site, a language path and the page kind, and opens
 * it in the context's UI language. openLegalPage goes through legalPageUrl, which takes its
 * language part from webLanguagePath.
 */
#include "account/LegalPages.h"

#include "core/BuildConfig.h"
#include "core/UrlLauncher.h"

QString webLanguagePath(AppUiLanguage language)
{
    switch (language) {
    case AppUiLanguage::simplifiedChinese:
        return QStringLiteral("zh-cn");
    case AppUiLanguage::traditionalChinese:
        return QStringLiteral("zh-tw");
    case AppUiLanguage::japanese:
        return QStringLiteral("ja");
    case AppUiLanguage::english:
        break;
    }
    // English leaves the switch to end here, as does a value outside the enum, so the path is
    // never empty.
    return QStringLiteral("en");
}

QUrl legalPageUrl(LegalPage page, AppUiLanguage language, const QString &productSite)
{
    QString site = productSite.isEmpty() ? QString::fromUtf8(buildconfig::productSite) : productSite;
    // All trailing slashes go, so "site//" and "site" both give "site/ja/terms/" for the Japanese
    // terms.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    const QString kind = page == LegalPage::privacy ? QStringLiteral("privacy") : QStringLiteral("terms");
    return QUrl(site + QLatin1Char('/') + webLanguagePath(language) + QLatin1Char('/') + kind + QLatin1Char('/'));
}

void openLegalPage(const QObject *context, LegalPage page)
{
    const QUrl url = legalPageUrl(page, appLocalizationsOf(context).language());
    try {
        urlLauncherFor(context)->launch(url);
    } catch (...) {
        // Nothing to tell: the page simply does not open.
    }
}
