/*
 * Runs timers on simulated time. Each timer is an entry in a map keyed by a rising id, and the
 * caller's handle refers to it by that id alone. advanceMs() hops from one due time to the next,
 * moving the clock before each callback.
 */
#include "support/FakeTimerScheduler.h"

#include "support/FakeClock.h"

// Handle that owns its entry: destroying it cancels the timer. The weak pointer expires with the
// scheduler, so a handle may outlive it.
class FakeTimerScheduler::FakeTimer final : public Timer
{
public:
    FakeTimer(std::weak_ptr<FakeTimerScheduler *> owner, quint64 id) : m_owner(std::move(owner)), m_id(id) {}
    ~FakeTimer() override { cancel(); }
    void cancel() override
    {
        // Ids are not reused, so cancelling after a single shot has fired erases nothing.
        if (auto owner = m_owner.lock())
            (*owner)->m_entries.erase(m_id);
    }
    bool isActive() const override
    {
        auto owner = m_owner.lock();
        return owner && (*owner)->m_entries.count(m_id) > 0;
    }

private:
    std::weak_ptr<FakeTimerScheduler *> m_owner;
    quint64 m_id;
};

FakeTimerScheduler::FakeTimerScheduler(FakeClock *clock)
    : m_clock(clock), m_self(std::make_shared<FakeTimerScheduler *>(this))
{
}

// m_self is declared last and so destroyed first; handles held by stored callbacks then no longer
// reach m_entries while it is torn down.
FakeTimerScheduler::~FakeTimerScheduler() = default;

std::unique_ptr<Timer> FakeTimerScheduler::singleShot(int intervalMs, std::function<void()> callback)
{
    return add(intervalMs, false, std::move(callback));
}

std::unique_ptr<Timer> FakeTimerScheduler::periodic(int intervalMs, std::function<void()> callback)
{
    return add(intervalMs, true, std::move(callback));
}

std::unique_ptr<Timer> FakeTimerScheduler::add(int intervalMs, bool periodic, std::function<void()> callback)
{
    const quint64 id = m_nextId++;
    intervalMs = qMax(0, intervalMs);
    m_entries.emplace(id, Entry{m_nowMs + intervalMs, intervalMs, periodic, std::move(callback)});
    return std::make_unique<FakeTimer>(m_self, id);
}

void FakeTimerScheduler::advanceMs(qint64 ms)
{
    const qint64 target = m_nowMs + qMax<qint64>(0, ms);
    // Searches afresh each round, since a callback may add or cancel timers.
    for (;;) {
        // Earliest due entry; ids grow with creation, so ties go to the older timer.
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.dueMs <= target && (next == m_entries.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        }
        if (next == m_entries.end())
            break;
        const qint64 due = next->second.dueMs;
        if (m_clock && due > m_nowMs)
            m_clock->advanceMs(due - m_nowMs);
        m_nowMs = qMax(m_nowMs, due);
        // Copied because the entry may vanish before or during the call, through the erase below
        // or a callback cancelling its own timer.
        std::function<void()> callback = next->second.callback;
        if (next->second.periodic)
            // A zero interval would never let time move on; treat it as 1 ms.
            next->second.dueMs = due + qMax(1, next->second.intervalMs);
        else
            m_entries.erase(next);
        callback();
    }
    if (m_clock && target > m_nowMs)
        m_clock->advanceMs(target - m_nowMs);
    m_nowMs = target;
}
