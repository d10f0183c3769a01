/*
 * Reads the steady clock, which changes to the system time do not move.
 */
#include "core/MonotonicClock.h"

#include <chrono>

qint64 monotonicMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
