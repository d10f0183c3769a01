#pragma once
// The platform's store-review facility. There is no store prompt on Linux, so
// the app's client answers that none is available.
#include "core/Providers.h"

#include <QString>
#include <memory>

class StoreReviewClient
{
public:
    virtual ~StoreReviewClient() = default;
    virtual bool isAvailable() = 0;
    // Throws when the platform call fails.
    virtual void requestReview() = 0;
    // Opens the app's listing in the store; false where the platform has no store to open.
    virtual bool openStoreListing(const QString &appStoreId)
    {
        Q_UNUSED(appStoreId);
        return false;
    }
};

class UnavailableStoreReviewClient final : public StoreReviewClient
{
public:
    bool isAvailable() override { return false; }
    void requestReview() override {}
};

inline const Provider<std::shared_ptr<StoreReviewClient>> storeReviewClientProvider(
    [](ProviderRef &) -> std::shared_ptr<StoreReviewClient> {
        return std::make_shared<UnavailableStoreReviewClient>();
    },
    "storeReviewClientProvider");
