// The recent recordings: listing a videos folder of 1,000 files of which half are tracked (target
// 50 ms), and building the list section over 1,000 records up to its first 20 painted rows
// (target one frame, 16.7 ms).
#include "core/EngineMessengerProvider.h"
#include "core/SharedPreferencesProvider.h"
#include "library/DatabaseService.h"
#include "library/ScriptProviders.h"
#include "recording/RecentRecordingsRepository.h"
#include "recording/RecentRecordingsService.h"
#include "recording/RecordingProviders.h"
#include "recording/ui/RecentRecordingsSection.h"
#include "support/BenchApplication.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The declaration order matters: options() runs while the service is being initialised and reads
// dir, timers and clock, so these must stand before it. In the other direction, the container is
// declared after the service because it holds a plain pointer to it, and must be destroyed first.
struct RecordingsFolder {
    explicit RecordingsFolder(int files)
        : clock(std::make_shared<FakeClock>(QDateTime(QDate(2026, 5, 1), QTime(10, 0)))),
          timers(std::make_shared<FakeTimerScheduler>(clock.get())),
          prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))), service(options())
    {
        // The database has to be open before the repository below can write to it.
        service.openDatabase(prefs);
        const QString videos = dir.filePath(QStringLiteral("Documents/videos"));
        QDir().mkpath(videos);
        QList<RecentRecording> tracked;
        for (int i = 0; i < files; ++i) {
            // The number is padded to four digits, so file 7 becomes oratelle_0007.mov. The folder
            // lies under the same Documents directory that options() gives the service.
            const QString path = videos + QStringLiteral("/oratelle_%1.mov").arg(i, 4, 10, QLatin1Char('0'));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Five bytes are enough, as the benchmarks list the files and never play them.
            file.write("video");
            // Files with an even number get a record and the odd ones stay untracked: 1,000 files
            // give 500 records.
            if (i % 2 == 0) {
                RecentRecording recording;
                recording.path = path;
                // Each record is as many minutes old as its file number, so no two share a time:
                // file 2 is dated 09:58 against the clock's 10:00.
                recording.createdAtMillis = clock->now().toMSecsSinceEpoch() - qint64(i) * 60'000;
                recording.durationSeconds = 30 + i;
                recording.quality = QStringLiteral("1080p");
                tracked.append(recording);
            }
        }
        // The records are stored before the container exists, so the notifier fetched below finds
        // them already in the database.
        RecentRecordingsRepository(service.database()).putRecentRecordings(tracked);
        // The overrides put the fixture's own preferences, database, timers and clock in place of
        // the application's, and leave the engine messenger null.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(prefs),
            databaseServiceProvider.overrideWithValue(&service),
            recordingTimerSchedulerProvider.overrideWithValue(std::shared_ptr<TimerScheduler>(timers)),
            recordingClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            engineMessengerProvider.overrideWithValue(nullptr),
        });
        recordings = container->notifier(recentRecordingsProvider);
        // Work that the notifier has posted to the event loop gets a chance to run before timing
        // starts. This is a fixed five rounds, not a wait for a condition.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The timers and the clock go in as raw pointers, so the fixture must keep both alive for as
    // long as the service uses them.
    DatabaseService::Options options()
    {
        DatabaseService::Options result;
        result.documentsDirectory = dir.filePath(QStringLiteral("Documents"));
        result.database.busyTimeoutMs = 0;
        result.timers = timers.get();
        result.clock = clock.get();
        return result;
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeTimerScheduler> timers;
    std::shared_ptr<PreferencesStore> prefs;
    DatabaseService service;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<RecentRecordingsService> recordings;
};

// Each pass fetches the file list and the tracked names afresh, then counts the files without a
// record, 500 of 1,000. Files are compared by name without their folder, because the tracked set
// holds names. The set also keeps each lookup cheap however many records there are.
void BM_ListVideoFiles(benchmark::State &state)
{
    RecordingsFolder folder(int(state.range(0)));
    for (auto _ : state) {
        const QStringList files = folder.recordings->listVideoFiles();
        const QSet<QString> tracked = folder.recordings->trackedFileNames();
        int untracked = 0;
        for (const QString &file : files)
            untracked += tracked.contains(QFileInfo(file).fileName()) ? 0 : 1;
        benchmark::DoNotOptimize(untracked);
    }
}

void BM_RecentListFirstFrame(benchmark::State &state)
{
    // Qt needs its application object before the first widget is created.
    benchApplication();
    RecordingsFolder folder(int(state.range(0)));
    for (auto _ : state) {
        // A new section per pass means that building it, its first painting and its destruction
        // are all timed, while the folder and its records are reused.
        RecentRecordingsSection section(*folder.container);
        section.resize(420, 640);
        // grab() renders the widget into a pixmap without showing a window. The size set just
        // before decides how many rows fit into the picture.
        QPixmap frame = section.grab();
        benchmark::DoNotOptimize(frame);
    }
}

} // namespace

BENCHMARK(BM_ListVideoFiles)->Name("ListVideoFiles")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecentListFirstFrame)->Name("RecentListFirstFrame")->Arg(1000)->Unit(benchmark::kMillisecond);
