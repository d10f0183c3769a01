#pragma once
// Providers: lazily created shared state with change notification, one ProviderContainer per
// UI engine (nothing is shared between engines). A provider is a global, immutable descriptor;
// its value lives in a container and is created on first read.
//
//   // Declaring (in a header, as inline globals):
//   inline const Provider<std::shared_ptr<ScriptStore>> scriptStoreProvider(
//       [](ProviderRef &ref) { return std::make_shared<ScriptStore>(ref.watch(databaseProvider)); },
//       "scriptStoreProvider");
//   inline const StateProvider<qint64> selectedScriptIdProvider([](ProviderRef &) { return qint64(-1); });
//
//   class SettingsNotifier : public Notifier<AppSettings> {
//   protected:
//       AppSettings build() override { /* may start an async load that later calls setState */ return {}; }
//   public:
//       void setFontSize(double size) { setState(state().copyWith(...)); }
//   };
//   inline const NotifierProvider<SettingsNotifier> settingsProvider("settingsProvider");
//
//   // Using:
//   ProviderContainer container({sharedPreferencesProvider.overrideWithValue(prefs)});
//   AppSettings settings = container.read(settingsProvider);
//   container.notifier(settingsProvider)->setFontSize(40);
//   ProviderSubscription sub = container.listen(settingsProvider,
//       [](const AppSettings &previous, const AppSettings &next) { ... });   // closed when `sub` dies
//   container.invalidate(scriptStoreProvider);   // disposes now; rebuilt on next read (or at once if listened)
//
// Rules:
// - Values are returned by value: hold services as std::shared_ptr.
// - A value that compares equal (operator==, when the type has one) to the previous one does not
//   notify. Everything runs synchronously on the container's thread.
// - ref.watch() inside a create function makes that provider a dependency: when the dependency's
//   value changes, the dependent is disposed (ref.onDispose callbacks run) and rebuilt.
// - A change propagates without glitches: everything downstream of it is marked dirty first, each
//   dirty provider is rebuilt once, after all it watches (so it never sees one new and one stale
//   input), and only then are listeners told, each once, in dependency order. A read during the
//   propagation brings what it reads up to date first.
// - A rebuild that throws is logged; the provider then has no value, its dependents are rebuilt
//   (and see the error), and the next read rebuilds it again and throws to the reader.
// - Rebuilds are lazy unless the provider is listened to or watched.
// - Overrides (tests, main) replace a provider's create function in one container.
// - A container is used from the thread that created it only; use from another thread throws
//   std::logic_error (in every build type).
// - attachProviderContainer(window, &container) lets widgets find it with providerContainerOf(this).
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class QObject;
class QThread;
class ProviderContainer;
class ProviderRef;
class ProviderBase;
template<class T>
class Notifier;
template<class N>
class NotifierProviderTag;
template<class N, class T>
class NotifierNode;

namespace providers_detail {
template<class T, class = void>
struct IsEqualityComparable : std::false_type {
};
template<class T>
struct IsEqualityComparable<T, std::void_t<decltype(std::declval<const T &>() == std::declval<const T &>())>>
    : std::true_type {
};

template<class T>
bool changed(const T &previous, const T &next)
{
    if constexpr (IsEqualityComparable<T>::value)
        return !(previous == next);
    else
        return true;
}

class NodeBase;
} // namespace providers_detail

// Keeps a listener registered; closing it (or destroying it) removes the listener. Outliving
// the container is harmless.
class ProviderSubscription
{
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<void> alive, std::function<void()> closer)
        : m_alive(std::move(alive)), m_closer(std::move(closer))
    {
    }
    ProviderSubscription(ProviderSubscription &&other) noexcept { *this = std::move(other); }
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept
    {
        if (this != &other) {
            close();
            m_alive = std::move(other.m_alive);
            m_closer = std::move(other.m_closer);
            other.m_closer = nullptr;
        }
        return *this;
    }
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription() { close(); }

    void close()
    {
        auto closer = std::move(m_closer);
        m_closer = nullptr;
        if (closer && !m_alive.expired())
            closer();
    }
    bool isActive() const { return m_closer && !m_alive.expired(); }

