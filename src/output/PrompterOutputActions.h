#pragma once
// The teleprompter screen's answers to output commands, and the dispatch of a checked command to
// them: playPause, showOutputPicker, closeOutput and resetFloatingPosition are awaited (their
// failure fails the command); the others run and report nothing.
#include "output/PrompterOutputClient.h"

#include <functional>

struct PrompterOutputActions {
    std::function<QFuture<void>()> playPause;
    std::function<void()> rewind;
    std::function<void()> fontIncrease;
    std::function<void()> fontDecrease;
    std::function<QFuture<void>()> showOutputPicker;
    std::function<void()> chromeAlwaysShow;
    std::function<void()> mirrorToggle;
    std::function<void(qint64 charIndex)> manualSync;
};

QFuture<void> dispatchOutputCommand(const PrompterOutputActions &actions, const PrompterOutputClient &client,
                                    const PrompterOutputCommand &command);
