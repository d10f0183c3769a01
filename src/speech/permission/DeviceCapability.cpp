/*
 * Asks the host for memory size and core count and judges from them whether the device is weak.
 * The reply passes from capacityOf through deviceCapacityFromReply into a record, and lowEndOf
 * applies the thresholds to it. A reply of the wrong type throws in the parser, but capacityOf
 * catches that along with channel failures and gives an empty record.
 */
#include "speech/permission/DeviceCapability.h"

#include "core/ChannelCall.h"
#include "core/Log.h"
#include "core/VariantValues.h"

namespace {
// The fallback key is read only when the first gives no value, so a reply with just "memory" still
// fills memoryBytes. The reader's callback throws, naming the key in use and the type found.
std::optional<qint64> readInteger(const QVariantMap &map, const QString &key, const QString &fallbackKey)
{
    static const VariantReader reply([](const QString &used, ValueKind, const QVariant &value) {
        throw SpeechError(QStringLiteral("type '%1' is not a subtype of type 'int?' for \"%2\"")
                              .arg(QString::fromLatin1(value.typeName()), used));
    });
    if (const auto value = reply.optionalInteger(map, key))
        return value;
    return reply.optionalInteger(map, fallbackKey);
}
} // namespace

QDebug operator<<(QDebug debug, const DeviceCapacityInfo &info)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "DeviceCapacityInfo(memoryBytes: "
                    << (info.memoryBytes ? QString::number(*info.memoryBytes) : QStringLiteral("null"))
                    << ", cpuCores: " << (info.cpuCores ? QString::number(*info.cpuCores) : QStringLiteral("null"))
                    << ")";
    return debug;
}

DeviceCapacityInfo deviceCapacityFromReply(const QVariant &reply)
{
    if (!reply.isValid() || reply.isNull())
        return {};
    if (reply.typeId() != QMetaType::QVariantMap)
        throw SpeechError(
            QStringLiteral("type '%1' is not a subtype of type 'Map?'").arg(QString::fromLatin1(reply.typeName())));
    const QVariantMap map = reply.toMap();
    DeviceCapacityInfo info;
    info.memoryBytes = readInteger(map, QStringLiteral("memoryBytes"), QStringLiteral("memory"));
    info.cpuCores = readInteger(map, QStringLiteral("cpuCores"), QStringLiteral("coreCount"));
    return info;
}

// An absent value does not count as weak: 4 GiB with 2 cores gives true, 8 cores with unknown
// memory gives false, and so does the empty record of a failed probe.
bool isLowEndDevice(const DeviceCapacityInfo &info)
{
    return (info.memoryBytes && *info.memoryBytes <= 2147483648LL) || (info.cpuCores && *info.cpuCores <= 2);
}

DeviceCapability::DeviceCapability(BinaryMessenger *messenger)
    : m_channel(QString::fromLatin1(deviceInfoChannelName), messenger)
{
}

namespace {
QFuture<DeviceCapacityInfo> capacityOf(QFuture<QVariant> reply)
{
    try {
        const QVariant value = co_await reply;
        // Parsed inside the try, so that a reply of the wrong type ends in the empty record like a
        // channel failure.
        co_return deviceCapacityFromReply(value);
    } catch (const PlatformChannelError &e) {
        logDebug(QStringLiteral("DeviceCapability.detect platform error: ") + e.message(),
                 QStringLiteral("DeviceInfo"));
    } catch (...) {
        logDebug(QStringLiteral("DeviceCapability.detect error: ") + errorText(std::current_exception()),
                 QStringLiteral("DeviceInfo"));
    }
    co_return DeviceCapacityInfo{};
}

QFuture<bool> lowEndOf(QFuture<DeviceCapacityInfo> capacity)
{
    const DeviceCapacityInfo info = co_await capacity;
    // Outside the class this name means the free function, not the member that returns a future.
    co_return isLowEndDevice(info);
}
} // namespace

QFuture<DeviceCapacityInfo> DeviceCapability::detectDeviceCapacity() const
{
    return capacityOf(invokeChannelMethod(m_channel, QStringLiteral("getDeviceCapacity")));
}

QFuture<bool> DeviceCapability::isLowEndDevice() const
{
    return lowEndOf(detectDeviceCapacity());
}
