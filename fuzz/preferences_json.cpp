// The preferences file and the settings record in it. An odd first byte makes the rest the
// whole preferences file, an even one the text stored under "app_settings". Whatever it holds,
// loading gives a normalised record, and loading again what that left behind gives the same
// record with nothing to reset.
#include "core/PreferencesStore.h"
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    if (data[0] & 1) {
        QFile file(path);
        fuzzCheck(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    auto store = std::make_shared<PreferencesStore>(path);
    if ((data[0] & 1) == 0)
        store->setString(appSettingsKey, QString::fromUtf8(bytes));
    const SettingsRepository repository(store);
    const AppSettings loaded = repository.loadSettings();
    fuzzCheck(settingsEquals(normalizeSettings(loaded), loaded));

    bool reset = false;
    const AppSettings again = SettingsRepository(std::make_shared<PreferencesStore>(path)).loadSettings(&reset);
    fuzzCheck(!reset);
    fuzzCheck(settingsEquals(again, loaded));
    return 0;
}
