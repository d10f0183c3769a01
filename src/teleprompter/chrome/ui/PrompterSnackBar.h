#pragma once
// The prompter's snack bar on the page's message area: floating 12 px from the sides, clear of
// the control bars while they show, and, with an action, kept until it is used or replaced.
#include "teleprompter/session/TeleprompterSession.h"

class MessageArea;

void showPrompterSnack(MessageArea &area, const PrompterSnack &snack, bool controlsVisible, int bottomSafeInset = 0);
