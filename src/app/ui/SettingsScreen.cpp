/*
 * Shows the app's settings as titled sections of rows and keeps them in step with the stored
 * values. build() creates the widgets once, retranslate() gives them their fixed texts, and
 * refresh() copies settings, account and package state into them; both rely on build() having run.
 * The sliders and the playback switches write through the settings notifier, and the watches set
 * up in the constructor answer a change by calling refresh(). Navigation rows open dialogs, pages
 * and support actions through small member functions.
 */
#include "app/ui/SettingsScreen.h"
#include "account/AuthProviders.h"

#include "account/ui/CloudSyncDialogs.h"
#include "app/ui/CenteredColumn.h"
#include "app/ui/PageAppBar.h"
#include "app/ui/SettingsDialogs.h"
#include "app/ui/SettingsScreenParts.h"
#include "app/ui/SupportActions.h"
#include "core/Log.h"
#include "core/PackageInfo.h"
#include "core/ui/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "recording/CameraRecordingSession.h"
#include "recording/RecordingProfile.h"
#include "settings/SettingsLabels.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsScreenRows.h"
#include "settings/ui/SettingsSwitchRow.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/ui/AudioProcessingSwitches.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(ProviderContainer &container, bool openedFromPrompter, QWidget *parent)
    : QWidget(parent), m_container(container), m_openedFromPrompter(openedFromPrompter)
{
    setObjectName(QStringLiteral("settings-screen"));
    build();
    retranslate();
    refresh();
    // The old and new values are ignored because refresh() reads everything again; taking both as
    // auto lets one lambda serve providers of different types.
    const auto refreshOnChange = [this](const auto &, const auto &) { refresh(); };
    m_watches.push_back(m_container.listen(settingsProvider, refreshOnChange));
    // Signing in or out decides whether the delete-account tile shows, which the settings watch
    // does not cover.
    m_watches.push_back(listenToCurrentUser(m_container, [this] { refresh(); }));
    if (m_openedFromPrompter) {
        // Only the prompter's form of the summary reads the script's language.
        m_watches.push_back(m_container.listen(effectiveSpeechLanguageProvider, refreshOnChange));
        m_watches.push_back(m_container.listen(scriptSpeechLanguageProvider, refreshOnChange));
    }
}

SettingsScreen::~SettingsScreen() = default;

// Rows start as children of the screen and are handed to a section afterwards. A null action gives
// a row that cannot be tapped, as for the version, and keeps a null member pointer out of
// connect().
SettingsNavigationRow *SettingsScreen::navigationRow(const QString &key, const QString &icon,
                                                     void (SettingsScreen::*action)())
{
    auto *row = new SettingsNavigationRow(key, icon, this);
    if (action)
        connect(row, &SettingsNavigationRow::clicked, this, action);
    else
        row->setTappable(false);
    return row;
}

// The callback is moved into the connection and lives as long as that does. It is called without a
// test, so it must not be empty.
SettingsSwitchRow *SettingsScreen::switchRow(const QString &key, std::function<void(bool)> changed)
{
    auto *row = new SettingsSwitchRow(key, this);
    row->layout()->setContentsMargins(16, 8, 16, 8);
    connect(row, &SettingsSwitchRow::toggled, this, [changed = std::move(changed)](bool on) { changed(on); });
    return row;
}

