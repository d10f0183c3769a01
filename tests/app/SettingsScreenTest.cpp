// The settings screen: rows follow the settings, the signed-in user and the script's language;
// each row and dialog changes its setting; the layout drops "Terms of Use" above 720 px.
#include "PageHarness.h"

#include "account/AuthProviders.h"
#include "app/ui/SettingsScreen.h"
#include "app/ui/SettingsScreenParts.h"
#include "core/PackageInfo.h"
#include "core/SharedPreferencesProvider.h"
#include "recording/ui/RecentRecordingsSection.h"
#include "settings/SettingsLabels.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsScreenRows.h"
#include "settings/ui/SettingsSwitchRow.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/PrompterSettingsOpener.h"

#include "support/FutureWaiting.h"
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Signed-in user of these tests, empty at first. currentUserProvider watches it, so signIn reaches
// a screen that is already open.
const StateProvider<std::optional<AuthUser>> testUserProvider([](ProviderRef &) { return std::optional<AuthUser>(); },
                                                              "testUserProvider");
// Language detected in the script, nothing at first. Updating it plays the part of a detection
// without any script being loaded.
const StateProvider<DetectedSpeechLanguage> testDetectedProvider([](ProviderRef &) { return DetectedSpeechLanguage{}; },
                                                                 "testDetectedProvider");

// Pushes a settings screen over the plain harness page. find looks only inside that screen, so
// dialogs are reached through PageHarness::dialog instead. As dir, prefs and harness are built in
// that order, each can rely on the one before it.
struct ScreenHarness {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = std::make_shared<PreferencesStore>(dir.filePath("prefs.json"));
    PageHarness harness;
    SettingsScreen *screen = nullptr;

    explicit ScreenHarness(bool fromPrompter = false,
                           const AppLocalizations &language = EnglishLocalizations::instance(),
                           std::vector<ProviderOverride> extra = {})
        : harness(overrides(std::move(extra)), language)
    {
        screen = new SettingsScreen(*harness.container, fromPrompter);
        harness.navigator->push(screen, QStringLiteral("settings"));
        drainEvents();
    }
    // Runs before harness exists and so touches only prefs. Version, build and effective language
    // are fixed here, because the tests compare whole row texts that contain them.
    std::vector<ProviderOverride> overrides(std::vector<ProviderOverride> extra)
    {
        extra.push_back(sharedPreferencesProvider.overrideWithValue(prefs));
        extra.push_back(packageInfoProvider.overrideWithValue(PackageInfo{"1.4.0", "27"}));
        extra.push_back(currentUserProvider.overrideWith([](ProviderRef &ref) { return ref.watch(testUserProvider); }));
        extra.push_back(scriptSpeechLanguageProvider.overrideWith(
            [](ProviderRef &ref) { return ref.watch(testDetectedProvider); }));
        // This is the language named in the "Not detected, using: English" text.
        extra.push_back(effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")));
        return extra;
    }
    ProviderContainer &container() { return *harness.container; }
    AppSettings settings() { return container().read(settingsProvider); }
    SettingsNotifier &notifier() { return *container().notifier(settingsProvider); }
    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return screen->findChild<T *>(key);
    }
    QString subtitle(const QString &key) const { return find<SettingsNavigationRow>(key)->subtitleText(); }
    // Clicks near the top left corner of the row instead of its centre.
    void tap(const QString &key) { QTest::mouseClick(find(key), Qt::LeftButton, {}, QPoint(20, 10)); }
    void signIn(bool on)
    {
        container().notifier(testUserProvider)->update([on](const std::optional<AuthUser> &) {
            return on ? std::optional<AuthUser>(AuthUser{"u1", QStringLiteral("a@example.com")}) : std::nullopt;
        });
    }
    // Opens a dialog by its row and picks an option.
    void choose(const QString &row, const QString &dialogKey, const QString &option)
    {
        // The dialog has to be open as soon as the click returns, since it is looked up without
        // waiting. Closing may take longer, so the end of this helper waits until no visible
        // dialog has the key.
        tap(row);
        QDialog *dialog = PageHarness::dialog(dialogKey);
        ASSERT_NE(dialog, nullptr) << dialogKey.toStdString();
        PageHarness::click(dialog, option);
        EXPECT_TRUE(waitUntil([&] { return PageHarness::dialog(dialogKey) == nullptr; }));
    }
};

} // namespace

