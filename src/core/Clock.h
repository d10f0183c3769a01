#pragma once
// Injectable time sources. Code that needs "now" takes a Clock (or uses appClock())
// so tests can pin the wall time and step the monotonic time by hand.
#include <QDateTime>
#include <QtGlobal>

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

// A clock that only moves when told to. advance() moves both the wall and the monotonic time.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2025, 1, 1), QTime(12, 0)),
                       qint64 monotonicStartMicros = 1'000'000);

    QDateTime now() const override { return m_now; }
    qint64 monotonicMicros() const override { return m_monotonic; }

    void setNow(const QDateTime &now) { m_now = now; }
    void advanceMicros(qint64 micros);
    void advanceMs(qint64 ms) { advanceMicros(ms * 1000); }

private:
    QDateTime m_now;
    qint64 m_monotonic;
};

// The process-wide clock used by logging and crash capture. Tests may swap it;
// passing nullptr restores the system clock. Not meant to be swapped while other threads log.
Clock &appClock();
void setAppClock(Clock *clock);