// Sections appear on screen in the order in which they are built here.
void SettingsScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new PageAppBar(QStringLiteral("settings-screen"), this);
    // Created without a parent; addTrailing() below hands it to the app bar.
    m_reset = new QToolButton;
    m_reset->setObjectName(QStringLiteral("settings-reset"));
    m_reset->setAutoRaise(true);
    m_reset->setIcon(materialIcon(QStringLiteral("restore"), palette().color(QPalette::WindowText), 24));
    m_reset->setIconSize(QSize(24, 24));
    connect(m_reset, &QToolButton::clicked, this, [this] { showResetSettingsDialog(m_container, this); });
    m_appBar->addTrailing(m_reset);
    layout->addWidget(m_appBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settings-screen-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new CenteredColumn(wideLayoutWidth, 0, m_scroll);
    column->column()->setContentsMargins(0, 8, 0, 8);
    // Captures locals by reference, so it may be used only while build() runs. The title is passed
    // empty because retranslate() sets it through the returned pointer.
    const auto section = [&](const QString &name, const QList<QWidget *> &rows) {
        SettingsScreenSection *built =
            buildSettingsSection(QStringLiteral("settings-section-") + name, QString(), rows, column);
        column->column()->addWidget(built);
        m_sections.append(built);
        return built;
    };

    // The account row can be absent. The section is then still made, but empty and hidden, so
    // retranslate() can set its title without a null check.
    QWidget *account = makeSettingsAccountSection(m_container, column);
    m_accountSection = section(QStringLiteral("account"), account ? QList<QWidget *>{account} : QList<QWidget *>{});
    m_accountSection->setVisible(account != nullptr);

    m_recent = navigationRow(QStringLiteral("settings-recent-recordings"), QStringLiteral("video_library"),
                             &SettingsScreen::openRecentRecordings);
    m_recentSection = section(QStringLiteral("recent-recordings"), {m_recent});

    // Turns a notifier member function into a slider callback. For setFontSize the result is a
    // lambda that calls n.setFontSize(value) inside changeSetting(), where a failed save is
    // logged. The member pointer is copied because the callback outlives build().
    const auto setter = [this](void (SettingsNotifier::*set)(double)) {
        return [this, set](double value) { changeSetting([set, value](SettingsNotifier &n) { (n.*set)(value); }); };
    };
    // The shown number drops the fraction, so 24.5 reads 24; the line height below keeps one
    // decimal, so 2 reads 2.0.
    m_fontSize = new SettingsSliderRow(
        QStringLiteral("settings-font-size"), 16, 72, 28, [](double v) { return QString::number(qint64(v)); },
        setter(&SettingsNotifier::setFontSize), this);
    m_lineHeight = new SettingsSliderRow(
        QStringLiteral("settings-line-height"), 1, 3, 8, [](double v) { return QString::number(v, 'f', 1); },
        setter(&SettingsNotifier::setLineHeight), this);
    m_displaySection = section(QStringLiteral("display"), {m_fontSize, m_lineHeight});

    m_themeMode = navigationRow(QStringLiteral("settings-theme-mode"), QStringLiteral("palette"),
                                &SettingsScreen::openThemeDialog);
    m_language = navigationRow(QStringLiteral("settings-app-language"), QStringLiteral("language"),
                               &SettingsScreen::openLanguageDialog);
    m_appearanceSection = section(QStringLiteral("appearance"), {m_themeMode, m_language});

    m_speechLanguage = navigationRow(QStringLiteral("settings-speech-language"), QStringLiteral("record_voice_over"),
                                     &SettingsScreen::openSpeechLanguageDialog);
    m_speechSection = section(QStringLiteral("speech"), {m_speechLanguage});

    // The callback ignores the switch's new state and flips the stored one, so the two have to
    // agree beforehand; refresh() sets the switch from the stored value.
    m_keepScreenOn = switchRow(QStringLiteral("settings-keep-screen-on"), [this](bool) {
        changeSetting([](SettingsNotifier &n) { n.toggleKeepScreenOnWhileListening(); });
    });
    m_recordingQuality = navigationRow(QStringLiteral("settings-recording-quality"), QStringLiteral("high_quality"),
                                       &SettingsScreen::openRecordingQualityDialog);
    // The section receives this group as a single row holding the three audio switches. They go
    // through changeAudioSetting() because recognition has to be reset after such a change.
    m_audioGroup = new ExpandableSettingsGroup(QStringLiteral("settings-audio-processing"), this);
    m_echoCancel = switchRow(QStringLiteral("settings-echo-cancellation"), [this](bool on) {
        changeAudioSetting([on](SettingsNotifier &n) { n.setSherpaEchoCancelEnabled(on); });
    });
    m_noiseSuppress = switchRow(QStringLiteral("settings-noise-suppression"), [this](bool on) {
        changeAudioSetting([on](SettingsNotifier &n) { n.setSherpaNoiseSuppressEnabled(on); });
    });
    m_autoGain = switchRow(QStringLiteral("settings-automatic-gain"), [this](bool on) {
        changeAudioSetting([on](SettingsNotifier &n) { n.setSherpaAutoGainEnabled(on); });
    });
    for (SettingsSwitchRow *row : {m_echoCancel, m_noiseSuppress, m_autoGain})
        m_audioGroup->addRow(row);
    // A desktop with no camera recorder offers no recording quality to choose.
    m_recordingQuality->setVisible(cameraRecordingSupported);
    m_playbackSection = section(QStringLiteral("playback"), {m_keepScreenOn, m_recordingQuality, m_audioGroup});

    // Unlike the switches above, this one does not call the notifier here:
    // onCloudSyncSwitchChanged() receives the wanted state together with the screen.
    m_cloudSync = switchRow(QStringLiteral("settings-cloud-sync"),
                            [this](bool on) { onCloudSyncSwitchChanged(m_container, this, on); });
    m_deleteCloudData = navigationRow(QStringLiteral("settings-delete-cloud-data"), QStringLiteral("delete_forever"),
                                      &SettingsScreen::openDeleteCloudData);
    m_deleteCloudData->setIconColor(colorSchemeOf(this).error);
    m_syncSection = section(QStringLiteral("cloud-sync"), {m_cloudSync, m_deleteCloudData});

    m_feedback =
        navigationRow(QStringLiteral("settings-feedback"), QStringLiteral("email"), &SettingsScreen::sendFeedback);
    m_share = navigationRow(QStringLiteral("settings-share"), QStringLiteral("share"), &SettingsScreen::share);
    m_rate = navigationRow(QStringLiteral("settings-rate"), QStringLiteral("star"), &SettingsScreen::rate);
    QList<QWidget *> support{m_feedback, m_share, m_rate};
    // May be null, in which case the section ends with the rating row. It is appended before
    // section() is called because the rows are passed as one list.
    m_deleteAccount = makeSettingsDeleteAccountTile(m_container, column);
    if (m_deleteAccount)
        support.append(m_deleteAccount);
    m_supportSection = section(QStringLiteral("support"), support);

    m_version = navigationRow(QStringLiteral("settings-about-version"), QString(), nullptr);
    m_version->setTitleWeight(QFont::DemiBold);
    m_privacy = navigationRow(QStringLiteral("settings-privacy-policy"), QStringLiteral("privacy_tip"),
                              &SettingsScreen::openPrivacyPolicy);
    m_terms =
        navigationRow(QStringLiteral("settings-terms"), QStringLiteral("description"), &SettingsScreen::openTerms);
    m_aboutSection = section(QStringLiteral("about"), {m_version, m_privacy, m_terms});

    column->column()->addStretch();
    m_scroll->setWidget(column);
    layout->addWidget(m_scroll, 1);
}

