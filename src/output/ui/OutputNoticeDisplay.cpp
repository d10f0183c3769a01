#include "output/ui/OutputNoticeDisplay.h"

#include "core/ui/MessageArea.h"

void showOutputNotice(OutputNoticeState &state, const PrompterOutputStatus &status, QWidget *screen,
                      const std::function<void()> &rebuild)
{
    if (!screen)
        return;
    const OutputNoticeState::Outcome outcome = state.onStatus(status);
    if (outcome.rebuild && rebuild)
        rebuild();
    MessageArea *messages = MessageArea::of(screen);
    if (messages && outcome.notice)
        messages->showMessage(*outcome.notice);
}
