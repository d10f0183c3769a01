// The desktop home's account slot: signing in from the sidebar through the login page, the
// sync status and "Sync now", the account and settings entries, the collapsed sidebar.
#include "account/AuthProviders.h"
#include "account/BackendClient.h"
#include "account/QtHttpClient.h"
#include "account/ui/LoginScreen.h"
#include "app/ui/DesktopHomeShell.h"
#include "app/ui/HomePage.h"
#include "core/AppLocalizations.h"
#include "core/SharedPreferencesProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/DatabaseMaintenance.h"
#include "library/DatabaseService.h"
#include "library/ScriptProviders.h"
#include "library/SyncRequester.h"
#include "settings/SettingsStore.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"
#include "support/backend/TestAuthServer.h"
#include "support/backend/TestBackend.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
struct CountingSync final : SyncRequester {
    QFuture<void> sync(bool force) override
    {
        forced.append(force);
        return QtFuture::makeReadyFuture();
    }
    QList<bool> forced;
};

struct AccountHome {
    TestBackend backend;
    TestAuthServer auth{backend};
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = std::make_shared<PreferencesStore>(dir.filePath(u"prefs.json"_s));
    DatabaseService service{[this] {
        DatabaseService::Options options;
        options.documentsDirectory = dir.filePath(u"Documents"_s);
        options.database.busyTimeoutMs = 0;
        return options;
    }()};
    std::shared_ptr<CountingSync> sync = std::make_shared<CountingSync>();
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    Navigator *navigator = nullptr;
    DesktopHomeScreen *home = nullptr;

    AccountHome()
    {
        backend.listen(QHostAddress(u"127.0.0.1"_s));
        auth.addUser(u"ada@example.com"_s, u"secret1"_s);
        client = std::make_shared<BackendClient>(
            backend.url(), u"anon-key"_s,
            std::make_shared<QtHttpClient>(8000, QList<QSslCertificate>{TestCertificates::instance().caCertificate}));
        prefs->setBool(QLatin1String(defaultScriptsFlagKey), true);
        service.openDatabase(prefs);
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(prefs),
            databaseServiceProvider.overrideWithValue(&service),
            syncControllerProvider.overrideWithValue(std::shared_ptr<SyncRequester>(sync)),
            analyticsServiceProvider.overrideWithValue(std::make_shared<AnalyticsService>(nullptr)),
            backendClientProvider.overrideWithValue(client),
            avatarCacheProvider.overrideWithValue(std::make_shared<AvatarCache>(dir.path())),
        });
        setAppLocalizations(&window, EnglishLocalizations::instance());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        home = new DesktopHomeScreen(*container);
        navigator->push(home, u"/"_s);
        window.resize(1000, 700);
        window.show();
    }
    ~AccountHome() { delete window.layout(); }

    QWidget *slot() const { return home->shell()->accountSlot(); }
    template<class T = QWidget>
    T *inSlot(const QString &key) const
    {
        return slot()->findChild<T *>(key);
    }
    QString statusLabel() const
    {
        auto *label = inSlot<QLabel>(u"desktop-sync-status-label"_s);
        return label ? label->text() : QString();
    }
    void saveShot(QWidget *widget, const QString &name) { saveScreenshot(widget, name); }
};
} // namespace

TEST(HomeAccountPanelTest, SignInFromTheSidebarThenSyncNowAndTheAccountEntry)
{
    if (!TestCertificates::instance().isValid())
        GTEST_FAIL() << TestCertificates::instance().error.toStdString();
    AccountHome h;
    EXPECT_EQ(h.statusLabel(), "Not signed in");
    auto *signIn = h.inSlot<QPushButton>(u"desktop-sign-in"_s);
    ASSERT_TRUE(signIn);
    QTest::mouseClick(signIn, Qt::LeftButton);
    auto *login = qobject_cast<LoginScreen *>(h.navigator->topPage());
    ASSERT_TRUE(login) << "the login page is pushed over the home";
    QTest::keyClicks(login->emailField(), "ada@example.com");
    QTest::keyClicks(login->passwordField(), "secret1");
    QTest::mouseClick(login->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.navigator->topPage() == h.home; })) << "popped after the sign-in";
    EXPECT_EQ(h.navigator->messageAreaOf(h.home)->currentText(), "Signed in successfully");
    ASSERT_TRUE(waitUntil([&] { return h.inSlot(u"desktop-account-row"_s) != nullptr; }));
    EXPECT_EQ(h.statusLabel(), "Sync disabled");
    EXPECT_FALSE(h.inSlot(u"desktop-sync-now"_s)) << "no sync button while cloud sync is off";

    h.container->notifier(settingsProvider)->setCloudSyncEnabled(true);
    EXPECT_EQ(h.statusLabel(), "Not synced yet") << "no run has succeeded yet";
    auto *syncNow = h.inSlot<QPushButton>(u"desktop-sync-now"_s);
    ASSERT_TRUE(syncNow);
    EXPECT_EQ(syncNow->text(), "Sync now");
    ASSERT_TRUE(waitUntil([&] { return syncNow->isVisible(); }));
    h.saveShot(h.home->shell()->sidebar(), u"home-sidebar-account.png"_s);
    QTest::mouseClick(syncNow, Qt::LeftButton);
    EXPECT_EQ(h.sync->forced, QList<bool>{true});

    QTest::mouseClick(h.inSlot(u"desktop-account-row"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.home->section() == DesktopSection::settings; }));
    // The settings' Account section holds the account rows.
    auto *title = h.window.findChild<QLabel *>(u"settings-account-row-title"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "ada@example.com");
    EXPECT_TRUE(waitUntil([&] { return title->isVisible(); }));
    EXPECT_TRUE(h.window.findChild<QWidget *>(u"settings-account-sign-out"_s));
    h.saveShot(&h.window, u"settings-account-section.png"_s);
}

TEST(HomeAccountPanelTest, TheCollapsedSidebarShowsTheCompactPanel)
{
    AccountHome h;
    h.home->shell()->setSidebarCollapsed(true);
    auto *gear = h.inSlot<QToolButton>(u"desktop-settings-gear"_s);
    ASSERT_TRUE(gear) << "the compact panel has the settings button";
    EXPECT_TRUE(h.inSlot<QToolButton>(u"desktop-sign-in"_s));
    QTest::mouseClick(gear, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.home->section() == DesktopSection::settings; }));
    h.home->switchDesktopSection(DesktopSection::scripts);
    h.home->shell()->setSidebarCollapsed(false);
    EXPECT_FALSE(h.inSlot(u"desktop-settings-gear"_s)) << "expanded again";
    EXPECT_TRUE(h.inSlot<QPushButton>(u"desktop-sign-in"_s));
}