// Sets the texts that do not depend on a setting. Subtitles such as the theme label or the speech
// summary depend on settings and language alike, so the closing refresh() is needed to bring them
// into the new language.
void SettingsScreen::retranslate()
{
    m_appBar->setTitle(tr("Settings"));
    m_reset->setToolTip(tr("Reset Settings"));
    m_accountSection->setTitle(tr("Account"));
    m_recentSection->setTitle(tr("Recent Recordings"));
    m_recent->setTitle(tr("Recent Recordings"));
    m_recent->setSubtitle(tr("View recent videos and save status"));
    m_displaySection->setTitle(tr("Display"));
    m_fontSize->setLabel(tr("Font Size"));
    m_lineHeight->setLabel(tr("Line Height"));
    m_appearanceSection->setTitle(tr("Appearance"));
    m_themeMode->setTitle(tr("Theme Mode"));
    m_language->setTitle(tr("Language"));
    m_speechSection->setTitle(tr("Speech"));
    m_speechLanguage->setTitle(tr("Speech Recognition Language"));
    m_playbackSection->setTitle(tr("Teleprompter Playback"));
    m_keepScreenOn->setTitle(tr("Keep screen on while listening"));
    m_keepScreenOn->setSubtitle(tr("Prevent the screen from sleeping during listening"));
    m_recordingQuality->setTitle(tr("Recording Quality"));
    m_audioGroup->setTitle(tr("Advanced Audio Processing"));
    m_audioGroup->setSubtitle(tr("Optional audio tuning for specific devices or environments."));
    setAudioSwitchTexts(m_echoCancel, m_noiseSuppress, m_autoGain);
    m_syncSection->setTitle(tr("Cloud Sync"));
    m_cloudSync->setTitle(tr("Cloud Sync"));
    m_cloudSync->setSubtitle(tr("Sync your scripts across devices"));
    m_deleteCloudData->setTitle(tr("Delete Cloud Data"));
    m_deleteCloudData->setSubtitle(tr("Remove all your data from our servers"));
    m_supportSection->setTitle(tr("Support"));
    m_feedback->setTitle(tr("Send Feedback"));
    m_feedback->setSubtitle(feedbackSubtitle());
    m_share->setTitle(tr("Share with Friends"));
    m_share->setSubtitle(tr("Recommend Oratelle to others"));
    m_rate->setTitle(tr("Rate Us"));
    m_rate->setSubtitle(tr("Leave a review on the store"));
    m_aboutSection->setTitle(tr("About"));
    m_version->setSubtitle(tr("Voice-follow teleprompter that listens to you speak"));
    m_privacy->setTitle(tr("Privacy Policy"));
    m_terms->setTitle(tr("Terms of Use"));
    refresh();
}

