#pragma once
// The privacy policy and the terms of use on the product site, in the UI language's version.
#include "core/AppLocalizations.h"

#include <QString>
#include <QUrl>

class QObject;

enum class LegalPage { privacy, terms };

// "zh-cn", "zh-tw", "ja", "en".
QString webLanguagePath(AppUiLanguage language);
// "<site>/<language path>/privacy/" or ".../terms/"; the build's product site when none is given.
QUrl legalPageUrl(LegalPage page, AppUiLanguage language, const QString &productSite = QString());
// Opens the page for the context's UI language; shows nothing when it cannot.
void openLegalPage(const QObject *context, LegalPage page);