TEST(SettingsScreenLabels, NamesCodesAndSummarisesTheSpeechLanguage)
{
    // These functions are called without a window, so the translator is installed directly. It
    // applies to the whole process, which is why the test ends by putting English back.
    installAppTranslator(EnglishLocalizations::instance());
    struct Case {
        QString code;
        QString label;
    };
    // Both zh and zh-CN count as Chinese, while zh-Hant has a label of its own. An unknown code,
    // such as fr, comes back unchanged.
    for (const Case &c :
         {Case{"system", "Follow System"}, Case{"zh", "Chinese"}, Case{"zh-CN", "Chinese"},
          Case{"zh-Hant", "Traditional Chinese"}, Case{"en", "English"}, Case{"ja-JP", "Japanese"}, Case{"fr", "fr"}})
        EXPECT_EQ(speechLanguageLabel(c.code), c.label) << c.code.toStdString();

    // The arguments are the stored code, the detected language, the effective language and whether
    // to add the detail. A concrete code wins over everything else, so zh gives "Chinese" although
    // ja-JP was detected.
    EXPECT_EQ(speechLanguageSummary("zh", QStringLiteral("ja-JP"), "en-US", true), QStringLiteral("Chinese"));
    // With the flag off, system is just "Auto", even when a language was detected.
    EXPECT_EQ(speechLanguageSummary("system", QStringLiteral("ja-JP"), "ja-JP", false), QStringLiteral("Auto"));
    // With the flag on, the detected language is named; without one, as in the next check, the
    // effective language is named instead.
    EXPECT_EQ(speechLanguageSummary("system", QStringLiteral("ja-JP"), "en-US", true),
              QStringLiteral("Auto (Current script: Japanese)"));
    EXPECT_EQ(speechLanguageSummary("system", std::nullopt, "en-US", true),
              QStringLiteral("Auto (Not detected, using: English)"));
    EXPECT_EQ(themeModeLabel("dark"), QStringLiteral("Dark Mode"));
    // An unknown theme mode is shown as it is stored.
    EXPECT_EQ(themeModeLabel("sepia"), QStringLiteral("sepia"));

    // The languages named inside the sentence are translated too: zh appears as 中国語 and en-US as
    // 英語.
    ASSERT_TRUE(installAppTranslator(JapaneseLocalizations::instance()));
    EXPECT_EQ(speechLanguageSummary("system", std::nullopt, "zh", true),
              QStringLiteral("自動（未検出のため 中国語 を使用）"));
    EXPECT_EQ(speechLanguageSummary("system", QStringLiteral("en-US"), "zh", true),
              QStringLiteral("自動（現在の台本: 英語）"));
    installAppTranslator(EnglishLocalizations::instance());
}

