// The services import host around the home: it drains after its first frame, on the host's
// announcement, and when a busy session ends.
#include "support/library/ImportFlowSupport.h"

#include "app/ImportGate.h"
#include "app/ui/HomeWrappers.h"
#include "core/EngineMessengerProvider.h"
#include "library/documents/ServiceImportDrain.h"
#include "recording/VideoRecordingNotifier.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"

namespace {

// Puts a ShareImportHost on top of the import flow harness. home is declared before shareHost
// because members are initialised in declaration order and the host's constructor takes the
// pointer.
struct HostHarness : ImportFlowHarness {
    HostHarness() : home(new QWidget), shareHost(home)
    {
        shareHost.setMessageSink([this](const SnackMessage &message) { messages.append(message); });
        // The busy check looks into the container each time it is called, so a test can start or
        // end a session after the flow has been built.
        shareHost.setFlowFactory([this] {
            ImportedTextFlow flow = this->flow();
            flow.isSessionBusy = [this] { return isSessionBusy(container); };
            return flow;
        });
    }
    QWidget *home;
    ShareImportHost shareHost;
};

} // namespace

// Each state is switched back before the next one is set, so every true result has a single cause.
TEST(ServiceImportGate, EachBusyStateCountsAsASession)
{
    ProviderContainer container;
    EXPECT_FALSE(isSessionBusy(container));
    container.notifier(prompterBusyFlagProvider)->update([](bool) { return true; });
    EXPECT_TRUE(isSessionBusy(container));
    container.notifier(prompterBusyFlagProvider)->update([](bool) { return false; });
    // Only the address matters, as a pointer that is not null. Being static, it can be used in the
    // lambda without a capture.
    static const int owner = 0;
    container.notifier(prompterOnScreenOwnerProvider)->update([](const void *) -> const void * { return &owner; });
    EXPECT_TRUE(isSessionBusy(container));
    container.notifier(prompterOnScreenOwnerProvider)->update([](const void *) -> const void * { return nullptr; });
    container.notifier(speechRecognitionStateProvider)->update([](SpeechRecognitionState) {
        return SpeechRecognitionState::listening;
    });
    EXPECT_TRUE(isSessionBusy(container));
}

TEST(ServiceImportHost, DefersWhilePromptingAndOpensTheEditorWhenTheSessionEnds)
{
    HostHarness harness;
    harness.loadScripts();
    harness.container.notifier(prompterBusyFlagProvider)->update([](bool) { return true; });
    harness.shareHost.start(harness.container);
    harness.host.enqueueText(QStringLiteral("a"), "Sent while prompting\n", harness.dir.path());
    // The host is never shown in this test, so no first frame can start a drain and the queue is
    // asked directly. Deferring still finishes the future, while the import itself stays pending.
    QFuture<void> first = harness.shareHost.queue()->drainServiceImports();
    EXPECT_TRUE(waitUntil([&] { return first.isFinished(); }, 20000));
    EXPECT_EQ(harness.messageTexts(),
              QStringList{QStringLiteral("Text received. The import will open once the current session ends")});
    EXPECT_TRUE(harness.editor.openings.isEmpty());
    EXPECT_TRUE(harness.shareHost.queue()->hasPendingImports());

    // Nothing asks for another drain from here on: the end of the busy state alone has to open the
    // editor.
    harness.container.notifier(prompterBusyFlagProvider)->update([](bool) { return false; });
    ASSERT_TRUE(waitUntil([&] { return harness.editor.openings.size() == 1; }, 20000));
    EXPECT_EQ(harness.editor.openings.at(0).title, QStringLiteral("Sent while prompting"));
    harness.editor.save(QStringLiteral("Sent while prompting"), QStringLiteral("Sent while prompting"));
    EXPECT_TRUE(waitUntil([&] { return harness.host.cleared == QStringList{QStringLiteral("a")}; }, 20000));
}

TEST(ServiceImportHost, DrainsAfterTheFirstFrameAndOnAnnouncements)
{
    HostHarness harness;
    harness.loadScripts();
    // Queued before the host starts and without an announcement, so showing the window has to
    // bring it in.
    harness.host.enqueueText(QStringLiteral("early"), "Queued while closed\n", harness.dir.path());
    harness.shareHost.start(harness.container);
    harness.shareHost.resize(300, 200);
    harness.shareHost.show();
    ASSERT_TRUE(waitUntil([&] { return harness.editor.openings.size() == 1; }, 20000));
    harness.editor.leave();
    // Leaving without saving clears the import as well. Waiting for it here makes sure the first
    // one is over before the second is queued.
    EXPECT_TRUE(waitUntil([&] { return harness.host.cleared.size() == 1; }, 20000));
    harness.host.enqueueText(QStringLiteral("later"), "Hello from the selection\n", harness.dir.path());
    // The first frame is long past, which leaves the announcement to start this drain.
    harness.host.announce();
    ASSERT_TRUE(waitUntil([&] { return harness.editor.openings.size() == 2; }, 20000));
    EXPECT_EQ(harness.editor.openings.at(1).title, QStringLiteral("Hello from the selection"));
    harness.editor.leave();
    EXPECT_TRUE(waitUntil([&] { return harness.host.cleared.size() == 2; }, 20000));
}
