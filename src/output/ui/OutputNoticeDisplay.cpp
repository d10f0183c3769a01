/*
 * Passes a status to the notice state and carries out the outcome: first the rebuild, then the
 * message, whose area is looked up only after the rebuild.
 */
#include "output/ui/OutputNoticeDisplay.h"

#include "core/ui/MessageArea.h"

void showOutputNotice(OutputNoticeState &state, const PrompterOutputStatus &status, QWidget *screen,
                      const std::function<void()> &rebuild)
{
    const OutputNoticeState::Outcome outcome = state.onStatus(status);
    if (outcome.rebuild && rebuild)
        rebuild();
    MessageArea *messages = screen ? MessageArea::of(screen) : nullptr;
    if (messages && outcome.notice)
        messages->showMessage(*outcome.notice);
}
