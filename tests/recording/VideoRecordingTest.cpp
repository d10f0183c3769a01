/*
 * Exercises video recording from the notifier's stop and disposal through saving to the gallery to
 * the full stop on leaving the screen. Most tests put the notifier straight into a state with
 * setState, let a scripted session answer, and then compare the returned result with the
 * provider's state. Time is simulated: advancing the timers fires the limits, and drainEvents must
 * follow so that future continuations run. A session that does not let go in time is replaced, and
 * much of the checking is that late answers from the old one change nothing. Without a messenger a
 * gallery save ends as missing_plugin, which does not count as a failed recording.
 */
#include "RecordingTestSupport.h"

#include "core/BinaryMessenger.h"
#include "core/EngineMessengerProvider.h"
#include "core/MethodChannel.h"
#include "recording/CameraPipState.h"
#include "recording/GallerySave.h"
#include "recording/RecordingProfile.h"
#include "recording/RecordingProviders.h"
#include "recording/VideoRecordingNotifier.h"
#include "recording/VideoStopFlow.h"
#include "settings/AppSettings.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates a small real file, because the stop and gallery code check that the path exists. It is
// removed with dir, so dir has to outlive all use of the path.
QString writeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("video");
    return path;
}

// A state that is recording and otherwise default. Passing it to setState skips the start
// sequence, so the stop tests need no camera start.
VideoRecordingState recordingState()
{
    return copyRecordingState({}, VideoRecordingStatus::recording);
}

// A notifier in its own container, on a fake recorder and fake time; `sessions` are all
// recorders the factory made, the current one last.
struct RecorderFixture {
    // Declared before timers, whose initialiser takes its raw pointer. Advancing the timers moves
    // this clock too, so timestamps and limits agree.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(clock.get());
    std::vector<std::shared_ptr<FakeCameraRecordingSession>> sessions;
    // Runs on each session the factory makes, including a replacement after a stuck disposal. It
    // has to be set before start(), since the first session is made from there.
    std::function<void(FakeCameraRecordingSession &)> configure = [](FakeCameraRecordingSession &) {};
    // Null means that no platform side is connected, so gallery saves end as missing_plugin.
    BinaryMessenger *messenger = nullptr;
    std::unique_ptr<ProviderContainer> container;

    // Builds the container with the fakes. The factory captures this, so the fixture must stay at
    // its address once started; the tests keep it as a local and neither copy nor move it.
    void start()
    {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cameraRecordingSessionFactoryProvider.overrideWithValue(CameraRecordingSessionFactory([this] {
                auto session = std::make_shared<FakeCameraRecordingSession>();
                configure(*session);
                // The fixture keeps its own share of the session, so a test can still inspect or
                // fire events from one that the notifier has already dropped.
                sessions.push_back(session);
                return std::shared_ptr<CameraRecordingSession>(session);
            })),
            recordingTimerSchedulerProvider.overrideWithValue(std::shared_ptr<TimerScheduler>(timers)),
            recordingClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            engineMessengerProvider.overrideWithValue(messenger),
        });
        // Reading the provider builds the notifier now, so that session() has something to return
        // before the first real call.
        container->read(videoRecordingProvider);
    }
    std::shared_ptr<VideoRecordingNotifier> notifier() { return container->notifier(videoRecordingProvider); }
    VideoRecordingState state() { return container->read(videoRecordingProvider); }
    // Valid only once the factory has run, as back() on an empty vector is undefined. After a
    // replacement it returns the new session; use sessions[0] for the first.
    FakeCameraRecordingSession &session() { return *sessions.back(); }
};

} // namespace

