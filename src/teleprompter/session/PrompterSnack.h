#pragma once
// A snack bar of the prompter: a message, and an optional action that keeps it until used.
#include <QString>
#include <functional>

struct PrompterSnack {
    QString text;
    QString actionLabel; // empty: no action, gone after durationMs
    std::function<void()> action;
    static constexpr int durationMs = 4000;
    static constexpr int sideMargin = 12;
    // Clear of the control bars while they show.
    static int bottomMargin(int bottomSafeInset, bool controlsVisible)
    {
        return bottomSafeInset + (controlsVisible ? 104 : 20);
    }
};
