/*
 * Merges window offsets into fewer requests and measures how they fare. add() sums into m_pending
 * and queues one flush, which hands the sum to the handler; when serialised, the end of that
 * request queues the next flush if more has piled up. The stats keep the time of the oldest
 * waiting request and the sums behind the logged averages.
 */
#include "output/OutputActionCoalescer.h"

#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Timers.h"

OutputActionCoalescer::OutputActionCoalescer(Handler handler, bool serialised, std::shared_ptr<TimerScheduler> timers)
    : m_handler(std::move(handler)), m_serialised(serialised), m_timers(std::move(timers))
{
}

OutputActionCoalescer::~OutputActionCoalescer()
{
    dispose();
}

// Offsets of (3, 0) and (2, 1) added before the flush go out as one (5, 1).
void OutputActionCoalescer::add(const QPointF &offset)
{
    if (m_disposed || offset.isNull())
        return;
    m_pending += offset;
    // During a serialised request the offset is only summed; the completion callback in flush()
    // schedules it.
    if (!m_flush && (!m_serialised || !m_inFlight))
        schedule();
}

void OutputActionCoalescer::schedule()
{
    m_flush = m_timers->singleShot(0, [this] { flush(); });
}

void OutputActionCoalescer::flush()
{
    // Cleared before the handler runs, so an add() made from within it can queue a new flush.
    m_flush.reset();
    // Taken and zeroed before sending, so nothing is sent twice. Offsets that cancel out, such as
    // (4, 0) and (-4, 0), send nothing.
    const QPointF offset = m_pending;
    m_pending = QPointF();
    if (m_disposed || offset.isNull())
        return;
    if (!m_serialised) {
        m_handler(offset);
        return;
    }
    m_inFlight = true;
    // The request may outlive this object; the token expires with it, and the callback checks that
    // before touching any member.
    std::weak_ptr<bool> alive = m_alive;
    whenFinished(m_handler(offset), [this, alive](QFuture<void>) {
        if (alive.expired())
            return;
        m_inFlight = false;
        if (!m_disposed && !m_flush && !m_pending.isNull())
            schedule();
    });
}

void OutputActionCoalescer::dispose()
{
    m_disposed = true;
    m_flush.reset();
    m_pending = QPointF();
}

OutputActionStats::OutputActionStats(QString name, std::shared_ptr<Clock> clock)
    : m_name(std::move(name)), m_clock(std::move(clock))
{
}

qint64 OutputActionStats::nowMicros() const
{
    return m_clock->monotonicMicros();
}

void OutputActionStats::recordRequest()
{
    ++m_requests;
    const qint64 now = nowMicros();
    // Later requests leave the time alone, so the wait is measured from the oldest.
    if (!m_pendingSince)
        m_pendingSince = now;
    if (!m_lastLog)
        m_lastLog = now;
}

qint64 OutputActionStats::takeQueueWaitMicros()
{
    const qint64 wait = m_pendingSince ? std::max<qint64>(0, nowMicros() - *m_pendingSince) : 0;
    m_pendingSince.reset();
    return wait;
}

void OutputActionStats::recordDispatch(qint64 waitMicros, qint64 roundTripMicros)
{
    ++m_dispatches;
    m_waitSum += waitMicros;
    m_waitMax = std::max(m_waitMax, waitMicros);
    m_roundTripSum += roundTripMicros;
    m_roundTripMax = std::max(m_roundTripMax, roundTripMicros);
    const qint64 now = nowMicros();
    // Below a full second the sums just keep growing. The averages further down cannot divide by
    // zero, as m_dispatches was incremented above.
    if (m_lastLog && now - *m_lastLog <= 999'999)
        return;
    const auto ms = [](double micros) { return QString::number(micros / 1000.0, 'f', 1) + QStringLiteral("ms"); };
    logDebug(QStringLiteral("[诊断][") + m_name + QStringLiteral("] 提交=") + QString::number(m_dispatches) +
             QStringLiteral(" 事件=") + QString::number(m_requests) + QStringLiteral(" 等待avg=") +
             ms(double(m_waitSum) / m_dispatches) + QStringLiteral(" max=") + ms(m_waitMax) +
             QStringLiteral(" 往返avg=") + ms(double(m_roundTripSum) / m_dispatches) + QStringLiteral(" max=") +
             ms(m_roundTripMax));
    m_requests = m_dispatches = 0;
    m_waitSum = m_waitMax = m_roundTripSum = m_roundTripMax = 0;
    m_lastLog = now;
}
