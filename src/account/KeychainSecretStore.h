#pragma once
// The desktop keyring (Secret Service, KWallet) through qtkeychain, with its
// plain-file fallback off. Without a keyring service (headless machines, CI)
// the values live in memory for the run, after one warning line.
#include "account/SecretStore.h"

#include <memory>

class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Oratelle"));

    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;

    bool usesMemory() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