// Reads the providers afresh on each call, so callers need not say what changed. The settings are
// copied once, so all rows show the same state.
void SettingsScreen::refresh()
{
    const AppSettings settings = m_container.read(settingsProvider);
    m_fontSize->setValue(settings.fontSize);
    m_lineHeight->setValue(settings.lineHeight);
    m_themeMode->setSubtitle(themeModeLabel(settings.themeMode));
    m_language->setSubtitle(appLanguageName(settings.language));
    std::optional<QString> detected;
    QString effective;
    // These two providers are read in the same case in which the constructor watches them.
    // Otherwise both values stay empty, and the flag tells speechLanguageSummary() which form is
    // wanted.
    if (m_openedFromPrompter) {
        detected = m_container.read(scriptSpeechLanguageProvider).language;
        effective = m_container.read(effectiveSpeechLanguageProvider);
    }
    m_speechLanguage->setSubtitle(
        speechLanguageSummary(settings.speechLanguage, detected, effective, m_openedFromPrompter));
    m_keepScreenOn->setOn(settings.keepScreenOnWhileListening);
    m_recordingQuality->setSubtitle(recordingProfileLabel(settings.recordingProfileId) + QStringLiteral(" · ") +
                                    recordingProfileDescription(settings.recordingProfileId));
    m_echoCancel->setOn(settings.sherpaEchoCancelEnabled);
    m_noiseSuppress->setOn(settings.sherpaNoiseSuppressEnabled);
    m_autoGain->setOn(settings.sherpaAutoGainEnabled);
    m_cloudSync->setOn(settings.cloudSyncEnabled);
    // The delete row shows only while sync is on. The dividers are updated after the visibility is
    // set, since it changes which rows they separate.
    m_deleteCloudData->setVisible(settings.cloudSyncEnabled);
    m_syncSection->updateDividers();
    if (m_deleteAccount) {
        m_deleteAccount->setVisible(currentUserOrNone(m_container).has_value());
        m_supportSection->updateDividers();
    }
    const PackageInfo package = m_container.read(packageInfoProvider);
    // Both values go into one arg() call, so a percent sign in the version cannot be mistaken for
    // the second place marker. While the package info is not known, an ellipsis takes their place.
    m_version->setTitle(package.isKnown()
                            ? QStringLiteral("Oratelle %1 (build %2)").arg(package.version, package.buildNumber)
                            : QStringLiteral("Oratelle ..."));
}

