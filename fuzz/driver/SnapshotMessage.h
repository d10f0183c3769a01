#pragma once
// Input bytes as a message of the output channels' codec. The first byte chooses: when even, a
// map is laid over a well-formed output snapshot, so one odd key at a time meets an otherwise valid
// message; when odd, the message is taken as it is.
#include "FuzzInput.h"
#include "core/MessageCodec.h"
#include "output/OutputSnapshotWriter.h"

#include <QVariantMap>
#include <optional>

inline const QVariantMap &wellFormedOutputSnapshot()
{
    static const QVariantMap map = [] {
        PrompterOutputSnapshot snapshot;
        snapshot.sequence = 1;
        snapshot.sessionId = QStringLiteral("session");
        snapshot.title = QStringLiteral("Talk");
        snapshot.text = QStringLiteral("First paragraph.\n\nSecond one, longer.");
        snapshot.paragraphBreaks = {18};
        snapshot.paragraphSpacing = {1};
        snapshot.lockedCharIndex = 5;
        snapshot.partialEndIndex = 9;
        snapshot.predictedCharIndex = 12;
        return outputSnapshotToMap(snapshot);
    }();
    return map;
}

struct SnapshotMessage {
    QVariant message;   // as decoded
    QVariant arguments; // laid over the well-formed snapshot, or the message itself
};

inline std::optional<SnapshotMessage> snapshotMessage(const uint8_t *data, size_t size)
{
    if (size == 0)
        return std::nullopt;
    bool ok = false;
    const QVariant message = decodeMessage(fuzzBytes(data + 1, size - 1), &ok);
    if (!ok)
        return std::nullopt;
    QVariant arguments = message;
    if (message.typeId() == QMetaType::QVariantMap && (data[0] & 1) == 0) {
        QVariantMap merged = wellFormedOutputSnapshot();
        const QVariantMap overlay = message.toMap();
        for (auto it = overlay.cbegin(); it != overlay.cend(); ++it)
            merged.insert(it.key(), it.value());
        arguments = merged;
    }
    return SnapshotMessage{message, arguments};
}
