/*
 * Exercises settings from setter to disk against a preferences file in a temporary directory. A
 * setter changes the provider's state, the normalised record goes as JSON text under
 * appSettingsKey into the store, and the store writes its file. The first read of settingsProvider
 * loads that text and may repair and rewrite it; later reads return the state already held, so a
 * test plants its text before that first read. Container and repositories share one store, which
 * lets a test compare state, stored text and file. restart() stands for a new process on the same
 * path.
 */
#include "settings/SettingsStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/StartupNotices.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SettingsStoreFixture : ::testing::Test {
    QTemporaryDir dir;
    // The config folder does not exist yet; the store has to create it when it writes.
    QString path = dir.filePath(QStringLiteral("config/preferences.json"));
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(path);
    std::unique_ptr<ProviderContainer> container = makeContainer();

    // Binds the store held at the time of the call, so a test that replaces store must also build
    // a new container.
    std::unique_ptr<ProviderContainer> makeContainer()
    {
        return std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{sharedPreferencesProvider.overrideWithValue(store)});
    }
    // A fresh process: the old one wrote what waited as it ended; the store is read back from its file.
    void restart()
    {
        // The container goes first so that nothing can still write once the old store is flushed.
        // That store keeps the path it was built with, while the new one takes the current value
        // of path, so a test can move the next process elsewhere by changing path before the call.
        container.reset();
        store->flush();
        store = std::make_shared<PreferencesStore>(path);
        container = makeContainer();
    }
    QString stored() const { return store->getString(appSettingsKey).value_or(QStringLiteral("<none>")); }
    QJsonObject storedObject() const { return QJsonDocument::fromJson(stored().toUtf8()).object(); }
    SettingsRepository repository() const { return SettingsRepository(store); }
    std::shared_ptr<SettingsNotifier> notifier() { return container->notifier(settingsProvider); }
    AppSettings state() { return container->read(settingsProvider); }
};

} // namespace

TEST_F(SettingsStoreFixture, FirstStartWritesTheDefaults)
{
    // This read triggers the load that writes the defaults, so it has to come before any look at
    // stored().
    EXPECT_TRUE(settingsEquals(state(), defaultAppSettings()));
    // Compared as raw text because QJsonDocument would sort the keys and print 32 instead of 32.0,
    // hiding both the field order and the number format.
    EXPECT_TRUE(stored().startsWith(QStringLiteral("{\"fontSize\":32.0,\"lineHeight\":1.8,")));
    EXPECT_EQ(storedObject().size(), 43);
    // And it is on disk for the next process (and for the host, which reads the same file).
    restart();
    EXPECT_EQ(stored(), settingsToJsonText(defaultAppSettings()));
}

TEST_F(SettingsStoreFixture, UnreadableStoredTextIsBackedUpAndReplaced)
{
    // In turn: text that is no JSON, JSON that is no object, a field of the wrong type, and a
    // number that is refused outright instead of being clamped.
    struct Case {
        QString text;
    } cases[] = {{QStringLiteral("{not json")},
                 {QStringLiteral("[1,2]")},
                 {QStringLiteral("{\"fontSize\":\"big\"}")},
                 {QStringLiteral("{\"prompterMaxLineWidthPercent\":1e300}")}};
    for (const auto &c : cases) {
        store->setString(appSettingsKey, c.text);
        EXPECT_TRUE(settingsEquals(repository().loadSettings(), defaultAppSettings())) << c.text.toStdString();
        EXPECT_EQ(stored(), settingsToJsonText(defaultAppSettings()));
        // The backup must equal this round's text alone, so an earlier round's backup may neither
        // block a new one nor be added to.
        QFile backup(repository().backupPath());
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(backup.readAll()), c.text);
    }
    // Here the value under the key is not even a string. The backup still has to be valid JSON, so
    // the 7 is kept wrapped in an array, as [7].
    store->setInt(appSettingsKey, 7);
    EXPECT_TRUE(settingsEquals(repository().loadSettings(), defaultAppSettings()));
    QFile backup(repository().backupPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("[7]"));
}

