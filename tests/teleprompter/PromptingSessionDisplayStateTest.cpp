// The prompter display state: every recomputation reaches its listeners, the output font size
// rule, and the mirror mode published only when it changes.
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "teleprompter/session/PrompterDisplayState.h"

using namespace sessiontest;

namespace {

// Among the three cases only a floating size of exactly 16.0 gives way to the 40.0 passed as the
// second argument. 16.5 and 15.0 come back unchanged, so the rule tests for equality and is not a
// threshold.
TEST(PromptingSessionDisplayState, OutputFontSizeFollowsThePrompterAtSixteen)
{
    const struct {
        double floating;
        double expected;
    } cases[] = {{16.0, 40.0}, {16.5, 16.5}, {15.0, 15.0}};
    for (const auto &c : cases)
        EXPECT_EQ(outputFontSizeFor(c.floating, 40.0), c.expected) << c.floating;

    SessionHarness h;
    auto settings = h.container->notifier(settingsProvider);
    // One copy is edited for both updates, so the second changes nothing but the floating size.
    // fontSize stays 40.0, and the output drops to 16.5 because the rule no longer applies.
    AppSettings next = h.container->read(settingsProvider);
    next.fontSize = 40.0;
    next.floatingPrompterFontSize = 16.0;
    settings->updateSettings(next);
    EXPECT_EQ(h.container->read(prompterDisplayStateProvider).outputFontSize, 40.0);
    next.floatingPrompterFontSize = 16.5;
    settings->updateSettings(next);
    EXPECT_EQ(h.container->read(prompterDisplayStateProvider).outputFontSize, 16.5);
}

TEST(PromptingSessionDisplayState, EveryRecomputationIsDeliveredAndMirrorOnlyOnItsChange)
{
    SessionHarness h;
    auto settings = h.container->notifier(settingsProvider);
    QList<TextMirrorMode> delivered;
    int mirrorPublications = 0;
    // Each delivery appends one entry, so the list's size counts the recomputations and its last
    // entry shows the mirror mode they carried.
    auto display = h.container->listen(
        prompterDisplayStateProvider,
        [&](const PrompterDisplayState &, const PrompterDisplayState &next) { delivered << next.textMirrorMode; });
    auto mirror = h.container->listen(effectiveMirrorModeProvider,
                                      [&](const TextMirrorMode &, const TextMirrorMode &) { ++mirrorPublications; });
    // A new font size changes the display state but not the mirror mode, so it must reach the
    // first listener and not the second.
    settings->setFontSize(44.0);
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_EQ(mirrorPublications, 0);
    settings->setTextMirrorMode(TextMirrorMode::horizontal);
    EXPECT_EQ(delivered.last(), TextMirrorMode::horizontal);
    EXPECT_EQ(mirrorPublications, 1);
    // The same focus published again is a new display state all the same.
    const VisualFocusState focus = h.container->read(visualFocusProvider);
    h.container->notifier(visualFocusProvider)->setState(VisualFocusState{3, 3, 3, 10});
    h.container->notifier(visualFocusProvider)->setState(focus);
    // One delivery for the font size, one for the mirror mode and two for the focus changes make
    // four.
    EXPECT_EQ(delivered.size(), 4);
    const PrompterDisplayState state = h.container->read(prompterDisplayStateProvider);
    EXPECT_FALSE(state.isListening);
    EXPECT_EQ(state.text, QString());
    EXPECT_EQ(state.speechLanguage, QStringLiteral("en-US"));
}

} // namespace
