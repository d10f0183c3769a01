#pragma once
// Manual timers for tests.
//
//   FakeClock clock; FakeTimerScheduler fake(&clock);
//   auto p = fake.periodic(50, tick);  fake.advanceMs(120);   // tick ran twice, clock moved 120 ms
#include "core/Timers.h"

#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

class FakeClock;

// Time moves only through advanceMs(); timers fire in due order (ties in creation order), and a
// FakeClock, if given, is moved to each firing time.
class FakeTimerScheduler final : public TimerScheduler
{
public:
    explicit FakeTimerScheduler(FakeClock *clock = nullptr);
    ~FakeTimerScheduler() override;

    std::unique_ptr<Timer> singleShot(int intervalMs, std::function<void()> callback) override;
    std::unique_ptr<Timer> periodic(int intervalMs, std::function<void()> callback) override;

    // Moves time forward, running every timer that falls due on the way (also ones created meanwhile).
    void advanceMs(qint64 ms);
    // Runs timers due now (interval 0) without moving time.
    void flush() { advanceMs(0); }
    qint64 elapsedMs() const { return m_nowMs; }
    int activeTimerCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        qint64 dueMs;
        int intervalMs;
        bool periodic;
        std::function<void()> callback;
    };
    class FakeTimer;
    std::unique_ptr<Timer> add(int intervalMs, bool periodic, std::function<void()> callback);

    FakeClock *m_clock;
    qint64 m_nowMs = 0;
    quint64 m_nextId = 1;
    std::map<quint64, Entry> m_entries;
    std::shared_ptr<FakeTimerScheduler *> m_self;
};