private:
    std::weak_ptr<void> m_alive;
    std::function<void()> m_closer;
};

// A replacement create function for one provider in one container.
struct ProviderOverride {
    const ProviderBase *provider = nullptr;
    std::any create;
};

class ProviderBase
{
public:
    explicit ProviderBase(const char *name) : m_name(QString::fromUtf8(name ? name : "provider")) {}
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;
    virtual ~ProviderBase() = default;
    QString name() const { return m_name; }

protected:
    friend class ProviderContainer;
    virtual std::unique_ptr<providers_detail::NodeBase> createNode(ProviderContainer &container,
                                                                   const std::any *override) const = 0;

private:
    QString m_name;
};

namespace providers_detail {
// One provider's state inside one container.
class NodeBase
{
public:
    NodeBase(ProviderContainer &container, const ProviderBase &provider);
    virtual ~NodeBase();

    ProviderContainer &container;
    const ProviderBase &provider;
    std::unique_ptr<ProviderRef> ref;
    std::vector<NodeBase *> dependencies;
    std::vector<NodeBase *> dependents;
    std::vector<std::function<void()>> disposers;
    std::vector<ProviderSubscription> ownSubscriptions;
    bool stale = true;
    bool building = false;
    // Propagation state: downstream of a change and not yet brought up to date; rebuild even
    // if nothing it watches changed (invalidated); changed since its dependents were checked.
    bool dirty = false;
    bool forceRebuild = false;
    bool changedInPass = false;

    virtual bool hasListeners() const = 0;
    virtual bool hasValue() const = 0;
    // Tells listeners about a change made during the current propagation, once.
    virtual void notifyChange() = 0;
    // Creates the value again; notifies listeners and dependents when it changed.
    virtual void rebuild() = 0;
    // Forgets the value (lazy rebuild).
    virtual void dropValue() = 0;
    // Called once when the container disposes the node.
    virtual void unmount() {}

    // Runs the onDispose callbacks, closes subscriptions made through ref and forgets dependencies.
    void disposeState();
};

template<class T>
class ValueNode : public NodeBase
{
public:
    using Listener = std::function<void(const T &previous, const T &next)>;
    using NodeBase::NodeBase;

    std::optional<T> value;
    // The value before the first change of the current propagation, kept until listeners are told.
    std::optional<T> pendingPrevious;
    std::map<quint64, Listener> listeners;
    quint64 nextListenerId = 1;

    bool hasListeners() const override { return !listeners.empty(); }
    bool hasValue() const override { return value.has_value(); }
    void dropValue() override { value.reset(); }
    void notifyChange() override;

    // Stores a new value; when a previous one existed and differs, propagates the change.
    void assign(T next);
};
} // namespace providers_detail

// Handed to create functions and notifiers: reads other providers and registers clean-up.
class ProviderRef
{
public:
    explicit ProviderRef(providers_detail::NodeBase &node) : m_node(node) {}

    // Reads a provider and rebuilds this one whenever that provider's value changes.
    template<class P>
    typename P::ValueType watch(const P &provider);
    // Reads a provider without depending on it.
    template<class P>
    typename P::ValueType read(const P &provider);
    template<class N>
    std::shared_ptr<N> notifier(const NotifierProviderTag<N> &provider);
    // Listens to a provider until this provider is disposed or rebuilt.
    template<class P, class F>
    void listen(const P &provider, F &&listener, bool fireImmediately = false);
    // Runs when this provider's value is disposed (invalidation, rebuild, container end).
    void onDispose(std::function<void()> callback) { m_node.disposers.push_back(std::move(callback)); }
    void invalidateSelf();
    ProviderContainer &container() { return m_node.container; }

private:
    providers_detail::NodeBase &m_node;
};

