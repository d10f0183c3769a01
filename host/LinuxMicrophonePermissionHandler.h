#pragma once
// The host side of "oratelle/macos_microphone_permission" on Linux, which has no microphone
// permission of its own: the status is "authorized" when the default input device opens (or
// when there is none: nothing refuses access, and the start reports the missing device), and
// "denied" when opening it fails. "request" answers whether the device opens; "openSettings"
// starts the desktop's sound settings where one is installed and answers no value either way
// (the host's channels never answer an error); "canOpenSettings" answers whether one is installed,
// so the app offers its button only then.
#include "core/BinaryMessenger.h"

#include <QAudioDevice>
#include <QStringList>
#include <functional>

struct LinuxMicrophoneAccess {
    // Picks the device to probe (default: the system's default input).
    std::function<QAudioDevice()> device;
    // Whether a device opens for capture (default: a short 16 kHz mono capture attempt).
    std::function<bool(const QAudioDevice &)> opens;
    // Starts a program detached; false when it could not be started.
    std::function<bool(const QString &program, const QStringList &arguments)> launch;
    // The full path of a program on PATH, or empty.
    std::function<QString(const QString &program)> findProgram;

    static LinuxMicrophoneAccess system();
};

QString linuxMicrophoneStatus(const LinuxMicrophoneAccess &access);
// Whether a sound-settings program of a common desktop is installed.
bool hasLinuxSoundSettings(const LinuxMicrophoneAccess &access);
// Starts the first sound-settings program found; false when none is installed or starts.
bool openLinuxSoundSettings(const LinuxMicrophoneAccess &access);

// Registers the handler on the host's end of the channels.
void registerLinuxMicrophonePermissionHandler(BinaryMessenger *hostMessenger,
                                              LinuxMicrophoneAccess access = LinuxMicrophoneAccess::system());
