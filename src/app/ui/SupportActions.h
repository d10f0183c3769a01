#pragma once
// The outward actions of the settings: links, the feedback mail, the share text, "Rate Us"
// (the legal pages are account/LegalPages.h). Addresses come from the build configuration.
#include "account/LegalPages.h"
#include "core/AppLocalizations.h"
#include "core/PackageInfo.h"

#include <QFuture>
#include <QRect>
#include <QString>
#include <QUrl>
#include <optional>

class ProviderContainer;
class QWidget;

// Where an action was started: the settings screen or the desktop settings window.
enum class SupportSurface { settingsScreen, desktop };

// Opens the address outside the app; any failure shows "Unable to open the link." for 4 s.
void openExternalLink(QWidget *context, const QString &address);

// Letters, digits and - _ . ! ~ * ' ( ) stay; everything else becomes %XX of its UTF-8 bytes.
QByteArray encodeUriComponent(const QString &text);
// The mailto address of a feedback mail in the installed translation's language.
QUrl feedbackMailUrl(const PackageInfo &package, const QString &platformVersion,
                     const QString &supportEmail = QString());
// From the settings screen the mail opens only when a mail client is there, silently otherwise;
// from the desktop window a failure shows "Unable to open the link.".
QFuture<void> sendFeedbackMail(QWidget *context, SupportSurface surface);

// The recommendation sentence, a line break and the address (the store page from the settings
// screen, the product site from the desktop window, there anchored at the row).
QString shareAppText(SupportSurface surface);
QFuture<void> shareApp(QWidget *context, SupportSurface surface, const std::optional<QRect> &anchor = std::nullopt);

// The in-app review when the store offers one, the store listing otherwise.
void onRateUs(ProviderContainer &container);
// Asks the store to open the listing; where there is no store, the store page opens in the browser.
void openStoreListingForRating(ProviderContainer &container);

// "Email us: <support address>".
QString feedbackSubtitle();
