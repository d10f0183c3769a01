#pragma once
// The host side of "oratelle/device_info" on Linux: "getDeviceCapacity" answers the machine's
// logical processor count ("cpuCores") and physical memory in bytes ("memoryBytes"), so weak
// machines get the cheaper decode tuning. A figure the system cannot give is left out.
#include "core/BinaryMessenger.h"

#include <functional>
#include <optional>

struct MachineFacts {
    std::optional<qint64> cpuCores;
    std::optional<qint64> memoryBytes;
};

// The running machine's figures (sysconf).
MachineFacts readMachineFacts();

// Registers the handler on the host's end of the channels.
void registerLinuxDeviceInfoHandler(BinaryMessenger *hostMessenger,
                                    std::function<MachineFacts()> facts = readMachineFacts);
