/*
 * Stores secrets as keyring entries under one service name, and falls back to an in-memory store
 * once a job reports that no keyring can be used. read, write and remove first look for the memory
 * store and go straight to it when it exists; otherwise each builds a job and hands it to runJob,
 * which turns the job's end into a future. The state is shared between the store and its running
 * jobs, so the fallback chosen by one job holds for later calls.
 */
#include "account/KeychainSecretStore.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"

#include <qt6keychain/keychain.h>

// Jobs hold this through a shared_ptr, so one that finishes after the store is destroyed still
// finds it. memory is null while the keyring is in use and, once set, stays set.
struct KeychainSecretStore::State {
    QString service;
    std::unique_ptr<InMemorySecretStore> memory;

    // Once per run: from here on the values live in memory.
    void switchToMemory(const QString &reason)
    {
        // Several jobs may be under way when the keyring turns out to be missing. Only the first
        // may create the store: a second one would drop values already written to it.
        if (memory)
            return;
        memory = std::make_unique<InMemorySecretStore>();
        logWarning(QStringLiteral("No keyring service (%1): the session is kept in memory for this run").arg(reason),
                   QStringLiteral("Auth"));
    }
};

namespace {

bool keyringMissing(QKeychain::Error error)
{
    // OtherError counts as a missing keyring too, so it moves the whole run to memory; errors not
    // listed here, such as a denied access, only fail their own call.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

// Runs job. Success (or a missing entry) completes with onDone(job); without a
// keyring the store switches to memory and completes with onMemory(); other
// failures fail the future with the job's error text.
template<class Result, class Done, class Memory>
QFuture<Result> runJob(QKeychain::Job *job, std::shared_ptr<KeychainSecretStore::State> state, Done onDone,
                       Memory onMemory)
{
    Completer<Result> completer;
    // The job deletes itself after finished, so the callbacks may use its pointer only while they
    // run.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [completer, state, onDone, onMemory](QKeychain::Job *finished) mutable {
                         const QKeychain::Error error = finished->error();
                         if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
                             // A void result has no value to pass on, so the callback and the
                             // completion are separate steps.
                             if constexpr (std::is_void_v<Result>) {
                                 onDone(finished);
                                 completer.complete();
                             } else {
                                 completer.complete(onDone(finished));
                             }
                         } else if (keyringMissing(error)) {
                             // This must come before onMemory(): the callback of write uses
                             // state->memory, which is null until here.
                             state->switchToMemory(finished->errorString());
                             if constexpr (std::is_void_v<Result>) {
                                 onMemory();
                                 completer.complete();
                             } else {
                                 completer.complete(onMemory());
                             }
                         } else {
                             completer.completeError(std::make_exception_ptr(StateError(finished->errorString())));
                         }
                     });
    job->start();
    return completer.future();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_state(std::make_shared<State>())
{
    m_state->service = std::move(service);
}

// Can turn from false to true when a job ends, since a missing keyring is noticed only by trying
// it.
bool KeychainSecretStore::usesMemory() const
{
    return m_state->memory != nullptr;
}

QFuture<std::optional<QString>> KeychainSecretStore::read(const QString &key)
{
    if (m_state->memory)
        return m_state->memory->read(key);
    auto *job = new QKeychain::ReadPasswordJob(m_state->service);
    job->setKey(key);
    return runJob<std::optional<QString>>(
        job, m_state,
        [](QKeychain::Job *finished) -> std::optional<QString> {
            // runJob treats a missing entry as success, so it arrives here; nullopt keeps it apart
            // from a stored empty text.
            if (finished->error() == QKeychain::EntryNotFound)
                return std::nullopt;
            return static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
        },
        []() -> std::optional<QString> { return std::nullopt; });
}

QFuture<void> KeychainSecretStore::write(const QString &key, const QString &value)
{
    if (m_state->memory)
        return m_state->memory->write(key, value);
    auto *job = new QKeychain::WritePasswordJob(m_state->service);
    job->setKey(key);
    job->setTextData(value);
    // The callback captures the state and not this, because the store may be gone when the job
    // ends.
    const auto state = m_state;
    return runJob<void>(
        job, m_state, [](QKeychain::Job *) {}, [state, key, value] { state->memory->write(key, value); });
}

QFuture<void> KeychainSecretStore::remove(const QString &key)
{
    if (m_state->memory)
        return m_state->memory->remove(key);
    auto *job = new QKeychain::DeletePasswordJob(m_state->service);
    job->setKey(key);
    // A missing entry already counts as removed, and without a keyring there is nothing to remove,
    // so neither callback has work to do.
    return runJob<void>(
        job, m_state, [](QKeychain::Job *) {}, [] {});
}
