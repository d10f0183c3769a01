#pragma once
// The clock the compute budgets run on. Injected so that budget behaviour can be
// tested without depending on machine speed.
#include <QtGlobal>

class AlignmentClock
{
public:
    virtual ~AlignmentClock() = default;
    virtual qint64 nowMicros() const = 0;
};

// The app-wide monotonic clock.
const AlignmentClock &steadyAlignmentClock();
