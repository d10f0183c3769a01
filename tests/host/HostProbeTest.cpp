// Liveness of the output engine: probes, time-outs, tokens and generations.
#include "HostTestSupport.h"

#include "host/PrompterWindowManager.h"

#include "support/TestWait.h"

#include <gtest/gtest.h>

namespace {
// The reason a status carries once two probes in a row have failed.
const QString unresponsive = QStringLiteral("outputUnresponsive");

// Counts reports instead of reading the last status, so a repeated report shows as 2. A match adds
// 1 and a mismatch 0; a status without a reason gives an invalid QVariant, which does not equal
// the text.
int unresponsiveCount(const FakeBridge &bridge)
{
    int n = 0;
    for (const QVariantMap &status : bridge.statuses)
        n += status.value(QStringLiteral("reason")) == unresponsive;
    return n;
}
} // namespace

TEST(HostProbeTest, AnEngineThatNeverAnswersIsReportedOnce11SecondsAfterTheFirstProbe)
{
    ManagerHarness h;
    ASSERT_FALSE(h.manager->transitionToFloating());
    h.timers->advanceMs(3000); // first probe
    ASSERT_EQ(h.bridge->probes.size(), 1);
    // Splitting 11000 ms into 10999 and 1 pins the report to the millisecond: none 13999 ms after
    // the transition, one at 14000.
    h.timers->advanceMs(11000 - 1);
    EXPECT_EQ(unresponsiveCount(*h.bridge), 0);
    h.timers->advanceMs(1);
    EXPECT_EQ(unresponsiveCount(*h.bridge), 1);
    EXPECT_EQ(h.lastStatus(), (QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")},
                                           {QStringLiteral("reason"), unresponsive}}));
    // Another minute of silence must not repeat the report, because the state has not changed.
    h.timers->advanceMs(60000);
    EXPECT_EQ(unresponsiveCount(*h.bridge), 1);

    // A late answer of a timed-out probe changes nothing; the next true answer clears the state once.
    const int published = int(h.bridge->statuses.size());
    h.bridge->probes.first()(true);
    EXPECT_EQ(h.bridge->statuses.size(), published);
    // The clock stands at 3000 + 11000 + 60000 = 74000 ms; one more second brings it to 75000,
    // where the last probe is still open and its answer counts.
    h.timers->advanceMs(1000);
    h.bridge->probes.last()(true);
    EXPECT_EQ(h.lastStatus(), (QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")}}));
    EXPECT_EQ(h.bridge->statuses.size(), published + 1);
    h.timers->advanceMs(3000);
    h.bridge->probes.last()(true);
    EXPECT_EQ(h.bridge->statuses.size(), published + 1);
}

TEST(HostProbeTest, OneLostAnswerThenAGoodOnePublishesNothing)
{
    ManagerHarness h;
    ASSERT_FALSE(h.manager->showExternal(2));
    // Drops what showing the output published, so an empty list later proves that one failure and
    // a recovery add nothing.
    h.bridge->statuses.clear();
    h.timers->advanceMs(3000);
    h.bridge->probes.last()(false);
    EXPECT_EQ(h.manager->consecutiveProbeFailures(), 1);
    h.timers->advanceMs(3000);
    h.bridge->probes.last()(true);
    // A good answer sets the count back to zero, so only failures in direct succession add up to a
    // report.
    EXPECT_EQ(h.manager->consecutiveProbeFailures(), 0);
    EXPECT_TRUE(h.bridge->statuses.isEmpty());

    // Two failed answers report it; the move to floating clears the state without a report.
    h.timers->advanceMs(3000);
    h.bridge->probes.last()(false);
    h.timers->advanceMs(3000);
    h.bridge->probes.last()(false);
    EXPECT_EQ(unresponsiveCount(*h.bridge), 1);
    ASSERT_FALSE(h.manager->transitionToFloating());
    EXPECT_EQ(h.lastStatus(), (QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")}}));
    EXPECT_EQ(h.manager->consecutiveProbeFailures(), 0);
}

TEST(HostProbeTest, AnswersForAReplacedEngineChangeNothing)
{
    ManagerHarness h;
    ASSERT_FALSE(h.manager->transitionToFloating());
    h.timers->advanceMs(3000);
    // Copied out so that the first engine's completion can still be called after the close and the
    // second start.
    std::function<void(bool)> old = h.bridge->probes.last();
    h.manager->closeOutput();
    ASSERT_FALSE(h.manager->transitionToFloating());
    h.timers->advanceMs(3000);
    h.bridge->probes.last()(false);
    // Two failures make a report, so if this stale answer counted beside the new engine's own
    // failure, the count would be 2 and a report would follow.
    old(false);
    h.timers->advanceMs(5000); // the old time-out was cancelled at close
    EXPECT_EQ(h.manager->consecutiveProbeFailures(), 1);
    EXPECT_EQ(unresponsiveCount(*h.bridge), 0);
}

TEST(HostProbeTest, OutputThatDropsPingsOverRealChannelsIsReported)
{
    // The real bridge and an output endpoint that answers "ping" with nothing usable.
    BridgeHarness channels;
    ManagerHarness h;
    h.rebuild([&channels](PrompterWindowManager::Options &options) { options.bridge = channels.bridge; });
    // Without a manager on the router, showFloating would be answered with output_unavailable.
    channels.bridge->router().setWindowManager(h.manager);

    ASSERT_TRUE(channels.callFromMain(QStringLiteral("showFloating")).isSuccess());
    RecordingEndpoint &output = channels.attachOutput(false);
    output.answer = [](const MethodCall &call) -> std::optional<MethodResult> {
        // The integer 1 is an answer but not the boolean true, so the probe fails on arrival and
        // no time-out has to run.
        return call.method == QLatin1String("ping") ? std::optional(MethodResult::success(1)) : std::nullopt;
    };
    for (int tick = 0; tick < 2; ++tick) {
        h.timers->advanceMs(3000);
        // Lets the ping and its answer cross the real channels before the clock moves on to the
        // next probe.
        BridgeHarness::settle();
    }
    const auto reasons = [&channels] {
        QStringList found;
        for (const MethodCall &call : channels.main.calls) {
            if (call.method == QLatin1String("status"))
                found.append(call.arguments.toMap().value(QStringLiteral("reason")).toString());
        }
        return found;
    };
    // The empty entry is the status from showFloating, which has no reason; the second follows the
    // two failed pings.
    EXPECT_EQ(reasons(), (QStringList{QString(), unresponsive}));
    // Closing detaches the output engine.
    ASSERT_TRUE(channels.callFromMain(QStringLiteral("closeOutput")).isSuccess());
    EXPECT_FALSE(channels.bridge->hasOutput());
    EXPECT_EQ(reasons().size(), 3);
}
