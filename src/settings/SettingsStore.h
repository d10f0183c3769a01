#pragma once
// Keeps the settings record in the preferences store under "app_settings" and
// publishes it through settingsProvider. Change settings only through the
// setters of SettingsNotifier: the state changes first (listeners run at
// once), then the normalised record goes to the store, which writes it to its
// file off the UI thread within its write delay (a dragged slider's ticks
// reach the file together); a write that fails there is logged by the store.
#include "core/PreferencesStore.h"
#include "core/Providers.h"
#include "core/SharedPreferencesProvider.h"
#include "settings/AppSettings.h"

#include <memory>
#include <stdexcept>

inline const QString appSettingsKey = QStringLiteral("app_settings");

// A write to the preferences store failed; the in-memory state stays changed.
class SettingsWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SettingsRepository
{
public:
    explicit SettingsRepository(std::shared_ptr<PreferencesStore> store);

    // The stored record, normalised. Missing or unreadable JSON gives the defaults, which are
    // then written; a wrongly typed value gives its field's default alone, every other field
    // keeping its value, and the record is rewritten. Unreadable text is first copied to
    // backupPath() so that it is not lost; reset then tells whether that happened.
    AppSettings loadSettings(bool *reset = nullptr) const;
    // Writes the record as it is (callers pass a normalised one). Throws SettingsWriteError.
    void saveSettingsJson(const AppSettings &settings) const;
    // The same record, written by the store within its write delay; never throws.
    void saveSettingsJsonDeferred(const AppSettings &settings) const;
    void clearStoredSettings() const;

    // "<preferences file>.app_settings.bak"
    QString backupPath() const;
    PreferencesStore &store() const { return *m_store; }

private:
    void keepUnreadableText(const QString &text) const;
    QString storedValueText() const;

    std::shared_ptr<PreferencesStore> m_store;
};

class SettingsNotifier : public Notifier<AppSettings>
{
public:
    // The state becomes settings (unnormalised), then its normalised copy is saved (deferred).
    void updateSettings(const AppSettings &settings);
    void persistSettings(const AppSettings &settings);
    // Removes the stored key, then the state becomes the defaults.
    void resetSettings();

    void setFontSize(double value);
    void setLineHeight(double value);
    void setThemeMode(const QString &value);
    void setAppLanguage(const QString &value);
    void setSpeechLanguage(const QString &value);
    // Written at once, waiting changes included; throws SettingsWriteError.
    void setCloudSyncEnabled(bool value);
    // No write when the mode is unchanged.
    void setTextMirrorMode(TextMirrorMode value);
    // off, horizontal, vertical, off...
    void cycleTextMirrorMode();
    void toggleKeepScreenOnWhileListening();
    void setRecordingProfileId(const QString &value);
    void setSherpaEchoCancelEnabled(bool value);
    void setSherpaNoiseSuppressEnabled(bool value);
    void setSherpaAutoGainEnabled(bool value);
    void toggleAlwaysShowChrome();
    void setFloatingPrompterBackgroundOpacityPercent(qint64 value);
    void setPrompterMaxLineWidthPercent(qint64 value);
    void setPrompterHorizontalMargin(double value);
    void setPrompterReadingBand(const QString &value);
    void setPrompterLetterSpacing(double value);
    void setPrompterParagraphSpacingPolicy(const QString &value);
    void setPrompterTextAlign(const QString &value);
    void toggleMainWindowAlwaysOnTop();
    // No write when unchanged.
    void setFloatingOutputBodyPassthrough(bool value);
    void setShortcutTogglePrompter(const QString &value);
    void setShortcutRewindPrompter(const QString &value);
    void setShortcutStopPrompter(const QString &value);
    void setShortcutIncreasePrompterFont(const QString &value);
    void setShortcutDecreasePrompterFont(const QString &value);
    // All five shortcut fields back to their defaults, in one update.
    void restoreDefaultShortcuts();

protected:
    // The stored record, read at once: the store is already in memory, so
    // readers never see the defaults flash by before the stored settings. Stored settings that
    // could not be read all are a start-up notice (startupNoticesProvider).
    AppSettings build() override;

private:
    void change(const AppSettingsChanges &changes);
    std::shared_ptr<SettingsRepository> m_repository;
};

// The start-up notice of settings that could not be read, naming where they were kept.
QString settingsResetNotice(const QString &keptPath);

inline const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider(
    [](ProviderRef &ref) { return std::make_shared<SettingsRepository>(ref.read(sharedPreferencesProvider)); },
    "settingsRepositoryProvider");

inline const NotifierProvider<SettingsNotifier> settingsProvider("settingsProvider");
