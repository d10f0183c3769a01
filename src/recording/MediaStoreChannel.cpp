/*
 * Asks the media store channel for a video's label and length, and reduces the loosely typed reply
 * to VideoMetadata, where a field that is missing or has the wrong type stays empty.
 */
#include "recording/MediaStoreChannel.h"

#include "core/ChannelCall.h"
#include "core/EngineMessengerProvider.h"
#include "recording/GallerySave.h"

#include <QVariantMap>
#include <cmath>

namespace {
QFuture<VideoMetadata> metadataOf(QFuture<QVariant> call)
{
    VideoMetadata metadata;
    try {
        const QVariant answer = co_await call;
        // A reply that isn't a map converts to an empty one, so both fields stay empty.
        const QVariantMap reply = answer.toMap();
        const QVariant label = reply.value(QStringLiteral("label"));
        if (label.typeId() == QMetaType::QString && !label.toString().isEmpty())
            metadata.label = label.toString();
        const QVariant duration = reply.value(QStringLiteral("durationMs"));
        bool isNumber = false;
        const double ms = duration.typeId() == QMetaType::QString ? 0 : duration.toDouble(&isNumber);
        // llround has no defined result for infinity or NaN. Halves round away from zero: 1500 ms
        // gives 2 s, 1499 ms gives 1 s.
        if (isNumber && std::isfinite(ms))
            metadata.durationSeconds = qint64(std::llround(ms / 1000.0));
    } catch (...) {
        // Drops a label already read, so a failure never returns half a result.
        metadata = {};
    }
    co_return metadata;
}
} // namespace

QFuture<VideoMetadata> MediaStoreChannel::readVideoMetadataCall(const QString &path) const
{
    const MethodChannel channel(QString::fromLatin1(mediaStoreChannelName), m_messenger);
    return metadataOf(
        invokeChannelMethod(channel, QStringLiteral("readVideoMetadata"), QVariantMap{{QStringLiteral("path"), path}}));
}

const Provider<std::shared_ptr<MediaStoreChannel>> mediaStoreProvider(
    [](ProviderRef &ref) { return std::make_shared<MediaStoreChannel>(ref.read(engineMessengerProvider)); },
    "mediaStoreProvider");