TEST(VideoRecordingTest, ProfileLookupAndLabels)
{
    const RecordingProfile &fast = recordingProfileById(QStringLiteral("4k60"));
    EXPECT_EQ(fast.frameRate, 60);
    EXPECT_EQ(fast.videoBitRate, 42000000);
    EXPECT_EQ(fast.resolutionClass, RecordingResolutionClass::ultraHigh);
    // Lookup is exact, including case: "4K60" does not match "4k60". Unknown, empty and absent ids
    // all fall back to the auto profile instead of failing, and the label lookup below does the
    // same for "8k".
    for (const std::optional<QString> &id :
         {std::optional<QString>(QStringLiteral("4K60")), std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_EQ(recordingProfileById(id).id, QStringLiteral("auto"));
    EXPECT_EQ(recordingProfileLabel(QStringLiteral("1080p30")), QStringLiteral("1080p"));
    EXPECT_EQ(recordingProfileLabel(QStringLiteral("8k")), QStringLiteral("Auto"));

    QStringList ids;
    for (const RecordingProfile &profile : recordingProfiles())
        ids.append(profile.id);
    EXPECT_EQ(ids, recordingProfileIds()); // the setting accepts exactly these ids
}

TEST(VideoRecordingTest, CopyStateKeepsProfilesAndClearFlagsWin)
{
    // The three optional fields are filled and the profile ids left at their defaults, so both
    // carrying over and clearing can be seen.
    VideoRecordingState base;
    base.localPath = QStringLiteral("/old.mov");
    base.message = QStringLiteral("old");
    base.galleryError = QStringLiteral("missing_plugin");

    // With no changes given, only the status differs; a field that is not mentioned is carried
    // over, not reset.
    const VideoRecordingState kept = copyRecordingState(base, VideoRecordingStatus::paused);
    EXPECT_EQ(kept.localPath, base.localPath);
    EXPECT_EQ(kept.message, base.message);
    EXPECT_EQ(kept.galleryError, base.galleryError);

    // Both a new value and its clear flag are passed, and the flag wins. The profile ids have to
    // survive such a call as well. Designated initialisers must keep the order in which the fields
    // are declared.
    const VideoRecordingState cleared = copyRecordingState(base, VideoRecordingStatus::ready,
                                                           {.localPath = QStringLiteral("/new.mov"),
                                                            .message = QStringLiteral("new"),
                                                            .clearLocalPath = true,
                                                            .clearMessage = true});
    EXPECT_EQ(cleared.localPath, std::nullopt);
    EXPECT_EQ(cleared.message, std::nullopt);
    EXPECT_EQ(cleared.requestedProfileId, QStringLiteral("auto"));
    EXPECT_EQ(cleared.effectiveProfileId, QStringLiteral("720p30"));
}

TEST(VideoRecordingTest, DerivedStatusTests)
{
    struct Row {
        VideoRecordingStatus status;
        bool active, busy, stopAtExit;
    };
    // Saving is the row to watch: it is busy and no longer active, yet leaving the screen must
    // still go through the stop, or the file being written would not be waited for. Preparing is
    // busy too, but has nothing to stop.
    const Row rows[] = {
        {VideoRecordingStatus::idle, false, false, false},  {VideoRecordingStatus::preparing, false, true, false},
        {VideoRecordingStatus::ready, false, false, false}, {VideoRecordingStatus::recording, true, false, true},
        {VideoRecordingStatus::paused, true, false, true},  {VideoRecordingStatus::saving, false, true, true},
        {VideoRecordingStatus::error, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(videoRecordingStatusName(row.status).toStdString());
        EXPECT_EQ(isVideoRecordingActive(row.status), row.active);
        EXPECT_EQ(isVideoRecordingBusy(row.status), row.busy);
        EXPECT_EQ(needsVideoStopAtExit(row.status), row.stopAtExit);
    }
}

TEST(VideoRecordingTest, StopResultHelpers)
{
    VideoStopResult result;
    EXPECT_FALSE(videoStopHasPath(result));
    // A path that is present but empty counts as no path, so callers need one test instead of two.
    result.path = QString();
    EXPECT_FALSE(videoStopHasPath(result));
    result.path = QStringLiteral("/a.mov");
    EXPECT_TRUE(videoStopHasPath(result));

    result.speechStopError = QStringLiteral("first");
    // An absent error leaves the earlier one in place, while a given error replaces it: "first"
    // survives nullopt and gives way to "second".
    EXPECT_EQ(videoStopResultWithError(result, std::nullopt).speechStopError, QStringLiteral("first"));
    EXPECT_EQ(videoStopResultWithError(result, QStringLiteral("second")).speechStopError, QStringLiteral("second"));

    ProviderContainer container;
    EXPECT_EQ(container.read(cameraPipStateProvider), CameraPipState{});
}

TEST(VideoRecordingTest, StopWithoutCameraRecorder)
{
    ProviderContainer container;
    auto notifier = container.notifier(videoRecordingProvider);
    // Nothing is recording, so the answer is there without draining events, and the state stays
    // idle instead of turning into an error.
    QFuture<VideoStopResult> idleStop = notifier->stopVideoRecording(0);
    ASSERT_TRUE(idleStop.isFinished());
    EXPECT_EQ(idleStop.result().error, QStringLiteral("stop_not_applicable"));
    EXPECT_EQ(idleStop.result().path, std::nullopt);
    EXPECT_FALSE(idleStop.result().recovered);
    EXPECT_EQ(container.read(videoRecordingProvider).status, VideoRecordingStatus::idle);

    // Should a recording ever be active here, the recorder has nothing to stop.
    notifier->setState(recordingState());
    // The epoch passed in comes back in the result, which lets a caller tell which screen session
    // a late answer belongs to.
    QFuture<VideoStopResult> stop = notifier->stopVideoRecording(7);
    drainEvents();
    ASSERT_TRUE(stop.isFinished());
    EXPECT_EQ(stop.result().error, QStringLiteral("No recording in progress"));
    EXPECT_EQ(stop.result().epoch, 7);
    EXPECT_EQ(container.read(videoRecordingProvider).status, VideoRecordingStatus::error);
    EXPECT_EQ(container.read(videoRecordingProvider).message, QStringLiteral("No recording in progress"));
}

TEST(VideoRecordingTest, RecoveredFileEndsReadyWithFirstError)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("take.mov"));
    RecorderFixture fx;
    fx.configure = [file](FakeCameraRecordingSession &session) {
        // The stop itself fails, but recovery then finds a file. The result has to carry both: the
        // path, so that the take is kept, and the original error, so that the failure is not
        // hidden.
        session.onStop = [] {
            return failedFuture<QString>(std::make_exception_ptr(SpeechError(QStringLiteral("boom"))));
        };
        session.onRecover = [file] { return readyFuture(std::optional<QString>(file)); };
        session.label = QStringLiteral("1080p");
    };
    fx.start();
    fx.notifier()->setState(recordingState());
    QFuture<VideoStopResult> stop = fx.notifier()->stopVideoRecording(0);
    drainEvents();
    ASSERT_TRUE(stop.isFinished());
    const VideoStopResult result = stop.result();
    EXPECT_EQ(result.path, file);
    EXPECT_TRUE(result.recovered);
    EXPECT_EQ(result.error, QStringLiteral("boom"));
    EXPECT_FALSE(result.savedToGallery);
    EXPECT_EQ(result.galleryError, QStringLiteral("missing_plugin")); // no media store here
    const VideoRecordingState state = fx.state();
    // A usable file outweighs the failed stop, and a gallery save that did not work does not turn
    // the state into an error either.
    EXPECT_EQ(state.status, VideoRecordingStatus::ready);
    EXPECT_EQ(state.localPath, file);
    EXPECT_EQ(state.effectiveLabel, QStringLiteral("1080p"));
    EXPECT_EQ(state.galleryError, QStringLiteral("missing_plugin"));
}

TEST(VideoRecordingTest, StopWithoutOutput)
{
    struct Row {
        const char *name;
        std::function<QFuture<QString>()> stop;
        std::optional<QString> resultError;
        QString message;
    };
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone.mov"));
    // The two cases differ in what the caller gets. An empty path leaves the result's error unset
    // and only the state has a message; a path whose file is missing puts the same text in both.
    const std::vector<Row> rows = {
        {"nothing reported", [] { return readyFuture(QString()); }, std::nullopt,
         QStringLiteral("stop_recording_no_output")},
        {"file vanished", [gone] { return readyFuture(gone); }, QStringLiteral("local_file_not_found_after_stop"),
         QStringLiteral("local_file_not_found_after_stop")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecorderFixture fx;
        fx.configure = [&row](FakeCameraRecordingSession &session) {
            session.onStop = row.stop;
            // Recovery finds nothing, so the error path is taken to its end and not rescued as in
            // the recovered-file test.
            session.onRecover = [] { return readyFuture(std::optional<QString>()); };
        };
        fx.start();
        fx.notifier()->setState(recordingState());
        QFuture<VideoStopResult> stop = fx.notifier()->stopVideoRecording(0);
        drainEvents();
        ASSERT_TRUE(stop.isFinished());
        EXPECT_EQ(stop.result().path, std::nullopt);
        EXPECT_EQ(stop.result().error, row.resultError);
        EXPECT_EQ(fx.state().status, VideoRecordingStatus::error);
        EXPECT_EQ(fx.state().message, row.message);
    }
}

TEST(VideoRecordingTest, ConcurrentStopsShareOneStopUntilSessionIsReplaced)
{
    RecorderFixture fx;
    // One completer serves every session made here, so completing it later also makes the
    // replacement's stop finish at once.
    Completer<QString> hanging;
    fx.configure = [&hanging](FakeCameraRecordingSession &session) {
        session.onStop = [&hanging] { return hanging.future(); };
        // The release never ends, so only the time limit can move the disposal on. The session is
        // captured by plain reference because it owns this callback; a shared pointer would keep
        // it alive for good.
        session.onDispose = [&session] { return session.neverReleased.future(); };
    };
    fx.start();
    fx.notifier()->setState(recordingState());
    QFuture<VideoStopResult> first = fx.notifier()->stopVideoRecording(0);
    // The second call joins the stop already under way: the recorder is asked once and both
    // callers later receive equal results.
    QFuture<VideoStopResult> second = fx.notifier()->stopVideoRecording(0);
    drainEvents();
    EXPECT_EQ(fx.session().stopCalls, 1);
    EXPECT_EQ(fx.state().status, VideoRecordingStatus::saving);

    // A disposal while the stop hangs: 3 s for the stop, 3 s for the release, then a new session.
    QFuture<void> disposal = fx.notifier()->disposeVideoSession();
    drainEvents();
    // One millisecond short of the first limit. At 3000 ms the wait for the stop ends, but the
    // disposal goes on to wait for the release, so it finishes at 6000 ms in all. Draining between
    // the steps lets the second wait begin before time moves again.
    fx.timers->advanceMs(2999);
    drainEvents();
    EXPECT_FALSE(disposal.isFinished());
    fx.timers->advanceMs(1);
    drainEvents();
    EXPECT_FALSE(disposal.isFinished());
    fx.timers->advanceMs(3000);
    drainEvents();
    ASSERT_TRUE(disposal.isFinished());
    EXPECT_EQ(fx.sessions.size(), 2u);
    // The generation goes up with the replacement; work begun under generation 0 can thus be
    // recognised as outdated.
    EXPECT_EQ(fx.notifier()->sessionGeneration(), 1);
    EXPECT_EQ(fx.state(), VideoRecordingState{});

    // The old stop finishing later writes nothing; a new stop runs on the new session.
    hanging.complete(QString());
    drainEvents();
    ASSERT_TRUE(first.isFinished());
    EXPECT_EQ(first.result(), second.result());
    EXPECT_EQ(fx.state(), VideoRecordingState{});
    fx.notifier()->setState(recordingState());
    fx.notifier()->stopVideoRecording(0);
    drainEvents();
    EXPECT_EQ(fx.sessions[0]->stopCalls, 1);
    // The old session's count is still 1, which shows that the new stop did not join or repeat the
    // earlier one.
    EXPECT_EQ(fx.sessions[1]->stopCalls, 1);
}

TEST(VideoRecordingTest, DisposalInTimeKeepsSession)
{
    RecorderFixture fx;
    fx.start();
    fx.notifier()->setState(copyRecordingState({}, VideoRecordingStatus::error, {.message = QStringLiteral("x")}));
    // No time is advanced: the fake releases at once, so the same session stays in use and the
    // generation stays 0. The state is reset all the same, which also removes the old error and
    // its message.
    QFuture<void> disposal = fx.notifier()->disposeVideoSession();
    drainEvents();
    ASSERT_TRUE(disposal.isFinished());
    EXPECT_EQ(fx.sessions.size(), 1u);
    EXPECT_EQ(fx.session().disposeCalls, 1);
    EXPECT_EQ(fx.notifier()->sessionGeneration(), 0);
    EXPECT_EQ(fx.state(), VideoRecordingState{});
}

TEST(VideoRecordingTest, NativeEvents)
{
    struct Row {
        VideoRecordingStatus before;
        const char *event;
        VideoRecordingStatus after;
        bool hasMessage;
    };
    // An event counts only in a state where it makes sense. The pause event acts while recording
    // and adds no message if already paused; the failure event acts on a paused recording too, but
    // not when idle. Names that are not known change nothing.
    const Row rows[] = {
        {VideoRecordingStatus::recording, "cameraRecordingPausedAfterFailure", VideoRecordingStatus::paused, true},
        {VideoRecordingStatus::paused, "cameraRecordingPausedAfterFailure", VideoRecordingStatus::paused, false},
        {VideoRecordingStatus::paused, "cameraRecordingFailedUnexpectedly", VideoRecordingStatus::error, true},
        {VideoRecordingStatus::idle, "cameraRecordingFailedUnexpectedly", VideoRecordingStatus::idle, false},
        {VideoRecordingStatus::recording, "somethingElse", VideoRecordingStatus::recording, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        RecorderFixture fx;
        fx.start();
        // A path is set beforehand so that the error case can show it being dropped: after an
        // unexpected failure the state must not point to a file.
        fx.notifier()->setState(copyRecordingState({}, row.before, {.localPath = QStringLiteral("/a.mov")}));
        // Events take effect directly, so the checks follow without draining.
        fx.session().emitEvent(QString::fromLatin1(row.event));
        EXPECT_EQ(fx.state().status, row.after);
        EXPECT_EQ(fx.state().message.has_value(), row.hasMessage);
        if (row.after == VideoRecordingStatus::error) {
            EXPECT_EQ(fx.state().localPath, std::nullopt);
        }
    }

    // Events of a replaced session are ignored.
    RecorderFixture fx;
    fx.configure = [](FakeCameraRecordingSession &session) {
        session.onDispose = [&session] { return session.neverReleased.future(); };
    };
    fx.start();
    fx.notifier()->disposeVideoSession();
    drainEvents();
    // Nothing was recording, so there is no stop to wait for and the 3 s release limit alone leads
    // to the replacement; with a hanging stop it takes 6 s.
    fx.timers->advanceMs(3000);
    drainEvents();
    ASSERT_EQ(fx.sessions.size(), 2u);
    fx.notifier()->setState(recordingState());
    fx.sessions[0]->emitEvent(QStringLiteral("cameraRecordingFailedUnexpectedly"));
    EXPECT_EQ(fx.state().status, VideoRecordingStatus::recording);
    // The same event from the current session does take effect, so the line above passed because
    // of the sender and not because of the event.
    fx.sessions[1]->emitEvent(QStringLiteral("cameraRecordingFailedUnexpectedly"));
    EXPECT_EQ(fx.state().status, VideoRecordingStatus::error);
}

TEST(VideoRecordingTest, GallerySaveReplies)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("take.mov"));
    struct Row {
        const char *name;
        MethodResult reply;
        GallerySaveOutcome expected;
    };
    // Builds a reply in the shape the platform side uses. The values stay QVariants so that rows
    // can pass a wrong type or none.
    const auto map = [](QVariant success, QVariant error, QVariant assetId) {
        return MethodResult::success(QVariantMap{{QStringLiteral("success"), success},
                                                 {QStringLiteral("error"), error},
                                                 {QStringLiteral("assetId"), assetId}});
    };
    // Success needs a real boolean: the text "true" is not accepted, and the asset id is then
    // dropped as well. An empty id becomes absent. A platform error is built from code and trimmed
    // message, so " bad " gives ":bad" at the end and an empty message adds no colon.
    const Row rows[] = {
        {"saved", map(true, QVariant(), QStringLiteral("A1")), {true, std::nullopt, QStringLiteral("A1")}},
        {"saved, empty id", map(true, QVariant(), QString()), {true, std::nullopt, std::nullopt}},
        {"success as text",
         map(QStringLiteral("true"), QVariant(), QStringLiteral("A1")),
         {false, std::nullopt, std::nullopt}},
        {"refused",
         map(false, QStringLiteral("photo_add_permission_denied"), QVariant()),
         {false, QStringLiteral("photo_add_permission_denied"), std::nullopt}},
        {"null reply", MethodResult::success(), {false, QStringLiteral("native_result_null"), std::nullopt}},
        {"not a map",
         MethodResult::success(QStringLiteral("ok")),
         {false, QStringLiteral("channel_exception:TypeError"), std::nullopt}},
        {"platform error",
         MethodResult::error(QStringLiteral("INVALID_PATH"), QString()),
         {false, QStringLiteral("platform_exception:INVALID_PATH"), std::nullopt}},
        {"platform error with message",
         MethodResult::error(QStringLiteral("INVALID_PATH"), QStringLiteral(" bad ")),
         {false, QStringLiteral("platform_exception:INVALID_PATH:bad"), std::nullopt}},
        {"no handler for the method",
         MethodResult::notImplemented(),
         {false, QStringLiteral("missing_plugin"), std::nullopt}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MediaStoreHost host;
        host.reply = [&row](const MethodCall &, MethodResultCallback respond) { respond(row.reply); };
        auto session = std::make_shared<FakeCameraRecordingSession>();
        // The path is given with leading blanks, while the host must receive it trimmed, as
        // checked below.
        QFuture<GallerySaveOutcome> save = saveVideoToGalleryChecked(
            session, QStringLiteral("  ") + file, {&host.engine, std::make_shared<FakeTimerScheduler>()});
        drainEvents();
        ASSERT_TRUE(save.isFinished());
        EXPECT_EQ(save.result(), row.expected);
        ASSERT_EQ(host.calls.size(), 1);
        EXPECT_EQ(host.calls[0].toMap().value(QStringLiteral("path")).toString(), file);
        // The session's turn has to be released whatever the outcome, since a later save on the
        // same session waits for it.
        EXPECT_TRUE(session->lastGallerySave->isCompleted());
    }
}

TEST(VideoRecordingTest, GallerySaveLocalFailuresAndTimeout)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("take.mov"));
    auto timers = std::make_shared<FakeTimerScheduler>();
    MediaStoreHost host;
    host.reply = [&host](const MethodCall &, MethodResultCallback respond) { host.held.append(respond); };
    auto session = std::make_shared<FakeCameraRecordingSession>();

    QFuture<GallerySaveOutcome> blank =
        saveVideoToGalleryChecked(session, QStringLiteral("   "), {&host.engine, timers});
    // A blank path is turned down before any event is processed and before a turn is taken, so it
    // can't hold up other saves.
    ASSERT_TRUE(blank.isFinished());
    EXPECT_EQ(blank.result().error, QStringLiteral("empty_local_path"));
    EXPECT_FALSE(session->lastGallerySave.has_value());

    QFuture<GallerySaveOutcome> missing =
        saveVideoToGalleryChecked(session, dir.filePath(QStringLiteral("none.mov")), {&host.engine, timers});
    drainEvents();
    ASSERT_TRUE(missing.isFinished());
    EXPECT_EQ(missing.result().error, QStringLiteral("local_file_not_found"));

    // No handler at all on this desktop.
    QFuture<GallerySaveOutcome> unhandled = saveVideoToGalleryChecked(session, file, {nullptr, timers});
    drainEvents();
    ASSERT_TRUE(unhandled.isFinished());
    EXPECT_EQ(unhandled.result().error, QStringLiteral("missing_plugin"));

    // A silent host: the second save waits for the first one's turn (30 s), each reply for 20 s.
    QFuture<GallerySaveOutcome> first = saveVideoToGalleryChecked(session, file, {&host.engine, timers});
    QFuture<GallerySaveOutcome> second = saveVideoToGalleryChecked(session, file, {&host.engine, timers});
    drainEvents();
    // Both saves have been requested, but the host has seen only one: the second is queued behind
    // the first on the same session.
    EXPECT_EQ(host.calls.size(), 1);
    timers->advanceMs(20000);
    drainEvents();
    ASSERT_TRUE(first.isFinished());
    EXPECT_EQ(first.result().error, QStringLiteral("save_gallery_timeout"));
    // The first caller has its timeout, yet the second save still waits, because the host never
    // answered the first call and may be working on it. Its own 30 s limit ends after the next 10
    // s, and it then goes ahead without the turn.
    EXPECT_EQ(host.calls.size(), 1);
    timers->advanceMs(10000);
    drainEvents();
    EXPECT_EQ(host.calls.size(), 2);
    // Answers the second call; the first callback in held is left unused. The reply has only the
    // success key, so a missing error or asset id does no harm.
    host.held.last()(MethodResult::success(QVariantMap{{QStringLiteral("success"), true}}));
    drainEvents();
    ASSERT_TRUE(second.isFinished());
    EXPECT_TRUE(second.result().saved);
}

