/*
 * Implements the timer interfaces on QTimer: both scheduler methods return a handle that is
 * already running, and the caller must keep it, as destroying it stops the timer.
 */
#include "core/Timers.h"

#include <QPointer>
#include <QTimer>

namespace {
class QtTimer final : public Timer
{
public:
    QtTimer(int intervalMs, bool periodic, std::function<void()> callback) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(!periodic);
        // A negative interval is raised to 0, so it fires on the next turn of the event loop.
        m_timer->setInterval(qMax(0, intervalMs));
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [callback = std::move(callback)] { callback(); });
        m_timer->start();
    }
    ~QtTimer() override
    {
        // deleteLater: the destructor may run inside this timer's own callback.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }
    void cancel() override
    {
        if (m_timer)
            m_timer->stop();
    }
    bool isActive() const override { return m_timer && m_timer->isActive(); }

private:
    // Becomes null by itself if the QTimer is destroyed first, which is why each use checks it.
    QPointer<QTimer> m_timer;
};
} // namespace

std::unique_ptr<Timer> QtTimerScheduler::singleShot(int intervalMs, std::function<void()> callback)
{
    return std::make_unique<QtTimer>(intervalMs, false, std::move(callback));
}

std::unique_ptr<Timer> QtTimerScheduler::periodic(int intervalMs, std::function<void()> callback)
{
    return std::make_unique<QtTimer>(intervalMs, true, std::move(callback));
}
