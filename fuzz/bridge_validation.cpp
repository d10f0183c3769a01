// The host's checks of what arrives on the output channels, on codec messages laid over a
// well-formed snapshot: whatever the checks accept, the output window's
// decoder accepts too, but for the one key the host leaves to it.
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "driver/SnapshotMessage.h"
#include "host/PrompterBridgeValidation.h"
#include "output/OutputSnapshotDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<SnapshotMessage> input = snapshotMessage(data, size);
    if (!input)
        return 0;
    const QVariant &message = input->message;
    const QVariant &arguments = input->arguments;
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
