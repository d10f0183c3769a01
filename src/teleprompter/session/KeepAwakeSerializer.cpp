/*
 * Runs a coroutine loop that brings the display to the latest wish. request() stores the wish and,
 * when a pass is needed, goes through schedule(), which starts runLoop() or leaves the work to the
 * loop already running. The loop applies only while its serialiser sits in the process-wide owner
 * slot, and it remembers the last value that landed so that an equal wish is skipped. When an
 * apply lands after ownership has moved, the new owner is made to apply its own wish again.
 */
#include "teleprompter/session/KeepAwakeSerializer.h"

#include "core/AsyncSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

std::weak_ptr<KeepAwakeSerializer> &ownerSlot()
{
    // Weak, so owning the slot does not keep a serialiser alive; after its last shared_ptr is
    // gone, currentOwner() gives null.
    static std::weak_ptr<KeepAwakeSerializer> owner;
    return owner;
}

// Completes on a later turn of this thread's event loop.
QFuture<void> nextTurn()
{
    Completer<void> done;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done]() mutable { done.complete(); }, Qt::QueuedConnection);
    return done.future();
}

} // namespace

std::shared_ptr<KeepAwakeSerializer> KeepAwakeSerializer::create(KeepAwakeApply apply, TimerScheduler &timers)
{
    return std::shared_ptr<KeepAwakeSerializer>(new KeepAwakeSerializer(std::move(apply), timers));
}

KeepAwakeSerializer::KeepAwakeSerializer(KeepAwakeApply apply, TimerScheduler &timers)
    : m_apply(std::move(apply)), m_timers(timers), m_loop(readyFuture())
{
}

std::shared_ptr<KeepAwakeSerializer> KeepAwakeSerializer::currentOwner()
{
    return ownerSlot().lock();
}

void KeepAwakeSerializer::clearOwner()
{
    ownerSlot().reset();
}

QFuture<void> KeepAwakeSerializer::request(bool enabled, KeepAwakeFailure onFailure, bool claimOwnership)
{
    if (onFailure)
        m_onFailure = std::move(onFailure);
    // The old wish tells a repeat from a change: a second true during a running loop just returns
    // m_loop, while true followed by false marks the loop dirty for another pass.
    const bool previous = std::exchange(m_desired, enabled);
    if (claimOwnership)
        ownerSlot() = weak_from_this();
    if (!m_running || enabled != previous)
        return schedule();
    return m_loop;
}

QFuture<void> KeepAwakeSerializer::schedule(bool force)
{
    m_dirty = true;
    if (force)
        m_force = true;
    if (m_running)
        return m_loop;
    m_running = true;
    m_loop = runLoop();
    return m_loop;
}

QFuture<void> KeepAwakeSerializer::runLoop()
{
    auto self = shared_from_this();
    {
        // Requests made before the loop wakes collapse into one pass: true then false leads to a
        // single apply(false).
        const auto pending = nextTurn();
        co_await pending;
    }
    try {
        while (true) {
            if (!m_dirty) {
                m_running = false;
                co_return;
            }
            // Cleared before the apply, so that a change of wish during the await sets it again
            // and earns another pass.
            m_dirty = false;
            if (currentOwner() != self) {
                m_force = false;
                m_running = false;
                co_return;
            }
            const bool force = std::exchange(m_force, false);
            const bool want = m_desired;
            // An empty m_applied equals neither true nor false, so the first pass and the first
            // one after a failure do apply.
            if (!force && m_applied == want)
                continue;

            QFuture<void> apply;
            try {
                apply = m_apply(want);
            } catch (...) {
                apply = failedFuture(std::current_exception());
            }
            std::exception_ptr failure;
            try {
                {
                    const auto pending = withTimeout(apply, applyLimitMs, m_timers);
                    co_await pending;
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure) {
                m_applied = want;
                const auto owner = currentOwner();
                if (owner == self)
                    continue;
                // Example: this loop applied false while another screen took over wishing true.
                // That owner's m_applied may no longer match the display, so it is emptied and
                // true is forced again.
                if (owner && owner->m_desired != want) {
                    owner->m_applied.reset();
                    owner->schedule(true);
                }
                continue;
            }
            m_applied.reset();
            try {
                std::rethrow_exception(failure);
            } catch (const TimeoutError &) {
                reapplyForOwner(apply, want);
            } catch (...) {
            }
            reportFailure(errorText(failure));
        }
    } catch (...) {
        m_running = false;
        throw;
    }
}

// A timed-out apply may still land; once it does, the owner's wish is applied again over it.
void KeepAwakeSerializer::reapplyForOwner(QFuture<void> lateApply, bool want)
{
    // Looks up the owner only when the late apply finishes, and captures no serialiser, so whoever
    // owns the slot by then is corrected.
    whenFinished(lateApply, [want](QFuture<void> finished) {
        if (futureFailure(finished))
            return;
        const auto owner = currentOwner();
        if (owner && owner->m_desired != want) {
            owner->m_applied.reset();
            owner->schedule(true);
        }
    });
}

void KeepAwakeSerializer::reportFailure(const QString &error)
{
    if (!m_onFailure)
        return;
    // An exception from the reporter is dropped here; otherwise it would end the loop.
    try {
        m_onFailure(error);
    } catch (...) {
    }
}