TEST(SettingsScreen, RowsFollowTheSettingsTheUserAndTheScript)
{
    // Opened as from the prompter, which adds the script's language to the speech row. The plain
    // screen at the end of this test shows only "Auto".
    ScreenHarness h(true);
    EXPECT_EQ(h.find<SettingsNavigationRow>("settings-about-version")->titleText(),
              QStringLiteral("Oratelle 1.4.0 (build 27)"));
    EXPECT_EQ(h.subtitle("settings-speech-language"), QStringLiteral("Auto (Not detected, using: English)"));
    // The open screen must update its row by itself; nothing is rebuilt between this change and
    // the check.
    h.container().notifier(testDetectedProvider)->update([](const DetectedSpeechLanguage &) {
        return DetectedSpeechLanguage{QStringLiteral("ja-JP")};
    });
    EXPECT_EQ(h.subtitle("settings-speech-language"), QStringLiteral("Auto (Current script: Japanese)"));
    // The subtitle joins a label and a description with " · "; only the label is compared here.
    EXPECT_EQ(h.subtitle("settings-recording-quality").section(" · ", 0, 0), QStringLiteral("Auto"));
    EXPECT_EQ(h.subtitle("settings-theme-mode"), QStringLiteral("System Default"));

    // Conditional rows appear and disappear with the settings and the user.
    EXPECT_TRUE(h.find("settings-delete-account")->isHidden());
    h.signIn(true);
    EXPECT_FALSE(h.find("settings-delete-account")->isHidden());
    h.signIn(false);
    EXPECT_TRUE(h.find("settings-delete-account")->isHidden());
    EXPECT_TRUE(h.find("settings-delete-cloud-data")->isHidden());
    // No user is signed in at this point, yet the row appears. On this screen it depends on sync
    // alone, whereas the desktop sync block also needs a user.
    h.notifier().setCloudSyncEnabled(true);
    EXPECT_FALSE(h.find("settings-delete-cloud-data")->isHidden());
    EXPECT_TRUE(h.find<SettingsSwitchRow>("settings-cloud-sync-row")->isOn());

    // Moves several settings away from their defaults, both to check the rows and to give the
    // reset below something to undo.
    h.notifier().setRecordingProfileId("4k60");
    h.notifier().setThemeMode("dark");
    h.notifier().setSpeechLanguage("zh");
    h.notifier().setFontSize(40);
    EXPECT_EQ(h.subtitle("settings-recording-quality"),
              QStringLiteral("4K 60fps · Up to 4K 60Hz. Falls back automatically if the device cannot keep up."));
    EXPECT_EQ(h.subtitle("settings-theme-mode"), QStringLiteral("Dark Mode"));
    EXPECT_EQ(h.subtitle("settings-speech-language"), QStringLiteral("Chinese"));
    EXPECT_EQ(h.find<QLabel>("settings-font-size-value")->text(), QStringLiteral("40"));

    // Resetting shows the defaults at once.
    QTest::mouseClick(h.find<QToolButton>("settings-reset"), Qt::LeftButton);
    PageHarness::click(PageHarness::dialog("settings-reset-dialog"), "settings-reset-confirm");
    EXPECT_EQ(h.settings(), AppSettings());
    // Resetting removes the stored entry instead of writing the defaults into it.
    EXPECT_FALSE(h.prefs->containsKey(appSettingsKey));
    EXPECT_EQ(h.subtitle("settings-theme-mode"), QStringLiteral("System Default"));
    EXPECT_EQ(h.find<QLabel>("settings-font-size-value")->text(), QStringLiteral("32"));
    // Sync is off by default, so the reset also hides the row that depends on it.
    EXPECT_TRUE(h.find("settings-delete-cloud-data")->isHidden());

    // A second harness with its own window, container and preferences file, so the first one
    // cannot influence its rows.
    ScreenHarness plain(false);
    EXPECT_EQ(plain.subtitle("settings-speech-language"), QStringLiteral("Auto"));
}

