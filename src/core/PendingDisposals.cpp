/*
 * Tracks running futures so that a caller can wait until none is left. Finished ones are dropped
 * when add or isIdle runs, not at the moment they finish. allDone waits for the first running
 * future, then checks the list again until it is empty.
 */
#include "core/PendingDisposals.h"

#include "core/AsyncSupport.h"

namespace {
// Disposals started by the ones awaited (a session ending its recogniser) are waited for too.
QFuture<void> awaitAll(std::shared_ptr<PendingDisposals> disposals)
{
    while (!disposals->isIdle()) {
        // Without ignoringErrors, a failed disposal would throw at co_await and end the wait while
        // others still run.
        const QFuture<void> settled = ignoringErrors(disposals->anyRunning());
        co_await settled;
    }
}
} // namespace

void PendingDisposals::add(QFuture<void> disposal)
{
    dropFinished();
    if (!disposal.isFinished())
        m_running.append(std::move(disposal));
}

QFuture<void> PendingDisposals::allDone()
{
    if (isIdle())
        return readyFuture();
    // The coroutine holds its own shared pointer, so this object lives until the wait ends; it
    // must therefore be owned by a shared_ptr.
    return awaitAll(shared_from_this());
}

bool PendingDisposals::isIdle()
{
    dropFinished();
    return m_running.isEmpty();
}

QFuture<void> PendingDisposals::anyRunning()
{
    return m_running.isEmpty() ? readyFuture() : m_running.first();
}

void PendingDisposals::dropFinished()
{
    m_running.removeIf([](const QFuture<void> &disposal) { return disposal.isFinished(); });
}

const Provider<std::shared_ptr<PendingDisposals>>
    pendingDisposalsProvider([](ProviderRef &) { return std::make_shared<PendingDisposals>(); },
                             "pendingDisposalsProvider");
