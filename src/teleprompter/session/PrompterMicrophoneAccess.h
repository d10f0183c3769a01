#pragma once
// The microphone before a start: the permission, asked after the app's own explanation, and the
// snack bar that says why listening cannot start when it is denied or restricted. After a failed
// start the error card offers the desktop's sound settings through it too.
#include "speech/permission/MicrophonePermission.h"

#include <QFuture>
#include <QString>
#include <memory>

class PromptingSessionState;

class PrompterMicrophoneAccess : public std::enable_shared_from_this<PrompterMicrophoneAccess>
{
public:
    PrompterMicrophoneAccess(std::shared_ptr<PromptingSessionState> state,
                             std::shared_ptr<MicrophonePermission> permission);

    // True when the microphone may be used; purpose completes the explanation's sentence.
    QFuture<bool> ensureMicrophonePermission(QString purpose);
    // Whether the desktop has sound settings to open (never fails), and opening them (errors ignored).
    QFuture<bool> canOpenSoundSettings() const;
    void openSoundSettings();

private:
    bool showMicrophoneDeniedSnack(MicrophonePermissionStatus status);

    std::shared_ptr<PromptingSessionState> m_state;
    std::shared_ptr<MicrophonePermission> m_permission;
};
