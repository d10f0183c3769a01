#include "recording/MediaStoreChannel.h"

#include "core/ChannelCall.h"
#include "core/EngineMessengerProvider.h"
#include "recording/GallerySave.h"

#include <QVariantMap>
#include <cmath>

QFuture<VideoMetadata> MediaStoreChannel::readVideoMetadataCall(const QString &path) const
{
    const MethodChannel channel(QString::fromLatin1(mediaStoreChannelName), m_messenger);
    QFuture<QVariant> call =
        invokeChannelMethod(channel, QStringLiteral("readVideoMetadata"), QVariantMap{{QStringLiteral("path"), path}});
    VideoMetadata metadata;
    try {
        const QVariantMap reply = (co_await call).toMap();
        const QVariant label = reply.value(QStringLiteral("label"));
        if (label.typeId() == QMetaType::QString && !label.toString().isEmpty())
            metadata.label = label.toString();
        const QVariant duration = reply.value(QStringLiteral("durationMs"));
        bool isNumber = false;
        const double ms = duration.typeId() == QMetaType::QString ? 0 : duration.toDouble(&isNumber);
        if (isNumber && std::isfinite(ms))
            metadata.durationSeconds = qint64(std::llround(ms / 1000.0));
    } catch (...) {
        metadata = {};
    }
    co_return metadata;
}

const Provider<std::shared_ptr<MediaStoreChannel>> mediaStoreProvider(
    [](ProviderRef &ref) { return std::make_shared<MediaStoreChannel>(ref.read(engineMessengerProvider)); },
    "mediaStoreProvider");
