/*
 * Lets a test arrange preferences, stored rows and video files first and then start the service
 * that works on them. The constructor opens the database and creates the videos folder;
 * startContainer builds the providers over these and fills in recordings, which is null until
 * then. Results can be read from the container or, past it, straight from the database with
 * stored.
 */
#pragma once
// A documents folder with its database, fake time and a container for the recent recordings.
#include "RecordingTestSupport.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/library/TestDatabaseOptions.h"

#include "core/EngineMessengerProvider.h"
#include "core/SharedPreferencesProvider.h"
#include "library/DatabaseService.h"
#include "library/RecordingCollection.h"
#include "library/ScriptProviders.h"
#include "recording/RecentRecordingsService.h"
#include "recording/RecordingProviders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class RecentRecordingsFixture : public ::testing::Test
{
protected:
    // The clock starts at the real time and then moves as the test moves it. options() already
    // runs in this initialiser list and uses dir, timers and clock, so those must stay declared
    // before service.
    RecentRecordingsFixture()
        : clock(std::make_shared<FakeClock>(QDateTime::currentDateTime())),
          timers(std::make_shared<FakeTimerScheduler>(clock.get())),
          prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))), service(options())
    {
        service.openDatabase(prefs);
        QDir().mkpath(videos());
    }

    DatabaseService::Options options() { return testDatabaseOptions(dir, timers.get(), clock.get()); }

    QString videos() const { return dir.filePath(QStringLiteral("Documents/videos")); }

    // Without a messenger there is no host to save to the gallery. A second call replaces the
    // container over the same database and preferences, much like a restart of the app. The
    // container gets a bare pointer to service, which is declared earlier and so outlives it.
    void startContainer(BinaryMessenger *messenger = nullptr)
    {
        std::vector<ProviderOverride> overrides{
            sharedPreferencesProvider.overrideWithValue(prefs),
            databaseServiceProvider.overrideWithValue(&service),
            recordingTimerSchedulerProvider.overrideWithValue(std::shared_ptr<TimerScheduler>(timers)),
            recordingClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            engineMessengerProvider.overrideWithValue(messenger),
        };
        overrides.insert(overrides.end(), extraOverrides.begin(), extraOverrides.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        recordings = container->notifier(recentRecordingsProvider);
    }

    // A file in the videos folder, last modified minutesAgo before now.
    QString videoFile(const QString &name, int minutesAgo, QByteArray content = "video")
    {
        const QString path = videos() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.flush(); // a later flush would move the time again
        // Counted from the fake clock: 11 minutes is 660 s before its present time.
        file.setFileTime(clock->now().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
        return path;
    }

    // Only builds the value; storing it and creating the file are left to the test.
    RecentRecording record(const QString &path)
    {
        RecentRecording recording;
        recording.path = path;
        recording.createdAtMillis = clock->now().toMSecsSinceEpoch();
        recording.quality = QStringLiteral("720p");
        return recording;
    }

    // Reads the database itself, so it shows what was saved and not what the service holds in
    // memory.
    QList<RecentRecording> stored() { return RecentRecordingsRepository(service.database()).listRecentRecordings(); }

    // Added to the container's overrides by startContainer.
    std::vector<ProviderOverride> extraOverrides;
    QTemporaryDir dir;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeTimerScheduler> timers;
    std::shared_ptr<PreferencesStore> prefs;
    DatabaseService service;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<RecentRecordingsService> recordings;
};
