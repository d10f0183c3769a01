// The Speech, Cloud Sync and About sections of the desktop settings window.
#include "PageHarness.h"
#include "support/account/AccountTestSupport.h"

#include "account/AuthProviders.h"
#include "account/BackendClient.h"
#include "account/ui/CloudSyncSettingsBlock.h"
#include "app/ui/AboutSettingsBlock.h"
#include "app/ui/AppSettingsBlocks.h"
#include "core/BuildConfig.h"
#include "core/SharedPreferencesProvider.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsBlocks.h"
#include "settings/ui/SettingsDropdownRow.h"
#include "settings/ui/SettingsGroup.h"
#include "settings/ui/SettingsScreenRows.h"
#include "settings/ui/SettingsSwitchRow.h"
#include "speech/session/SpeechProvider.h"
#include "speech/ui/SpeechSettingsBlock.h"

#include "support/FutureWaiting.h"
#include <QComboBox>
#include <QTemporaryDir>

namespace {

// Stands in for the signed-in user: withBase makes currentUserProvider watch it, so signIn can
// change the user while a block is on screen. It starts signed out.
const StateProvider<std::optional<AuthUser>> blockUserProvider([](ProviderRef &) { return std::optional<AuthUser>(); },
                                                               "blockUserProvider");

// Shows one settings block on the harness page. The member order matters: prefs takes its path
// from dir, and harness is built from overrides that contain prefs. Destruction runs the other
// way, so the temporary directory goes last.
struct BlockHarness {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = std::make_shared<PreferencesStore>(dir.filePath("prefs.json"));
    PageHarness harness;
    QWidget *block = nullptr;

    BlockHarness(SettingsSection section, const AppLocalizations &language = EnglishLocalizations::instance(),
                 std::vector<ProviderOverride> more = {})
        : harness(withBase(std::move(more)), language)
    {
        // Has to run before buildSettingsBlock looks up the section. It runs again for every
        // harness, so repeated registration in one process must do no harm.
        registerAppSettingsBlocks();
        auto *layout = new QVBoxLayout(harness.page);
        block = buildSettingsBlock(section, SettingsBlockContext{*harness.container, harness.page, harness.messages()});
        layout->addWidget(block);
        layout->addStretch();
        drainEvents();
    }
    // Called while harness is still being constructed, so it may use only members declared before
    // harness, here prefs.
    std::vector<ProviderOverride> withBase(std::vector<ProviderOverride> more)
    {
        more.push_back(sharedPreferencesProvider.overrideWithValue(prefs));
        // Watching rather than reading makes the current user recompute each time signIn updates
        // blockUserProvider.
        more.push_back(currentUserProvider.overrideWith([](ProviderRef &ref) { return ref.watch(blockUserProvider); }));
        return more;
    }
    ProviderContainer &container() { return *harness.container; }
    AppSettings settings() { return container().read(settingsProvider); }
    SettingsNotifier &notifier() { return *container().notifier(settingsProvider); }
    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return block->findChild<T *>(key);
    }
    // Clicks near the top left corner, not at the centre that QTest takes by default.
    void click(const QString &key) { QTest::mouseClick(find(key), Qt::LeftButton, {}, QPoint(12, 12)); }
    void signIn(bool on)
    {
        container().notifier(blockUserProvider)->update([on](const std::optional<AuthUser> &) {
            return on ? std::optional<AuthUser>(AuthUser{"u1", QStringLiteral("a@example.com")}) : std::nullopt;
        });
    }
};

} // namespace

