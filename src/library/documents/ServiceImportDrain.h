#pragma once
// Drains the services import queue one manifest at a time into the import editor. A manifest
// leaves the queue only after it was saved or discarded; a deferred or failed one stays queued
// across drains and launches. A manifest whose text cannot be read is reported once and
// discarded, and never holds up the manifests behind it.
#include "library/documents/ImportedTextFlow.h"
#include "library/documents/ServiceImportClient.h"

#include <QFuture>
#include <QSet>
#include <functional>
#include <memory>

class ServiceImportDrain : public std::enable_shared_from_this<ServiceImportDrain>
{
public:
    // host: the screen around the home; newFlow builds the context of one import.
    ServiceImportDrain(CallingScreen host, std::shared_ptr<ServiceImportClient> client,
                       std::function<ImportedTextFlow()> newFlow);

    bool isDraining() const { return m_isDraining; }
    // A deferred import, or one that failed while the script list was loading, waits in the queue.
    bool hasPendingImports() const { return m_hasPendingImports; }

    // Single flight: a call while a drain runs returns at once (the running drain fetches
    // again before it ends).
    QFuture<void> drainServiceImports();
    QFuture<ImportedTextOutcome> importManifest(ShareImportManifest manifest);
    // Drains when something waits and no session is busy.
    void retryPendingImports();

private:
    QFuture<void> drain();

    CallingScreen m_host;
    std::shared_ptr<ServiceImportClient> m_client;
    std::function<ImportedTextFlow()> m_newFlow;
    bool m_isDraining = false;
    bool m_hasPendingImports = false;
};

QString shareImportFailedText(const QString &error);
