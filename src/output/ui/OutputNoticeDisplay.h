#pragma once
// Shows the output's notices in the screen's message area for 4 s, once per event.
#include "output/OutputNotices.h"

#include <QWidget>
#include <functional>

// rebuild runs when the chrome must show other output controls; without a screen (or a message
// area around it) no notice shows.
void showOutputNotice(OutputNoticeState &state, const PrompterOutputStatus &status, QWidget *screen,
                      const std::function<void()> &rebuild);
