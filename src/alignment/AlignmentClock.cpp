/*
 * Supplies the alignment clock from the monotonic microsecond counter, as one shared instance
 * created on first use.
 */
#include "alignment/AlignmentClock.h"

#include "core/MonotonicClock.h"

namespace {
class SteadyAlignmentClock final : public AlignmentClock
{
public:
    qint64 nowMicros() const override { return monotonicMicros(); }
};
} // namespace

const AlignmentClock &steadyAlignmentClock()
{
    static const SteadyAlignmentClock clock;
    return clock;
}