TEST_F(SettingsStoreFixture, AWronglyTypedFieldDefaultsAloneAndIsToldOnce)
{
    const QString text = QStringLiteral(
        "{\"language\":\"ja\",\"fontSize\":\"big\",\"lineHeight\":2.0,\"mirrorMode\":\"yes\",\"themeMode\":\"dark\"}");
    store->setString(appSettingsKey, text);
    // Loaded through the container, not a bare repository, because the notice is collected from
    // this same container further down.
    const AppSettings loaded = state();
    EXPECT_EQ(loaded.language, QStringLiteral("ja-JP"));
    EXPECT_EQ(loaded.lineHeight, 2.0);
    EXPECT_EQ(loaded.themeMode, QStringLiteral("dark"));
    EXPECT_EQ(loaded.fontSize, defaultAppSettings().fontSize);
    EXPECT_EQ(loaded.textMirrorMode, TextMirrorMode::off);
    // Rewritten whole with what was read; the text as it was stays in the backup.
    EXPECT_EQ(stored(), settingsToJsonText(loaded));
    QFile backup(repository().backupPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(backup.readAll()), text);
    // A notice is a function that builds its text when called, which is why it can be called twice
    // below.
    const QList<std::function<QString()>> notices = container->read(startupNoticesProvider)->take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()(), settingsResetNotice(repository().backupPath()));
    EXPECT_TRUE(notices.first()().contains(repository().backupPath()));

    // The next start reads them well and says nothing.
    restart();
    EXPECT_EQ(state().language, QStringLiteral("ja-JP"));
    EXPECT_TRUE(container->read(startupNoticesProvider)->take().isEmpty());
}

TEST_F(SettingsStoreFixture, OutOfRangeValuesLoadNormalisedAndAreRewritten)
{
    store->setString(appSettingsKey, QStringLiteral("{\"fontSize\":100}"));
    // 100 is brought down to the upper limit of 72, and the rewrite fills the one-field record up
    // to all 43 fields.
    EXPECT_EQ(repository().loadSettings().fontSize, 72.0);
    EXPECT_EQ(storedObject().size(), 43);
    EXPECT_EQ(storedObject().value(QStringLiteral("fontSize")).toDouble(), 72.0);
    // Clamping does not count as unreadable input, so no backup is made.
    EXPECT_FALSE(QFile::exists(repository().backupPath()));
}

TEST_F(SettingsStoreFixture, MigrationAloneKeepsTheStoredText)
{
    const QString legacy = QStringLiteral("{\"androidOverlayEnabled\":true}");
    store->setString(appSettingsKey, legacy);
    EXPECT_TRUE(state().overlayEnabled);
    // Renaming an old key on load is no reason to rewrite; the old text stays until a setter, here
    // one for an unrelated field, stores the whole record under the new names.
    EXPECT_EQ(stored(), legacy);
    notifier()->setLineHeight(2.0);
    EXPECT_TRUE(storedObject().value(QStringLiteral("overlayEnabled")).toBool());
    EXPECT_FALSE(storedObject().contains(QStringLiteral("androidOverlayEnabled")));
}

TEST_F(SettingsStoreFixture, SettersChangeStateFirstAndStoreTheNormalisedRecord)
{
    QList<double> seen;
    ProviderSubscription subscription = container->listen(
        settingsProvider, [&](const AppSettings &, const AppSettings &next) { seen.append(next.fontSize); });
    notifier()->setFontSize(100);
    // The state takes 100 as given and only the stored record is clamped to 72, so the two differ
    // until the next start reads the 72 back.
    EXPECT_EQ(seen, QList<double>{100.0});
    EXPECT_EQ(state().fontSize, 100.0);
    EXPECT_EQ(storedObject().value(QStringLiteral("fontSize")).toDouble(), 72.0);
    restart();
    EXPECT_EQ(state().fontSize, 72.0);
}

TEST_F(SettingsStoreFixture, NoOpSettersWriteNothingOthersAlwaysWrite)
{
    // Loads and stores the defaults before the sentinel is planted; otherwise the sentinel would
    // itself be the input of the first load.
    state();
    const QString sentinel = QStringLiteral("{\"fontSize\":40.0}");
    store->setString(appSettingsKey, sentinel);
    // Both values equal the current state, and these two setters then skip the write. setFontSize
    // below has no such check and stores even an unchanged value.
    notifier()->setTextMirrorMode(TextMirrorMode::off);
    notifier()->setFloatingOutputBodyPassthrough(false);
    EXPECT_EQ(stored(), sentinel);
    notifier()->setFontSize(state().fontSize);
    EXPECT_NE(stored(), sentinel);

    QStringList written;
    for (int i = 0; i < 3; ++i) {
        // Planted again each round: the sentinel has no textMirrorMode, so a round that wrote
        // nothing would add an empty string to the list.
        store->setString(appSettingsKey, sentinel);
        notifier()->cycleTextMirrorMode();
        written << storedObject().value(QStringLiteral("textMirrorMode")).toString();
    }
    EXPECT_EQ(written, (QStringList{QStringLiteral("horizontal"), QStringLiteral("vertical"), QStringLiteral("off")}));
    EXPECT_EQ(state().textMirrorMode, TextMirrorMode::off);
}

