/*
 * Defines the providers through which the follow helpers share their state, each with the value it
 * holds before anything is published. Flags start false, counters and focuses start at zero, and
 * the prepared script starts empty. Most are plain state that others overwrite; the notifier, the
 * rate tracker, the actor environment and the pack chooser are objects or functions handed out to
 * readers.
 */
#include "teleprompter/follow/FollowProviders.h"

#include "teleprompter/follow/LanguagePackChoice.h"
#include "teleprompter/follow/ViewportCharRange.h"

QString viewportCharRangeSourceName(ViewportCharRangeSource source)
{
    // Whatever is not rendered is reported as estimated, so a new enumerator would need its own
    // case here.
    return source == ViewportCharRangeSource::rendered ? QStringLiteral("rendered") : QStringLiteral("estimated");
}

namespace {
VisualFocusState zeroFocus(ProviderRef &)
{
    return VisualFocusState{};
}
bool no(ProviderRef &)
{
    return false;
}
} // namespace

// A zero focus has a total of 0 characters, which stands for no script until a load publishes its
// initial focus.
const StateProvider<VisualFocusState> alignmentFocusProvider(zeroFocus, "alignmentFocusProvider");
const StateProvider<VisualFocusState> visualFocusProvider(zeroFocus, "visualFocusProvider");
const StateProvider<VisualFocusState> renderedFocusProvider(zeroFocus, "renderedFocusProvider");

const Provider<std::shared_ptr<ValueNotifier<VisualFocusState>>> renderedFocusNotifier(
    [](ProviderRef &ref) {
        auto notifier = std::make_shared<ValueNotifier<VisualFocusState>>();
        // The callback holds its own shared pointer, so the notifier is still alive when it is
        // disposed, whoever else has let go of it.
        ref.onDispose([notifier] { notifier->dispose(); });
        return notifier;
    },
    "renderedFocusNotifier");

const StateProvider<VisualFocusUpdateSource>
    visualFocusSourceProvider([](ProviderRef &) { return VisualFocusUpdateSource::speechAdvance; },
                              "visualFocusSourceProvider");
const StateProvider<int> visualFocusRevisionProvider([](ProviderRef &) { return 0; }, "visualFocusRevisionProvider");
const StateProvider<bool> highlightsActivatedProvider(no, "highlightsActivatedProvider");
const StateProvider<bool> autoFollowSuspendedProvider(no, "autoFollowSuspendedProvider");
const StateProvider<bool> manualViewportPendingProvider(no, "manualViewportPendingProvider");
const StateProvider<bool> userDraggingProvider(no, "userDraggingProvider");

const Provider<std::shared_ptr<SpeechRateTracker>>
    speechRateProvider([](ProviderRef &) { return std::make_shared<SpeechRateTracker>(); }, "speechRateProvider");
const StateProvider<SpeechRateStats> speechRateStatsProvider([](ProviderRef &) { return SpeechRateStats{}; },
                                                             "speechRateStatsProvider");
// Empty means that no script is prepared; releasing the loaded script sets it back to empty.
const StateProvider<std::optional<ScriptContent>>
    preparedScriptProvider([](ProviderRef &) { return std::optional<ScriptContent>(); }, "preparedScriptProvider");
const StateProvider<std::optional<LineSpacingInfo>>
    preparedAlignmentScriptProvider([](ProviderRef &) { return std::optional<LineSpacingInfo>(); },
                                    "preparedAlignmentScriptProvider");
const StateProvider<bool> prompterBusyFlagProvider(no, "prompterBusyFlagProvider");
const StateProvider<int> styleChangeCounterProvider([](ProviderRef &) { return 0; }, "styleChangeCounterProvider");

const Provider<AlignmentActorClientEnvironment>
    alignmentActorEnvironmentProvider([](ProviderRef &) { return AlignmentActorClientEnvironment{}; },
                                      "alignmentActorEnvironmentProvider");

const Provider<ScriptLanguagePackChooser> scriptLanguagePackProvider(
    [](ProviderRef &) -> ScriptLanguagePackChooser {
        // The provider holds a function and not a pack, because the choice depends on the text and
        // is made anew for each load.
        return [](ProviderContainer &container, const QString &displayText) {
            return languagePackForScript(container, displayText);
        };
    },
    "scriptLanguagePackProvider");