namespace {
// A screen that records what the stop flow asks of it and lets the test set what it reports:
// whether it is still mounted, which epoch it is in, and how stopping recognition ended.
class FakeScreen final : public VideoStopScreen
{
public:
    bool isMounted() const override { return mounted; }
    bool isStartPhaseIdle() const override { return startIdle; }
    void showSnackMessage(const QString &message) override { snacks.append(message); }
    QFuture<std::optional<QString>> stopRecognitionWithTimeout(int timeoutMs) override
    {
        // The timeout is noted so that the test can check the limit the flow passes; the answer
        // itself comes at once.
        recognitionStops.append(timeoutMs);
        return readyFuture(recognitionError);
    }
    void stopListeningKeepHighlight() override { ++listeningStops; }
    QFuture<void> setKeepScreenAwake(bool awake) override
    {
        keepAwake.append(awake);
        return readyFuture();
    }
    QFuture<void> closePrompterOverlay() override
    {
        ++overlayCloses;
        return overlayNeverCloses.future(); // the limit ends it
    }
    qint64 currentSessionEpoch() const override { return epoch; }
    RecordingClock &recordingClock() override { return clock; }

    bool mounted = true;
    bool startIdle = true;
    // The flow compares this with the epoch in its context. The exit test passes 4 and is current;
    // the stale test passes 3 and is not.
    qint64 epoch = 4;
    std::optional<QString> recognitionError;
    QStringList snacks;
    QList<int> recognitionStops;
    QList<bool> keepAwake;
    int listeningStops = 0;
    int overlayCloses = 0;
    Completer<void> overlayNeverCloses;
    RecordingClock clock;
};
} // namespace

