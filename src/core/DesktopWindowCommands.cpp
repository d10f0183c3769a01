/*
 * Sends window commands to the host over one method channel. The public functions choose the
 * method, arguments and log wording, and callHost() makes the call, logs an error reply and runs
 * done. The top-strip toggle also updates a provider once the answer is in.
 */
#include "core/DesktopWindowCommands.h"

#include "core/Log.h"
#include "core/MethodChannel.h"

QString platformErrorText(const MethodResult &result)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the error code is
    // left alone.
    return QStringLiteral("PlatformException(%1, %2)").arg(result.errorCode(), result.errorMessage());
}

namespace {
void callHost(BinaryMessenger *messenger, const QString &method, const QVariant &arguments, const QString &failureLead,
              WindowCommandDone done)
{
    MethodChannel(desktopWindowControlChannel, messenger)
        .invokeMethod(method, arguments, [method, failureLead, done](const MethodResult &result) {
            // A missing handler is not an error reply, so it passes without a log line, and done
            // still runs.
            if (result.isError())
                debugLogSink(failureLead + method + QStringLiteral(" failed: ") + platformErrorText(result));
            // Calling an empty std::function would throw.
            if (done)
                done();
        });
}
} // namespace

void invokeDesktopWindowControl(BinaryMessenger *messenger, const QString &method, const QVariant &arguments,
                                WindowCommandDone done)
{
    callHost(messenger, method, arguments, QStringLiteral("Desktop window control "), std::move(done));
}

void pushAlwaysOnTopToWindow(BinaryMessenger *messenger, bool enabled, WindowCommandDone done)
{
    invokeDesktopWindowControl(messenger, QStringLiteral("setAlwaysOnTop"),
                               QVariantMap{{QStringLiteral("enabled"), enabled}}, std::move(done));
}

void sendDesktopWindowCommand(BinaryMessenger *messenger, const QString &method, WindowCommandDone done)
{
    callHost(messenger, method, QVariant(), QStringLiteral("Desktop window command "), std::move(done));
}

void toggleTopStripPreset(ProviderContainer &container, BinaryMessenger *messenger, QPointer<QObject> owner,
                          WindowCommandDone done)
{
    // Read once, before the call, so that the command sent and the later change agree: false sends
    // enterTopStripPreset and then stores true.
    const bool wasActive = container.read(mainWindowTopStripActiveProvider);
    invokeDesktopWindowControl(
        messenger, wasActive ? QStringLiteral("exitTopStripPreset") : QStringLiteral("enterTopStripPreset"), QVariant(),
        [&container, owner, wasActive, done] {
            // The container is captured by reference and used only while owner lives, so it must
            // not be destroyed before owner.
            if (owner)
                container.notifier(mainWindowTopStripActiveProvider)->update([wasActive](bool) { return !wasActive; });
            if (done)
                done();
        });
}