class ProviderContainer
{
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    template<class P>
    typename P::ValueType read(const P &provider)
    {
        return valueNode<P>(provider).value.value();
    }

    template<class N>
    std::shared_ptr<N> notifier(const NotifierProviderTag<N> &provider);

    template<class P>
    ProviderSubscription
    listen(const P &provider,
           std::function<void(const typename P::ValueType &previous, const typename P::ValueType &next)> listener,
           bool fireImmediately = false)
    {
        using T = typename P::ValueType;
        auto &node = valueNode<P>(provider);
        const quint64 id = node.nextListenerId++;
        node.listeners.emplace(id, listener);
        if (fireImmediately)
            listener(*node.value, *node.value);
        auto *nodePtr = &node;
        return ProviderSubscription(
            m_alive, [nodePtr, id] { static_cast<providers_detail::ValueNode<T> *>(nodePtr)->listeners.erase(id); });
    }

    // Disposes the provider's value; it is created again on the next read, or right away when
    // something listens to or watches it.
    void invalidate(const ProviderBase &provider);
    // Whether the provider has been created in this container (and not invalidated lazily since).
    bool exists(const ProviderBase &provider) const;

    // For ProviderRef and the nodes.
    providers_detail::NodeBase &node(const ProviderBase &provider);
    void ensureBuilt(providers_detail::NodeBase &node);
    void invalidateNode(providers_detail::NodeBase &node);
    // The node's value changed: brings everything downstream up to date, then notifies.
    void invalidateDependents(providers_detail::NodeBase &node);
    void addDependency(providers_detail::NodeBase &dependent, providers_detail::NodeBase &dependency);
    std::weak_ptr<void> aliveToken() const { return m_alive; }

private:
    template<class P>
    providers_detail::ValueNode<typename P::ValueType> &valueNode(const P &provider)
    {
        auto &n = node(provider);
        ensureBuilt(n);
        return static_cast<providers_detail::ValueNode<typename P::ValueType> &>(n);
    }
    void checkThread() const;
    // Disposes the value; true when something listens to or watches the node (rebuild it now),
    // else the value is dropped and the next read builds it.
    bool disposeForRebuild(providers_detail::NodeBase &node);
    void noteChanged(providers_detail::NodeBase &node);
    void markDirty(providers_detail::NodeBase &node);
    void bringUpToDate(providers_detail::NodeBase &node);
    void propagate();

    std::vector<providers_detail::NodeBase *> m_dirty;
    std::vector<providers_detail::NodeBase *> m_changed;
    bool m_propagating = false;
    std::map<const ProviderBase *, std::any> m_overrides;
    std::map<const ProviderBase *, std::unique_ptr<providers_detail::NodeBase>> m_nodes;
    std::vector<providers_detail::NodeBase *> m_creationOrder;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QThread *m_thread;
};

// A value computed by a create function.
template<class T>
class Provider : public ProviderBase
{
public:
    using ValueType = T;
    using Create = std::function<T(ProviderRef &ref)>;

    explicit Provider(Create create, const char *name = nullptr) : ProviderBase(name), m_create(std::move(create)) {}

    ProviderOverride overrideWith(Create create) const { return {this, std::any(std::move(create))}; }
    ProviderOverride overrideWithValue(T value) const
    {
        return overrideWith([value](ProviderRef &) { return value; });
    }

protected:
    std::unique_ptr<providers_detail::NodeBase> createNode(ProviderContainer &container,
                                                           const std::any *override) const override;

private:
    Create m_create;
};

// Holds state that changes over time. Subclass it, implement build(), change state with setState().
template<class T>
class Notifier
{
public:
    using StateType = T;
    virtual ~Notifier() = default;