TEST(SettingsScreen, SlidersStoreWholeStepsBetweenTheirEnds)
{
    ScreenHarness h;
    auto *font = h.find<QSlider>("settings-font-size");
    // setValue emits valueChanged just as dragging does, so the setting is stored without any
    // mouse events.
    font->setValue(font->maximum());
    EXPECT_EQ(h.settings().fontSize, 72);
    font->setValue(font->minimum());
    EXPECT_EQ(h.settings().fontSize, 16);
    // Slider positions are not sizes: position 5 stores 26, which is 10 above the low end of 16.
    font->setValue(5);
    EXPECT_EQ(h.settings().fontSize, 26);
    auto *lineHeight = h.find<QSlider>("settings-line-height");
    // Each position adds a quarter to 1, so position 3 stores 1 + 0.25 * 3 = 1.75.
    for (int step = 0; step <= lineHeight->maximum(); ++step) {
        lineHeight->setValue(step);
        EXPECT_DOUBLE_EQ(h.settings().lineHeight, 1 + 0.25 * step);
    }
    // The label rounds to one decimal, so 1.75 reads 1.8 while the setting keeps its exact value.
    h.notifier().setLineHeight(1.75);
    EXPECT_EQ(h.find<QLabel>("settings-line-height-value")->text(), QStringLiteral("1.8"));
    // A stored value outside the range shows at the nearest end.
    h.notifier().updateSettings(settingsCopyWith(h.settings(), {.fontSize = 100.0}));
    // The slider ends at 72, so 100 puts it at its last position.
    EXPECT_EQ(font->value(), font->maximum());
}

TEST(SettingsScreen, DialogsStoreTheChosenValue)
{
    ScreenHarness h;
    h.choose("settings-theme-mode", "settings-theme-dialog", "settings-theme-option-light");
    EXPECT_EQ(h.settings().themeMode, QStringLiteral("light"));

    // The short code zh is not an option itself; the dialog marks zh-CN for it.
    h.notifier().setAppLanguage("zh");
    h.tap("settings-app-language");
    QDialog *languages = PageHarness::dialog("settings-language-dialog");
    ASSERT_NE(languages, nullptr);
    for (const QString code : {"system", "zh-CN", "zh-Hant", "en-US", "ja-JP"}) {
        // In this dialog only the selected option has a marker label, so its presence is what gets
        // tested.
        auto *marker = languages->findChild<QLabel *>("settings-language-option-" + code + "-marker");
        EXPECT_EQ(marker != nullptr, code == "zh-CN") << code.toStdString();
    }
    PageHarness::click(languages, "settings-language-option-ja-JP");
    EXPECT_EQ(h.settings().language, QStringLiteral("ja-JP"));

    // Starts from another language, so that storing system is a real change.
    h.notifier().setSpeechLanguage("en-US");
    h.choose("settings-speech-language", "settings-speech-language-dialog", "settings-speech-language-option-system");
    EXPECT_EQ(h.settings().speechLanguage, QStringLiteral("system"));

    h.tap("settings-recording-quality");
    QDialog *quality = PageHarness::dialog("settings-recording-quality-dialog");
    ASSERT_NE(quality, nullptr);
    // Here unselected options carry a marker too, so the marker property decides: checked for
    // auto, the default, and unchecked for 720p30.
    EXPECT_EQ(
        quality->findChild<QLabel *>("settings-recording-quality-option-auto-marker")->property("marker").toString(),
        QStringLiteral("radio_button_checked"));
    EXPECT_EQ(
        quality->findChild<QLabel *>("settings-recording-quality-option-720p30-marker")->property("marker").toString(),
        QStringLiteral("radio_button_unchecked"));
    PageHarness::click(quality, "settings-recording-quality-option-1080p30");
    EXPECT_EQ(h.settings().recordingProfileId, QStringLiteral("1080p30"));

    // Cancel keeps the setting.
    h.tap("settings-theme-mode");
    // The mode is still light from the start of the test, so any other value would mean that
    // cancelling had stored something.
    PageHarness::click(PageHarness::dialog("settings-theme-dialog"), "settings-theme-dialog-cancel");
    EXPECT_EQ(h.settings().themeMode, QStringLiteral("light"));
}

