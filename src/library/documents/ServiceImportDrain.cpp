/*
 * Works through the host's import queue as a coroutine: fetch the list, import each manifest,
 * clear the finished ones, and fetch again until nothing new turns up. importManifest() reads the
 * shared text and opens the import flow, and its outcome decides whether drain() clears the
 * manifest or stops and leaves it queued. m_isDraining admits one drain at a time, and
 * m_hasPendingImports remembers that a manifest is waiting, which retryPendingImports() checks
 * before it starts another drain. The screen can go away during any wait, so isShown() is asked
 * again after the fetch and the read.
 */
#include "library/documents/ServiceImportDrain.h"

#include "core/AsyncSupport.h"

#include <QCoreApplication>

QString shareImportFailedText(const QString &error)
{
    return QCoreApplication::translate("ImportedText", "Share import failed: %1").arg(error);
}

ServiceImportDrain::ServiceImportDrain(CallingScreen host, std::shared_ptr<ServiceImportClient> client,
                                       std::function<ImportedTextFlow()> newFlow)
    : m_host(std::move(host)), m_client(std::move(client)), m_newFlow(std::move(newFlow))
{
}

QFuture<void> ServiceImportDrain::drainServiceImports()
{
    if (!m_host.isShown() || m_isDraining)
        return readyFuture();
    // Set before drain() is entered, so a call made during its first steps already finds a drain
    // running.
    m_isDraining = true;
    return drain();
}

QFuture<void> ServiceImportDrain::drain()
{
    // Keeps this object alive while the coroutine is suspended, even if its other owners let go.
    const std::shared_ptr<ServiceImportDrain> self = shared_from_this();
    std::exception_ptr failure;
    try {
        // Ids met in this drain are what ends the loop. With A and B queued, if A throws and B is
        // saved and cleared, the next fetch brings only A; it is already in the set, so broughtNew
        // stays false and the loop stops.
        QSet<QString> seen;
        while (m_host.isShown()) {
            QFuture<QList<ShareImportManifest>> fetching = m_client->fetchPendingImports();
            const QList<ShareImportManifest> manifests = co_await fetching;
            if (!m_host.isShown())
                break;
            if (manifests.isEmpty()) {
                m_hasPendingImports = false;
                break;
            }
            bool broughtNew = false;
            bool waiting = false;
            for (ShareImportManifest manifest : manifests) {
                if (!m_host.isShown())
                    break;
                // Handled in this drain already (kept, or without an id to clear it by): passed over.
                if (seen.contains(manifest.id))
                    continue;
                seen.insert(manifest.id);
                broughtNew = true;
                ImportedTextOutcome outcome = ImportedTextOutcome::failed;
                std::exception_ptr manifestFailure;
                try {
                    QFuture<ImportedTextOutcome> importing = importManifest(manifest);
                    outcome = co_await importing;
                } catch (...) {
                    manifestFailure = std::current_exception();
                }
                if (manifestFailure) {
                    // It stays queued; the next start or announcement tries it again.
                    if (m_host.isShown())
                        m_host.show({shareImportFailedText(errorText(manifestFailure))});
                    continue;
                }
                // Any other outcome ends the whole drain, not just this manifest: those behind it
                // wait too, and the flag lets retryPendingImports() start again.
                if (outcome != ImportedTextOutcome::saved && outcome != ImportedTextOutcome::discarded) {
                    m_hasPendingImports = true;
                    waiting = true;
                    break;
                }
                QFuture<void> clearing = m_client->clearPendingImport(manifest.id);
                co_await clearing;
            }
            if (waiting)
                break;
            if (!broughtNew) {
                // Only manifests that could not be read are left.
                m_hasPendingImports = false;
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Placed after the catch so that a failed fetch or clear also releases the flag; otherwise
    // every later drain would return at once.
    m_isDraining = false;
    if (failure && m_host.isShown())
        m_host.show({shareImportFailedText(errorText(failure))});
}

QFuture<ImportedTextOutcome> ServiceImportDrain::importManifest(ShareImportManifest manifest)
{
    const std::shared_ptr<ServiceImportDrain> self = shared_from_this();
    std::optional<QString> text;
    std::exception_ptr unreadable;
    try {
        QFuture<std::optional<QString>> reading = readFirstShareItem(manifest);
        text = co_await reading;
    } catch (...) {
        unreadable = std::current_exception();
    }
    // With no screen left there is nowhere to show a notice or an editor. The failed outcome makes
    // drain() keep the manifest queued and mark it as waiting.
    if (!m_host.isShown())
        co_return ImportedTextOutcome::failed;
    if (unreadable) {
        // Its files will read no better next time (too large, not a document, gone): it leaves
        // the queue after this one notice instead of failing at every start.
        m_host.show({shareImportFailedText(errorText(unreadable))});
        co_return ImportedTextOutcome::discarded;
    }
    // The read succeeded but found no supported text; discarded tells drain() to clear the
    // manifest, so the notice is not repeated.
    if (!text) {
        m_host.show({QCoreApplication::translate("ImportedText",
                                                 "Only plain text, TXT, and Markdown shares are supported for now")});
        co_return ImportedTextOutcome::discarded;
    }
    const QString title = titleFromSharedText(*text).value_or(QString::fromUtf16(sharedTextDefaultTitle));
    // A weak reference, so a retry callback kept by the import flow does not extend this object's
    // life; once the object is gone, the retry does nothing.
    const std::weak_ptr<ServiceImportDrain> weak = self;
    const std::function<void()> retry = [weak] {
        if (const std::shared_ptr<ServiceImportDrain> queue = weak.lock())
            queue->drainServiceImports();
    };
    const ImportedTextFlow flow = m_newFlow();
    QFuture<ImportedTextOutcome> importing = openImportedText(flow, m_host, *text, title, retry);
    co_return co_await importing;
}

void ServiceImportDrain::retryPendingImports()
{
    if (!m_host.isShown() || !m_hasPendingImports)
        return;
    // This flow is built only to ask whether a session is busy; an unset isSessionBusy counts as
    // not busy. Each import gets a flow of its own in importManifest().
    const ImportedTextFlow flow = m_newFlow();
    if (flow.isSessionBusy && flow.isSessionBusy())
        return;
    drainServiceImports();
}
