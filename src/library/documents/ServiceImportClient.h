#pragma once
// The app's side of the channel "oratelle/macos_service_import": the host keeps the queue of
// manifests; the app lists it, clears handled manifests, and is told when a new one arrived.
#include "core/MethodChannel.h"
#include "library/documents/ShareImportManifest.h"

#include <QFuture>
#include <functional>

// The peers address each other by this name, so it keeps the other platform's "macos_".
inline constexpr const char *serviceImportChannelName = "oratelle/macos_service_import";

class ServiceImportClient
{
public:
    explicit ServiceImportClient(BinaryMessenger *messenger);

    // The queued manifests in the host's order. No answer or a blank one gives an empty list;
    // an answer that is not JSON fails with the decoder's message; elements that are not
    // manifests are skipped.
    QFuture<QList<ShareImportManifest>> fetchPendingImports() const;
    // Nothing is sent for an empty id.
    QFuture<void> clearPendingImport(const QString &id) const;
    // "serviceImportAvailable" runs onAvailable and is answered when it completes; other
    // methods are answered with an empty result.
    void setServiceImportAvailableHandler(std::function<QFuture<void>()> onAvailable) const;
    void removeHandler() const;

private:
    MethodChannel m_channel;
};

// The manifests of a "getPendingImports" answer.
QList<ShareImportManifest> parsePendingImports(const QVariant &answer);
