#pragma once
// A clock for tests that only moves when told to.
#include "core/Clock.h"

#include <QDateTime>
#include <atomic>

// advanceMicros() moves the monotonic time and the wall time with it (in whole milliseconds,
// carrying the rest). Reads of the monotonic time are counted, and each read may move it by a
// set step: a computation that "takes" that long whenever it looks at the clock. The monotonic
// time may be read and moved from any thread.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2025, 1, 1), QTime(12, 0)),
                       qint64 monotonicStartMicros = 1'000'000);

    QDateTime now() const override;
    qint64 monotonicMicros() const override;

    // The wall time from here on; the monotonic time stays.
    void setNow(const QDateTime &now);
    void advanceMicros(qint64 micros) { m_monotonic.fetch_add(micros); }
    void advanceMs(qint64 ms) { advanceMicros(ms * 1000); }
    // Every later read of the monotonic time moves it by micros once read.
    void setMonotonicStepPerRead(qint64 micros) { m_stepPerRead.store(micros); }
    int monotonicReads() const { return m_reads.load(); }

private:
    QDateTime m_wallBase;
    qint64 m_monotonicAtWallBase;
    mutable std::atomic<qint64> m_monotonic;
    std::atomic<qint64> m_stepPerRead{0};
    mutable std::atomic<int> m_reads{0};
};
