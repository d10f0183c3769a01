#pragma once
// What the script library needs of the cloud sync: a way to ask for a run.
// The sync service implements it and overrides syncControllerProvider; until
// then the default does nothing.
#include "core/Providers.h"

#include <memory>

class SyncController
{
public:
    virtual ~SyncController() = default;
    // Requests one run; the controller reports through its own state, not to the caller.
    virtual void sync(bool force = false) = 0;
};

class IdleSyncController final : public SyncController
{
public:
    void sync(bool) override {}
};

inline const Provider<std::shared_ptr<SyncController>> syncControllerProvider(
    [](ProviderRef &) -> std::shared_ptr<SyncController> { return std::make_shared<IdleSyncController>(); },
    "syncControllerProvider");
