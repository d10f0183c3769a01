#pragma once
// Frames of one engine: animations ask for a frame, and each frame runs, in phases, the
// transient callbacks (one-shot, e.g. a Ticker's tick), the persistent callbacks (every frame,
// e.g. layout and paint requests), then the post-frame callbacks (one-shot, "after this frame").
// Frames only happen when asked for; the app drives them with QtFrameTicker (~60 Hz), tests
// with ManualFrameDriver.
//
//   FrameScheduler frames;  QtFrameTicker ticker(frames);
//   frames.addPostFrameCallback([](qint64) { scrollToCurrentLine(); });
//   Ticker spring(frames, [](qint64 elapsedMicros) { ...; });  spring.start();
#include <QObject>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

enum class SchedulerPhase { idle, transientCallbacks, persistentCallbacks, postFrameCallbacks };

// Receives the frame's time stamp in monotonic microseconds.
using FrameCallback = std::function<void(qint64 frameTimeMicros)>;

class FrameScheduler
{
public:
    FrameScheduler() = default;
    FrameScheduler(const FrameScheduler &) = delete;
    FrameScheduler &operator=(const FrameScheduler &) = delete;

    // One-shot callback for the next frame (schedules it). Returns an id for cancelFrameCallback.
    int scheduleFrameCallback(FrameCallback callback);
    void cancelFrameCallback(int id);
    // Runs in every frame from now on; does not schedule a frame by itself.
    void addPersistentFrameCallback(FrameCallback callback);
    // One-shot callback after the next frame's persistent callbacks. Schedules a frame, so it
    // runs even when nothing else is animating.
    void addPostFrameCallback(FrameCallback callback);

    void scheduleFrame();
    bool hasScheduledFrame() const { return m_frameScheduled; }
    SchedulerPhase schedulerPhase() const { return m_phase; }
    qint64 currentFrameTimeMicros() const { return m_frameTime; }

    // Frame production on or off (an engine hidden or paused turns it off). While off, requests
    // are remembered but no frame runs; turning it on again asks for the pending frame.
    void setFramesEnabled(bool enabled);
    bool framesEnabled() const { return m_framesEnabled; }

    // Where exceptions escaping frame callbacks go; without one they are reported as crashes.
    void setErrorReporter(std::function<void(std::exception_ptr error)> reporter)
    {
        m_errorReporter = std::move(reporter);
    }

    // Runs one frame. Callbacks added during the frame wait for the next one.
    void handleFrame(qint64 frameTimeMicros);

    // Set by the frame driver: called when a frame is wanted and none is pending.
    void setFrameRequester(std::function<void()> requester) { m_requester = std::move(requester); }

private:
    void runCallback(const FrameCallback &callback, qint64 frameTime);

    std::map<int, FrameCallback> m_transient;
    std::vector<FrameCallback> m_persistent;
    std::vector<FrameCallback> m_postFrame;
    std::function<void()> m_requester;
    int m_nextId = 1;
    bool m_frameScheduled = false;
    bool m_framesEnabled = true;
    std::function<void(std::exception_ptr)> m_errorReporter;
    SchedulerPhase m_phase = SchedulerPhase::idle;
    qint64 m_frameTime = 0;
};

// Drives a scheduler from a QTimer at about 60 frames a second while frames are wanted.
class QtFrameTicker
{
public:
    explicit QtFrameTicker(FrameScheduler &scheduler, int intervalMs = 16);
    ~QtFrameTicker();

private:
    FrameScheduler &m_scheduler;
    std::unique_ptr<QTimer> m_timer;
};

// Test driver: frames run only when pumped.
class ManualFrameDriver
{
public:
    explicit ManualFrameDriver(FrameScheduler &scheduler, qint64 startMicros = 0);
    ~ManualFrameDriver();

    // Moves time by elapsedMicros and runs a frame if one is scheduled; returns whether it ran.
    bool pump(qint64 elapsedMicros = 16'667);
    // Pumps until no frame is scheduled or maxFrames ran; returns the number of frames.
    int pumpUntilSettled(int maxFrames = 600, qint64 frameMicros = 16'667);
    qint64 nowMicros() const { return m_now; }

private:
    FrameScheduler &m_scheduler;
    qint64 m_now;
};

// Calls onTick once per frame with the time since start() while active.
class Ticker
{
public:
    Ticker(FrameScheduler &scheduler, std::function<void(qint64 elapsedMicros)> onTick);
    ~Ticker();
    void start();
    void stop();
    bool isActive() const { return m_active; }

private:
    void scheduleTick();

    FrameScheduler &m_scheduler;
    std::function<void(qint64)> m_onTick;
    bool m_active = false;
    int m_callbackId = 0;
    std::optional<qint64> m_startTime;
};
