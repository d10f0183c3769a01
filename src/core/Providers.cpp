#include "core/Providers.h"

#include "core/Log.h"

#include <QObject>
#include <QThread>
#include <QVariant>
#include <algorithm>

namespace providers_detail {
NodeBase::NodeBase(ProviderContainer &container, const ProviderBase &provider)
    : container(container), provider(provider), ref(std::make_unique<ProviderRef>(*this))
{
}

NodeBase::~NodeBase() = default;

void NodeBase::disposeState()
{
    auto callbacks = std::move(disposers);
    disposers.clear();
    for (auto &callback : callbacks)
        callback();
    auto subscriptions = std::move(ownSubscriptions);
    ownSubscriptions.clear();
    subscriptions.clear();
    for (NodeBase *dependency : dependencies) {
        auto &list = dependency->dependents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    dependencies.clear();
}
} // namespace providers_detail

using providers_detail::NodeBase;

void ProviderRef::invalidateSelf()
{
    m_node.container.invalidateNode(m_node);
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides) : m_thread(QThread::currentThread())
{
    for (auto &entry : overrides)
        m_overrides[entry.provider] = std::move(entry.create);
}

ProviderContainer::~ProviderContainer()
{
    m_alive.reset();
    // Newest first, so a provider is disposed before the ones it was built from.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
        (*it)->disposeState();
        (*it)->unmount();
    }
    m_creationOrder.clear();
    m_nodes.clear();
}

void ProviderContainer::checkThread() const
{
    Q_ASSERT_X(QThread::currentThread() == m_thread, "ProviderContainer",
               "a provider container is used from the thread that created it only");
}

NodeBase &ProviderContainer::node(const ProviderBase &provider)
{
    checkThread();
    auto it = m_nodes.find(&provider);
    if (it != m_nodes.end())
        return *it->second;
    const auto overrideIt = m_overrides.find(&provider);
    auto created = provider.createNode(*this, overrideIt == m_overrides.end() ? nullptr : &overrideIt->second);
    NodeBase &result = *created;
    m_nodes.emplace(&provider, std::move(created));
    m_creationOrder.push_back(&result);
    return result;
}

void ProviderContainer::ensureBuilt(NodeBase &node)
{
    if (node.building)
        throw std::logic_error(("Circular dependency on provider " + node.provider.name()).toStdString());
    if (node.stale)
        node.rebuild();
}

void ProviderContainer::addDependency(NodeBase &dependent, NodeBase &dependency)
{
    if (dependency.building)
        throw std::logic_error(("Circular dependency on provider " + dependency.provider.name()).toStdString());
    if (std::find(dependent.dependencies.begin(), dependent.dependencies.end(), &dependency)
        == dependent.dependencies.end()) {
        dependent.dependencies.push_back(&dependency);
        dependency.dependents.push_back(&dependent);
    }
}

void ProviderContainer::invalidate(const ProviderBase &provider)
{
    checkThread();
    auto it = m_nodes.find(&provider);
    if (it != m_nodes.end())
        invalidateNode(*it->second);
}

bool ProviderContainer::exists(const ProviderBase &provider) const
{
    checkThread();
    auto it = m_nodes.find(&provider);
    return it != m_nodes.end() && !it->second->stale;
}

void ProviderContainer::invalidateNode(NodeBase &node)
{
    if (node.building)
        return;
    node.disposeState();
    node.stale = true;
    const bool eager = node.hasListeners() || !node.dependents.empty();
    if (!eager) {
        node.dropValue();
        return;
    }
    try {
        node.rebuild();
    } catch (const std::exception &error) {
        // The next read rebuilds again and throws to its caller.
        node.stale = true;
        node.dropValue();
        logWarning(QStringLiteral("Rebuilding %1 failed: %2").arg(node.provider.name(), QString::fromUtf8(error.what())));
        invalidateDependents(node);
    }
}

void ProviderContainer::invalidateDependents(NodeBase &node)
{
    const auto dependents = node.dependents;
    for (NodeBase *dependent : dependents)
        invalidateNode(*dependent);
}

namespace {
const char *const kContainerProperty = "_oratelle_provider_container";
}

void attachProviderContainer(QObject *root, ProviderContainer *container)
{
    if (root)
        root->setProperty(kContainerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(container)));
}

ProviderContainer *providerContainerOf(const QObject *context)
{
    for (const QObject *object = context; object; object = object->parent()) {
        const QVariant value = object->property(kContainerProperty);
        if (value.isValid())
            return reinterpret_cast<ProviderContainer *>(value.value<quintptr>());
    }
    return nullptr;
}
