#pragma once
// The disposals still running that need services of a provider container: the prompting
// session's release of the recogniser, the recording session and the keep-awake. Whoever ends
// a container (the app at quit) waits for them first, each bounded by its own time limit, so
// none of them reads a container that is gone.
#include "core/Providers.h"

#include <QFuture>
#include <QList>
#include <memory>

class PendingDisposals : public std::enable_shared_from_this<PendingDisposals>
{
public:
    // Keeps disposal until it has finished (whatever its outcome).
    void add(QFuture<void> disposal);
    // Finishes once every disposal added so far (and any added meanwhile) has finished; never fails.
    QFuture<void> allDone();
    bool isIdle();
    // One disposal still running (call when not idle).
    QFuture<void> anyRunning();

private:
    void dropFinished();

    QList<QFuture<void>> m_running;
};

extern const Provider<std::shared_ptr<PendingDisposals>> pendingDisposalsProvider;
