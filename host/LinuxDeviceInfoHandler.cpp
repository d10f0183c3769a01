/*
 * Reads the processor and memory figures through sysconf and answers them over a method channel.
 * The facts function runs anew for each capacity request, not once at registration, and its empty
 * fields add no key to the reply.
 */
#include "host/LinuxDeviceInfoHandler.h"

#include "core/MethodChannel.h"
#include "speech/permission/DeviceCapability.h"

#include <QVariantMap>
#include <unistd.h>

MachineFacts readMachineFacts()
{
    MachineFacts facts;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it cannot tell; the field then stays empty.
    if (cores > 0)
        facts.cpuCores = cores;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Both factors are widened first, so a 32-bit long cannot overflow: 4194304 pages of 4096
    // bytes give 17179869184.
    if (pages > 0 && pageSize > 0)
        facts.memoryBytes = qint64(pages) * qint64(pageSize);
    return facts;
}

void registerLinuxDeviceInfoHandler(BinaryMessenger *hostMessenger, std::function<MachineFacts()> facts)
{
    MethodChannel(QString::fromLatin1(deviceInfoChannelName), hostMessenger)
        .setMethodCallHandler([facts](const MethodCall &call, MethodResultCallback respond) {
            if (call.method != QLatin1String("getDeviceCapacity"))
                return respond(MethodResult::notImplemented());
            const MachineFacts machine = facts();
            QVariantMap reply;
            if (machine.memoryBytes)
                reply.insert(QStringLiteral("memoryBytes"), *machine.memoryBytes);
            if (machine.cpuCores)
                reply.insert(QStringLiteral("cpuCores"), *machine.cpuCores);
            respond(MethodResult::success(reply));
        });
}