    // The current state. Only valid while mounted and after build() has returned.
    const T &state() const
    {
        if (!m_node || !m_node->value)
            throw std::logic_error("Notifier state read before it was built or after it was disposed");
        return *m_node->value;
    }
    // Replaces the state and tells listeners when it differs. Ignored once disposed.
    void setState(T next)
    {
        if (m_node)
            m_node->assign(std::move(next));
    }
    // False once the provider has been disposed for good (container gone); check after async waits.
    bool mounted() const { return m_node != nullptr; }

protected:
    // Creates the initial state; runs on first read and again after invalidation.
    virtual T build() = 0;
    ProviderRef &ref()
    {
        if (!m_node)
            throw std::logic_error("Notifier used after it was disposed");
        return *m_node->ref;
    }

private:
    template<class, class>
    friend class NotifierNode;
    providers_detail::ValueNode<T> *m_node = nullptr;
};

// Identifies providers that expose a notifier of type N.
template<class N>
class NotifierProviderTag : public ProviderBase
{
public:
    using ProviderBase::ProviderBase;
    using ValueType = typename N::StateType;
};

template<class N, class T>
class NotifierNode final : public providers_detail::ValueNode<T>
{
public:
    NotifierNode(ProviderContainer &container, const ProviderBase &provider,
                 std::function<std::shared_ptr<N>()> factory)
        : providers_detail::ValueNode<T>(container, provider), m_factory(std::move(factory))
    {
    }
    ~NotifierNode() override { unmount(); }

    void rebuild() override
    {
        if (!notifier) {
            notifier = m_factory();
            static_cast<Notifier<T> *>(notifier.get())->m_node = this;
        }
        this->building = true;
        try {
            T next = static_cast<Notifier<T> *>(notifier.get())->build();
            this->building = false;
            this->stale = false;
            this->assign(std::move(next));
        } catch (...) {
            this->building = false;
            throw;
        }
    }
    void unmount() override
    {
        if (notifier)
            static_cast<Notifier<T> *>(notifier.get())->m_node = nullptr;
    }

    std::shared_ptr<N> notifier;

private:
    std::function<std::shared_ptr<N>()> m_factory;
};

// Exposes a Notifier subclass N: read() gives its state, notifier() the object itself.
template<class N>
class NotifierProvider : public NotifierProviderTag<N>
{
public:
    using ValueType = typename N::StateType;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit NotifierProvider(const char *name = nullptr) : NotifierProvider([] { return std::make_shared<N>(); }, name)
    {
    }
    explicit NotifierProvider(Factory factory, const char *name = nullptr)
        : NotifierProviderTag<N>(name), m_factory(std::move(factory))
    {
    }

    ProviderOverride overrideWith(Factory factory) const { return {this, std::any(std::move(factory))}; }

protected:
    std::unique_ptr<providers_detail::NodeBase> createNode(ProviderContainer &container,
                                                           const std::any *override) const override
    {
        Factory factory = override ? std::any_cast<Factory>(*override) : m_factory;
        return std::make_unique<NotifierNode<N, ValueType>>(container, *this, std::move(factory));
    }

private:
    Factory m_factory;
};

// A plain settable value.
template<class T>
class StateController final : public Notifier<T>
{
public:
    explicit StateController(std::function<T(ProviderRef &)> initial) : m_initial(std::move(initial)) {}
    void update(const std::function<T(const T &)> &change) { this->setState(change(this->state())); }

protected:
    T build() override { return m_initial(this->ref()); }

private:
    std::function<T(ProviderRef &)> m_initial;
};

template<class T>
class StateProvider : public NotifierProvider<StateController<T>>
{
public:
    using Initial = std::function<T(ProviderRef &)>;
    explicit StateProvider(Initial initial, const char *name = nullptr)
        : NotifierProvider<StateController<T>>([initial] { return std::make_shared<StateController<T>>(initial); },
                                               name)
    {
    }
    ProviderOverride overrideWithValue(T value) const
    {
        return this->overrideWith(
            [value] { return std::make_shared<StateController<T>>([value](ProviderRef &) { return value; }); });
    }
};

