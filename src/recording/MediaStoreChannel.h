#pragma once
// The client of "oratelle/media_store" for video metadata.
#include "core/Providers.h"

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class BinaryMessenger;

struct VideoMetadata {
    std::optional<qint64> durationSeconds;
    std::optional<QString> label;
};

class MediaStoreChannel
{
public:
    explicit MediaStoreChannel(BinaryMessenger *messenger) : m_messenger(messenger) {}
    // Every failure, no handler included, gives (none, none).
    QFuture<VideoMetadata> readVideoMetadataCall(const QString &path) const;

private:
    BinaryMessenger *m_messenger;
};

extern const Provider<std::shared_ptr<MediaStoreChannel>> mediaStoreProvider;
