#pragma once
// Where the sign-in secrets (the session's tokens, the sign-up link's verifier)
// are kept between runs. Values never reach a plain file or a log.
#include <QFuture>
#include <QMap>
#include <QString>
#include <optional>

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // None when nothing is stored under key.
    virtual QFuture<std::optional<QString>> read(const QString &key) = 0;
    virtual QFuture<void> write(const QString &key, const QString &value) = 0;
    virtual QFuture<void> remove(const QString &key) = 0;
};

// Keeps the values for the life of the object (tests; a run without a keyring).
class InMemorySecretStore final : public SecretStore
{
public:
    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;

    bool contains(const QString &key) const { return m_values.contains(key); }
    int size() const { return int(m_values.size()); }

private:
    QMap<QString, QString> m_values;
};