TEST_F(SettingsStoreFixture, TogglesAndReplaceSettersReachTheirFields)
{
    auto n = notifier();
    n->toggleKeepScreenOnWhileListening();
    n->toggleAlwaysShowChrome();
    n->toggleMainWindowAlwaysOnTop();
    n->setFloatingOutputBodyPassthrough(true);
    n->setAppLanguage(QStringLiteral("ja"));
    n->setShortcutStopPrompter(QStringLiteral("meta+keyQ"));
    n->setPrompterReadingBand(QStringLiteral("nowhere"));
    const AppSettings s = state();
    EXPECT_FALSE(s.keepScreenOnWhileListening);
    EXPECT_TRUE(s.alwaysShowChrome);
    EXPECT_TRUE(s.mainWindowAlwaysOnTop);
    EXPECT_TRUE(s.floatingOutputBodyPassthrough);
    // The state holds "ja" and "nowhere" exactly as passed; normalising happens on the way to the
    // store, giving "ja-JP" and "middle" there.
    EXPECT_EQ(s.language, QStringLiteral("ja"));
    EXPECT_EQ(s.prompterReadingBand, QStringLiteral("nowhere"));
    const QJsonObject json = storedObject();
    EXPECT_EQ(json.value(QStringLiteral("language")).toString(), QStringLiteral("ja-JP"));
    EXPECT_EQ(json.value(QStringLiteral("prompterReadingBand")).toString(), QStringLiteral("middle"));
    EXPECT_EQ(json.value(QStringLiteral("shortcutStopPrompter")).toString(), QStringLiteral("meta+keyQ"));
}

TEST_F(SettingsStoreFixture, ResetRemovesTheKeyUntilTheNextLoad)
{
    notifier()->setThemeMode(QStringLiteral("dark"));
    notifier()->resetSettings();
    EXPECT_TRUE(settingsEquals(state(), defaultAppSettings()));
    // Reset does not write the defaults itself. The key stays absent until a load finds nothing
    // and stores them.
    EXPECT_FALSE(store->containsKey(appSettingsKey));
    repository().loadSettings();
    EXPECT_EQ(stored(), settingsToJsonText(defaultAppSettings()));
}

TEST_F(SettingsStoreFixture, SetterWritesWaitForTheStoreAndFailuresStayWithIt)
{
    // Ticks of a dragged slider: the state and the store's memory follow each one; the file gets
    // the last one when the store writes.
    store = std::make_shared<PreferencesStore>(path, 60'000);
    // The previous container is still bound to the former store, so it has to be replaced as well.
    container = makeContainer();
    state();
    for (double size = 20; size <= 60; ++size)
        notifier()->setFontSize(size);
    EXPECT_EQ(state().fontSize, 60.0);
    EXPECT_EQ(storedObject().value(QStringLiteral("fontSize")).toDouble(), 60.0);
    // A second store on the same path shows what the file holds. The first load's defaults are
    // already there in spite of the long delay, while the 41 setter writes still wait in memory.
    EXPECT_EQ(PreferencesStore(path).getString(appSettingsKey), settingsToJsonText(defaultAppSettings()));
    EXPECT_TRUE(store->flush());
    restart();
    EXPECT_EQ(state().fontSize, 60.0);

    // The store's folder cannot be created: a file stands where it should be. The setter goes
    // through; the store keeps the failure and the value, and a later flush reports it.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    path = dir.filePath(QStringLiteral("blocked/preferences.json"));
    // The flush inside still goes to the old path, so the 60.0 is not carried over and the new
    // store starts with nothing to read.
    restart();
    EXPECT_TRUE(settingsEquals(state(), defaultAppSettings()));
    notifier()->setFontSize(50);
    EXPECT_EQ(state().fontSize, 50.0);
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->error().startsWith(QStringLiteral("Cannot create folder"))) << store->error().toStdString();
}

TEST_F(SettingsStoreFixture, ReadableSettingsSurviveAFailedRewrite)
{
    // Readable but not normalised; then the folder becomes a file, so the rewrite fails.
    store->setString(appSettingsKey, QStringLiteral("{\"fontSize\":500,\"themeMode\":\"dark\"}"));
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("config"))).removeRecursively());
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AppSettings loaded = repository().loadSettings();
    EXPECT_EQ(loaded.themeMode, QStringLiteral("dark"));
    // Normalising the loaded record again changes nothing, so 500 was already clamped. Differing
    // from the default as well, it shows that the failed rewrite did not turn the load into a
    // reset.
    EXPECT_EQ(loaded.fontSize, normalizeSettings(loaded).fontSize);
    EXPECT_NE(loaded.fontSize, defaultAppSettings().fontSize);
    EXPECT_EQ(state().themeMode, QStringLiteral("dark"));
}

TEST(SharedPreferencesProviderTest, MustBeOverridden)
{
    ProviderContainer container;
    try {
        container.read(settingsProvider);
        FAIL() << "expected an error";
    } catch (const std::exception &e) {
        // The error raised by the store's provider must reach whoever reads settingsProvider with
        // its text unchanged.
        EXPECT_STREQ(e.what(), "sharedPreferencesProvider must be overridden in main");
    }
}
