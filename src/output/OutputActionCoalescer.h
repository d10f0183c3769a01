#pragma once
// Window moves and resizes of the output window reach the host merged: a coalescer sums the
// offsets asked for within one turn of the event loop and sends them in one request; a
// serialised one also keeps at most one request in flight, sending what piled up meanwhile when
// it completes. Stats count requests and dispatches and log them at most once a second.
#include <QFuture>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Timer;
class TimerScheduler;

class OutputActionCoalescer
{
public:
    using Handler = std::function<QFuture<void>(const QPointF &offset)>;

    // Flushes are queued on timers with no delay (the next turn of the event loop).
    OutputActionCoalescer(Handler handler, bool serialised, std::shared_ptr<TimerScheduler> timers);
    ~OutputActionCoalescer();

    void add(const QPointF &offset);
    // Drops the queued flush and the pending offset; nothing runs afterwards.
    void dispose();

    QPointF pendingOffset() const { return m_pending; }
    bool isScheduled() const { return bool(m_flush); }
    bool isInFlight() const { return m_inFlight; }
    bool isDisposed() const { return m_disposed; }

private:
    void schedule();
    void flush();

    Handler m_handler;
    bool m_serialised;
    std::shared_ptr<TimerScheduler> m_timers;
    QPointF m_pending;
    std::unique_ptr<Timer> m_flush;
    bool m_inFlight = false;
    bool m_disposed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class OutputActionStats
{
public:
    OutputActionStats(QString name, std::shared_ptr<Clock> clock);

    void recordRequest();
    // The time since the oldest unsent request (0 when none), which it forgets.
    qint64 takeQueueWaitMicros();
    // Writes "[诊断][name] 提交=… 事件=… 等待avg=… max=… 往返avg=… max=…" once a second.
    void recordDispatch(qint64 waitMicros, qint64 roundTripMicros);
    qint64 nowMicros() const;

    QString name() const { return m_name; }
    int requests() const { return m_requests; }
    int dispatches() const { return m_dispatches; }

private:
    QString m_name;
    std::shared_ptr<Clock> m_clock;
    int m_requests = 0;
    int m_dispatches = 0;
    qint64 m_waitSum = 0;
    qint64 m_waitMax = 0;
    qint64 m_roundTripSum = 0;
    qint64 m_roundTripMax = 0;
    std::optional<qint64> m_pendingSince;
    std::optional<qint64> m_lastLog;
};