TEST(SettingsScreenDesktopSections, EverySectionGetsTheBlockOfItsArea)
{
    const struct {
        SettingsSection section;
        const char *key;
    } cases[] = {
        {SettingsSection::account, "settings-account-rows"},
        {SettingsSection::appearance, "settings-appearance-block"},
        {SettingsSection::typography, "settings-typography-block"},
        {SettingsSection::prompter, "settings-prompter-block"},
        {SettingsSection::speech, "settings-speech-block"},
        {SettingsSection::shortcuts, "settings-shortcuts-section"},
        {SettingsSection::sync, "settings-sync-block"},
        {SettingsSection::about, "settings-about-block"},
    };
    // Adding a section without a row in the table stops the build here.
    static_assert(std::size(cases) == allSettingsSections.size());
    // Each section gets a fresh window, container and preferences file, so nothing carries over
    // from one block to the next.
    for (const auto &c : cases) {
        BlockHarness h(c.section);
        ASSERT_NE(h.block, nullptr) << settingsSectionName(c.section).toStdString();
        EXPECT_EQ(h.block->objectName(), QLatin1String(c.key));
    }
}

TEST(SettingsScreenDesktopSections, SpeechStoresCodesAndResetsAListeningSession)
{
    BlockHarness h(SettingsSection::speech);
    auto *combo = h.find<QComboBox>("settings-speech-language");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 4);
    // Picks by the visible English text, while the store receives a code: "Japanese" becomes ja-JP
    // and "Auto" becomes system. In Qt, setCurrentIndex does not emit activated, hence the
    // explicit emit.
    const auto pick = [combo](const QString &text) {
        combo->setCurrentIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex()); // as a pick from the list does
    };
    pick("Japanese");
    EXPECT_EQ(h.settings().speechLanguage, QStringLiteral("ja-JP"));
    pick("Auto");
    EXPECT_EQ(h.settings().speechLanguage, QStringLiteral("system"));
    // The combo also follows changes made outside it. A code that has no entry, such as fr, leaves
    // nothing selected, which Qt reports as index -1.
    h.notifier().setSpeechLanguage("fr");
    EXPECT_EQ(combo->currentIndex(), -1);

    EXPECT_EQ(h.find<SettingsGroup>("settings-speech-audio-processing-group")->title(),
              QStringLiteral("Advanced Audio Processing"));
    // Reading the provider creates it, so that something is there to react to the switches. The
    // listening state is then set by hand, without a recognizer or a microphone.
    h.container().read(speechProvider);
    h.container().notifier(speechRecognitionStateProvider)->update([](SpeechRecognitionState) {
        return SpeechRecognitionState::listening;
    });
    h.click("settings-speech-echo-cancellation");
    EXPECT_TRUE(h.settings().sherpaEchoCancelEnabled);
    // Changing an audio option ended the listening state that was set above.
    EXPECT_EQ(h.container().read(speechRecognitionStateProvider), SpeechRecognitionState::idle);
    h.click("settings-speech-noise-suppression");
    h.click("settings-speech-automatic-gain");
    EXPECT_TRUE(h.settings().sherpaNoiseSuppressEnabled && h.settings().sherpaAutoGainEnabled);
    // The events are drained after the resize so that the picture shows the new layout.
    h.harness.window.resize(700, 560);
    drainEvents();
    PageHarness::saveShot(&h.harness.window, "settings-speech-block-en.png");
}