TEST(SettingsScreen, SwitchesStoreAndAudioChangesResetAListeningSession)
{
    ScreenHarness h;
    // Reads the starting value instead of assuming a default; one click must invert it.
    const bool keepOn = h.settings().keepScreenOnWhileListening;
    QTest::mouseClick(h.find("settings-keep-screen-on"), Qt::LeftButton);
    EXPECT_EQ(h.settings().keepScreenOnWhileListening, !keepOn);

    h.container().read(speechProvider); // the session controller exists, as it does while prompting
    // Sets the listening state by hand, so no audio device or recognizer is needed.
    h.container().notifier(speechRecognitionStateProvider)->update([](SpeechRecognitionState) {
        return SpeechRecognitionState::listening;
    });
    h.tap("settings-audio-processing"); // expands the group
    // Lets the opened group lay out its rows before the clicks, which aim at the centre of each
    // row.
    drainEvents();
    QTest::mouseClick(h.find("settings-noise-suppression"), Qt::LeftButton);
    EXPECT_TRUE(h.settings().sherpaNoiseSuppressEnabled);
    // Only this first switch meets a listening session; the two after it just have to store their
    // values.
    EXPECT_EQ(h.container().read(speechRecognitionStateProvider), SpeechRecognitionState::idle);
    QTest::mouseClick(h.find("settings-echo-cancellation"), Qt::LeftButton);
    QTest::mouseClick(h.find("settings-automatic-gain"), Qt::LeftButton);
    EXPECT_TRUE(h.settings().sherpaEchoCancelEnabled);
    EXPECT_TRUE(h.settings().sherpaAutoGainEnabled);
}

TEST(SettingsScreen, CloudSyncAsksForConsentAndTurnsOffAtOnce)
{
    ScreenHarness h;
    // Consent is asked for with and without a user, and the setting stays off both while the
    // dialog is open and after it is cancelled.
    for (const bool signedIn : {false, true}) {
        h.signIn(signedIn);
        QTest::mouseClick(h.find("settings-cloud-sync"), Qt::LeftButton);
        QDialog *consent = PageHarness::dialog("settings-cloud-sync-consent");
        ASSERT_NE(consent, nullptr);
        EXPECT_FALSE(h.settings().cloudSyncEnabled);
        PageHarness::click(consent, "settings-cloud-sync-consent-cancel");
        EXPECT_FALSE(h.settings().cloudSyncEnabled);
    }
    QTest::mouseClick(h.find("settings-cloud-sync"), Qt::LeftButton);
    PageHarness::click(PageHarness::dialog("settings-cloud-sync-consent"), "settings-cloud-sync-consent-policy");
    // Following the policy link also closes the dialog.
    EXPECT_EQ(PageHarness::dialog("settings-cloud-sync-consent"), nullptr);
    EXPECT_EQ(h.harness.launcher->launched.last().path(), QStringLiteral("/en/privacy/"));

    // Turned on directly, because only switching off is under test: one click has to do it, with
    // no dialog.
    h.notifier().setCloudSyncEnabled(true);
    QTest::mouseClick(h.find("settings-cloud-sync"), Qt::LeftButton);
    EXPECT_FALSE(h.settings().cloudSyncEnabled);
    EXPECT_EQ(PageHarness::dialog("settings-cloud-sync-consent"), nullptr);

    h.notifier().setCloudSyncEnabled(true);
    h.tap("settings-delete-cloud-data");
    QDialog *confirm = PageHarness::dialog("settings-delete-cloud-data-dialog");
    ASSERT_NE(confirm, nullptr);
    PageHarness::click(confirm, "settings-delete-cloud-data-cancel");
    EXPECT_TRUE(h.settings().cloudSyncEnabled);
}

