/*
 * Runs callbacks in frames that happen on request. scheduleFrame() sets a pending flag and calls
 * the requester that a driver installed; the driver later calls handleFrame(), which runs the
 * three phases and asks again if a callback wanted another frame. One driver uses a timer, the
 * other is pumped by hand. A Ticker keeps itself going by scheduling a new one-shot callback in
 * each tick.
 */
#include "core/FrameScheduler.h"

#include "core/CrashCapture.h"
#include "core/MonotonicClock.h"

#include <QTimer>

// Catches what a callback throws, so the remaining callbacks still run and handleFrame() gets back
// to the idle phase.
void FrameScheduler::runCallback(const FrameCallback &callback, qint64 frameTime)
{
    if (!m_errorReporter) {
        runReportingErrors([&] { callback(frameTime); }, QStringLiteral("frame callback"), kFrameworkErrorKind);
        return;
    }
    try {
        callback(frameTime);
    } catch (...) {
        m_errorReporter(std::current_exception());
    }
}

void FrameScheduler::setFramesEnabled(bool enabled)
{
    if (enabled == m_framesEnabled)
        return;
    m_framesEnabled = enabled;
    // A request made while frames were off set the flag but did not reach the driver, so it is
    // passed on now.
    if (enabled && m_frameScheduled && m_phase == SchedulerPhase::idle && m_requester)
        m_requester();
}

int FrameScheduler::scheduleFrameCallback(FrameCallback callback)
{
    // Ids start at 1, which leaves 0 free for Ticker to mean that no callback is waiting.
    const int id = m_nextId++;
    m_transient.emplace(id, std::move(callback));
    scheduleFrame();
    return id;
}

void FrameScheduler::cancelFrameCallback(int id)
{
    m_transient.erase(id);
}

void FrameScheduler::addPersistentFrameCallback(FrameCallback callback)
{
    m_persistent.push_back(std::move(callback));
}

void FrameScheduler::addPostFrameCallback(FrameCallback callback)
{
    m_postFrame.push_back(std::move(callback));
    scheduleFrame();
}

void FrameScheduler::scheduleFrame()
{
    // Several requests before a frame share that one frame.
    if (m_frameScheduled)
        return;
    m_frameScheduled = true;
    // Inside a frame the request waits until the frame is over (see handleFrame).
    if (m_phase == SchedulerPhase::idle && m_framesEnabled && m_requester)
        m_requester();
}

void FrameScheduler::handleFrame(qint64 frameTimeMicros)
{
    // Cleared before any callback runs, so a request made during this frame sets it again and
    // leads to another one.
    m_frameScheduled = false;
    m_frameTime = frameTimeMicros;

    m_phase = SchedulerPhase::transientCallbacks;
    // Taken out first, so callbacks scheduled while these run land in the emptied map and wait for
    // the next frame. The map's order runs them by ascending id, that is, in order of scheduling.
    auto transient = std::move(m_transient);
    m_transient.clear();
    for (auto &[id, callback] : transient)
        runCallback(callback, frameTimeMicros);

    m_phase = SchedulerPhase::persistentCallbacks;
    // Index loop: a persistent callback may add another one.
    for (size_t i = 0; i < m_persistent.size(); ++i) {
        // A copy, because adding a callback may reallocate the vector and destroy the function
        // that is running.
        const FrameCallback callback = m_persistent[i];
        runCallback(callback, frameTimeMicros);
    }

    m_phase = SchedulerPhase::postFrameCallbacks;
    auto postFrame = std::move(m_postFrame);
    m_postFrame.clear();
    for (auto &callback : postFrame)
        runCallback(callback, frameTimeMicros);

    m_phase = SchedulerPhase::idle;
    // Passes on a request that scheduleFrame() held back during the phases.
    if (m_frameScheduled && m_framesEnabled && m_requester)
        m_requester();
}

QtFrameTicker::QtFrameTicker(FrameScheduler &scheduler, int intervalMs)
    : m_scheduler(scheduler), m_timer(std::make_unique<QTimer>())
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(intervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
        // Frames may have been turned off since the timer was started.
        if (m_scheduler.hasScheduledFrame() && m_scheduler.framesEnabled())
            m_scheduler.handleFrame(monotonicMicros());
    });
    m_scheduler.setFrameRequester([this] {
        if (!m_timer->isActive())
            m_timer->start();
    });
    // A frame requested before this ticker existed had no requester to call.
    if (m_scheduler.hasScheduledFrame())
        m_timer->start();
}

QtFrameTicker::~QtFrameTicker()
{
    // The requester captures this ticker and must not outlive it.
    m_scheduler.setFrameRequester({});
}

ManualFrameDriver::ManualFrameDriver(FrameScheduler &scheduler, qint64 startMicros)
    : m_scheduler(scheduler), m_now(startMicros)
{
    // Nothing to start here: pump() looks at the pending flag itself.
    m_scheduler.setFrameRequester([] {});
}

ManualFrameDriver::~ManualFrameDriver()
{
    m_scheduler.setFrameRequester({});
}

bool ManualFrameDriver::pump(qint64 elapsedMicros)
{
    // Time moves on even when no frame runs.
    m_now += elapsedMicros;
    if (!m_scheduler.hasScheduledFrame() || !m_scheduler.framesEnabled())
        return false;
    m_scheduler.handleFrame(m_now);
    return true;
}

int ManualFrameDriver::pumpUntilSettled(int maxFrames, qint64 frameMicros)
{
    int frames = 0;
    // maxFrames ends the loop for an animation that keeps asking for frames.
    while (frames < maxFrames && m_scheduler.hasScheduledFrame() && m_scheduler.framesEnabled()) {
        pump(frameMicros);
        ++frames;
    }
    return frames;
}

Ticker::Ticker(FrameScheduler &scheduler, std::function<void(qint64)> onTick)
    : m_scheduler(scheduler), m_onTick(std::move(onTick))
{
}

Ticker::~Ticker()
{
    stop();
}

void Ticker::start()
{
    if (m_active)
        return;
    m_active = true;
    m_startTime.reset();
    scheduleTick();
}

void Ticker::stop()
{
    if (!m_active)
        return;
    m_active = false;
    // The waiting callback captures this ticker, so the destructor relies on this cancellation.
    m_scheduler.cancelFrameCallback(m_callbackId);
    m_callbackId = 0;
}

void Ticker::scheduleTick()
{
    m_callbackId = m_scheduler.scheduleFrameCallback([this](qint64 frameTime) {
        m_callbackId = 0;
        // Time counts from the first tick, not from the call to start(): frames at 1,000,000 and
        // 1,016,667 give onTick 0 and 16,667.
        if (!m_startTime)
            m_startTime = frameTime;
        // Ask for the next frame first, so onTick may stop() the ticker.
        scheduleTick();
        m_onTick(frameTime - *m_startTime);
    });
}
