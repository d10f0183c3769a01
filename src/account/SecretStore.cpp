/*
 * Keeps the values in a map in memory and answers each call with a future that is already
 * finished, which fits the asynchronous interface without waiting.
 */
#include "account/SecretStore.h"

#include "core/AsyncSupport.h"

QFuture<std::optional<QString>> InMemorySecretStore::read(const QString &key)
{
    const auto found = m_values.constFind(key);
    return readyFuture(found == m_values.cend() ? std::optional<QString>() : std::optional<QString>(*found));
}

QFuture<void> InMemorySecretStore::write(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    return readyFuture();
}

QFuture<void> InMemorySecretStore::remove(const QString &key)
{
    m_values.remove(key);
    return readyFuture();
}
