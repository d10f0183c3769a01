// The host's checks of what arrives on the output channels, on codec messages laid over a
// well-formed snapshot (as in output_decoders): whatever the checks accept, the output window's
// decoder accepts too, but for the one key the host leaves to it.
#include "core/MessageCodec.h"
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "host/PrompterBridgeValidation.h"
#include "output/OutputSnapshotDecoder.h"
#include "output/OutputSnapshotWriter.h"

namespace {

const QVariantMap &wellFormedSnapshot()
{
    static const QVariantMap map = [] {
        PrompterOutputSnapshot snapshot;
        snapshot.sequence = 1;
        snapshot.sessionId = QStringLiteral("session");
        snapshot.text = QStringLiteral("First paragraph.\n\nSecond one.");
        snapshot.paragraphBreaks = {18};
        snapshot.paragraphSpacing = {1};
        return outputSnapshotToMap(snapshot);
    }();
    return map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    bool ok = false;
    const QVariant message = decodeMessage(fuzzBytes(data + 1, size - 1), &ok);
    if (!ok)
        return 0;
    QVariant arguments = message;
    if (message.typeId() == QMetaType::QVariantMap && (data[0] & 1) == 0) {
        QVariantMap merged = wellFormedSnapshot();
        const QVariantMap overlay = message.toMap();
        for (auto it = overlay.cbegin(); it != overlay.cend(); ++it)
            merged.insert(it.key(), it.value());
        arguments = merged;
    }
    namespace V = PrompterBridgeValidation;
    if (std::optional<QVariantMap> snapshot = V::snapshotMap(arguments)) {
        // The host forwards "bodyPassthrough" unread; the output window alone checks it.
        snapshot->remove(QStringLiteral("bodyPassthrough"));
        try {
            decodeOutputSnapshot(*snapshot);
        } catch (const PrompterOutputResyncRequired &) {
            fuzzCheck(false);
        }
    }
    V::deltaMap(arguments);
    V::isValidLocaleMap(message);
    V::nonEmptyString(message);
    V::channelInteger(message);
    V::integralNumber(message);
    V::finiteDouble(message);
    V::strictBoolean(message);
    V::styleDouble(message, 8, 200);
    V::intArray(message);
    return 0;
}
