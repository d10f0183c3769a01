/*
 * Builds the app's start-up steps and runs them as a chain of callbacks. The runner hands each
 * step a continuation that works once and starts the next index, so a step may finish at once or
 * later. The shared step list lives on in that continuation until the chain ends. A required
 * failure ends the chain with its error, while success or an optional failure moves it on.
 */
#include "app/StartupSteps.h"

#include "account/BackendClient.h"
#include "account/BackendConfig.h"
#include "account/FallbackHostClient.h"
#include "account/KeychainSecretStore.h"
#include "core/LinkService.h"
#include "teleprompter/session/ScreenSaverKeepAwake.h"

#include <QUrl>
#include <memory>

using namespace std::chrono_literals;

std::function<void()> releaseKeepAwake = [] { screenSaverKeepAwake().releaseNow(); };

namespace {

// A throw from work skips done(nullptr) and reaches runFrom, which turns it into the step's error.
StartupStep syncStep(const QString &name, std::function<void()> work, bool optional = false)
{
    return StartupStep{name,
                       [work = std::move(work)](StartupStepDone done) {
                           work();
                           done(nullptr);
                       },
                       optional};
}

void runFrom(std::shared_ptr<QList<StartupStep>> steps, qsizetype index, StartupStepDone done)
{
    if (index >= steps->size()) {
        done(nullptr);
        return;
    }
    const StartupStep &step = (*steps)[index];
    const bool optional = step.optional;
    // Shared, because std::function copies the continuation and all copies must see the first
    // call. It also covers a step that calls done and then throws: the second call, from the catch
    // block, is ignored.
    auto called = std::make_shared<bool>(false);
    auto next = [steps, index, done, optional, called](std::exception_ptr error) {
        if (*called)
            return;
        *called = true;
        if (error && !optional) {
            done(error);
            return;
        }
        // A step that finishes at once starts the next one inside its own call, so the stack grows
        // with the number of such steps in a row.
        runFrom(steps, index + 1, done);
    };
    try {
        step.run(next);
    } catch (...) {
        next(std::current_exception());
    }
}

} // namespace

StartupStep keepAwakeOffStep()
{
    // Goes through a lambda so that releaseKeepAwake is looked up when the step runs; a function
    // assigned to it before then is the one called.
    return syncStep(
        QStringLiteral("keepAwakeOff"), [] { releaseKeepAwake(); }, true);
}

StartupStep validateBackendUrlStep()
{
    return syncStep(QStringLiteral("validateBackendUrl"), [] { validateBackendUrl(); });
}

StartupStep initBackendClientStep()
{
    return syncStep(QStringLiteral("initBackendClient"), [] {
        const QUrl url(backendUrl());
        std::shared_ptr<HttpClient> httpClient;
        if (const auto fallback = fallbackApiHost())
            httpClient = std::make_shared<FallbackHostClient>(url.host(), *fallback, 600s, createBackendHttpClient());
        else
            httpClient = createBackendHttpClient();
        initializeBackendClient(url, backendAnonKey(), std::move(httpClient), std::make_shared<KeychainSecretStore>());
        // The stored session comes back in the background; start-up does not wait for the keyring.
        backendClient().auth().initialize();
    });
}

// Links of the account e-mails (sign-up confirmation, password recovery) go to
// the backend client's auth, the launching link once and later ones as they come.
static void routeAuthLinks(LinkService &service)
{
    static bool routed = false;
    // Steps may run again on Retry. The flag keeps the launching link from being handled twice and
    // later links from being connected twice.
    if (std::exchange(routed, true))
        return;
    const auto handle = [](const QUrl &link) {
        if (isBackendClientInitialized())
            backendClient().auth().handleLink(link);
    };
    try {
        if (const auto link = service.source().initialLink())
            handle(*link);
    } catch (...) {
        // The platform could not tell; later links still arrive.
    }
    QObject::connect(&service.source(), &DeepLinkSource::linkReceived, &service.source(), handle);
}

StartupStep initLinkServiceStep()
{
    return StartupStep{QStringLiteral("initLinkService"),
                       [](StartupStepDone done) {
                           initLinkService(LinkService::instance());
                           routeAuthLinks(LinkService::instance());
                           done(nullptr);
                       },
                       false};
}

QList<StartupStep> defaultStartupSteps(StartupStep openDatabase)
{
    // The order matters: the URL is checked before the client is built from it, and links come
    // last because their handler drops a link while the backend client is not initialised.
    return {keepAwakeOffStep(), std::move(openDatabase), validateBackendUrlStep(), initBackendClientStep(),
            initLinkServiceStep()};
}

void runStartupSteps(QList<StartupStep> steps, StartupStepDone done)
{
    runFrom(std::make_shared<QList<StartupStep>>(std::move(steps)), 0, std::move(done));
}