TEST(SettingsScreenDesktopSections, CloudSyncNeedsConsentAndDeletingNeedsAUser)
{
    BlockHarness h(SettingsSection::sync, JapaneseLocalizations::instance());
    // isHidden tells whether the row itself was hidden, whatever its parents do; isVisible would
    // also depend on the window being shown.
    EXPECT_TRUE(h.find("settings-sync-delete-cloud-data")->isHidden());
    h.signIn(true);
    h.click("settings-sync-cloud-sync");
    QDialog *consent = PageHarness::dialog("settings-cloud-sync-consent");
    ASSERT_NE(consent, nullptr);
    PageHarness::click(consent, "settings-cloud-sync-consent-cancel");
    // Opening the consent dialog does not turn sync on, and neither does cancelling it.
    EXPECT_FALSE(h.settings().cloudSyncEnabled);
    h.click("settings-sync-cloud-sync");
    // Reading the policy is not consent either: the page opens in the language of the texts, here
    // under /ja/, and the setting stays off.
    PageHarness::click(PageHarness::dialog("settings-cloud-sync-consent"), "settings-cloud-sync-consent-policy");
    EXPECT_EQ(h.harness.launcher->launched.last().path(), QStringLiteral("/ja/privacy/"));
    EXPECT_FALSE(h.settings().cloudSyncEnabled);

    // Setting it through the notifier skips the dialog. From here the delete row is checked
    // against both of its conditions: sync on with a user shows it, sync on without a user hides
    // it, and sync off with a user hides it.
    h.notifier().setCloudSyncEnabled(true);
    EXPECT_FALSE(h.find("settings-sync-delete-cloud-data")->isHidden());
    h.signIn(false);
    EXPECT_TRUE(h.find("settings-sync-delete-cloud-data")->isHidden());
    h.signIn(true);
    h.click("settings-sync-cloud-sync"); // off: at once, no dialog
    EXPECT_FALSE(h.settings().cloudSyncEnabled);
    EXPECT_EQ(PageHarness::dialog("settings-cloud-sync-consent"), nullptr);
    EXPECT_TRUE(h.find("settings-sync-delete-cloud-data")->isHidden());

    h.notifier().setCloudSyncEnabled(true);
    h.click("settings-sync-delete-cloud-data");
    QDialog *confirm = PageHarness::dialog("settings-delete-cloud-data-dialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("クラウドデータを削除"));
    // Cancelling the deletion must leave sync switched on.
    PageHarness::click(confirm, "settings-delete-cloud-data-cancel");
    EXPECT_TRUE(h.settings().cloudSyncEnabled);
}

TEST(SettingsScreenDesktopSections, AboutListsItsRowsAndTheDangerZoneOnlyWhileSignedIn)
{
    // Points the backend at a local port where no server is expected, so the update check near the
    // end fails without needing the internet.
    auto unreachable = std::make_shared<BackendClient>(QUrl("https://127.0.0.1:1"), "anon", trustingClient(2000));
    BlockHarness h(SettingsSection::about, TraditionalChineseLocalizations::instance(),
                   {backendClientProvider.overrideWithValue(unreachable)});
    for (const QString key : {"settings-about-check-updates", "settings-about-data-lists", "settings-about-feedback",
                              "settings-about-share", "settings-about-privacy-policy", "settings-about-terms"})
        EXPECT_NE(h.find(key), nullptr) << key.toStdString();
    EXPECT_EQ(h.find<SettingsNavigationRow>("settings-about-feedback")->subtitleText(),
              QStringLiteral("發郵件給我們: ") + QString::fromUtf8(buildconfig::supportEmail));
    // The group is built even when signed out and only hidden, so find returns it in both states.
    EXPECT_TRUE(h.find("settings-about-danger-zone-group")->isHidden());
    h.signIn(true);
    EXPECT_FALSE(h.find("settings-about-danger-zone-group")->isHidden());
    h.signIn(false);
    EXPECT_TRUE(h.find("settings-about-danger-zone-group")->isHidden());

    // The language part of the link comes from the texts given to the harness: Traditional Chinese
    // gives zh-tw.
    h.click("settings-about-privacy-policy");
    EXPECT_EQ(h.harness.launcher->launched.last().toString(),
              QString::fromUtf8(buildconfig::productSite) + "/zh-tw/privacy/");

    h.click("settings-about-check-updates");
    // The failure arrives asynchronously, so the test waits for a message first and compares its
    // text afterwards.
    EXPECT_TRUE(waitUntil([&] { return !h.harness.message().isEmpty(); }));
    EXPECT_EQ(h.harness.message(), QStringLiteral("網路不可用，請檢查連線後重試"));

    h.harness.window.resize(700, 900);
    drainEvents();
    PageHarness::saveShot(&h.harness.window, "settings-about-block-zh-tw.png");
    h.click("settings-about-data-lists");
    // The row pushes a page onto the same navigator, and topName gives the name it was pushed
    // under.
    EXPECT_EQ(h.harness.navigator->topName(), QStringLiteral("personal_information"));
}
