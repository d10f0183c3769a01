// The bridge's relay and readiness, and the reading activity, through real channels.
#include "HostTestSupport.h"

#include "support/TestWait.h"

#include <gtest/gtest.h>

namespace {
const QVariant null = QVariant::fromValue(nullptr);
// The complete argument map of a "locale" call, with the language nested under the "locale" key.
// The relay replays this outer map unchanged.
const QVariantMap localeArguments{
    {QStringLiteral("locale"), QVariantMap{{QStringLiteral("languageCode"), QStringLiteral("ja")}}}};

QVariantMap relayStatus(const QString &mode)
{
    return {{QStringLiteral("mode"), mode}};
}

int count(const QStringList &methods, const QString &method)
{
    return int(methods.count(method));
}

// Probes the current output and waits for the completion.
bool probe(BridgeHarness &h)
{
    // Stays empty until the completion runs, which keeps "not answered yet" apart from "answered
    // false" while waiting. A wait that runs out is returned as false.
    std::optional<bool> answered;
    h.bridge->probeOutput([&answered](bool value) { answered = value; });
    waitUntil([&] { return answered.has_value(); });
    // A good probe can make the bridge send "requestSnapshot" to main; settling lets that message
    // arrive before the caller counts it.
    BridgeHarness::settle();
    return answered.value_or(false);
}
} // namespace

TEST(HostRelayTest, ReadyReplaysModeLocaleAndSnapshotInOrderThenAsksMain)
{
    BridgeHarness h;
    // Snapshot and locale are accepted and cached while no output exists, which is what makes the
    // later replay possible.
    ASSERT_TRUE(h.callFromMain(QStringLiteral("snapshot"), validSnapshot()).isSuccess());
    ASSERT_TRUE(h.callFromMain(QStringLiteral("locale"), localeArguments).isSuccess());
    // A mode published before the attach is dropped by it.
    h.bridge->publishStatus(relayStatus(QStringLiteral("floating")));
    RecordingEndpoint &output = h.attachOutput(false);
    h.bridge->publishStatus(relayStatus(QStringLiteral("floating")));
    BridgeHarness::settle();
    // The ping is the bridge's own attach probe. The mode published just before is held back,
    // because this output has not become ready.
    EXPECT_EQ(output.methods(), QStringList{QStringLiteral("ping")});

    // Taken as a baseline, so the checks below measure just what each "ready" adds.
    const int requestsBefore = count(h.main.methods(), QStringLiteral("requestSnapshot"));
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("ready")).isSuccess());
    EXPECT_EQ(output.methods(), (QStringList{QStringLiteral("ping"), QStringLiteral("mode"), QStringLiteral("locale"),
                                             QStringLiteral("snapshot")}));
    // Index 0 is the ping, so the replay starts at 1. The mode message carries the whole status
    // map, not the bare mode name.
    EXPECT_EQ(output.calls[1].arguments, QVariant(relayStatus(QStringLiteral("floating"))));
    EXPECT_EQ(output.calls[2].arguments, QVariant(localeArguments));
    EXPECT_EQ(h.main.methods().last(), QStringLiteral("requestSnapshot"));
    EXPECT_EQ(count(h.main.methods(), QStringLiteral("requestSnapshot")), requestsBefore + 1);

    // A second "ready" replays nothing but asks main again.
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("ready")).isSuccess());
    // Still ping, mode, locale and snapshot: the output was already ready, so the replay does not
    // run again.
    EXPECT_EQ(output.calls.size(), 4);
    EXPECT_EQ(count(h.main.methods(), QStringLiteral("requestSnapshot")), requestsBefore + 2);
    // An empty map counts as an argument and is refused, unlike a call that passes none.
    EXPECT_EQ(h.callFromOutput(QStringLiteral("ready"), QVariantMap{}).errorMessage(),
              QStringLiteral("ready does not accept arguments."));

    // "requestSnapshot" from a ready output sends the snapshot at once.
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("requestSnapshot")).isSuccess());
    EXPECT_EQ(output.methods().last(), QStringLiteral("snapshot"));
}

TEST(HostRelayTest, AReopenedOutputGetsSnapshotAndLocaleButTheModeOnlyIfPublishedSince)
{
    BridgeHarness h;
    ASSERT_TRUE(h.callFromMain(QStringLiteral("snapshot"), validSnapshot()).isSuccess());
    ASSERT_TRUE(h.callFromMain(QStringLiteral("locale"), localeArguments).isSuccess());
    h.attachOutput(false);
    // This mode belongs to the first output; the second one must not be told it, since it may be
    // shown in another way.
    h.bridge->publishStatus(relayStatus(QStringLiteral("floating")));
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("ready")).isSuccess());

    h.bridge->detachOutputMessenger();
    EXPECT_FALSE(h.bridge->relay().isOutputReady);
    RecordingEndpoint &second = h.attachOutput(false);
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("ready")).isSuccess());
    // Snapshot and locale outlive the detach because they describe main's content, while the mode
    // of the closed output is gone.
    EXPECT_EQ(second.methods(),
              (QStringList{QStringLiteral("ping"), QStringLiteral("locale"), QStringLiteral("snapshot")}));

    h.bridge->detachOutputMessenger();
    RecordingEndpoint &third = h.attachOutput(false);
    // Published between attach and "ready", so it is cached for this output and replayed ahead of
    // the locale.
    h.bridge->publishStatus(relayStatus(QStringLiteral("externalDisplay")));
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("ready")).isSuccess());
    EXPECT_EQ(third.methods(), (QStringList{QStringLiteral("ping"), QStringLiteral("mode"), QStringLiteral("locale"),
                                            QStringLiteral("snapshot")}));
}

