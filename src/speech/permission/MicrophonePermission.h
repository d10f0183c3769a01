#pragma once
// The microphone-permission client: asks the host for the authorisation status, asks it to
// request access, and to open the system's microphone settings (and whether it has any).
#include "core/MethodChannel.h"
#include "speech/decoder/SpeechEnums.h"

#include <QFuture>

// The peers address each other by this name, so it keeps the other platform's "macos_".
inline constexpr char microphonePermissionChannelName[] = "oratelle/macos_microphone_permission";

// "notDetermined", "authorized" and "restricted" name themselves; anything else is denied.
MicrophonePermissionStatus parseMicrophonePermissionStatus(const QVariant &reply);

class MicrophonePermission
{
public:
    explicit MicrophonePermission(BinaryMessenger *messenger);

    // These pass every channel failure on.
    QFuture<MicrophonePermissionStatus> queryMicrophonePermission() const;
    QFuture<bool> requestMicrophonePermission() const;
    QFuture<void> openMicrophoneSettings() const;
    // Whether the host has settings to open; never fails (a host without the answer gives false).
    QFuture<bool> canOpenMicrophoneSettings() const;
    // True exactly when authorised; never fails (a failure logs a warning and gives false).
    QFuture<bool> isMicrophoneAuthorizedQuietly() const;

private:
    MethodChannel m_channel;
};
