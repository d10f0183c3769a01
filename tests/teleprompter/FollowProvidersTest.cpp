// The focus providers: initial values, publication and the rendered-focus notifier.
#include "support/teleprompter/FollowTestSupport.h"

using namespace followtest;

namespace {

TEST(FollowProvidersTest, PublishingTellsTheNotifierOnlyAboutChangedValues)
{
    FollowHarness h;
    auto controller = h.controller();
    // These are the values before any script is loaded or any focus published.
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::speechAdvance);
    EXPECT_EQ(h.read(speechRateStatsProvider), SpeechRateStats{});
    EXPECT_EQ(h.read(styleChangeCounterProvider), 0);
    auto notifier = h.read(renderedFocusNotifier);
    QList<VisualFocusState> heard;
    notifier->addListener([&](const VisualFocusState &value) { heard.append(value); });

    const VisualFocusState focus{1, 2, 3, 4};
    controller->focus().publishVisualFocus(focus);
    // The same focus again, from another source. The revision rises to 2 and the source changes,
    // but the listener is called once, because it is told about values and not about publications.
    controller->focus().publishVisualFocus(focus, VisualFocusUpdateSource::manualSync);
    EXPECT_EQ(heard, QList<VisualFocusState>{focus});
    EXPECT_EQ(h.read(visualFocusRevisionProvider), 2);
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::manualSync);
    EXPECT_EQ(h.read(renderedFocusProvider), focus);
    EXPECT_EQ(focus.toString(),
              QStringLiteral(
                  "VisualFocusState(lockedCharIndex: 1, partialEndIndex: 2, predictedCharIndex: 3, totalChars: 4)"));

    // The notifier goes with its provider.
    h.container->invalidate(renderedFocusNotifier);
    EXPECT_TRUE(notifier->isDisposed());
    EXPECT_EQ(notifier->listenerCount(), 0);
    // Published after the invalidation, so the old notifier passes nothing on and the heard list
    // stays at one entry. Reading the provider builds a new notifier that already holds the
    // current focus; listeners have to be added to it afresh.
    controller->focus().publishVisualFocus(VisualFocusState{5, 6, 7, 8});
    EXPECT_EQ(heard.size(), 1);
    EXPECT_EQ(h.read(renderedFocusNotifier)->value(), (VisualFocusState{5, 6, 7, 8}));
}

TEST(FollowProvidersTest, TheSpeechRateTrackerIsSharedAndChangedInPlace)
{
    FollowHarness h;
    auto tracker = h.read(speechRateProvider);
    // Three words in 1,000,000 microseconds, one second, give 3.0 words per second.
    tracker->addSpeechRateSample(3, 1'000'000);
    // Compared by address: the provider hands out one tracker and the reset empties that same
    // object. Code that kept the pointer sees the samples disappear without reading the provider
    // again.
    EXPECT_EQ(h.read(speechRateProvider).get(), tracker.get());
    EXPECT_DOUBLE_EQ(h.read(speechRateProvider)->currentWordsPerSecond(), 3.0);
    h.controller()->runtime().resetFollowRuntime();
    EXPECT_TRUE(tracker->samples().isEmpty());
    EXPECT_EQ(h.read(speechRateStatsProvider), SpeechRateStats{});
}

} // namespace