TEST(VideoRecordingTest, ExitStopsRecordsAndDisposes)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("take.mov"));
    RecorderFixture fx;
    fx.configure = [file](FakeCameraRecordingSession &session) {
        session.onStop = [file] { return readyFuture(file); };
    };
    fx.start();
    fx.notifier()->setState(recordingState());

    auto screen = std::make_shared<FakeScreen>();
    // Starts the clock at 1000 and ticks it on to 66000, so that the missing start time and zero
    // duration checked at the end show that the flow reset it.
    screen->clock.start(1000);
    screen->clock.tick(66000);
    // Recognition fails to stop in time. That must not end the exit: the error is logged and
    // passed on as speechStopError, while the file is still recorded.
    screen->recognitionError = QStringLiteral("timeout");
    QList<RecentRecording> added;
    QList<QVariantMap> events;
    // The state is handed over as a copy taken before the stop. The flow can therefore still tell
    // that a recording was running after the live state has moved on.
    VideoStopContext context{fx.notifier(),
                             [&added](const RecentRecording &r) {
                                 added.append(r);
                                 return readyFuture();
                             },
                             [&events](const QString &name, const QVariantMap &properties) {
                                 EXPECT_EQ(name, QStringLiteral("video_record_stop"));
                                 events.append(properties);
                             },
                             fx.state(),
                             4,
                             fx.timers,
                             fx.clock};
    // Created before the flow starts, so that its first lines are captured as well.
    LogCapture log;
    QFuture<void> exit = stopVideoForExit(screen, context);
    drainEvents();
    EXPECT_FALSE(exit.isFinished()); // the overlay close waits for its limit
    // The overlay's future never completes, so the exit rests on its 800 ms limit. That limit is
    // logged as a failed close and the flow carries on to the disposal.
    fx.timers->advanceMs(800);
    drainEvents();
    ASSERT_TRUE(exit.isFinished());

    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].path, file);
    EXPECT_EQ(added[0].quality, QStringLiteral("720p"));
    EXPECT_EQ(added[0].galleryError, QStringLiteral("missing_plugin"));
    // The recording was added before the overlay wait, so its time lies 800 ms behind the clock,
    // which moved on with the timers.
    EXPECT_EQ(added[0].createdAtMillis, fx.clock->now().toMSecsSinceEpoch() - 800);
    ASSERT_EQ(events.size(), 1);
    // Saved means that a local file exists; the gallery is reported on its own, so saved is true
    // here although the gallery save failed.
    EXPECT_EQ(events[0], (QVariantMap{{QStringLiteral("quality"), QStringLiteral("720p")},
                                      {QStringLiteral("saved"), true},
                                      {QStringLiteral("saved_to_gallery"), false},
                                      {QStringLiteral("recovered"), false}}));
    EXPECT_EQ(screen->recognitionStops, QList<int>{3000});
    EXPECT_EQ(screen->listeningStops, 1);
    EXPECT_EQ(screen->keepAwake, QList<bool>{false});
    EXPECT_EQ(screen->overlayCloses, 1);
    EXPECT_EQ(screen->clock.startedAtMillis(), std::nullopt);
    EXPECT_EQ(screen->clock.shownDurationSeconds(), 0);
    EXPECT_EQ(fx.state(), VideoRecordingState{}); // disposed
    EXPECT_TRUE(log.contains(
        QStringLiteral(
            "[Speech] VideoStop {\"event\":\"video_stop_native_done\",\"status\":\"recording\",\"path\":\"%1\","
            "\"videoStopError\":\"\",\"recovered\":\"false\"}")
            .arg(file)));
    EXPECT_TRUE(log.contains(QStringLiteral("[Speech] Stop recognition timeout/failed: timeout")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"event\":\"video_stop_close_overlay_failed\"")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "VideoStop {\"event\":\"video_stop_result_shown\",\"saved\":\"true\",\"savedToGallery\":\"false\","
        "\"speechStopError\":\"timeout\"}")));
}

