#pragma once
// The focus and follow state that the voice-follow controller publishes, one provider
// each, created on first read in the engine's container.
#include "alignment/VisualFocusState.h"
#include "alignment/actor/AlignmentActorClient.h"
#include "core/Providers.h"
#include "core/ValueNotifier.h"
#include "language/ScriptContent.h"
#include "teleprompter/follow/FollowOutcome.h"
#include "teleprompter/follow/SpeechRate.h"

#include <functional>
#include <memory>
#include <optional>

class AlignmentLanguagePack;

// The committed focus: follows every applied reply of the alignment actor.
extern const StateProvider<VisualFocusState> alignmentFocusProvider;
// The focus the screen shows: only moves forward between manual moves.
extern const StateProvider<VisualFocusState> visualFocusProvider;
extern const StateProvider<VisualFocusState> renderedFocusProvider;
// Tells its listeners about a changed rendered focus at once; disposed with its provider.
extern const Provider<std::shared_ptr<ValueNotifier<VisualFocusState>>> renderedFocusNotifier;
extern const StateProvider<VisualFocusUpdateSource> visualFocusSourceProvider;
extern const StateProvider<int> visualFocusRevisionProvider;
extern const StateProvider<bool> highlightsActivatedProvider;
extern const StateProvider<bool> autoFollowSuspendedProvider;
extern const StateProvider<bool> manualViewportPendingProvider;
extern const StateProvider<bool> userDraggingProvider;
// One tracker, shared and changed in place.
extern const Provider<std::shared_ptr<SpeechRateTracker>> speechRateProvider;
extern const StateProvider<SpeechRateStats> speechRateStatsProvider;
extern const StateProvider<std::optional<ScriptContent>> preparedScriptProvider;
extern const StateProvider<std::optional<LineSpacingInfo>> preparedAlignmentScriptProvider;
extern const StateProvider<bool> prompterBusyFlagProvider;
// Raised by every text-style change that moves the reading position.
extern const StateProvider<int> styleChangeCounterProvider;
// Workers and timers of the alignment actor clients the controller creates.
extern const Provider<AlignmentActorClientEnvironment> alignmentActorEnvironmentProvider;
// The language pack a script is aligned with (languagePackForScript with the app's settings).
using ScriptLanguagePackChooser = std::function<std::shared_ptr<const AlignmentLanguagePack>(
    ProviderContainer &container, const QString &displayText)>;
extern const Provider<ScriptLanguagePackChooser> scriptLanguagePackProvider;
