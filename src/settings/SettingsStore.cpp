/*
 * Loads, repairs and saves the settings as one JSON text in the preferences store, and turns
 * setter calls into state changes. Loading parses the text, migrates it, reads it field by field
 * and normalises the result, after setting aside what could not be read. Most setters pass through
 * change and updateSettings, which publish the state and then queue a save; setCloudSyncEnabled
 * and resetSettings reach the store directly and can throw. build fetches the repository that the
 * setters use, so it has to run before them.
 */
#include "settings/SettingsStore.h"

#include "core/StartupNotices.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

SettingsRepository::SettingsRepository(std::shared_ptr<PreferencesStore> store) : m_store(std::move(store)) {}

QString SettingsRepository::backupPath() const
{
    return m_store->path() + QStringLiteral(".app_settings.bak");
}

void SettingsRepository::keepUnreadableText(const QString &text) const
{
    // QSaveFile fills a temporary file and puts it in place on commit, so an interrupted write
    // leaves an earlier backup whole. There is one backup name, so a later backup replaces the
    // earlier one.
    QSaveFile file(backupPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

QString SettingsRepository::storedValueText() const
{
    QVariant value;
    // The typed getters are tried in turn and the first that yields a value wins. If none does,
    // value stays invalid and is written as null.
    if (const auto number = m_store->getDouble(appSettingsKey))
        value = *number;
    else if (const auto flag = m_store->getBool(appSettingsKey))
        value = *flag;
    else if (const auto list = m_store->getStringList(appSettingsKey))
        value = *list;
    // A QJsonDocument holds only an array or object at its top, so the bare value is wrapped: a
    // stored true is kept as [true].
    return QString::fromUtf8(QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact));
}

AppSettings SettingsRepository::loadSettings(bool *reset) const
{
    // Has to run before any save in this function, because the save replaces the record that the
    // text came from.
    const auto setAside = [&](const QString &text) {
        keepUnreadableText(text);
        if (reset)
            *reset = true;
    };
    // A first start also takes the empty branch: with no key there is nothing to set aside, so the
    // defaults are written and reset stays as it was.
    const std::optional<QString> stored = m_store->getString(appSettingsKey);
    if (!stored) {
        // A value of another type under the key is as unreadable as bad JSON.
        if (m_store->containsKey(appSettingsKey))
            setAside(storedValueText());
        // May throw SettingsWriteError out of this function. By then reset is already set, which
        // build relies on.
        saveSettingsJson(defaultAppSettings());
        return defaultAppSettings();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
    // Well-formed JSON that is not an object, such as [1], counts as unreadable too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        setAside(*stored);
        saveSettingsJson(defaultAppSettings());
        return defaultAppSettings();
    }
    QJsonObject json = document.object();
    // Changes json in place, so it has to come before the fields are read. The text set aside
    // below is still the one from before migration.
    migrateLegacySettingsJson(json);
    // One unreadable field costs that field alone, never the language or the rest.
    const SettingsRead read = readSettingsFieldByField(json);
    const AppSettings normalized = normalizeSettings(read.settings);
    if (!read.unreadableKeys.isEmpty())
        setAside(*stored);
    // A record that reads fully and is already normal costs no write. Migration alone does not
    // cause one either, so it must go on accepting the old form at later loads.
    if (!read.unreadableKeys.isEmpty() || !settingsEquals(normalized, read.settings)) {
        try {
            saveSettingsJson(normalized);
        } catch (const SettingsWriteError &) {
            // Only rewriting failed: what was read stays in use.
        }
    }
    return normalized;
}

void SettingsRepository::saveSettingsJson(const AppSettings &settings) const
{
    if (!m_store->setString(appSettingsKey, settingsToJsonText(settings)))
        throw SettingsWriteError(m_store->error().toStdString());
}

void SettingsRepository::saveSettingsJsonDeferred(const AppSettings &settings) const
{
    // The text is made now, so later changes to settings do not affect the queued write.
    m_store->setStringDeferred(appSettingsKey, settingsToJsonText(settings));
}

void SettingsRepository::clearStoredSettings() const
{
    if (!m_store->remove(appSettingsKey))
        throw SettingsWriteError(m_store->error().toStdString());
}

AppSettings SettingsNotifier::build()
{
    m_repository = ref().read(settingsRepositoryProvider);
    bool reset = false;
    AppSettings settings = defaultAppSettings();
    try {
        // When a save inside throws, the assignment does not happen and settings keeps the
        // defaults, but reset may already be true and the notice below is still posted.
        settings = m_repository->loadSettings(&reset);
    } catch (const SettingsWriteError &) {
        // A store that cannot be written still reads; keep the defaults in memory.
    }
    if (reset) {
        const QString kept = m_repository->backupPath();
        // The text is built when the function is called, in the UI language of that moment. The
        // path is captured by value because build may have returned by then.
        ref().read(startupNoticesProvider)->post([kept] { return settingsResetNotice(kept); });
    }
    return settings;
}

QString settingsResetNotice(const QString &keptPath)
{
    return QCoreApplication::translate("SettingsStore", "Some settings could not be read and were reset to their "
                                                        "defaults. What was stored is kept in %1.")
        .arg(keptPath);
}

void SettingsNotifier::updateSettings(const AppSettings &settings)
{
    setState(settings);
    persistSettings(settings);
}

void SettingsNotifier::persistSettings(const AppSettings &settings)
{
    // Only the saved copy is normalised, so the state can differ from the record until the next
    // load.
    m_repository->saveSettingsJsonDeferred(normalizeSettings(settings));
}

void SettingsNotifier::resetSettings()
{
    // The store goes first: if the removal throws, the state is left as it was. The next load
    // finds no key and writes the defaults.
    m_repository->clearStoredSettings();
    setState(defaultAppSettings());
}

void SettingsNotifier::change(const AppSettingsChanges &changes)
{
    // Starts from the state at the time of the call, so changes made one after another add up.
    updateSettings(settingsCopyWith(state(), changes));
}

void SettingsNotifier::setFontSize(double value)
{
    // Like the setters below that only call change, this does not check the value: it enters the
    // state as given.
    change({.fontSize = value});
}
void SettingsNotifier::setLineHeight(double value)
{
    change({.lineHeight = value});
}
void SettingsNotifier::setThemeMode(const QString &value)
{
    change({.themeMode = value});
}
void SettingsNotifier::setAppLanguage(const QString &value)
{
    change({.language = value});
}
void SettingsNotifier::setSpeechLanguage(const QString &value)
{
    change({.speechLanguage = value});
}
void SettingsNotifier::setCloudSyncEnabled(bool value)
{
    // Written at once: turning sync on undoes itself when the record cannot be saved.
    const AppSettings next = settingsCopyWith(state(), {.cloudSyncEnabled = value});
    setState(next);
    // Saves the whole record, not just this field. A caller that catches the error finds the new
    // value already in state().
    m_repository->saveSettingsJson(normalizeSettings(next));
}

void SettingsNotifier::setTextMirrorMode(TextMirrorMode value)
{
    // An unchanged mode also leaves the state unset, so listeners are not called.
    if (state().textMirrorMode == value)
        return;
    change({.textMirrorMode = value});
}

void SettingsNotifier::cycleTextMirrorMode()
{
    setTextMirrorMode(nextTextMirrorMode(state().textMirrorMode));
}

void SettingsNotifier::toggleKeepScreenOnWhileListening()
{
    // Flips the value held now, so a second call brings the first one back.
    change({.keepScreenOnWhileListening = !state().keepScreenOnWhileListening});
}

void SettingsNotifier::setRecordingProfileId(const QString &value)
{
    change({.recordingProfileId = value});
}
void SettingsNotifier::setSherpaEchoCancelEnabled(bool value)
{
    change({.sherpaEchoCancelEnabled = value});
}
void SettingsNotifier::setSherpaNoiseSuppressEnabled(bool value)
{
    change({.sherpaNoiseSuppressEnabled = value});
}
void SettingsNotifier::setSherpaAutoGainEnabled(bool value)
{
    change({.sherpaAutoGainEnabled = value});
}
void SettingsNotifier::toggleAlwaysShowChrome()
{
    change({.alwaysShowChrome = !state().alwaysShowChrome});
}

void SettingsNotifier::setFloatingPrompterBackgroundOpacityPercent(qint64 value)
{
    change({.floatingPrompterBackgroundOpacityPercent = value});
}

void SettingsNotifier::setPrompterMaxLineWidthPercent(qint64 value)
{
    change({.prompterMaxLineWidthPercent = value});
}
void SettingsNotifier::setPrompterHorizontalMargin(double value)
{
    change({.prompterHorizontalMargin = value});
}
void SettingsNotifier::setPrompterReadingBand(const QString &value)
{
    change({.prompterReadingBand = value});
}
void SettingsNotifier::setPrompterLetterSpacing(double value)
{
    change({.prompterLetterSpacing = value});
}

void SettingsNotifier::setPrompterParagraphSpacingPolicy(const QString &value)
{
    change({.prompterParagraphSpacingPolicy = value});
}

void SettingsNotifier::setPrompterTextAlign(const QString &value)
{
    change({.prompterTextAlign = value});
}

void SettingsNotifier::toggleMainWindowAlwaysOnTop()
{
    change({.mainWindowAlwaysOnTop = !state().mainWindowAlwaysOnTop});
}

void SettingsNotifier::setFloatingOutputBodyPassthrough(bool value)
{
    if (state().floatingOutputBodyPassthrough == value)
        return;
    change({.floatingOutputBodyPassthrough = value});
}

void SettingsNotifier::setShortcutTogglePrompter(const QString &value)
{
    change({.shortcutTogglePrompter = value});
}
void SettingsNotifier::setShortcutRewindPrompter(const QString &value)
{
    change({.shortcutRewindPrompter = value});
}
void SettingsNotifier::setShortcutStopPrompter(const QString &value)
{
    change({.shortcutStopPrompter = value});
}

void SettingsNotifier::setShortcutIncreasePrompterFont(const QString &value)
{
    change({.shortcutIncreasePrompterFont = value});
}

void SettingsNotifier::setShortcutDecreasePrompterFont(const QString &value)
{
    change({.shortcutDecreasePrompterFont = value});
}

void SettingsNotifier::restoreDefaultShortcuts()
{
    // These come from a default-constructed AppSettings, whereas resetSettings takes
    // defaultAppSettings(). One change call means one state change and one queued save for the
    // five fields.
    const AppSettings defaults;
    change({.shortcutTogglePrompter = defaults.shortcutTogglePrompter,
            .shortcutRewindPrompter = defaults.shortcutRewindPrompter,
            .shortcutStopPrompter = defaults.shortcutStopPrompter,
            .shortcutIncreasePrompterFont = defaults.shortcutIncreasePrompterFont,
            .shortcutDecreasePrompterFont = defaults.shortcutDecreasePrompterFont});
}
