/*
 * Keeps the graph of provider nodes current: it creates nodes on first use, links them by
 * dependency and carries changes through them. A change enters through invalidateNode() or
 * invalidateDependents(), which queue nodes in m_dirty and m_changed; propagate() then drains
 * both, rebuilding through bringUpToDate() before it tells listeners. A read made meanwhile passes
 * ensureBuilt(), which settles the node being read first. Edges are raw pointers held at both
 * ends, so disposeState() unlinks a node from its inputs before a rebuild or destruction.
 */
#include "core/Providers.h"

#include "core/Log.h"

#include <QObject>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace providers_detail {
NodeBase::NodeBase(ProviderContainer &container, const ProviderBase &provider)
    : container(container), provider(provider), ref(std::make_unique<ProviderRef>(*this))
{
}

// Defined here because unique_ptr needs the complete ProviderRef to delete it.
NodeBase::~NodeBase() = default;

void NodeBase::disposeState()
{
    // Moved out first, so a callback that registers another one does not change the list being
    // walked.
    auto callbacks = std::move(disposers);
    disposers.clear();
    for (auto &callback : callbacks)
        callback();
    auto subscriptions = std::move(ownSubscriptions);
    ownSubscriptions.clear();
    subscriptions.clear();
    // Only the edges to inputs go; dependents stay linked, so a rebuild can still reach them.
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
    // Expiring the token first turns later subscription closers into no-ops and makes handles
    // return null during the clean-up below.
    m_alive.reset();
    // Newest first, so a provider is disposed before the ones it was built from.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
        (*it)->disposeState();
        (*it)->unmount();
    }
    m_creationOrder.clear();
    // Nodes are freed only after all are disposed, since disposeState() edits the lists of other
    // nodes.
    m_nodes.clear();
}

void ProviderContainer::checkThread() const
{
    if (QThread::currentThread() != m_thread)
        throw std::logic_error("a provider container is used from the thread that created it only");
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
    // A failed rebuild in here is only logged and leaves the node stale, so the check below builds
    // again and throws to the reader.
    if (node.dirty)
        bringUpToDate(node);
    if (node.stale)
        node.rebuild();
}

void ProviderContainer::addDependency(NodeBase &dependent, NodeBase &dependency)
{
    if (dependency.building)
        throw std::logic_error(("Circular dependency on provider " + dependency.provider.name()).toStdString());
    // watch() records the edge before it reads, so a dependent whose build fails is still rebuilt
    // once this input changes.
    if (std::find(dependent.dependencies.begin(), dependent.dependencies.end(), &dependency) ==
        dependent.dependencies.end()) {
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

bool ProviderContainer::disposeForRebuild(NodeBase &node)
{
    node.disposeState();
    node.stale = true;
    // The old value is kept in this case: assign() compares the new one with it and passes it on
    // as the previous value.
    if (node.hasListeners() || !node.dependents.empty())
        return true;
    node.dropValue(); // nothing needs it now: the next read builds it
    return false;
}

void ProviderContainer::invalidateNode(NodeBase &node)
{
    if (node.building || !disposeForRebuild(node))
        return;
    // Listened to or watched: rebuilt at once, within one propagation.
    node.forceRebuild = true;
    // disposeState() has emptied the dependencies, so only forceRebuild makes bringUpToDate()
    // build this node.
    markDirty(node);
    propagate();
}

void ProviderContainer::invalidateDependents(NodeBase &node)
{
    noteChanged(node);
    propagate();
}

void ProviderContainer::noteChanged(NodeBase &node)
{
    if (!node.changedInPass) {
        node.changedInPass = true;
        m_changed.push_back(&node);
    }
    for (NodeBase *dependent : node.dependents)
        markDirty(*dependent);
}

void ProviderContainer::markDirty(NodeBase &node)
{
    // A provider being built is reading what changed right now; it sees the new value.
    if (node.dirty || node.building)
        return;
    // Set before recursing, so with B and C watching A and D watching both, D is queued once.
    node.dirty = true;
    m_dirty.push_back(&node);
    for (NodeBase *dependent : node.dependents)
        markDirty(*dependent);
}

void ProviderContainer::bringUpToDate(NodeBase &node)
{
    if (!node.dirty)
        return;
    // Still dirty while its inputs are brought up to date, so their changes do not mark it again.
    const std::vector<NodeBase *> dependencies = node.dependencies;
    for (NodeBase *dependency : dependencies)
        bringUpToDate(*dependency);
    node.dirty = false;
    // An input rebuilt to an equal value stops the wave: if A goes from 3 to 5 and B computes A >
    // 2, B stays true and a node watching only B is not rebuilt.
    const bool needed =
        std::exchange(node.forceRebuild, false) ||
        std::any_of(dependencies.begin(), dependencies.end(), [](NodeBase *d) { return d->changedInPass; });
    if (!needed || !disposeForRebuild(node))
        return;
    // assign() stores a first value silently, so a recovery from an earlier failure has to be
    // noticed here.
    const bool hadValue = node.hasValue();
    QString failure;
    try {
        node.rebuild();
        // A value after none: dependents that failed with it get another chance.
        if (!hadValue)
            noteChanged(node);
        return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The next read rebuilds again and throws to its caller; dependents rebuild now and fail alike.
    node.stale = true;
    node.dropValue();
    logWarning(QStringLiteral("Rebuilding %1 failed: %2").arg(node.provider.name(), failure));
    noteChanged(node);
}

void ProviderContainer::propagate()
{
    // A setState() made inside a listener therefore returns before its own listeners are told.
    if (m_propagating)
        return; // the running propagation picks the change up
    m_propagating = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_propagating};
    std::exception_ptr listenerError;
    while (!m_dirty.empty() || !m_changed.empty()) {
        while (!m_dirty.empty()) {
            // Taken as a batch because rebuilding can append to m_dirty; nodes already settled
            // through recursion return at once.
            const auto dirty = std::exchange(m_dirty, {});
            for (NodeBase *node : dirty)
                bringUpToDate(*node);
        }
        const auto changed = std::exchange(m_changed, {});
        // All flags are cleared before the first listener runs, so a change made by a listener is
        // queued for another round.
        for (NodeBase *node : changed)
            node->changedInPass = false;
        // A listener that throws does not keep the others from hearing of the change.
        for (NodeBase *node : changed) {
            try {
                // An integer that went 1, 2, 3 in this pass is reported once, as 1 to 3; one that
                // went 1, 2, 1 is not reported.
                node->notifyChange();
            } catch (...) {
                if (!listenerError)
                    listenerError = std::current_exception();
            }
        }
    }
    // Only the first listener error is kept, and it is thrown once the graph has settled.
    if (listenerError)
        std::rethrow_exception(listenerError);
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
        // A null container attached to an object still counts as found: the walk ends there and
        // returns null.
        if (value.isValid())
            return reinterpret_cast<ProviderContainer *>(value.value<quintptr>());
    }
    return nullptr;
}
