/*
 * Checks that a set of running disposals can be awaited as a whole, and that a handle notices when
 * its container is destroyed. The first test controls each disposal through a Completer, so it
 * decides the order in which they finish, fail or join.
 */
#include "support/TestWait.h"

#include "core/AsyncSupport.h"
#include "core/PendingDisposals.h"
#include "core/ProviderContainerHandle.h"

#include <gtest/gtest.h>

namespace {
TEST(PendingDisposalsTest, AllDoneWaitsForEveryDisposalAndThoseStartedMeanwhile)
{
    ProviderContainer container;
    const std::shared_ptr<PendingDisposals> disposals = container.read(pendingDisposalsProvider);
    EXPECT_TRUE(disposals->allDone().isFinished()); // nothing running

    Completer<void> recogniser;
    Completer<void> recording;
    Completer<void> startedLater;
    disposals->add(recogniser.future());
    disposals->add(recording.future());
    disposals->add(readyFuture()); // finished already: not kept
    // Taken before startedLater is added, so this one future must stretch to cover work that joins
    // later.
    const QFuture<void> done = disposals->allDone();

    recording.completeError(std::make_exception_ptr(std::runtime_error("release failed")));
    recogniser.complete();
    // Finishing one disposal started another: that one is waited for too.
    disposals->add(startedLater.future());
    // Both first disposals have ended here, so only startedLater holds the wait open.
    EXPECT_FALSE(waitUntilFinished(done, 50));
    startedLater.complete();
    ASSERT_TRUE(waitUntilFinished(done));
    EXPECT_FALSE(futureFailure(done)); // a failed disposal does not fail the wait
    EXPECT_TRUE(disposals->isIdle());
}

TEST(PendingDisposalsTest, AHandleFindsItsContainerGone)
{
    auto container = std::make_unique<ProviderContainer>();
    const ProviderContainerHandle handle = *container;
    // The handle does not own the container: resetting the unique_ptr below empties it.
    ASSERT_EQ(handle.get(), container.get());
    EXPECT_NO_THROW(handle->read(pendingDisposalsProvider));
    container.reset();
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(handle);
    EXPECT_THROW(handle->read(pendingDisposalsProvider), ProviderContainerDisposed);
}
} // namespace
