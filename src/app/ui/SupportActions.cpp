/*
 * Carries out the support actions: opening links, mailing feedback, sharing the app and rating it.
 * Feedback and sharing take a surface that chooses between desktop and other behaviour, while the
 * rating functions need just the container. Links and mail go out through a UrlLauncher, and
 * sharing goes through the share sheet. Addresses and the store id come from the build
 * configuration.
 */
#include "app/ui/SupportActions.h"

#include "app/review/StoreReviewClient.h"
#include "core/AsyncSupport.h"
#include "core/BuildConfig.h"
#include "core/Providers.h"
#include "core/UrlLauncher.h"
#include "core/ui/MessageArea.h"
#include "library/documents/ShareSheet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>

namespace {
QString supportText(const char *source)
{
    return QCoreApplication::translate("SupportActions", source);
}

QString configured(const QString &value, const char *fallback)
{
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

const char *const productName = "Oratelle";
} // namespace

// Bad addresses, refused launches and exceptions all end in the same message, shown if the context
// has a message area that still exists. An address without a scheme counts as bad.
void openExternalLink(QWidget *context, const QString &address)
{
    const QPointer<MessageArea> area = MessageArea::of(context);
    bool opened = false;
    try {
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            const std::shared_ptr<UrlLauncher> launcher = urlLauncherFor(context);
            // The launch is tried only if the launcher says it can handle the address.
            opened = launcher->canLaunch(url) && launcher->launch(url);
        }
    } catch (...) {
        opened = false;
    }
    if (!opened && area)
        area->showMessage(supportText(QT_TRANSLATE_NOOP("SupportActions", "Unable to open the link.")));
}

// Escapes as JavaScript's encodeURIComponent does, which leaves these five marks alone besides
// letters, digits and "-._~". For example, "a b&c" becomes "a%20b%26c".
QByteArray encodeUriComponent(const QString &value)
{
    return QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'()"));
}

QUrl feedbackMailUrl(const PackageInfo &package, const QString &platformVersion, const QString &supportEmail)
{
    const QString subject =
        QLatin1Char('[') + QLatin1String(productName) + supportText(QT_TRANSLATE_NOOP("SupportActions", "] Feedback"));
    const QString body = QStringLiteral("\n\n---\n") + supportText(QT_TRANSLATE_NOOP("SupportActions", "App Version")) +
                         QStringLiteral(": ") + package.version + QStringLiteral(" (") + package.buildNumber +
                         QStringLiteral(")\n") + supportText(QT_TRANSLATE_NOOP("SupportActions", "Platform")) +
                         QStringLiteral(": linux ") + platformVersion;
    // Subject and body are encoded separately, so an ampersand or line break in a translation
    // cannot split the query. With the untranslated text the subject becomes
    // "%5BOratelle%5D%20Feedback". An empty supportEmail falls back to the configured one.
    const QByteArray address = "mailto:" + configured(supportEmail, buildconfig::supportEmail).toUtf8() +
                               "?subject=" + encodeUriComponent(subject) + "&body=" + encodeUriComponent(body);
    // The text is already percent-encoded, so it is parsed as such; the strict mode gives an
    // invalid URL instead of a repaired one.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QFuture<void> sendFeedbackMail(QWidget *context, SupportSurface surface)
{
    const QPointer<QWidget> mounted(context);
    ProviderContainer *container = providerContainerOf(context);
    const PackageInfo package = container ? container->read(packageInfoProvider) : buildPackageInfo();
    if (!mounted)
        return readyFuture();
    const QUrl url = feedbackMailUrl(package, QSysInfo::prettyProductName());
    // On the desktop a failed launch shows a message through openExternalLink; on the other
    // surface it passes silently.
    if (surface == SupportSurface::desktop) {
        openExternalLink(mounted, QString::fromUtf8(url.toEncoded()));
        return readyFuture();
    }
    const std::shared_ptr<UrlLauncher> launcher = urlLauncherFor(context);
    if (launcher->canLaunch(url))
        launcher->launch(url);
    return readyFuture();
}

QString shareAppText(SupportSurface surface)
{
    const QString address = surface == SupportSurface::desktop ? QString::fromUtf8(buildconfig::productSite)
                                                               : QString::fromUtf8(buildconfig::storePageUrl);
    return supportText(QT_TRANSLATE_NOOP("SupportActions",
                                         "Check out Oratelle - an amazing teleprompter app for content creators!")) +
           QLatin1Char('\n') + address;
}

QFuture<void> shareApp(QWidget *context, SupportSurface surface, const std::optional<QRect> &anchor)
{
    ProviderContainer *container = providerContainerOf(context);
    if (!container)
        return readyFuture();
    // The anchor counts on the desktop alone; otherwise, or when none is given, the origin is an
    // empty rectangle.
    const QRect origin = surface == SupportSurface::desktop ? anchor.value_or(QRect()) : QRect();
    // The sheet's result (shared, dismissed, failed) does not matter here.
    QFuture<void> shared = shareExportText(*container, shareAppText(surface), origin, QLatin1String(productName),
                                           QStringLiteral("Oratelle.txt"));
    // Turns a failure derived from std::exception into a normal finish, so callers need not handle
    // it.
    return shared.onFailed([](const std::exception &) {});
}

void openStoreListingForRating(ProviderContainer &container)
{
    const QString appId = QString::fromUtf8(buildconfig::storeAppId);
    // The store client gets the first try; the store's web page is opened when it returns false.
    if (container.read(storeReviewClientProvider)->openStoreListing(appId))
        return;
    container.read(urlLauncherProvider)->launch(QUrl(QString::fromUtf8(buildconfig::storePageUrl)));
}

void onRateUs(ProviderContainer &container)
{
    const std::shared_ptr<StoreReviewClient> review = container.read(storeReviewClientProvider);
    // When a review can be requested, the store listing is not opened as well; the listing is the
    // fallback.
    if (review->isAvailable()) {
        review->requestReview();
        return;
    }
    openStoreListingForRating(container);
}

QString feedbackSubtitle()
{
    return supportText(QT_TRANSLATE_NOOP("SupportActions", "Email us: ")) +
           QString::fromUtf8(buildconfig::supportEmail);
}