TEST(VideoRecordingTest, StaleExitLeavesNewSessionAlone)
{
    RecorderFixture fx;
    fx.start();
    fx.notifier()->setState(recordingState());
    auto screen = std::make_shared<FakeScreen>();
    // Besides the outdated epoch the screen is gone, so the flow must leave it alone: no
    // recognition stop, no change to the wake setting and no overlay to close. That is why the
    // exit finishes here without advancing time.
    screen->mounted = false;
    VideoStopContext context{fx.notifier(), {}, {}, fx.state(), 3, fx.timers, fx.clock};
    LogCapture log;
    QFuture<void> exit = stopVideoForExit(screen, context);
    drainEvents();
    ASSERT_TRUE(exit.isFinished());
    EXPECT_TRUE(screen->recognitionStops.isEmpty());
    EXPECT_TRUE(screen->keepAwake.isEmpty());
    EXPECT_EQ(screen->overlayCloses, 0);
    // The recorder may already serve the newer epoch, and disposing it would end that session's
    // work. The outdated flow therefore stops what it was given, logs the skip and leaves the
    // disposal out.
    EXPECT_EQ(fx.session().disposeCalls, 0);
    EXPECT_EQ(fx.state().status, VideoRecordingStatus::error); // the stop failed; nothing disposed it
    EXPECT_TRUE(
        log.contains(QStringLiteral("[Settings] Stale stop finally skipped disposeSession (session epoch changed)")));
}

TEST(VideoRecordingTest, RecordingUnsupportedMessageOnlyWhileIdle)
{
    FakeScreen screen;
    showRecordingUnsupported(screen);
    // Once the start phase is no longer idle the second call adds nothing, so the list still holds
    // exactly one message.
    screen.startIdle = false;
    showRecordingUnsupported(screen);
    EXPECT_EQ(screen.snacks, QStringList{QStringLiteral("当前平台暂不支持录像。")});
}
