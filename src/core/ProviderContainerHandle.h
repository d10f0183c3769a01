#pragma once
// A provider container as asynchronous code keeps it. A ProviderContainer& held across a wait
// dangles once the container is disposed (the app's end disposes the root container); a handle
// knows. It is a small value: take it into a coroutine or a callback by copy.
//
//   QFuture<void> syncLater(ProviderContainerHandle container) {
//       const auto done = ...; co_await done;
//       container->read(syncStateProvider);   // throws ProviderContainerDisposed once it has gone
//       if (ProviderContainer *still = container.get()) { ... }   // or asks first
//   }
#include "core/Providers.h"

#include <memory>
#include <stdexcept>

class ProviderContainerDisposed : public std::logic_error
{
public:
    ProviderContainerDisposed() : std::logic_error("the provider container has been disposed") {}
};

class ProviderContainerHandle
{
public:
    ProviderContainerHandle() = default;
    // Implicit, so code handing a container on keeps its form; a null pointer makes an empty handle.
    ProviderContainerHandle(ProviderContainer &container) : m_container(&container), m_alive(container.aliveToken()) {}
    ProviderContainerHandle(ProviderContainer *container)
        : m_container(container), m_alive(container ? container->aliveToken() : std::weak_ptr<void>())
    {
    }

    // The container, null once it has been disposed (and for an empty handle).
    ProviderContainer *get() const { return m_alive.expired() ? nullptr : m_container; }
    ProviderContainer &operator*() const
    {
        if (ProviderContainer *container = get())
            return *container;
        throw ProviderContainerDisposed();
    }
    ProviderContainer *operator->() const { return &**this; }
    explicit operator bool() const { return get() != nullptr; }

private:
    ProviderContainer *m_container = nullptr;
    std::weak_ptr<void> m_alive;
};
