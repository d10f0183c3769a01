// The prompting session on the app's recording notifier: an exit with a recording running stops
// it once through the stop flow and clears the recording clock; an idle exit only releases the
// recorder; Stop during a recording says recording is not supported here.
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "recording/RecordingProviders.h"
#include "recording/VideoRecordingNotifier.h"
#include "support/LogCapture.h"
#include "teleprompter/session/RecordingPrompterVideo.h"

using namespace sessiontest;

namespace {

// A recorder that hands over a file when stopped.
class ScriptedCamera final : public CameraRecordingSession
{
public:
    // Counted apart from the disposals, so a test can tell a stopped recording from a recorder
    // that was merely let go.
    int stops = 0;
    int disposals = 0;
    QFuture<QString> stopRecording() override
    {
        ++stops;
        return readyFuture(QStringLiteral("/videos/oratelle_take.mov"));
    }
    // An empty optional means there is no earlier recording to recover.
    QFuture<std::optional<QString>> recoverLastRecording() override { return readyFuture(std::optional<QString>()); }
    QFuture<std::optional<QString>> readRecordingLabel(const QString &) override
    {
        return readyFuture(std::optional<QString>(QStringLiteral("1080p")));
    }
    QFuture<void> disposeRecordingSession() override
    {
        ++disposals;
        return readyFuture();
    }
};

class PromptingSessionRecording : public ::testing::Test
{
protected:
    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. A session that failed to prepare is therefore still handed back.
    std::shared_ptr<TeleprompterSession> preparedSession()
    {
        auto session = h.open(host);
        EXPECT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
        return session;
    }
    std::shared_ptr<VideoRecordingNotifier> recorder() { return h.container->notifier(videoRecordingProvider); }

    // Declared before the harness so that it exists when the factory override first asks for it
    // and is destroyed after the harness. The factory returns this one camera each time, so the
    // counts cover every recording session opened.
    std::shared_ptr<ScriptedCamera> camera = std::make_shared<ScriptedCamera>();
    SessionHarness h{scriptNamed(QStringLiteral("Talk"), QStringLiteral("hello world this is a test")),
                     {
                         prompterVideoRecordingProvider.overrideWith(
                             [](ProviderRef &ref) -> std::shared_ptr<PrompterVideoRecording> {
                                 return std::make_shared<RecordingPrompterVideo>(ref.container());
                             }),
                         cameraRecordingSessionFactoryProvider.overrideWithValue(
                             CameraRecordingSessionFactory([this] { return camera; })),
                     }};
    FakeHost host;
};

} // namespace

// The second exit comes while the first may still be stopping the recording. It has to join that
// exit: one stop, one log entry for the finished native stop and one close of the host.
TEST_F(PromptingSessionRecording, ExitWithARecordingStopsItOnceAndClearsTheClock)
{
    auto session = preparedSession();
    session->recordingClock().start(1000);
    // 64,000 ms less the start at 1,000 ms is 63,000 ms, shown as 63 seconds. The clock needs a
    // value other than zero here, or the check after the exit could not show that it was cleared.
    session->recordingClock().tick(64'000);
    EXPECT_EQ(session->recordingClock().shownDurationSeconds(), 63);
    // Puts the notifier into the recording state directly, without going through a start.
    recorder()->setState(copyRecordingState({}, VideoRecordingStatus::recording));
    // Created before the exit, so that the stop flow's log lines fall within the capture.
    LogCapture log;
    session->exitPrompterSession();
    session->exitPrompterSession();
    // An empty pending future marks the end of the whole exit; the counts are only final then.
    ASSERT_TRUE(h.advanceUntil([&] { return !session->pendingExitFuture(); }));
    EXPECT_EQ(camera->stops, 1);
    // Only a lower bound is checked: the recorder must be released, but not necessarily once.
    EXPECT_GE(camera->disposals, 1);
    EXPECT_FALSE(isVideoRecordingActive(recorder()->state().status));
    EXPECT_EQ(session->recordingClock().startedAtMillis(), std::nullopt);
    EXPECT_EQ(session->recordingClock().shownDurationSeconds(), 0);
    EXPECT_EQ(log.count(QStringLiteral("VideoStop {\"event\":\"video_stop_native_done\"")), 1);
    EXPECT_EQ(host.closes, 1);
}

// With no recording there is nothing to stop, yet the recorder still has to be released, here
// exactly once.
TEST_F(PromptingSessionRecording, IdleExitOnlyReleasesTheRecorder)
{
    auto session = preparedSession();
    session->exitPrompterSession();
    ASSERT_TRUE(h.advanceUntil([&] { return !session->pendingExitFuture(); }));
    EXPECT_EQ(camera->stops, 0);
    EXPECT_EQ(camera->disposals, 1);
    EXPECT_EQ(recorder()->state().status, VideoRecordingStatus::idle);
}

// Unlike the exit, the Stop control does not run the stop flow: the user gets a message and the
// camera is left alone, even though the notifier says it is recording.
TEST_F(PromptingSessionRecording, StopDuringARecordingSaysItIsNotSupported)
{
    auto session = preparedSession();
    recorder()->setState(copyRecordingState({}, VideoRecordingStatus::recording));
    QFuture<void> stopped = session->handlePrimaryStop();
    ASSERT_TRUE(h.settleUntil([&] { return stopped.isFinished(); }));
    h.settle();
    EXPECT_TRUE(host.snackTexts().contains(recordingUnsupportedMessage));
    EXPECT_EQ(camera->stops, 0);
}
