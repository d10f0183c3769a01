#pragma once
// The state of something loaded asynchronously: loading, a value, or an error text.
// Providers over streams or futures (the live script list, the current user) hold one:
//   class ScriptListNotifier : public Notifier<AsyncValue<QList<OraScript>>> { ... };
// A refresh can keep the previous value visible: AsyncValue<T>::loading(previous.valueOrNull()).
#include <QString>
#include <concepts>
#include <optional>

template<class T>
class AsyncValue
{
public:
    static AsyncValue loading(const T *previous = nullptr)
    {
        AsyncValue result;
        if (previous)
            result.m_value = *previous;
        result.m_loading = true;
        return result;
    }
    static AsyncValue data(T value)
    {
        AsyncValue result;
        result.m_value = std::move(value);
        return result;
    }
    static AsyncValue error(const QString &error, const T *previous = nullptr)
    {
        AsyncValue result;
        if (previous)
            result.m_value = *previous;
        result.m_error = error;
        return result;
    }

    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error.has_value(); }
    bool hasValue() const { return m_value.has_value(); }
    const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    T valueOr(const T &fallback) const { return m_value.value_or(fallback); }
    QString errorText() const { return m_error.value_or(QString()); }

    bool operator==(const AsyncValue &other) const requires std::equality_comparable<T>
    {
        return m_loading == other.m_loading && m_error == other.m_error && m_value == other.m_value;
    }

private:
    AsyncValue() = default;
    std::optional<T> m_value;
    std::optional<QString> m_error;
    bool m_loading = false;
};
