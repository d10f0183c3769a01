#pragma once
// The prompter's recording clock: when the current recording started and the duration shown
// beside the recording controls.
#include <QtGlobal>
#include <functional>
#include <optional>

class RecordingClock
{
public:
    std::optional<qint64> startedAtMillis() const { return m_startedAtMillis; }
    qint64 shownDurationSeconds() const { return m_shownDurationSeconds; }

    void start(qint64 nowMillis);
    // Sets the shown duration from the start time (nothing while not started).
    void tick(qint64 nowMillis);
    // No start time, nothing shown.
    void reset();

    // Called after every change.
    std::function<void()> onChanged;

private:
    void changed();

    std::optional<qint64> m_startedAtMillis;
    qint64 m_shownDurationSeconds = 0;
};
