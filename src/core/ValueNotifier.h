#pragma once
// One value with listeners that hear about it only when it changes (by operator==).
// Disposal drops the listeners; a disposed notifier ignores later writes.
// Single-threaded: use it on the thread that owns it.
#include <functional>
#include <map>
#include <utility>

template<class T>
class ValueNotifier
{
public:
    using Listener = std::function<void(const T &value)>;

    explicit ValueNotifier(T initial = T()) : m_value(std::move(initial)) {}
    ValueNotifier(const ValueNotifier &) = delete;
    ValueNotifier &operator=(const ValueNotifier &) = delete;

    const T &value() const { return m_value; }
    void setValue(T next)
    {
        if (m_disposed || next == m_value)
            return;
        m_value = std::move(next);
        const auto snapshot = m_listeners;
        for (const auto &[id, listener] : snapshot) {
            if (m_listeners.count(id))
                listener(m_value);
        }
    }

    int addListener(Listener listener)
    {
        if (m_disposed)
            return 0;
        const int id = m_nextId++;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }
    void removeListener(int id) { m_listeners.erase(id); }
    int listenerCount() const { return int(m_listeners.size()); }

    void dispose()
    {
        m_disposed = true;
        m_listeners.clear();
    }
    bool isDisposed() const { return m_disposed; }

private:
    T m_value;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
    bool m_disposed = false;
};
