#pragma once
// Shows the output's notices in the screen's message area for 4 s, once per event.
#include "output/OutputNotices.h"

#include <QWidget>
#include <functional>

// rebuild runs when the chrome must show other output controls.
void showOutputNotice(OutputNoticeState &state, const PrompterOutputStatus &status, QWidget *screen,
                      const std::function<void()> &rebuild);
