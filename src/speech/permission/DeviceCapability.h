#pragma once
// The device-capability probe: total memory and processor cores from the host, so the
// recogniser can pick a cheaper decode tuning on weak machines. Without a host handler the
// probe gives the empty record.
#include "core/MethodChannel.h"

#include <QDebug>
#include <QFuture>
#include <optional>

inline constexpr char deviceInfoChannelName[] = "oratelle/device_info";

struct DeviceCapacityInfo {
    std::optional<qint64> memoryBytes;
    std::optional<qint64> cpuCores;

    friend bool operator==(const DeviceCapacityInfo &, const DeviceCapacityInfo &) = default;
};

QDebug operator<<(QDebug debug, const DeviceCapacityInfo &info);

// Reads a "getDeviceCapacity" reply; throws SpeechError on a value of the wrong type.
DeviceCapacityInfo deviceCapacityFromReply(const QVariant &reply);
// At most 2 GiB of memory, or at most 2 cores.
bool isLowEndDevice(const DeviceCapacityInfo &info);

class DeviceCapability
{
public:
    explicit DeviceCapability(BinaryMessenger *messenger);

    // Never fails: every failure gives the empty record (and a debug line).
    QFuture<DeviceCapacityInfo> detectDeviceCapacity() const;
    QFuture<bool> isLowEndDevice() const;

private:
    MethodChannel m_channel;
};
