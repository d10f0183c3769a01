#pragma once
// What the script library needs of the cloud sync: a way to ask for a run.
// The account area's sync controller implements it and the app overrides
// syncControllerProvider with it; until then the default does nothing.
#include "core/Providers.h"

#include <QFuture>
#include <memory>

class SyncRequester
{
public:
    virtual ~SyncRequester() = default;
    // Queues one run; the future finishes when that run has (it never fails).
    // Callers that only ask for a run need not wait for it.
    virtual QFuture<void> sync(bool force = false) = 0;
};

class IdleSyncController final : public SyncRequester
{
public:
    QFuture<void> sync(bool) override { return QtFuture::makeReadyFuture(); }
};

inline const Provider<std::shared_ptr<SyncRequester>> syncControllerProvider(
    [](ProviderRef &) -> std::shared_ptr<SyncRequester> { return std::make_shared<IdleSyncController>(); },
    "syncControllerProvider");
