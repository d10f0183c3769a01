/*
 * Counts whole seconds since a given start and reports each change through onChanged.
 */
#include "recording/RecordingClock.h"

void RecordingClock::start(qint64 nowMillis)
{
    m_startedAtMillis = nowMillis;
    m_shownDurationSeconds = 0;
    changed();
}

void RecordingClock::tick(qint64 nowMillis)
{
    if (!m_startedAtMillis)
        return;
    // 2999 ms gives 2; a time before the start gives 0, not a negative.
    m_shownDurationSeconds = qMax<qint64>(0, (nowMillis - *m_startedAtMillis) / 1000);
    changed();
}

void RecordingClock::reset()
{
    m_startedAtMillis.reset();
    m_shownDurationSeconds = 0;
    changed();
}

void RecordingClock::changed()
{
    if (onChanged)
        onChanged();
}
