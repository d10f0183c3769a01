#pragma once
// Injectable time sources. Code that needs "now" takes a Clock (or uses appClock())
// so tests can pin the wall time and step the monotonic time by hand.
#include <QDateTime>
#include <QtGlobal>
#include <atomic>

class Clock
{
public:
    virtual ~Clock() = default;
    // Local wall-clock date and time.
    virtual QDateTime now() const = 0;
    // Microseconds on a steady clock; only differences are meaningful.
    virtual qint64 monotonicMicros() const = 0;
};

// The real clocks: QDateTime::currentDateTime() and ::monotonicMicros().
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    qint64 monotonicMicros() const override;
};

// A clock that only moves when told to. advanceMicros() moves the monotonic time and the wall
// time with it (in whole milliseconds, carrying the rest). Reads of the monotonic time are
// counted, and each read may move it by a set step: a computation that "takes" that long
// whenever it looks at the clock. The monotonic time may be read and moved from any thread.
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

// The real clock, never swapped: for code that must measure real time even where tests swap
// the app clock (compute budgets).
Clock &systemClock();

// The process-wide clock used by logging and crash capture. Tests may swap it;
// passing nullptr restores the system clock. Not meant to be swapped while other threads log.
Clock &appClock();
void setAppClock(Clock *clock);