// A width equal to wideLayoutWidth counts as narrow and keeps the terms row; one pixel more hides
// it.
void SettingsScreen::applyWidth(int width)
{
    const bool wide = width > wideLayoutWidth;
    // The second test looks at the row itself, so an m_wide that does not match the row's state is
    // still put right. isHidden() is used because isVisible() stays false until the screen is
    // shown, whatever the row's own setting.
    if (wide == m_wide && m_terms->isHidden() == wide)
        return;
    m_wide = wide;
    m_terms->setVisible(!wide);
    m_aboutSection->updateDividers();
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    // Qt also delivers a resize event ahead of the first show, so the terms row is settled before
    // the screen appears.
    applyWidth(event->size().width());
    QWidget::resizeEvent(event);
}

void SettingsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Exceptions must not travel out of a slot into Qt's event loop, so a failed write ends here as a
// log entry. Exceptions of other types still pass through.
void SettingsScreen::changeSetting(const std::function<void(SettingsNotifier &)> &setter)
{
    try {
        setter(*m_container.notifier(settingsProvider));
    } catch (const SettingsWriteError &error) {
        // The new value stays in memory; the next successful write stores it.
        logWarning(QStringLiteral("Settings could not be saved: %1").arg(QString::fromUtf8(error.what())),
                   QStringLiteral("Settings"));
    }
}

// The reset runs even when saving failed, because changeSetting() has caught the error and the new
// value is held in memory. It comes second so that it finds the changed setting.
void SettingsScreen::changeAudioSetting(const std::function<void(SettingsNotifier &)> &setter)
{
    changeSetting(setter);
    resetRecognitionAfterAudioChange(m_container);
}

// This and the functions below take no arguments and return nothing, so that navigationRow() can
// connect them by member pointer.
void SettingsScreen::openRecentRecordings()
{
    openSettingsRecentRecordingsPage(m_container, this);
}

// The returned pointer is dropped here and in the next three functions, since these dialogs delete
// themselves once closed.
void SettingsScreen::openThemeDialog()
{
    showThemeModeDialog(m_container, this);
}

void SettingsScreen::openLanguageDialog()
{
    showAppLanguageDialog(m_container, this);
}

void SettingsScreen::openSpeechLanguageDialog()
{
    showSpeechLanguageDialog(m_container, this);
}

void SettingsScreen::openRecordingQualityDialog()
{
    showRecordingQualityDialog(m_container, this);
}

// Reached from a row that refresh() hides while cloud sync is off.
void SettingsScreen::openDeleteCloudData()
{
    showDeleteCloudDataDialog(m_container, this);
}

void SettingsScreen::sendFeedback()
{
    sendFeedbackMail(this, SupportSurface::settingsScreen);
}

void SettingsScreen::share()
{
    shareApp(this, SupportSurface::settingsScreen);
}

void SettingsScreen::rate()
{
    onRateUs(m_container);
}

void SettingsScreen::openPrivacyPolicy()
{
    openLegalPage(this, LegalPage::privacy);
}

// Reached from the row that applyWidth() hides in the wide layout.
void SettingsScreen::openTerms()
{
    openLegalPage(this, LegalPage::terms);
}