TEST(SettingsScreen, SupportRowsAndTheWideLayout)
{
    ScreenHarness h;
    // Makes the fake launcher act as if no mail program were installed.
    h.harness.launcher->mailHandler = false;
    h.tap("settings-feedback"); // no mail client: nothing happens
    EXPECT_EQ(h.harness.message(), QString());
    h.tap("settings-privacy-policy");
    EXPECT_EQ(h.harness.launcher->launched.last().path(), QStringLiteral("/en/privacy/"));
    h.tap("settings-rate"); // no store review here: the store page opens
    // The two launches are the privacy page and the store page, so the feedback attempt recorded
    // none.
    EXPECT_EQ(h.harness.launcher->launched.size(), 2);

    h.harness.window.resize(720, 1800);
    drainEvents();
    // The layout depends on the width of the screen, so this first confirms that the window passes
    // on its full width.
    EXPECT_EQ(h.screen->width(), 720);
    EXPECT_FALSE(h.find("settings-terms")->isHidden());
    PageHarness::saveShot(&h.harness.window, QStringLiteral("settings-screen-720.png"));
    // 720 is the last narrow width and 721 the first wide one; testing both sides catches a
    // comparison that is off by one.
    h.harness.window.resize(721, 1800);
    drainEvents();
    EXPECT_TRUE(h.find("settings-terms")->isHidden());
    EXPECT_TRUE(h.screen->isWideLayout());
    PageHarness::saveShot(&h.harness.window, QStringLiteral("settings-screen-721.png"));
    h.harness.window.resize(1100, 900);
    drainEvents();
    // Beyond the wide width the sections stop growing: in a window of 1100 they keep
    // wideLayoutWidth.
    EXPECT_EQ(h.find("settings-section-display")->width(), SettingsScreen::wideLayoutWidth);
}

TEST(SettingsScreen, TextsInTraditionalChinese)
{
    ScreenHarness h(false, TraditionalChineseLocalizations::instance());
    EXPECT_EQ(h.find<SettingsScreenSection>("settings-section-playback")->title(), QStringLiteral("提詞運行"));
    EXPECT_EQ(h.find<SettingsScreenSection>("settings-section-about")->title(), QStringLiteral("關於"));
    // Without the prompter the version row has a descriptive line as its subtitle, and it must be
    // translated as well.
    EXPECT_EQ(h.subtitle("settings-about-version"), QStringLiteral("會聽你說話的語音跟隨提詞器"));
    h.tap("settings-terms");
    EXPECT_EQ(h.harness.launcher->launched.last().path(), QStringLiteral("/zh-tw/terms/"));
}

TEST(SettingsScreen, ThePrompterOpensItOverItselfAndBackReturns)
{
    // The extra override supplies the function that opens the settings; the provider's value is
    // itself callable, hence the two pairs of brackets below.
    ScreenHarness h(false, EnglishLocalizations::instance(), {prompterSettingsScreenOverride()});
    // The screen pushed by the harness takes the prompter's place here; the opener only needs a
    // page to start from.
    QWidget *prompter = h.harness.navigator->topPage();
    h.container().read(prompterSettingsOpenerProvider)(prompter);
    auto *opened = qobject_cast<SettingsScreen *>(h.harness.navigator->topPage());
    ASSERT_NE(opened, nullptr);
    // The page underneath is a SettingsScreen too, so the cast alone would succeed even if nothing
    // had opened. That one was created with fromPrompter false, so this flag proves the top page
    // is new.
    EXPECT_TRUE(opened->openedFromPrompter());
    QTest::mouseClick(opened->findChild<QToolButton *>("settings-screen-back"), Qt::LeftButton);
    // Going back must reveal the very same page object, not a fresh copy.
    EXPECT_EQ(h.harness.navigator->topPage(), prompter);
}

TEST(SettingsScreen, RecentRecordingsOpenAsAFullPage)
{
    ScreenHarness h;
    h.tap("settings-recent-recordings");
    EXPECT_EQ(h.harness.navigator->topName(), QStringLiteral("recent_recordings"));
    // Checks the type as well as the name, since the name is only a label given when the page is
    // pushed.
    EXPECT_NE(qobject_cast<RecentRecordingsPage *>(h.harness.navigator->topPage()), nullptr);
}
