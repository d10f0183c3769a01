/*
 * Sets the message area's placement before showing the snack in it, and passes on whether the
 * snack has an action label.
 */
#include "teleprompter/chrome/ui/PrompterSnackBar.h"

#include "core/ui/MessageArea.h"

void showPrompterSnack(MessageArea &area, const PrompterSnack &snack, bool controlsVisible, int bottomSafeInset)
{
    area.setBarPlacement(PrompterSnack::sideMargin, PrompterSnack::bottomMargin(bottomSafeInset, controlsVisible),
                         true);
    area.showMessage(snack.text, snack.actionLabel, snack.action, !snack.actionLabel.isEmpty());
}