// One Provider<T> per argument value, created on first use and kept for the process:
//   inline const ProviderFamily<std::shared_ptr<Recognizer>, QString> recognizerProvider(
//       [](ProviderRef &ref, const QString &language) { ... });
//   container.read(recognizerProvider(QStringLiteral("ja-JP")));
template<class T, class Arg>
class ProviderFamily
{
public:
    using Create = std::function<T(ProviderRef &ref, const Arg &argument)>;
    explicit ProviderFamily(Create create, const char *name = nullptr)
        : m_create(std::move(create)), m_name(name ? name : "providerFamily")
    {
    }
    const Provider<T> &operator()(const Arg &argument) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_members.find(argument);
        if (it == m_members.end()) {
            Create create = m_create;
            it = m_members
                     .emplace(argument, std::make_unique<Provider<T>>(
                                            [create, argument](ProviderRef &ref) { return create(ref, argument); },
                                            m_name.c_str()))
                     .first;
        }
        return *it->second;
    }

private:
    Create m_create;
    std::string m_name;
    mutable std::mutex m_mutex;
    mutable std::map<Arg, std::unique_ptr<Provider<T>>> m_members;
};

// Lets widgets below root find the container of their engine.
void attachProviderContainer(QObject *root, ProviderContainer *container);
ProviderContainer *providerContainerOf(const QObject *context);

// ---- implementation ----

namespace providers_detail {
template<class T>
void ValueNode<T>::assign(T next)
{
    if (!value || building) {
        value = std::move(next);
        return;
    }
    if (!changed(*value, next))
        return;
    if (!pendingPrevious)
        pendingPrevious = std::move(*value);
    value = std::move(next);
    container.invalidateDependents(*this);
}

template<class T>
void ValueNode<T>::notifyChange()
{
    if (!pendingPrevious)
        return;
    const T previous = std::move(*pendingPrevious);
    pendingPrevious.reset();
    if (!value || !changed(previous, *value))
        return;
    // A listener may close itself or others; iterate over a snapshot and skip removed ones.
    const auto snapshot = listeners;
    for (const auto &[id, listener] : snapshot) {
        if (listeners.count(id) && value)
            listener(previous, *value);
    }
}

template<class T>
class ComputedNode final : public ValueNode<T>
{
public:
    ComputedNode(ProviderContainer &container, const ProviderBase &provider, std::function<T(ProviderRef &)> create)
        : ValueNode<T>(container, provider), m_create(std::move(create))
    {
    }
    void rebuild() override
    {
        this->building = true;
        try {
            T next = m_create(*this->ref);
            this->building = false;
            this->stale = false;
            this->assign(std::move(next));
        } catch (...) {
            this->building = false;
            throw;
        }
    }

private:
    std::function<T(ProviderRef &)> m_create;
};
} // namespace providers_detail

template<class T>
std::unique_ptr<providers_detail::NodeBase> Provider<T>::createNode(ProviderContainer &container,
                                                                    const std::any *override) const
{
    Create create = override ? std::any_cast<Create>(*override) : m_create;
    return std::make_unique<providers_detail::ComputedNode<T>>(container, *this, std::move(create));
}

template<class N>
std::shared_ptr<N> ProviderContainer::notifier(const NotifierProviderTag<N> &provider)
{
    auto &n = node(provider);
    ensureBuilt(n);
    return static_cast<NotifierNode<N, typename N::StateType> &>(n).notifier;
}

template<class P>
typename P::ValueType ProviderRef::watch(const P &provider)
{
    auto &dependency = m_node.container.node(provider);
    m_node.container.addDependency(m_node, dependency);
    return m_node.container.read(provider);
}

template<class P>
typename P::ValueType ProviderRef::read(const P &provider)
{
    return m_node.container.read(provider);
}

template<class N>
std::shared_ptr<N> ProviderRef::notifier(const NotifierProviderTag<N> &provider)
{
    return m_node.container.notifier(provider);
}

template<class P, class F>
void ProviderRef::listen(const P &provider, F &&listener, bool fireImmediately)
{
    m_node.ownSubscriptions.push_back(m_node.container.listen(provider, std::forward<F>(listener), fireImmediately));
}