TEST(HostRelayTest, ProbesMarkOnlyTheirOwnOutputReady)
{
    BridgeHarness h;
    // No output: false at once.
    std::optional<bool> early;
    h.bridge->probeOutput([&early](bool value) { early = value; });
    // Checked without waiting: with no output the completion runs before probeOutput returns.
    EXPECT_EQ(early, false);

    // An output that answers: the attach probe makes it ready and asks main once; a second good
    // probe asks nothing more.
    h.attachOutput(true);
    EXPECT_TRUE(h.bridge->relay().isOutputReady);
    EXPECT_EQ(count(h.main.methods(), QStringLiteral("requestSnapshot")), 1);
    EXPECT_TRUE(probe(h));
    EXPECT_EQ(count(h.main.methods(), QStringLiteral("requestSnapshot")), 1);

    // Answers other than the boolean true fail.
    for (const MethodResult &answer : {MethodResult::success(1), MethodResult::success(QStringLiteral("true")),
                                       MethodResult::error(QStringLiteral("x")), MethodResult::notImplemented()}) {
        // QVariant::toBool would turn both 1 and the string "true" into true, so the bridge has to
        // test the type of the answer as well as its value.
        h.output->answer = [answer](const MethodCall &) -> std::optional<MethodResult> { return answer; };
        EXPECT_FALSE(probe(h)) << answer.toString().toStdString();
    }

    // A true reply that arrives after the engine was replaced touches nothing.
    BridgeHarness late;
    RecordingEndpoint &first = late.attachOutput(false);
    std::optional<bool> stale;
    // Set after the attach, so the attach probe could not make this output ready; the next probe
    // would, if its output stayed.
    first.answer = [](const MethodCall &) -> std::optional<MethodResult> { return MethodResult::success(true); };
    late.bridge->probeOutput([&stale](bool value) { stale = value; });
    // Moving the endpoint out keeps it alive when the harness attaches the second one, so its true
    // answer can still come back.
    auto keepFirst = std::move(late.output);
    late.attachOutput(false);
    waitUntil([&] { return stale.has_value(); });
    BridgeHarness::settle();
    // The completion still runs, so a caller is not left waiting, but it gets false although the
    // endpoint said true.
    EXPECT_EQ(stale, false);
    EXPECT_FALSE(late.bridge->relay().isOutputReady);
    EXPECT_EQ(count(late.main.methods(), QStringLiteral("requestSnapshot")), 0);
}

// An activity is held while two conditions are both met: main is listening and the latest mode is
// an open one. The counters rise by one on a change of the combined state, so begins and ends stay
// paired.
TEST(HostRelayTest, ReadingActivityFollowsListeningAndTheOutput)
{
    BridgeHarness h;
    h.attachOutput(false);
    // Listening while the output is closed never begins an activity.
    ASSERT_TRUE(h.callFromMain(QStringLiteral("snapshot"),
                               [] {
                                   QVariantMap map = validSnapshot();
                                   map[QStringLiteral("isListening")] = true;
                                   return map;
                               }())
                    .isSuccess());
    EXPECT_EQ(h.activityBegins, 0);

    h.bridge->publishStatus(relayStatus(QStringLiteral("floating")));
    // Listening was already on from the snapshot, so opening the output is the change that begins
    // the activity.
    EXPECT_EQ(h.activityBegins, 1);
    h.bridge->publishStatus(relayStatus(QStringLiteral("closed")));
    EXPECT_EQ(h.activityEnds, 1);
    h.bridge->publishStatus(relayStatus(QStringLiteral("externalDisplay")));
    EXPECT_EQ(h.activityBegins, 2);
    // A delta that stops listening ends it; the next one that listens begins again.
    QVariantMap quiet = validDelta();
    quiet[QStringLiteral("isListening")] = false;
    // The output never sent "ready", so this delta is not forwarded, yet the bridge still reads
    // isListening from it.
    ASSERT_TRUE(h.callFromMain(QStringLiteral("delta"), quiet).isSuccess());
    EXPECT_EQ(h.activityEnds, 2);
    ASSERT_TRUE(h.callFromMain(QStringLiteral("delta"), validDelta()).isSuccess());
    EXPECT_EQ(h.activityBegins, 3);
    // A mode of no meaning counts as closed; detaching ends a held activity.
    h.bridge->publishStatus(relayStatus(QStringLiteral("sideways")));
    EXPECT_EQ(h.activityEnds, 3);
    h.bridge->publishStatus(relayStatus(QStringLiteral("floating")));
    h.bridge->detachOutputMessenger();
    // Begins at floating, externalDisplay, the listening delta and floating again make 4; ends at
    // closed, the quiet delta, "sideways" and the detach make 4 too.
    EXPECT_EQ(h.activityBegins, 4);
    EXPECT_EQ(h.activityEnds, 4);
    // The token stands for a held activity, so it must be gone once the activity has ended.
    EXPECT_FALSE(h.bridge->readingActivity().token.has_value());
}
