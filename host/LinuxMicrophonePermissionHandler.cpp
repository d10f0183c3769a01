/*
 * Answers microphone permission calls by trying to open the default input device, and opens a
 * desktop's sound settings on request. All contact with the system goes through the four functions
 * of LinuxMicrophoneAccess, which can be replaced to run the same decisions without real devices
 * or programs. The channel handler keeps its own copy of them and caches no result, so each status
 * call probes again.
 */
#include "host/LinuxMicrophonePermissionHandler.h"

#include "core/MethodChannel.h"
#include "speech/permission/MicrophonePermission.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>

namespace {
bool deviceOpens(const QAudioDevice &device)
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // A device that cannot record 16 kHz mono is tried in its own format, so an unsupported format
    // is not mistaken for refused access.
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    QAudioSource source(device, format);
    QIODevice *io = source.start();
    // Failure can show as a missing QIODevice or as OpenError; either one counts. The error is
    // read before stop() ends the attempt.
    const bool opened = io && source.error() != QAudio::OpenError;
    source.stop();
    return opened;
}

// Sound settings of the common desktops, most specific first.
struct SettingsCommand {
    const char *program;
    QStringList arguments;
};
// Both functions below walk this list in order, so the answer about available settings and the
// launch look for the same programs.
const SettingsCommand settingsCommands[] = {
    {"gnome-control-center", {QStringLiteral("sound")}},
    {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
    {"xfce4-pulseaudio-plugin", {}},
    {"pavucontrol", {QStringLiteral("--tab=4")}},
};
} // namespace

LinuxMicrophoneAccess LinuxMicrophoneAccess::system()
{
    LinuxMicrophoneAccess access;
    // Asked at each call, so a default input changed while the app runs is picked up.
    access.device = [] { return QMediaDevices::defaultAudioInput(); };
    access.opens = &deviceOpens;
    access.launch = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    access.findProgram = [](const QString &program) { return QStandardPaths::findExecutable(program); };
    return access;
}

QString linuxMicrophoneStatus(const LinuxMicrophoneAccess &access)
{
    const QAudioDevice device = access.device();
    if (device.isNull())
        return QStringLiteral("authorized");
    return access.opens(device) ? QStringLiteral("authorized") : QStringLiteral("denied");
}

bool hasLinuxSoundSettings(const LinuxMicrophoneAccess &access)
{
    for (const SettingsCommand &command : settingsCommands) {
        if (!access.findProgram(QString::fromLatin1(command.program)).isEmpty())
            return true;
    }
    return false;
}

bool openLinuxSoundSettings(const LinuxMicrophoneAccess &access)
{
    for (const SettingsCommand &command : settingsCommands) {
        const QString path = access.findProgram(QString::fromLatin1(command.program));
        // A program that is found but does not start does not end the search; the next one is
        // tried.
        if (!path.isEmpty() && access.launch(path, command.arguments))
            return true;
    }
    return false;
}

void registerLinuxMicrophonePermissionHandler(BinaryMessenger *hostMessenger, LinuxMicrophoneAccess access)
{
    MethodChannel(QString::fromLatin1(microphonePermissionChannelName), hostMessenger)
        .setMethodCallHandler([access](const MethodCall &call, MethodResultCallback respond) {
            if (call.method == QLatin1String("getStatus"))
                return respond(MethodResult::success(linuxMicrophoneStatus(access)));
            // No prompt is shown: this is the same probe as getStatus, reduced to a Boolean.
            if (call.method == QLatin1String("request"))
                return respond(MethodResult::success(linuxMicrophoneStatus(access) == QLatin1String("authorized")));
            if (call.method == QLatin1String("canOpenSettings"))
                return respond(MethodResult::success(hasLinuxSoundSettings(access)));
            if (call.method == QLatin1String("openSettings")) {
                // Whether a settings program opened is not reported.
                openLinuxSoundSettings(access);
                return respond(MethodResult::success());
            }
            respond(MethodResult::notImplemented());
        });
}
