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

// The real clock, never swapped: for code that must measure real time even where tests swap
// the app clock (compute budgets).
Clock &systemClock();

// The process-wide clock used by logging and crash capture. Tests may swap it;
// passing nullptr restores the system clock. Not meant to be swapped while other threads log.
Clock &appClock();
void setAppClock(Clock *clock);
